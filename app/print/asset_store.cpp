/*
 * Turns an asset key into a path below the root folder and reads the whole file, throwing an error
 * that names the key on failure.
 */
#include "print/asset_store.h"

#include "print/print_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace vm {

namespace {
const QString kAssetsPrefix = QStringLiteral("assets/");
}

FolderAssetStore::FolderAssetStore(QString root) : m_root(std::move(root)) {}

QString FolderAssetStore::applicationAssetsFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
}

QByteArray FolderAssetStore::load(const QString &key) const
{
    const QString relative = key.startsWith(kAssetsPrefix) ? key.mid(kAssetsPrefix.size()) : key;
    // Checked after the prefix is cut, because the rest may itself be absolute, as in "assets//x",
    // and filePath would then ignore the root.
    const bool escapes = QDir::isAbsolutePath(relative) || relative.split(u'/').contains(QStringLiteral(".."));
    QFile file(QDir(m_root).filePath(relative));
    if (escapes || !file.open(QIODevice::ReadOnly))
        throw PrintError(QStringLiteral("Не удалось загрузить файл программы: ") + key);
    QByteArray bytes = file.readAll();
    // readAll reports no failure itself and may return only part of the file.
    if (file.error() != QFileDevice::NoError)
        throw PrintError(QStringLiteral("Не удалось прочитать файл программы: ") + key);
    return bytes;
}

} // namespace vm
