#pragma once

#include <QString>

namespace notavo {

// A custom insert template as one entry of the custom template list: its lines (split at
// CR LF, CR or LF; a line break at the very end starts no further line) as comma text.
QString CustomEntryOfTemplate(const QString &templateText);

// The template an entry stands for: its comma-text lines joined by CR LF, without line
// breaks at the end.
QString TemplateOfCustomEntry(const QString &entry);

} // namespace notavo
