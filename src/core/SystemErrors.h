#pragma once

#include <QString>

namespace notavo {

// The common causes of a failed file or network operation in words the user reads: "磁盘已满",
// "没有权限", "找不到文件或文件夹", "是一个文件夹", "磁盘只读", "文件太大", … The system's own
// text (English on most machines) is kept after it in brackets, for a closer look.
QString reasonOfErrno(int error);
// The same for a system text as Qt reports it (QFile::errorString()): a known cause is put
// into words before it; an unknown text stays as it is.
QString reasonOfSystemText(const QString &text);

} // namespace notavo
