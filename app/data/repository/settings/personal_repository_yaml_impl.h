#pragma once

#include "data/repository/settings/encrypted_settings_file.h"
#include "domain/repository/personal_repository.h"

#include <memory>

namespace vm {

// The persons file "0_settings_<preset>.yaml": key -1 holds the number of
// persons, keys 0..n-1 one mapping each. Written encrypted as version 1; the
// plain form is read.
class PersonalRepositoryYamlImpl final : public PersonalRepository {
public:
    static constexpr const char *kFilePrefix = "0_settings_";

    explicit PersonalRepositoryYamlImpl(std::shared_ptr<const SettingsCipher> cipher,
                                        QString folder = QStringLiteral("settings"),
                                        std::shared_ptr<const FileWriter> writer = std::make_shared<AtomicFileWriter>());

    // Opens the preset's file (creating it empty when missing) and reads it.
    // Throws SettingsCipherError, YAML::Exception or FormatException for
    // damaged content; the persons before a bad entry are then loaded.
    void init(int preset);
    int preset() const { return m_preset; }
    QString filePath() const;

    // The persons of the file's content. Throws as init does; `persons` then
    // holds those before the bad entry.
    static void readPersons(const EncryptedSettingsFile &file, const QByteArray &raw, QList<PersonModel> &persons);

    const QList<PersonModel> &getAll() const override { return m_persons; }
    void addPersonList(const QList<PersonModel> &persons) override;
    void removeAll() override;
    void replaceAll(const QList<PersonModel> &persons) override;

private:
    void read();
    void write();

    std::shared_ptr<const SettingsCipher> m_cipher;
    QString m_folder;
    std::shared_ptr<const FileWriter> m_writer;
    std::unique_ptr<EncryptedSettingsFile> m_file;
    QList<PersonModel> m_persons;
    int m_preset = 0;
};

} // namespace vm
