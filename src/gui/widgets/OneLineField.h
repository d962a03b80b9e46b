#pragma once

#include <QValidator>

class QLineEdit;
class QWidget;

namespace notavo {

// Keeps a one-line field one line: a line break typed, pasted or dropped into it becomes a
// space (titles and names end up in files that hold one of them per line).
class TOneLineValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};

// Marks a field that takes line breaks on purpose (the find and replace texts, which may
// span lines).
void allowLineBreaks(QLineEdit *edit);

// Gives every line edit below root that has no validator of its own and is not marked by
// allowLineBreaks a TOneLineValidator (fields with validators accept no line breaks anyway).
void keepFieldsOneLine(QWidget *root);

} // namespace notavo
