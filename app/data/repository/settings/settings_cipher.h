#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <stdexcept>

namespace vm {

// The key and the first counter block shared by the settings, persons and
// token files. Both come from the deployment, never from the source.
struct SettingsCipherKey {
    QByteArray key;   // 32 bytes: the UTF-8 bytes of the 32-character key text
    QByteArray iv;    // 16 bytes
};

// Content that does not decrypt: bad Base64, wrong key, bad padding.
class SettingsCipherError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AES-256 in counter mode over PKCS#7-padded UTF-8, carried as one line of
// standard Base64. The same counter start serves every file and every write,
// which the existing files require.
class SettingsCipher final {
public:
    // Throws std::invalid_argument when the key is not 32 bytes or the IV not 16.
    explicit SettingsCipher(SettingsCipherKey key);

    QByteArray encrypt(const QString &text) const;
    // Throws SettingsCipherError. Invalid UTF-8 becomes U+FFFD.
    QString decrypt(QByteArrayView base64) const;

    // The padding and counter mode alone, exposed for the known-answer tests.
    static QByteArray pad(QByteArray data);
    static std::optional<QByteArray> unpad(QByteArray data);

private:
    QByteArray crypt(QByteArrayView data) const;

    SettingsCipherKey m_key;
};

} // namespace vm
