// The reference for the notes program's start and idle memory: the least a Qt 6 program
// needs to show one page of text in a window, a plain-text editor at the size and with the
// font the notes window uses. A helper of bench/app/startup.sh, not part of the program.
//
//   notavo-minimal-window [PAGE-FILE]   (a page file: UTF-16LE with BOM; shown whole)
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QPlainTextEdit editor;
    editor.setWindowTitle(QStringLiteral("Minimal"));
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly)) {
            QStringDecoder decoder(QStringDecoder::Utf16LE);
            QString text = decoder.decode(file.readAll().mid(2));
            editor.setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
    }
    editor.resize(560, 430);
    editor.show();
    return QApplication::exec();
}
