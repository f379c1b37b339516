#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vm {

// The files shipped beside the program ("assets/..." and "CHANGELOG.md"):
// help texts, the change history and the fonts of the printed forms.
class AssetStore {
public:
    virtual ~AssetStore() = default;
    // The bytes of an asset by its key; none when it is missing or
    // unreadable, or when the key leads outside the program's assets.
    virtual std::optional<QByteArray> load(const QString &key) const = 0;
    // The same, read as UTF-8 text.
    std::optional<QString> loadText(const QString &key) const;
};

// Assets in a folder (the program's own by default): "assets/..." keys stay
// inside its "assets" folder; "CHANGELOG.md" is read from the folder itself.
class FolderAssetStore final : public AssetStore {
public:
    explicit FolderAssetStore(QString root = {});
    std::optional<QByteArray> load(const QString &key) const override;
    // The file a key names, or none when it would leave the assets.
    std::optional<QString> resolve(const QString &key) const;

private:
    QString m_root;
};

} // namespace vm
