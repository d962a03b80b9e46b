#include "core/ShortcutList.h"

#include "core/TextCodec.h"

#include <array>

namespace notavo {

namespace {

struct TShortcutEntry
{
    int group;
    const char16_t *keys;
    const char16_t *description;
};

constexpr int kKeyCells = 16;

// clang-format off
constexpr std::array<TShortcutEntry, 21> kEntries = {{
    {1, u"Ctrl+F", u"查找字符串。"},
    {1, u"Ctrl+H", u"替换字符串。"},
    {1, u"F3", u"继续查找。"},
    {1, u"Ctrl+Shift+F", u"在全部页面中查找。"},
    {2, u"Ctrl+N", u"新建页面。"},
    {2, u"Ctr+Del", u"删除页面。"},
    {2, u"F2", u"修改页面标题。"},
    {3, u"Ctrl+-", u"插入分隔行。"},
    {3, u"F5", u"插入日期时间。"},
    {3, u"Ctrl+Alt+-", u"插入分隔行和日期时间。"},
    {4, u"F6", u"窗口保持在最顶层"},
    {4, u"F8", u"显示设置窗口"},
    {5, u"ESC", u"隐藏窗口。"},
    {5, u"Ctrl+Alt+D", u"隐藏/显示信使窗体。"},
    {6, u"Alt+左/右 箭头", u"切换页面。"},
    {6, u"Alt+0..9", u"切换页面。"},
    {6, u"Alt+Home", u"切换到第一页。"},
    {6, u"Alt+End", u"切换到最后一页。"},
    {6, u"Alt+D", u"弹出页面切换菜单。"},
    {6, u"Ctrl+Tab", u"显示下一页。"},
    {6, u"Shift+Ctrl+Tab", u"显示上一页。"},
}};
// clang-format on

} // namespace

QString PadToCells(const QString &text, int cells)
{
    const qsizetype width = textcodec::toAnsi(text).size();
    if (width >= cells)
        return text;
    return text + QString(cells - width, QLatin1Char(' '));
}

QString ShortcutListText()
{
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    int group = kEntries.front().group;
    for (const TShortcutEntry &entry : kEntries) {
        if (entry.group != group) {
            text += crlf;
            group = entry.group;
        }
        text += QStringLiteral("%1  -  %2")
                        .arg(PadToCells(QString::fromUtf16(entry.keys), kKeyCells),
                             QString::fromUtf16(entry.description)) +
                crlf;
    }
    return text;
}

} // namespace notavo
