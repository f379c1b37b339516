#pragma once

#include "domain/model/settings/settings_model.h"

#include <QList>

#include <optional>
#include <stdexcept>

namespace vm {

// A settings file that was there but could not be read, whole or in some
// keys: its whole path, and the copy of it kept beside it before the first
// write replaced it (empty until then, or when no copy could be made).
struct DamagedSettingsFile {
    // A key whose stored value did not read (no text, or a text its form
    // does not read): it started from its default.
    struct Key {
        int key;
        QString field;
        bool operator==(const Key &) const = default;
    };
    QString file;
    QString copy;
    // None: nothing of the file read.
    QList<Key> keys;
    bool operator==(const DamagedSettingsFile &) const = default;
};

// A settings file that is there but cannot be read or written as a file.
struct SettingsFileAccess {
    enum class Problem {
        folder,         // a folder stands in the file's place
        noPermission,   // this user may not read or write it
        notAFile,       // a link to nothing that reads, a device, a pipe
        writeFailed,    // it reads, but its write failed
        readOnlyDisk,   // it reads, but its disk may not be written
    };
    QString file;   // the whole path
    Problem problem;
    bool readable;  // what it held was read
    QString reason; // the system's words for a failed write
    bool operator==(const SettingsFileAccess &) const = default;
};

// A write of the settings file failed: nothing of the change was kept, and
// the sections in memory are again those the file holds. what() is the
// operator's text in UTF-8: "Настройки не сохранены: <reason> (<file>)".
class SettingsWriteError final : public std::runtime_error {
public:
    // file: the whole path; reason: in the operator's words.
    SettingsWriteError(QString file, QString reason)
        : std::runtime_error(text(file, reason).toStdString()), m_file(std::move(file)), m_reason(std::move(reason))
    {
    }

    const QString &file() const { return m_file; }
    const QString &reason() const { return m_reason; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    static QString text(const QString &file, QString reason)
    {
        // The reason is a sentence of its own; the file follows it in brackets.
        if (reason.endsWith(u'.'))
            reason.chop(1);
        return QStringLiteral("Настройки не сохранены: %1 (%2)").arg(reason, file);
    }

    QString m_file;
    QString m_reason;
};

// The settings sections of the running preset, loaded from its settings file.
// Written only through the settings store; the services built at start-up
// (HTTP client, weighing service, database, request interceptor, RFID client)
// read the current sections here. File operations are synchronous.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    virtual int preset() const = 0;
    virtual const GlobalSettingsModel &global() const = 0;
    virtual const DocsSettingsModel &docs() const = 0;
    virtual const ConnectionSettingsModel &connection() const = 0;
    virtual const WeighingSettingsModel &weighing() const = 0;
    virtual const RfidSettingsModel &rfid() const = 0;
    SettingsModel sections() const { return {global(), docs(), weighing(), rfid(), connection()}; }

    // Loads the five sections from the file. Throws FormatException or
    // RangeError when a value cannot be used; the sections loaded before the
    // failing one are then already replaced.
    virtual void reload() = 0;

    // Replace one section in memory and rewrite the whole file. Until
    // reportWriteFailures() a failed write is logged and memory keeps the new
    // values (the start tells the operator through fileAccess()); after it a
    // failed write throws SettingsWriteError and memory keeps the file's.
    virtual void setGlobal(const GlobalSettingsModel &value) = 0;
    virtual void setDocs(const DocsSettingsModel &value) = 0;
    virtual void setConnection(const ConnectionSettingsModel &value) = 0;
    virtual void setWeighing(const WeighingSettingsModel &value) = 0;
    virtual void setRfid(const RfidSettingsModel &value) = 0;

    // From here on a failed write reaches the caller of the setter.
    virtual void reportWriteFailures() {}

    // The file was created in this run and has not been written since.
    virtual bool fileCreated() const = 0;
    // Decided on the first global load of the run: the database path named
    // a file that did not exist. The settings store clears it.
    virtual std::optional<bool> databaseMissing() const = 0;
    virtual void clearDatabaseMissing() = 0;
    // Decided on a load of the run: the file held something that is no
    // settings (every key then reads as missing), or keys that do not read.
    virtual std::optional<DamagedSettingsFile> damagedFile() const { return std::nullopt; }
    // Decided on the first load and kept up by the writes of the run: the
    // file cannot be read or written.
    virtual std::optional<SettingsFileAccess> fileAccess() const { return std::nullopt; }
    // Decided on the first load: the file was there, not made by this run,
    // and held no settings at all (its whole path).
    virtual std::optional<QString> emptyFile() const { return std::nullopt; }
    // Decided on the first global load: the database path named a file of
    // no bytes (its whole path), which the start then made a new database.
    virtual std::optional<QString> emptyDatabase() const { return std::nullopt; }
};

} // namespace vm
