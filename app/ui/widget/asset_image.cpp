#include "ui/widget/asset_image.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

namespace vm {
namespace {

QString &assetsRoot()
{
    static QString root;
    return root;
}

} // namespace

void setAssetsRoot(const QString &folder)
{
    assetsRoot() = folder;
}

QString assetPath(const QString &key)
{
    // Keys are fixed names of the program; none climbs out of the folder.
    const QString root = assetsRoot().isEmpty() ? QCoreApplication::applicationDirPath() : assetsRoot();
    return QDir(root).filePath(key);
}

QPixmap assetPixmap(const QString &key)
{
    static QHash<QString, QPixmap> cache;
    const QString path = assetPath(key);
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, QPixmap(path));
    return *it;
}

} // namespace vm
