#pragma once

#include "data/repository/settings/settings_cipher.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vm {

// Replaces a file's whole content. Readers see the old or the new content,
// never a mix; returns the error text, empty on success.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    virtual QString replace(const QString &path, const QByteArray &data) const = 0;
};

// Temporary file beside the target, flushed, then renamed over it.
class AtomicFileWriter final : public FileWriter {
public:
    QString replace(const QString &path, const QByteArray &data) const override;
};

// A failed write's reason in the operator's words, as the database's are
// named: a full disk and a file or disk that may not be written are told
// apart; anything else keeps the system's text.
QString fileWriteFailureReason(const QString &systemError);

// Why the system would refuse to write the file, in its own words (the text
// of the error number): a read-only disk, a file or folder this user may not
// write; empty when nothing refuses it.
QString fileWriteRefusal(const QString &path);

// One of a preset's files in the "settings" folder: a version line, CR LF and
// one line of Base64 of the encrypted YAML body; or, in the oldest form, plain
// YAML. The persons, token and settings repositories each own one.
class EncryptedSettingsFile final {
public:
    // writeVersion: the first line written ("1" or "3"); readVersions: the
    // first lines that mark the encrypted form on reading.
    EncryptedSettingsFile(QString path, QByteArray writeVersion, QList<QByteArray> readVersions,
                          std::shared_ptr<const SettingsCipher> cipher,
                          std::shared_ptr<const FileWriter> writer = std::make_shared<AtomicFileWriter>());

    // "<folder>/<prefix><preset>.yaml"; the folder is "settings" below the
    // working directory in the application.
    static QString presetPath(const QString &folder, const QString &prefix, int preset);

    const QString &path() const { return m_path; }

    // Creates the folder and an empty file when the file is missing; true when
    // it had to create it. A failure is logged and leaves things as they are.
    bool reopen() const;

    // The whole file, or nothing when it cannot be read.
    std::optional<QByteArray> readRaw() const;

    // The YAML text of raw file content: decrypted when it starts with one of
    // the read versions and CR LF, otherwise the content itself.
    // Throws SettingsCipherError for an encrypted body that does not decrypt.
    QString yamlOf(const QByteArray &raw) const;

    // The number before the first CR LF (the whole text without one); 0 when
    // it is not a number, as for empty and plain files.
    static int versionOf(const QByteArray &raw);

    // Reopens, encrypts and replaces the file. A failure is logged and gives
    // false, with its reason in `error` when given; the previous content then
    // stays whole.
    bool write(const QString &yamlBody, QString *error = nullptr) const;

    // Replaces the content with the given bytes as they are. Throws
    // std::runtime_error when that fails.
    void writeRaw(const QByteArray &bytes) const;

    QByteArray encode(const QString &yamlBody) const;

private:
    QString m_path;
    QByteArray m_writeVersion;
    QList<QByteArray> m_readVersions;
    std::shared_ptr<const SettingsCipher> m_cipher;
    std::shared_ptr<const FileWriter> m_writer;
};

} // namespace vm
