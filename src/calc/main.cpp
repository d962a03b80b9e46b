// notavo-calc: the expression language on the command line, for quick sums and for scripts.

#include "expr/ExprParser.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

using notavo::EExprError;
using notavo::TExprParser;

namespace {

const char *const helpText =
        "用法: notavo-calc [--template] [表达式...]\n"
        "\n"
        "计算 Notavo 表达式语言的表达式。\n"
        "\n"
        "  notavo-calc 表达式\n"
        "      像快速计算 (Ctrl+Enter) 一样计算: 结果 (字符串带单引号) 写到标准输出,\n"
        "      退出状态 0; 出错时错误信息写到标准错误, 退出状态 1。\n"
        "  notavo-calc --template 文本\n"
        "      像插入模板一样计算: 写出结果的纯文本; 文本不是表达式或计算出错时\n"
        "      原样写出文本。退出状态总是 0。\n"
        "  notavo-calc [--template]\n"
        "      不给表达式时从标准输入逐行读取, 每行在标准输出写一行结果或错误信息;\n"
        "      有一行出错时退出状态为 1。\n"
        "\n"
        "  几个参数以空格连成一个表达式; \"--\" 之后的参数都是表达式文本。\n"
        "  -h, --help    显示本帮助。\n"
        "\n"
        "示例:\n"
        "  notavo-calc '1+2*3'                      7\n"
        "  notavo-calc \"'ab' + chars('-', 3)\"       'ab---'\n"
        "  notavo-calc --template \"date() + ' ' + time()\"\n"
        "  printf '7/2\\n1/0\\n' | notavo-calc      3.5 和 Floating point division by zero\n";

void writeLine(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
}

// The quick-calculation form: the display text of the result, or the error's message.
bool calculate(TExprParser &parser, const QString &expression, QString *output)
{
    try {
        parser.Execute(expression);
        *output = parser.ResultDisplayText();
        return true;
    } catch (const EExprError &error) {
        *output = error.message();
    } catch (const std::bad_alloc &) {
        *output = QStringLiteral("内存不足。");
    }
    return false;
}

// The insert-template form: the plain text of the result, or the template itself.
QString expandTemplate(TExprParser &parser, const QString &text)
{
    try {
        parser.Execute(text);
        return parser.ResultText();
    } catch (const std::exception &) {
        return text;
    }
}

// A line longer than this is converted on its own and its memory given back afterwards.
constexpr size_t longLine = 65536;

// Hands out the lines of standard input, read in large blocks rather than line by line.
class TLineReader
{
public:
    // The next line without its "\n" (nor a "\r" before it); false at the end of the input.
    // A last line without "\n" counts unless it is empty. The text stays valid until the next
    // call.
    bool next(std::string_view *line)
    {
        for (;;) {
            const char *data = m_buffer.get();
            const void *end = m_scanned < m_size
                                      ? std::memchr(data + m_scanned, '\n', m_size - m_scanned)
                                      : nullptr;
            if (end) {
                const size_t at = static_cast<size_t>(static_cast<const char *>(end) - data);
                *line = take(at, at + 1);
                return true;
            }
            m_scanned = m_size;
            if (m_atEnd) {
                if (m_begin == m_size)
                    return false;
                *line = take(m_size, m_size);
                return true;
            }
            fill();
        }
    }

    // Lets go of the memory a very long line needed (after it has been converted).
    void shrink()
    {
        if (m_capacity > 4 * block)
            reallocate(std::max(block, m_size - m_begin));
    }

private:
    static constexpr size_t block = 65536;

    std::string_view take(size_t end, size_t next)
    {
        std::string_view line(m_buffer.get() + m_begin, end - m_begin);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_begin = m_scanned = next;
        return line;
    }

    // Moves the unfinished line to the front of a new buffer. (Its memory is left untouched
    // beyond what is read into it, so a long line costs no more than its length.)
    void reallocate(size_t capacity)
    {
        auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size > m_begin)
            std::copy(m_buffer.get() + m_begin, m_buffer.get() + m_size, buffer.get());
        m_buffer = std::move(buffer);
        m_capacity = capacity;
        m_size -= m_begin;
        m_scanned -= m_begin;
        m_begin = 0;
    }

    // Reads more input after the unfinished line, moved to the front of a buffer with room.
    void fill()
    {
        if (m_size - m_begin + block / 2 > m_capacity) {
            reallocate(std::max(block, 2 * m_capacity));
        } else if (m_begin > 0) {
            std::copy(m_buffer.get() + m_begin, m_buffer.get() + m_size, m_buffer.get());
            m_size -= m_begin;
            m_scanned -= m_begin;
            m_begin = 0;
        }
        for (;;) {
            const ssize_t count =
                    ::read(STDIN_FILENO, m_buffer.get() + m_size, m_capacity - m_size);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                m_atEnd = true;
            else
                m_size += static_cast<size_t>(count);
            return;
        }
    }

    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_size = 0;    // bytes read into m_buffer
    size_t m_begin = 0;   // start of the next line
    size_t m_scanned = 0; // m_begin up to here holds no "\n"
    bool m_atEnd = false;
};

// Sets text to the UTF-8 line. A short ASCII line is widened into the string's own buffer,
// which the previous line left behind: no allocation per line.
void setText(QString &text, std::string_view line)
{
    if (line.size() <= longLine) {
        text.resize(static_cast<qsizetype>(line.size()));
        QChar *out = text.data();
        size_t i = 0;
        while (i < line.size() && static_cast<unsigned char>(line[i]) < 0x80) {
            out[i] = QChar(static_cast<char16_t>(line[i]));
            ++i;
        }
        if (i == line.size())
            return;
    }
    text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

void appendUtf8(std::string &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
}

int readStandardInput(bool templates)
{
    TExprParser parser;
    bool failed = false;
    TLineReader reader;
    std::string_view line;
    QString text;
    // On a terminal each line is shown as soon as it is calculated; otherwise lines are
    // written in blocks.
    const bool terminal = isatty(STDOUT_FILENO) != 0;
    constexpr size_t outputBlock = 16384;
    std::string output; // lines not written yet
    while (reader.next(&line)) {
        setText(text, line);
        // A very long line is held once, as text, while it is calculated.
        if (line.size() > longLine)
            reader.shrink();
        const size_t start = output.size();
        if (templates) {
            appendUtf8(output, expandTemplate(parser, text));
        } else {
            try {
                parser.Execute(text);
                parser.Result().appendDisplayUtf8(parser.locale(), output);
            } catch (const EExprError &error) {
                appendUtf8(output, error.message());
                failed = true;
            } catch (const std::bad_alloc &) {
                output.resize(start);
                appendUtf8(output, QStringLiteral("内存不足。"));
                failed = true;
            }
        }
        output += '\n';
        if (terminal || output.size() >= outputBlock) {
            std::fwrite(output.data(), 1, output.size(), stdout);
            output.clear();
            if (output.capacity() > 4 * outputBlock)
                std::string().swap(output);
        }
        if (text.size() > qsizetype(longLine))
            text = QString();
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool templates = false;
    QStringList words;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (options && (argument == u"--help" || argument == u"-h")) {
            std::fputs(helpText, stdout);
            return 0;
        }
        if (options && argument == u"--template") {
            templates = true;
            continue;
        }
        if (options && argument == u"--") {
            options = false;
            continue;
        }
        options = false;
        words.append(argument);
    }

    if (words.isEmpty())
        return readStandardInput(templates);

    const QString text = words.join(QLatin1Char(' '));
    if (templates) {
        TExprParser parser;
        writeLine(stdout, expandTemplate(parser, text));
        return 0;
    }
    TExprParser parser;
    QString output;
    if (!calculate(parser, text, &output)) {
        writeLine(stderr, output);
        return 1;
    }
    writeLine(stdout, output);
    return 0;
}
