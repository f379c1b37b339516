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

#include <algorithm>
#include <cerrno>
#include <string>

namespace vm {

Q_LOGGING_CATEGORY(lcSettingsRepo, "vellmora.settings.repository")

namespace {

const QList<QByteArray> kReadVersions = {"3", "2", "1"};

} // namespace

std::map<qint64, QString> readSettingsFileValues(const EncryptedSettingsFile &file, int *version,
                                                 SettingsFileFindings *findings)
{
    return settingsFileValues(file, file.readRaw(), version, findings);
}

std::map<qint64, QString> settingsFileValues(const EncryptedSettingsFile &file, const std::optional<QByteArray> &raw,
                                             int *version, SettingsFileFindings *findings)
{
    std::map<qint64, QString> values;
    *version = raw ? EncryptedSettingsFile::versionOf(*raw) : 0;
    if (!raw)
        return values;
    SettingsFileFindings found;
    try {
        const YAML::Node body = yaml::parse(file.yamlOf(*raw));
        // An empty file holds no settings yet; any other text that is no
        // mapping is no settings file.
        if (!body.IsNull() && !body.IsMap())
            throw std::runtime_error("the content is no mapping of keys");
        found.blank = body.IsNull();
        for (const auto &[key, node] : yaml::intKeyed(body)) {
            if (const auto text = yaml::text(node))
                values.emplace(key, *text);
            else
                found.notTexts.insert(key);
        }
        // A file cut short or stripped of keys is no settings of its version:
        // what is left of it may not be what the site set.
        if (!found.blank) {
            if (const std::optional<int> key = missingSettingsKey(values, found.notTexts, *version))
                throw std::runtime_error("key " + std::to_string(*key)
                                         + ", which a file of its version always holds, is missing");
        }
    } catch (const std::exception &e) {
        // Every key then reads as missing; the key table decides what that means.
        qCWarning(lcSettingsRepo) << "settings file" << file.path() << "is damaged:" << e.what();
        values.clear();
        found = SettingsFileFindings{};
        found.damaged = true;
    }
    // What holds no settings is read as an empty file, whatever its first
    // line says: the keys a version requires are not in it either.
    if (found.damaged || found.blank)
        *version = 0;
    if (findings)
        *findings = std::move(found);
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
    const bool first = !m_accessChecked;
    if (first)
        checkAccess();
    SettingsFileFindings findings;
    std::vector<int> unread;
    SettingsLoadContext context;
    context.fileCreated = m_fileCreated;
    context.notTexts = &findings.notTexts;
    context.unread = &unread;
    // What is no readable file is not opened: a pipe in its place would
    // hold the start until something wrote to it.
    const std::optional<QByteArray> raw = m_access && !m_access->readable ? std::nullopt : m_file->readRaw();
    const auto values = settingsFileValues(*m_file, raw, &context.fileVersion, &findings);
    context.damaged = findings.damaged;
    const QString whole = QDir::toNativeSeparators(QFileInfo(m_file->path()).absoluteFilePath());
    if (first && findings.blank && !m_fileCreated)
        m_emptyFile = whole;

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
        // A file of no bytes is no database: SQLite would take it as a new
        // one, and the synchronisation times would stand for what it lost.
        const QFileInfo database(path);
        const bool empty = !path.isEmpty() && database.isFile() && database.size() == 0;
        m_databaseMissing = !path.isEmpty() && (!QFileInfo::exists(path) || empty);
        if (empty) {
            m_emptyDatabase = QDir::toNativeSeparators(database.absoluteFilePath());
            qCWarning(lcSettingsRepo) << "the database file" << path << "is empty";
        }
    }
    load(SettingsSection::docs, &SettingsModel::docs);
    load(SettingsSection::connection, &SettingsModel::connection);
    load(SettingsSection::weighing, &SettingsModel::weighing);
    load(SettingsSection::rfid, &SettingsModel::rfid);
    m_fileSections = m_sections;

    if (!m_damaged && (findings.damaged || !unread.empty())) {
        DamagedSettingsFile damaged{whole, {}, {}};
        std::sort(unread.begin(), unread.end());
        unread.erase(std::unique(unread.begin(), unread.end()), unread.end());
        for (const int key : unread) {
            damaged.keys.append({key, QString::fromLatin1(findSettingsKey(key)->field)});
            qCWarning(lcSettingsRepo) << "settings key" << key << "of" << m_file->path()
                                      << "does not read; it starts from its default";
        }
        m_damaged = damaged;
    }
}

void SettingsRepositoryYamlImpl::checkAccess()
{
    m_accessChecked = true;
    const QFileInfo info(m_file->path());
    const QString whole = QDir::toNativeSeparators(info.absoluteFilePath());
    using Problem = SettingsFileAccess::Problem;
    if (info.isDir())
        m_access = SettingsFileAccess{whole, Problem::folder, false, {}};
    else if (!info.exists() && !info.isSymLink())
        return;
    else if (!info.isFile())
        m_access = SettingsFileAccess{whole, Problem::notAFile, false, {}};
    else if (!info.isReadable())
        m_access = SettingsFileAccess{whole, Problem::noPermission, false, {}};
    else if (fileWriteRefusal(info.absoluteFilePath()) == qt_error_string(EROFS))
        m_access = SettingsFileAccess{whole, Problem::readOnlyDisk, true, fileWriteFailureReason(qt_error_string(EROFS))};
    else if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        m_access = SettingsFileAccess{whole, Problem::noPermission, true, {}};
    if (m_access)
        qCWarning(lcSettingsRepo) << "the settings file" << whole << "cannot be"
                                  << (m_access->readable ? "written" : "read or written");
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
    // What could not be read is not written over: it may be the only
    // record of the site's settings.
    if (m_access && !m_access->readable) {
        qCWarning(lcSettingsRepo) << "the settings are not written: the file" << m_file->path() << "cannot be read";
        return;
    }
    m_fileCreated = false;
    if (m_file->reopen())
        m_fileCreated = true;
    QString error;
    if (m_file->write(writeSettingsBody(m_sections), &error)) {
        m_fileSections = m_sections;
        return;
    }
    const QString whole = QDir::toNativeSeparators(QFileInfo(m_file->path()).absoluteFilePath());
    const QString reason = fileWriteFailureReason(error);
    if (!m_access)
        m_access = SettingsFileAccess{whole, SettingsFileAccess::Problem::writeFailed, true, reason};
    if (!m_reportWriteFailures)
        return;
    // The change is not kept: what the program goes on with is what the
    // next start reads.
    m_sections = m_fileSections;
    throw SettingsWriteError(whole, reason);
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
    // Only a file holds settings; a pipe in its place would hold the start
    // until something wrote to it.
    if (!QFileInfo(file.path()).isFile())
        return;
    SettingsLoadContext context;
    SettingsFileFindings findings;
    const auto values = readSettingsFileValues(file, &context.fileVersion, &findings);
    context.damaged = findings.damaged;
    context.notTexts = &findings.notTexts;
    // The language first and on its own: a second instance of the preset
    // speaks it even when the rest cannot be used; a damaged file's is
    // its fallback, as the full load will read it.
    constexpr qint64 kLanguageKey = 46;
    if (values.count(kLanguageKey) > 0 || findings.notTexts.count(kLanguageKey) > 0 || findings.damaged) {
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
