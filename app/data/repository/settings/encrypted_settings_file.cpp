/*
 * Reads and writes one settings file made of a version line and an encrypted body, and explains
 * failed writes. A write goes from YAML text through encode to the writer, which swaps the whole
 * file at once; reading goes from readRaw to yamlOf, which decrypts or passes plain text through.
 * The cipher and the writer are shared objects given at construction, and the methods keep no file
 * open between calls.
 */
#include "data/repository/settings/encrypted_settings_file.h"

#include "utils/number_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <initializer_list>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vm {

Q_LOGGING_CATEGORY(lcSettingsFile, "vellmora.settings.file")

namespace {
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
}

QString fileWriteFailureReason(const QString &systemError)
{
    // The writer's text is the system's for the error number.
    const auto is = [&](std::initializer_list<int> codes) {
        // Only the text of the error reaches this function, so a code is recognised by comparing
        // its system message with that text; a message worded otherwise falls through to the
        // general reason.
        return std::any_of(codes.begin(), codes.end(), [&](int code) { return systemError == qt_error_string(code); });
    };
    if (is({ENOSPC, EDQUOT}))
        return QStringLiteral("Диск заполнен.");
    if (is({EROFS}))
        return QStringLiteral("Диск доступен только для чтения.");
    if (is({EACCES, EPERM}))
        return QStringLiteral("Нет прав на запись файла.");
    return QStringLiteral("Ошибка записи файла: %1.").arg(systemError);
}

QString fileWriteRefusal(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QStorageInfo disk(QFileInfo::exists(folder) ? folder : info.absoluteDir().absolutePath());
    if (disk.isValid() && disk.isReadOnly())
        return qt_error_string(EROFS);
#ifdef Q_OS_UNIX
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    // Existence is tested first because a file not yet created is no refusal. errno then comes
    // from the failed write test, so no other call may slip in before it is read.
    if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0)
        return qt_error_string(errno);
    // Replacing a file creates a temporary one in the folder and renames it, so the folder itself
    // must allow writing and searching, even when the target is writable.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return qt_error_string(errno);
#endif
    return {};
}

QString AtomicFileWriter::replace(const QString &path, const QByteArray &data) const
{
    // The save file refuses what it finds not writable before any system
    // call, in words of its own; the system's reason is then asked for.
    const auto failed = [&](const QSaveFile &file) {
        const QString refusal = fileWriteRefusal(path);
        return refusal.isEmpty() ? file.errorString() : refusal;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file);
    if (file.write(data) != data.size()) {
        // The reason is taken before cancelWriting, which puts an error text of its own in its
        // place.
        const QString error = failed(file);
        file.cancelWriting();
        return error;
    }
    // The target changes only in commit; each earlier return leaves the old content untouched.
    if (!file.flush() || !file.commit())
        return failed(file);
    return {};
}

EncryptedSettingsFile::EncryptedSettingsFile(QString path, QByteArray writeVersion, QList<QByteArray> readVersions,
                                             std::shared_ptr<const SettingsCipher> cipher,
                                             std::shared_ptr<const FileWriter> writer)
    : m_path(std::move(path)), m_writeVersion(std::move(writeVersion)), m_readVersions(std::move(readVersions)),
      m_cipher(std::move(cipher)), m_writer(std::move(writer))
{
}

QString EncryptedSettingsFile::presetPath(const QString &folder, const QString &prefix, int preset)
{
    return folder + QDir::separator() + prefix + QString::number(preset) + QStringLiteral(".yaml");
}

// False means either that the file was already there or that creating it failed; only the log
// tells these apart.
bool EncryptedSettingsFile::reopen() const
{
    if (QFileInfo::exists(m_path))
        return false;
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcSettingsFile) << "cannot create the folder of" << m_path;
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcSettingsFile) << "cannot create" << m_path << file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> EncryptedSettingsFile::readRaw() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString EncryptedSettingsFile::yamlOf(const QByteArray &raw) const
{
    for (const QByteArray &version : m_readVersions) {
        // The line end is part of the match, so version "1" does not claim a file that starts with
        // "10". For "3" the head is 3 bytes long, and the body begins right after it.
        const QByteArray head = version + kLineEnd;
        if (raw.startsWith(head))
            return m_cipher->decrypt(QByteArrayView(raw).sliced(head.size()));
    }
    return QString::fromUtf8(raw);
}

int EncryptedSettingsFile::versionOf(const QByteArray &raw)
{
    const qsizetype end = raw.indexOf(kLineEnd);
    const QString head = QString::fromUtf8(end < 0 ? raw : raw.left(end));
    const auto version = parseInt(head);
    // A number outside 0..1000 counts as no version: "3" before the line end gives 3, while "1001"
    // gives 0.
    return version && *version >= 0 && *version <= 1000 ? int(*version) : 0;
}

QByteArray EncryptedSettingsFile::encode(const QString &yamlBody) const
{
    // Nothing follows the Base64 text, not even a line end, because decrypt rejects any trailing
    // byte.
    return m_writeVersion + kLineEnd + m_cipher->encrypt(yamlBody);
}

bool EncryptedSettingsFile::write(const QString &yamlBody, QString *error) const
{
    // Makes sure the folder exists, since the temporary file is created beside the target. The
    // result is not needed: if this fails, the replacement below reports its own error.
    reopen();
    QByteArray bytes;
    try {
        // The bytes are complete before the file is replaced, so a cipher error cannot leave a
        // half-written file.
        bytes = encode(yamlBody);
    } catch (const std::exception &e) {
        qCWarning(lcSettingsFile) << "cannot encrypt" << m_path << e.what();
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    const QString failure = m_writer->replace(m_path, bytes);
    if (!failure.isEmpty()) {
        qCWarning(lcSettingsFile) << "write of" << m_path << "failed, the previous content stays:" << failure;
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

void EncryptedSettingsFile::writeRaw(const QByteArray &bytes) const
{
    // Unlike write, this does not create the folder, which must already exist for the default
    // writer.
    const QString error = m_writer->replace(m_path, bytes);
    if (!error.isEmpty()) {
        qCWarning(lcSettingsFile) << "write of" << m_path << "failed:" << error;
        throw std::runtime_error("cannot write " + m_path.toStdString() + ": " + error.toStdString());
    }
}

} // namespace vm
