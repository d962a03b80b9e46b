#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace notavo {

// A backup of the program's data into a folder the user chose: the Data folder (recursively,
// hidden files included), then chat.txt, Config.ini, MSGConfig.ini and Rolodata.dat when they
// are there. Same-named files in the target are replaced, all others stay. Every file is
// copied to a temporary name and renamed, so an interrupted backup never leaves a torn file,
// and the program folder is only read.
class TBackupJob
{
public:
    struct Copy
    {
        QString source;
        QString target;
        qint64 size = 0;
    };

    // programDir and target end with "/".
    TBackupJob(const QString &programDir, const QString &target);

    // Why a backup into target must not be made, empty when it may: a target inside the
    // program's Data folder (or the program folder itself) would put the copies among the
    // pages, where they would be read as pages at the next start. Links are resolved.
    static QString Refusal(const QString &programDir, const QString &target);

    // The copies to make, in order; optional files that are missing are left out.
    const QList<Copy> &Plan() const { return m_plan; }
    qint64 TotalBytes() const;

    // Copies everything, reporting the bytes done so far; stops between chunks once cancel
    // is set. Returns the files that could not be copied, each "path：reason".
    QStringList Run(const std::atomic_bool &cancel,
                    const std::function<void(qint64 done, const QString &current)> &progress = {});

private:
    void planFolder(const QString &source, const QString &target);
    static QString copyFile(const Copy &copy, const std::atomic_bool &cancel,
                            const std::function<void(qint64)> &progressed);

    QList<Copy> m_plan;
};

} // namespace notavo
