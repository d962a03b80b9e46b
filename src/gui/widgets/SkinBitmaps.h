#pragma once

#include <QPixmap>
#include <QString>

namespace notavo {

// The tab strip's artwork. Names are looked up without regard to case; a name that is not
// there gives a null pixmap, and the caller then leaves that element undrawn.
QPixmap loadSkinBitmap(const QString &name);

// Where the bitmaps are looked up: by default the compiled-in resources (":/skin").
// Tests point it at another folder to see how the strip copes with missing artwork.
void setSkinFolder(const QString &folder);
QString skinFolder();

} // namespace notavo
