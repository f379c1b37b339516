/*
 * Turns asset keys into files under a root folder and reads them. resolve() decides which file a
 * key may name, load() reads its bytes, and loadText() decodes what load() returns.
 */
#include "utils/assets/asset_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vm {

FolderAssetStore::FolderAssetStore(QString root)
    : m_root(root.isEmpty() ? QCoreApplication::applicationDirPath() : std::move(root))
{
}

std::optional<QString> FolderAssetStore::resolve(const QString &key) const
{
    const QDir root(m_root);
    if (key == QLatin1String("CHANGELOG.md"))
        return root.filePath(key);
    const QString assets = QDir::cleanPath(root.filePath(QStringLiteral("assets")));
    if (QDir::isAbsolutePath(key))
        return std::nullopt;
    const QString file = QDir::cleanPath(root.filePath(key));
    // "assets/help/../../secret" and the like stay out.
    if (!file.startsWith(assets + QLatin1Char('/')))
        return std::nullopt;
    // A link inside the assets must not lead out of them either.
    const QFileInfo info(file);
    // A missing file has no canonical path to compare; its key still resolves, and load() then
    // fails at opening.
    if (info.exists()) {
        const QString real = info.canonicalFilePath();
        // The assets folder may itself be reached through a link, so both sides are compared in
        // canonical form. The added slash keeps a sibling such as "assets2" from matching.
        const QString realAssets = QFileInfo(assets).canonicalFilePath();
        if (real.isEmpty() || realAssets.isEmpty() || !real.startsWith(realAssets + QLatin1Char('/')))
            return std::nullopt;
    }
    return file;
}

std::optional<QByteArray> FolderAssetStore::load(const QString &key) const
{
    const std::optional<QString> file = resolve(key);
    if (!file)
        return std::nullopt;
    QFile f(*file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    // readAll() returns what it got before an error, so a partial read is dropped here.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QString> AssetStore::loadText(const QString &key) const
{
    const std::optional<QByteArray> bytes = load(key);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

} // namespace vm
