#pragma once

#include "data/repository/settings/encrypted_settings_file.h"
#include "data/repository/settings/settings_cipher.h"
#include "data/repository/settings/yaml_emitter.h"

#include "file_bytes.h"

#include <QFile>

#include <map>
#include <memory>

namespace vm::test {

// The tests' own key; the application's comes from the deployment.
inline std::shared_ptr<const SettingsCipher> settingsTestCipher()
{
    return std::make_shared<SettingsCipher>(SettingsCipherKey{
        QByteArrayLiteral("0123456789abcdef0123456789ABCDEF"), QByteArray::fromHex("00112233445566778899aabbccddeeff")});
}

// A settings body of integer keys and quoted texts, as the writer makes it.
inline QString settingsBody(const std::map<int, QString> &values)
{
    YamlEmitter yaml;
    for (const auto &[key, text] : values)
        yaml.key(key).text(text);
    return yaml.result();
}

inline QByteArray encryptedFile(const char *version, const QString &body)
{
    return QByteArray(version) + "\r\n" + settingsTestCipher()->encrypt(body);
}

} // namespace vm::test
