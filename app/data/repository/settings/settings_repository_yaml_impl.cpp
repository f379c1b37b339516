#include "data/repository/settings/settings_repository_yaml_impl.h"

#include "data/repository/settings/settings_key_table.h"
#include "data/repository/settings/settings_legacy_keys.h"
#include "data/repository/settings/yaml_values.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace vm {

Q_LOGGING_CATEGORY(lcSettingsRepo, "vellmora.settings.repository")

namespace {

const QList<QByteArray> kReadVersions = {"3", "2", "1"};

} // namespace

std::map<qint64, QString> readSettingsFileValues(const EncryptedSettingsFile &file, int *version)
{
    return settingsFileValues(file, file.readRaw(), version);
}

std::map<qint64, QString> settingsFileValues(const EncryptedSettingsFile &file, const std::optional<QByteArray> &raw,
                                             int *version)
{
    std::map<qint64, QString> values;
    *version = raw ? EncryptedSettingsFile::versionOf(*raw) : 0;
    if (!raw)
        return values;
    try {
        for (const auto &[key, node] : yaml::intKeyed(yaml::parse(file.yamlOf(*raw)))) {
            if (const auto text = yaml::text(node))
                values.emplace(key, *text);
        }
    } catch (const std::exception &e) {
        // Every key then reads as missing; the key table decides what that means.
        qCWarning(lcSettingsRepo) << "settings file" << file.path() << "is damaged:" << e.what();
        values.clear();
    }
    return values;
}

SettingsRepositoryYamlImpl::SettingsRepositoryYamlImpl(std::shared_ptr<const SettingsCipher> cipher, QString folder,
                                                       std::shared_ptr<const FileWriter> writer)
    : m_cipher(std::move(cipher)), m_folder(std::move(folder)), m_writer(std::move(writer))
{
}

void SettingsRepositoryYamlImpl::init(int preset)
{
    m_preset = preset;
    m_file = std::make_unique<EncryptedSettingsFile>(
        EncryptedSettingsFile::presetPath(m_folder, QString::fromLatin1(kFilePrefix), preset), "3", kReadVersions,
        m_cipher, m_writer);
    if (m_file->reopen())
        m_fileCreated = true;
}

QString SettingsRepositoryYamlImpl::filePath() const
{
    return m_file ? m_file->path() : QString();
}

void SettingsRepositoryYamlImpl::reload()
{
    if (!m_file)
        throw std::logic_error("settings repository used before init");
    SettingsLoadContext context;
    context.fileCreated = m_fileCreated;
    const auto values = readSettingsFileValues(*m_file, &context.fileVersion);

    // Each section is built whole and only then replaces the current one, so a
    // failure keeps the failing and the later sections as they were.
    const auto load = [&](SettingsSection section, auto member) {
        SettingsModel next = m_sections;
        readSettingsSection(section, values, context, next);
        m_sections.*member = next.*member;
    };
    load(SettingsSection::global, &SettingsModel::global);
    m_sections.global.presetNumber = m_preset;
    if (!m_databaseMissing) {
        const QString &path = m_sections.global.dataBasePath;
        m_databaseMissing = !path.isEmpty() && !QFileInfo::exists(path);
    }
    load(SettingsSection::docs, &SettingsModel::docs);
    load(SettingsSection::connection, &SettingsModel::connection);
    load(SettingsSection::weighing, &SettingsModel::weighing);
    load(SettingsSection::rfid, &SettingsModel::rfid);
}

void SettingsRepositoryYamlImpl::write()
{
    if (!m_file)
        throw std::logic_error("settings repository used before init");
    m_fileCreated = false;
    if (m_file->reopen())
        m_fileCreated = true;
    m_file->write(writeSettingsBody(m_sections));
}

void SettingsRepositoryYamlImpl::setGlobal(const GlobalSettingsModel &value)
{
    m_sections.global = value;
    write();
}

void SettingsRepositoryYamlImpl::setDocs(const DocsSettingsModel &value)
{
    m_sections.docs = value;
    write();
}

void SettingsRepositoryYamlImpl::setConnection(const ConnectionSettingsModel &value)
{
    m_sections.connection = value;
    write();
}

void SettingsRepositoryYamlImpl::setWeighing(const WeighingSettingsModel &value)
{
    m_sections.weighing = value;
    write();
}

void SettingsRepositoryYamlImpl::setRfid(const RfidSettingsModel &value)
{
    m_sections.rfid = value;
    write();
}

SysSettingsRepositoryYamlImpl::SysSettingsRepositoryYamlImpl(std::shared_ptr<const SettingsCipher> cipher,
                                                             QString folder)
    : m_cipher(std::move(cipher)), m_folder(std::move(folder))
{
}

void SysSettingsRepositoryYamlImpl::init(int preset)
{
    const EncryptedSettingsFile file(
        EncryptedSettingsFile::presetPath(m_folder, QString::fromLatin1(SettingsRepositoryYamlImpl::kFilePrefix), preset),
        "3", kReadVersions, m_cipher);
    if (!QFileInfo::exists(file.path()))
        return;
    SettingsLoadContext context;
    const auto values = readSettingsFileValues(file, &context.fileVersion);
    // The language first and on its own: a second instance of the preset
    // speaks it even when the rest cannot be used.
    constexpr qint64 kLanguageKey = 46;
    if (values.count(kLanguageKey) > 0) {
        try {
            SettingsModel model;
            readSettingsKey(*findSettingsKey(int(kLanguageKey)), values, context, model);
            m_language = model.global.language;
        } catch (const std::exception &e) {
            qCWarning(lcSettingsRepo) << "the interface language of the settings cannot be read:" << e.what();
        }
    }
    SettingsModel model;
    readSettingsKey(*findSettingsKey(43), values, context, model);
    if (context.fileVersion >= kSettingsFileVersion)
        readSettingsKey(*findSettingsKey(100), values, context, model);
    else
        model.global.appMode = legacyAppMode(values);
    m_themeNumber = model.global.themeNumber;
    m_appMode = model.global.appMode;
}

} // namespace vm
