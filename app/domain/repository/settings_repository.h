#pragma once

#include "domain/model/settings/settings_model.h"

#include <optional>

namespace vm {

// A settings file that was there but could not be read: its whole path, and
// the copy of it kept beside it before the first write replaced it (empty
// until then, or when no copy could be made).
struct DamagedSettingsFile {
    QString file;
    QString copy;
    bool operator==(const DamagedSettingsFile &) const = default;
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

    // Replace one section in memory and rewrite the whole file. A failed
    // write is logged and otherwise not reported: memory keeps the new values.
    virtual void setGlobal(const GlobalSettingsModel &value) = 0;
    virtual void setDocs(const DocsSettingsModel &value) = 0;
    virtual void setConnection(const ConnectionSettingsModel &value) = 0;
    virtual void setWeighing(const WeighingSettingsModel &value) = 0;
    virtual void setRfid(const RfidSettingsModel &value) = 0;

    // The file was created in this run and has not been written since.
    virtual bool fileCreated() const = 0;
    // Decided on the first global load of the run: the database path named
    // a file that did not exist. The settings store clears it.
    virtual std::optional<bool> databaseMissing() const = 0;
    virtual void clearDatabaseMissing() = 0;
    // Decided on a load of the run: the file held something that is no
    // settings (every key then reads as missing).
    virtual std::optional<DamagedSettingsFile> damagedFile() const { return std::nullopt; }
};

} // namespace vm
