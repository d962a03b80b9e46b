#include "gui/widgets/OneLineField.h"

#include "core/TextCodec.h"

#include <QLineEdit>

namespace notavo {

QValidator::State TOneLineValidator::validate(QString &input, int &pos) const
{
    // A CR LF pair becomes one space: the caret after it moves back by one.
    const int before = static_cast<int>(input.left(pos).count(QStringLiteral("\r\n")));
    input = textcodec::oneLine(input);
    pos -= before;
    return Acceptable;
}

namespace {
const char *const kLineBreaksAllowed = "notavoLineBreaksAllowed";
} // namespace

void allowLineBreaks(QLineEdit *edit)
{
    edit->setProperty(kLineBreaksAllowed, true);
}

void keepFieldsOneLine(QWidget *root)
{
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (!edit->validator() && !edit->property(kLineBreaksAllowed).toBool())
            edit->setValidator(new TOneLineValidator(edit));
    }
}

} // namespace notavo
