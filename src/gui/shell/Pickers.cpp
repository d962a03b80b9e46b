#include "gui/shell/Pickers.h"

#include "gui/shell/DialogSeam.h"
#include "gui/shell/StoredLook.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QWidget>

namespace notavo::pickers {

namespace {

// The answer a test gave ahead: nullopt without the seam (the picker shows), else the picked
// value, which is invalid when the test cancelled. The seam records the title, and after a
// line break what the picker starts from (a proposed name, a folder) when there is one.
std::optional<QVariant> answered(const QString &title, const QString &startingPoint = QString())
{
    return dialogseam::takePick(
            startingPoint.isEmpty() ? title : title + QLatin1Char('\n') + startingPoint);
}

} // namespace

QStringList openFiles(QWidget *owner, const QString &title, const QString &filter)
{
    if (const auto value = answered(title))
        return value->toStringList();
    return QFileDialog::getOpenFileNames(owner, title, QString(), filter);
}

QString openFile(QWidget *owner, const QString &title, const QString &filter)
{
    if (const auto value = answered(title))
        return value->toString();
    return QFileDialog::getOpenFileName(owner, title, QString(), filter, nullptr,
                                        QFileDialog::ReadOnly);
}

QString saveFile(QWidget *owner, const QString &title, const QString &proposedName,
                 const QString &filter, const QString &defaultSuffix)
{
    if (const auto value = answered(title, proposedName))
        return value->toString();
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString suffix = QFileInfo(proposedName).suffix();
    dialog.setDefaultSuffix(suffix.isEmpty() ? defaultSuffix : suffix);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Qt's own dialog reads quotation marks in the name field as a list of names, so that
    // 报表|v2 "终版".txt would become 终版.txt; a name with quotation marks (a sender's file
    // name may hold them) is taken from the field as it stands.
    if (const auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        const QString typed = field->text();
        if (typed.contains(QLatin1Char('"')) && !typed.contains(QLatin1Char('/')))
            return dialog.directory().filePath(typed);
    }
    return dialog.selectedFiles().first();
}

QString folder(QWidget *owner, const QString &title, const QString &start)
{
    if (const auto value = answered(title, start))
        return value->toString();
    return QFileDialog::getExistingDirectory(owner, title, start);
}

std::optional<QFont> font(QWidget *owner, const QFont &initial, const QString &title)
{
    if (const auto value = answered(title)) {
        if (!value->isValid())
            return std::nullopt;
        return value->value<QFont>();
    }
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner, title);
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<QColor> color(QWidget *owner, const QColor &initial, const QString &title)
{
    if (const auto value = answered(title)) {
        const QColor picked = value->value<QColor>();
        if (!picked.isValid())
            return std::nullopt;
        return picked;
    }
    const QColor chosen = QColorDialog::getColor(initial, owner, title);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

bool storedFont(QWidget *owner, TFontSpec &font)
{
    const std::optional<QFont> chosen =
            pickers::font(owner, look::fontOfStored(font), QStringLiteral("字体"));
    if (!chosen)
        return false;
    look::storeFont(*chosen, font);
    return true;
}

bool storedColor(QWidget *owner, int &color)
{
    const QPalette palette = owner ? owner->palette() : QPalette();
    const std::optional<QColor> chosen =
            pickers::color(owner, look::colorOfStored(color, palette), QStringLiteral("颜色"));
    if (!chosen)
        return false;
    color = look::storedOfColor(*chosen);
    return true;
}

} // namespace notavo::pickers
