#pragma once

#include "data/repository/settings/settings_cipher.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

#include <stdexcept>

namespace vm {

// A deployment that lacks a required value or gives a malformed one. The text
// names the file, the setting and the environment variable.
class DeploymentConfigError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Values the deployment supplies outside the source and the settings files:
// the settings-file key and counter start, and the built-in server address.
// Read from "deploy.conf" beside the executable ("name = value" lines, "#"
// comments); the environment variables below override the file.
struct DeploymentConfig {
    static constexpr const char *kFileName = "deploy.conf";
    static constexpr const char *kKeyName = "settings_key";          // 32 characters
    static constexpr const char *kIvName = "settings_iv";            // 32 hex digits
    static constexpr const char *kDomainName = "server_domain";      // may be empty
    static constexpr const char *kKeyEnv = "VELLMORA_SETTINGS_KEY";
    static constexpr const char *kIvEnv = "VELLMORA_SETTINGS_IV";
    static constexpr const char *kDomainEnv = "VELLMORA_SERVER_DOMAIN";

    SettingsCipherKey cipherKey;
    QString serverDomain;

    // Throws DeploymentConfigError. A missing file is no error when the
    // environment gives every required value.
    static DeploymentConfig load(const QString &filePath, const QProcessEnvironment &env);
    // The file beside the running executable and the process environment.
    static DeploymentConfig loadForApplication();

    // Start-up: loads the application's deployment, makes its server address
    // the built-in one and gives the cipher of the settings, persons and token
    // files. Throws DeploymentConfigError.
    static std::shared_ptr<SettingsCipher> installForApplication();
};

} // namespace vm
