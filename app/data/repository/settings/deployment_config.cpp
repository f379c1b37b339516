/*
 * Loads the values a deployment must supply and puts them to use at start-up. The file is parsed
 * into a name-to-value map, each setting is then picked from the environment or that map, and the
 * result is checked before it is returned. installForApplication runs this chain first and only
 * then sets the built-in domain and builds the cipher, so a bad deployment throws before anything
 * global has changed.
 */
#include "data/repository/settings/deployment_config.h"

#include "domain/model/settings/connection_settings_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

namespace vm {
namespace {

QHash<QString, QString> readFile(const QString &filePath)
{
    QHash<QString, QString> values;
    QFile file(filePath);
    if (!file.exists())
        return values;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DeploymentConfigError("cannot read the deployment file " + filePath.toStdString() + ": "
                                    + file.errorString().toStdString());
    int lineNo = 0;
    while (!file.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Refuses a line without "=" (index -1) as well as one with nothing before it (index 0).
        if (eq <= 0)
            throw DeploymentConfigError(filePath.toStdString() + ", line " + std::to_string(lineNo)
                                        + ": expected \"name = value\"");
        // Only the first "=" splits, so "a = b=c" gives "a" the value "b=c". A "#" later in the
        // line belongs to the value, and a repeated name keeps its last value.
        values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

std::optional<QString> pick(const QHash<QString, QString> &file, const QProcessEnvironment &env, const char *name,
                             const char *envName)
{
    const QString envKey = QString::fromLatin1(envName);
    // Presence decides, not content: a variable set to an empty text still hides the file's value,
    // and load then reports a required setting as missing.
    if (env.contains(envKey))
        return env.value(envKey);
    const auto it = file.constFind(QString::fromLatin1(name));
    if (it != file.constEnd())
        return *it;
    return std::nullopt;
}

[[noreturn]] void fail(const QString &filePath, const char *name, const char *envName, const std::string &what)
{
    throw DeploymentConfigError("deployment setting " + std::string(name) + " " + what + " (set it in "
                                + filePath.toStdString() + " or in the environment variable " + envName + ")");
}

} // namespace

DeploymentConfig DeploymentConfig::load(const QString &filePath, const QProcessEnvironment &env)
{
    const auto file = readFile(filePath);
    DeploymentConfig config;

    const auto key = pick(file, env, kKeyName, kKeyEnv);
    if (!key || key->isEmpty())
        fail(filePath, kKeyName, kKeyEnv, "is missing");
    config.cipherKey.key = key->toUtf8();
    // Bytes are counted, not characters: 32 ASCII letters fit, and so do 16 letters of two bytes
    // each.
    if (config.cipherKey.key.size() != 32)
        fail(filePath, kKeyName, kKeyEnv, "must be a text of 32 bytes in UTF-8");

    const auto iv = pick(file, env, kIvName, kIvEnv);
    if (!iv || iv->isEmpty())
        fail(filePath, kIvName, kIvEnv, "is missing");
    const QByteArray ivHex = iv->toLatin1();
    config.cipherKey.iv = QByteArray::fromHex(ivHex);
    // fromHex skips characters that are not hex digits, so the sizes alone prove too little: 31
    // digits and one stray character still give 16 bytes. Converting back and comparing catches
    // that; lower-casing lets capital digits pass.
    if (ivHex.size() != 32 || config.cipherKey.iv.size() != 16 || config.cipherKey.iv.toHex() != ivHex.toLower())
        fail(filePath, kIvName, kIvEnv, "must be 32 hexadecimal digits");

    config.serverDomain = pick(file, env, kDomainName, kDomainEnv).value_or(QString());
    return config;
}

DeploymentConfig DeploymentConfig::loadForApplication()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kFileName));
    return load(path, QProcessEnvironment::systemEnvironment());
}

std::shared_ptr<SettingsCipher> DeploymentConfig::installForApplication()
{
    const DeploymentConfig config = loadForApplication();
    ConnectionSettingsModel::setBuiltInDomain(config.serverDomain);
    return std::make_shared<SettingsCipher>(config.cipherKey);
}

} // namespace vm
