#include "gui/widgets/SkinBitmaps.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

// Resource initialisation must happen outside any namespace.
static void initSkinResources()
{
    Q_INIT_RESOURCE(skin);
}

namespace notavo {

namespace {

QString &folderSetting()
{
    static QString folder = QStringLiteral(":/skin");
    return folder;
}

// Lower-case base name -> file path, for the current folder; filled on first use.
QHash<QString, QString> &fileIndex()
{
    static QHash<QString, QString> index;
    return index;
}

} // namespace

void setSkinFolder(const QString &folder)
{
    folderSetting() = folder;
    fileIndex().clear();
}

QString skinFolder()
{
    return folderSetting();
}

QPixmap loadSkinBitmap(const QString &name)
{
    static const bool resourcesReady = (initSkinResources(), true);
    Q_UNUSED(resourcesReady);

    QHash<QString, QString> &index = fileIndex();
    if (index.isEmpty()) {
        const QDir dir(folderSetting());
        const QStringList entries = dir.entryList(QDir::Files);
        for (const QString &entry : entries)
            index.insert(QFileInfo(entry).completeBaseName().toLower(), dir.filePath(entry));
    }
    // Each draw loads its bitmap afresh and drops it afterwards; QPixmap's own cache keeps
    // that cheap.
    const QString path = index.value(name.toLower());
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

} // namespace notavo
