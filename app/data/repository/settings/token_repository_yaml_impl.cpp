#include "data/repository/settings/token_repository_yaml_impl.h"

#include "data/repository/settings/yaml_emitter.h"
#include "data/repository/settings/yaml_values.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace vm {

Q_LOGGING_CATEGORY(lcTokenRepo, "vellmora.settings.token")

namespace {
constexpr qint64 kTokenKey = 0;
}

TokenRepositoryYamlImpl::TokenRepositoryYamlImpl(std::shared_ptr<const SettingsCipher> cipher, QString folder,
                                                 std::shared_ptr<const FileWriter> writer)
    : m_cipher(std::move(cipher)), m_folder(std::move(folder)), m_writer(std::move(writer))
{
}

void TokenRepositoryYamlImpl::init(int preset)
{
    m_file = std::make_unique<EncryptedSettingsFile>(
        EncryptedSettingsFile::presetPath(m_folder, QString::fromLatin1(kFilePrefix), preset), "1",
        QList<QByteArray>{"1"}, m_cipher, m_writer);
    m_file->reopen();
}

QString TokenRepositoryYamlImpl::filePath() const
{
    return m_file ? m_file->path() : QString();
}

void TokenRepositoryYamlImpl::reload()
{
    if (!m_file)
        throw std::logic_error("token repository used before init");
    // What the file holds is unknown until it reads; a file that is not
    // there holds no token.
    m_held.reset();
    const std::optional<QByteArray> raw = m_file->readRaw();
    m_token = readToken(*m_file, raw.value_or(QByteArray()));
    if (raw || !QFileInfo::exists(m_file->path()))
        m_held = m_token;
}

QString TokenRepositoryYamlImpl::readToken(const EncryptedSettingsFile &file, const QByteArray &raw)
{
    // Decryption failures leave here: a token file written with another key is
    // an error of the deployment, not an empty session.
    const QString yamlText = file.yamlOf(raw);
    QString token;
    try {
        const auto entries = yaml::intKeyed(yaml::parse(yamlText));
        if (const auto it = entries.find(kTokenKey); it != entries.end())
            token = yaml::text(it->second).value_or(QString());
    } catch (const YAML::Exception &e) {
        qCWarning(lcTokenRepo) << "token file" << file.path() << "is no YAML; the token is empty:" << e.what();
    }
    return token;
}

bool TokenRepositoryYamlImpl::setToken(const QString &token)
{
    if (!m_file)
        throw std::logic_error("token repository used before init");
    m_token = token;
    // A token the file holds already is not written again: a disk that
    // takes no write then refuses nothing (the start's sign-out empties a
    // token that is most often empty already).
    if (m_held == token) {
        m_writeFailure.reset();
        return true;
    }
    YamlEmitter yaml;
    yaml.key(kTokenKey).text(token);
    QString error;
    if (m_file->write(yaml.result(), &error)) {
        m_held = token;
        m_writeFailure.reset();
        return true;
    }
    m_writeFailure = WriteFailure{QDir::toNativeSeparators(QFileInfo(m_file->path()).absoluteFilePath()),
                                  fileWriteFailureReason(error)};
    return false;
}

} // namespace vm
