#pragma once

#include "data/repository/settings/encrypted_settings_file.h"
#include "domain/repository/token_repository.h"

#include <memory>

namespace vm {

// The token file "1_settings_<preset>.yaml": key 0 holds the token text.
// Written encrypted as version 1; the plain form is read.
class TokenRepositoryYamlImpl final : public TokenRepository {
public:
    static constexpr const char *kFilePrefix = "1_settings_";

    explicit TokenRepositoryYamlImpl(std::shared_ptr<const SettingsCipher> cipher,
                                     QString folder = QStringLiteral("settings"),
                                     std::shared_ptr<const FileWriter> writer = std::make_shared<AtomicFileWriter>());

    // Opens the preset's file, creating it empty when missing. Does not read.
    void init(int preset);
    QString filePath() const;

    // Reads the token. Anything short of a token (an empty or plain file that
    // is no YAML mapping, no key 0, a value that is no text) gives the empty
    // token; an encrypted body that does not decrypt throws SettingsCipherError
    // and keeps the token in memory as it was.
    void reload();
    // The token of the file's content, by the same rules.
    static QString readToken(const EncryptedSettingsFile &file, const QByteArray &raw);

    const QString &token() const override { return m_token; }
    // Writes the file only when it does not hold that token already.
    bool setToken(const QString &token) override;
    std::optional<WriteFailure> writeFailure() const override { return m_writeFailure; }

private:
    std::shared_ptr<const SettingsCipher> m_cipher;
    QString m_folder;
    std::shared_ptr<const FileWriter> m_writer;
    std::unique_ptr<EncryptedSettingsFile> m_file;
    QString m_token;
    // The token the file is known to hold: what it read, or was last written.
    std::optional<QString> m_held;
    std::optional<WriteFailure> m_writeFailure;
};

} // namespace vm
