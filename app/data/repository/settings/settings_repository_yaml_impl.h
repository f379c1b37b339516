#pragma once

#include "data/repository/settings/encrypted_settings_file.h"
#include "domain/repository/settings_repository.h"
#include "domain/repository/sys_settings_repository.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vm {

class Clock;

// The settings file "2_settings_<preset>.yaml": integer keys mapped to quoted
// texts (the key table), written as version 3; versions 1 and 2 and the
// plain form are read.
class SettingsRepositoryYamlImpl final : public SettingsRepository {
public:
    static constexpr const char *kFilePrefix = "2_settings_";

    // folder: the "settings" folder, relative to the working directory in the
    // application.
    // clock: the time in the name of a damaged file's copy; none: the system's.
    explicit SettingsRepositoryYamlImpl(std::shared_ptr<const SettingsCipher> cipher,
                                        QString folder = QStringLiteral("settings"),
                                        std::shared_ptr<const FileWriter> writer = std::make_shared<AtomicFileWriter>(),
                                        std::shared_ptr<const Clock> clock = nullptr);

    // Opens the preset's file, creating it empty when missing. Does not load.
    void init(int preset);
    QString filePath() const;

    int preset() const override { return m_preset; }
    const GlobalSettingsModel &global() const override { return m_sections.global; }
    const DocsSettingsModel &docs() const override { return m_sections.docs; }
    const ConnectionSettingsModel &connection() const override { return m_sections.connection; }
    const WeighingSettingsModel &weighing() const override { return m_sections.weighing; }
    const RfidSettingsModel &rfid() const override { return m_sections.rfid; }

    void reload() override;

    void setGlobal(const GlobalSettingsModel &value) override;
    void setDocs(const DocsSettingsModel &value) override;
    void setConnection(const ConnectionSettingsModel &value) override;
    void setWeighing(const WeighingSettingsModel &value) override;
    void setRfid(const RfidSettingsModel &value) override;

    void reportWriteFailures() override { m_reportWriteFailures = true; }

    bool fileCreated() const override { return m_fileCreated; }
    std::optional<bool> databaseMissing() const override { return m_databaseMissing; }
    void clearDatabaseMissing() override { m_databaseMissing.reset(); }
    std::optional<DamagedSettingsFile> damagedFile() const override { return m_damaged; }
    std::optional<SettingsFileAccess> fileAccess() const override { return m_access; }
    std::optional<QString> emptyFile() const override { return m_emptyFile; }
    std::optional<QString> emptyDatabase() const override { return m_emptyDatabase; }

private:
    void write();
    // Whether the file can be read and written as a file; decided once.
    void checkAccess();
    // Copies a damaged file to "<name>.damaged-<date>-<time>" beside it; false
    // when no copy could be made.
    bool keepDamagedCopy();

    std::shared_ptr<const SettingsCipher> m_cipher;
    QString m_folder;
    std::shared_ptr<const FileWriter> m_writer;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<EncryptedSettingsFile> m_file;
    SettingsModel m_sections = SettingsModel::defaultSettings();
    // What the file holds as far as this run knows: the last load or write.
    SettingsModel m_fileSections = SettingsModel::defaultSettings();
    bool m_reportWriteFailures = false;
    int m_preset = 0;
    bool m_fileCreated = false;
    std::optional<bool> m_databaseMissing;
    std::optional<DamagedSettingsFile> m_damaged;
    bool m_accessChecked = false;
    std::optional<SettingsFileAccess> m_access;
    std::optional<QString> m_emptyFile;
    std::optional<QString> m_emptyDatabase;
};

// The early reader: theme number, application modes and interface language,
// before the full start-up. It never creates or writes the file.
class SysSettingsRepositoryYamlImpl final : public SysSettingsRepository {
public:
    explicit SysSettingsRepositoryYamlImpl(std::shared_ptr<const SettingsCipher> cipher,
                                           QString folder = QStringLiteral("settings"));

    // Throws FormatException when the theme is not a number or a version-3
    // file has no readable application modes.
    void init(int preset);

    int themeNumber() const override { return m_themeNumber; }
    const AppMode &appMode() const override { return m_appMode; }
    void setAppMode(const AppMode &mode) override { m_appMode = mode; }
    std::optional<Languages> language() const override { return m_language; }

private:
    std::shared_ptr<const SettingsCipher> m_cipher;
    QString m_folder;
    int m_themeNumber = 0;
    AppMode m_appMode;
    std::optional<Languages> m_language;
};

// What a read of a settings file found beside its values.
struct SettingsFileFindings {
    // Content that is no settings: no decryption, no YAML, no mapping.
    bool damaged = false;
    // No settings at all: no bytes, blanks or comments only.
    bool blank = false;
    // The keys whose value is no text.
    std::set<qint64> notTexts;
};

// The text values of a settings file by integer key, and its version.
// Damaged content gives no values and reads as a file of version 0, as an
// empty file does: whatever its first line says, nothing of it is that
// version's settings. An empty file is no damage.
std::map<qint64, QString> readSettingsFileValues(const EncryptedSettingsFile &file, int *version,
                                                 SettingsFileFindings *findings = nullptr);
// The same for content already read (none: the file could not be read).
std::map<qint64, QString> settingsFileValues(const EncryptedSettingsFile &file, const std::optional<QByteArray> &raw,
                                             int *version, SettingsFileFindings *findings = nullptr);

} // namespace vm
