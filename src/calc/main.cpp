// notavo-calc: the expression language on the command line, for quick sums and for scripts.

#include "expr/ExprParser.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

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
QString expandTemplate(const QString &text)
{
    TExprParser parser;
    try {
        parser.Execute(text);
        return parser.ResultText();
    } catch (const std::exception &) {
        return text;
    }
}

int readStandardInput(bool templates)
{
    TExprParser parser;
    bool failed = false;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        // A very long line is held once, as text, while it is calculated.
        if (line.capacity() > 65536)
            std::string().swap(line);
        QString output;
        if (templates)
            output = expandTemplate(text);
        else if (!calculate(parser, text, &output))
            failed = true;
        writeLine(stdout, output);
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::ios::sync_with_stdio(false);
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
        writeLine(stdout, expandTemplate(text));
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
