#include "gui/widgets/CrLfText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace notavo {

QString crlfText(const QTextDocument *document)
{
    QString text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            text += QStringLiteral("\r\n");
        text += block.text();
    }
    return text;
}

QStringList memoLines(const QTextDocument *document)
{
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines << block.text();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool appendToLine(QTextDocument *document, int index, const QString &text)
{
    const QTextBlock block = document->findBlockByNumber(index);
    if (!block.isValid())
        return false;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(text);
    return true;
}

int crlfPosition(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    return block.isValid() ? position + block.blockNumber() : position;
}

int documentPosition(const QTextDocument *document, int crlfOffset)
{
    crlfOffset = std::max(crlfOffset, 0);
    QTextBlock block = document->begin();
    while (block.isValid()) {
        const int start = block.position() + block.blockNumber();
        const int textLength = block.length() - 1;
        if (crlfOffset <= start + textLength || !block.next().isValid())
            return block.position() + std::min(crlfOffset - start, textLength);
        if (crlfOffset == start + textLength + 1) // between CR and LF
            return block.position() + textLength;
        block = block.next();
    }
    return 0;
}

} // namespace notavo
