#pragma once

#include <QByteArray>
#include <QString>

namespace vm {

// Files the program carries beside itself ("assets/fonts/Roboto/..."), read
// by their key. A key that cannot be read throws PrintError naming it.
class AssetStore {
public:
    virtual ~AssetStore() = default;
    virtual QByteArray load(const QString &key) const = 0;
};

// The assets folder of a build or an installation; keys are paths below it
// without "..", so a key never reaches outside the folder.
class FolderAssetStore final : public AssetStore {
public:
    // `root` is the folder that holds "fonts/..."; keys start with "assets/".
    explicit FolderAssetStore(QString root);
    // The folder beside the running program.
    static QString applicationAssetsFolder();

    QByteArray load(const QString &key) const override;

private:
    QString m_root;
};

} // namespace vm
