#pragma once

#include "domain/model/settings/settings_model.h"

#include <QString>

namespace vm {

// The plain export file of the settings page: the settings that make sense on
// another computer, without site, users, time stamps or build number.
class SettingsExchangeFile {
public:
    virtual ~SettingsExchangeFile() = default;
    // False on any failure; the file is replaced whole or not at all.
    virtual bool save(const QString &path, const SettingsModel &model) const = 0;
    // The exported fields from the file, every other global field from
    // `current`. Throws when the file cannot be read, is no YAML, lacks a
    // section or key, or holds a value of another kind.
    virtual SettingsModel load(const QString &path, const GlobalSettingsModel &current) const = 0;
};

} // namespace vm
