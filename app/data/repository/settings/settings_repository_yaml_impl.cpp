#include "data/repository/settings/settings_repository_yaml_impl.h"

#include "data/repository/settings/settings_key_table.h"
#include "data/repository/settings/settings_legacy_keys.h"
#include "data/repository/settings/yaml_values.h"

#include "utils/clock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace vm {

Q_LOGGING_CATEGORY(lcSettingsRepo, "vellmora.settings.repository")

namespace {

const QList<QByteArray> kReadVersions = {"3", "2", "1"};

} // namespace

std::map<qint64, QString> readSettingsFileValues(const EncryptedSettingsFile &file, int *version, bool *damaged)
{
    return settingsFileValues(file, file.readRaw(), version, damaged);
}

std::map<qint64, QString> settingsFileValues(const EncryptedSettingsFile &file, const std::optional<QByteArray> &raw,
                                             int *version, bool *damaged)
{
    std::map<qint64, QString> values;
    *version = raw ? EncryptedSettingsFile::versionOf(*raw) : 0;
    if (!raw)
        return values;
    try {
        const YAML::Node body = yaml::parse(file.yamlOf(*raw));
        // An empty file holds no settings yet; any other text that is no
        // mapping is no settings file.
        if (!body.IsNull() && !body.IsMap())
            throw std::runtime_error("the content is no mapping of keys");
        for (const auto &[key, node] : yaml::intKeyed(body)) {
            if (const auto text = yaml::text(node))
                values.emplace(key, *text);
        }
    } catch (const std::exception &e) {
        // Every key then reads as missing; the key table decides what that means.
        qCWarning(lcSettingsRepo) << "settings file" << file.path() << "is damaged:" << e.what();
        values.clear();
        if (damaged)
            *damaged = true;
    }
    return values;
}

SettingsRepositoryYamlImpl::SettingsRepositoryYamlImpl(std::shared_ptr<const SettingsCipher> cipher, QString folder,
                                                       std::shared_ptr<const FileWriter> writer,
                                                       std::shared_ptr<const Clock> clock)
    : m_cipher(std::move(cipher)), m_folder(std::move(folder)), m_writer(std::move(writer)), m_clock(std::move(clock))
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
    bool damaged = false;
    const auto values = readSettingsFileValues(*m_file, &context.fileVersion, &damaged);
    if (damaged && !m_damaged)
        m_damaged = DamagedSettingsFile{QDir::toNativeSeparators(QFileInfo(m_file->path()).absoluteFilePath()), {}};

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

bool SettingsRepositoryYamlImpl::keepDamagedCopy()
{
    const QDateTime now = m_clock ? m_clock->now().toQDateTime() : QDateTime::currentDateTime();
    const QString stem = m_file->path() + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = stem;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = stem + QLatin1Char('-') + QString::number(n);
    if (!QFile::copy(m_file->path(), copy)) {
        qCWarning(lcSettingsRepo) << "no copy of the damaged settings file" << m_file->path()
                                  << "could be kept; the file is not written over";
        return false;
    }
    m_damaged->copy = QDir::toNativeSeparators(QFileInfo(copy).absoluteFilePath());
    qCWarning(lcSettingsRepo) << "the damaged settings file" << m_file->path() << "is kept as" << copy;
    return true;
}

void SettingsRepositoryYamlImpl::write()
{
    if (!m_file)
        throw std::logic_error("settings repository used before init");
    // What the operator's file held stays beside it before the defaults
    // replace it; without a copy the file is left as it is.
    if (m_damaged && m_damaged->copy.isEmpty() && QFileInfo::exists(m_file->path()) && !keepDamagedCopy())
        return;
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
