#pragma once

#include "domain/model/settings/connection_settings_model.h"
#include "domain/model/settings/docs_settings_model.h"
#include "domain/model/settings/global_settings_model.h"
#include "domain/model/settings/rfid_settings_model.h"
#include "domain/model/settings/weighing_settings_model.h"

namespace vm {

// The five sections of a preset's configuration. Built from its sections; a
// change replaces a section.
struct SettingsModel {
    GlobalSettingsModel global;
    DocsSettingsModel docs;
    WeighingSettingsModel weighing;
    RfidSettingsModel rfid;
    ConnectionSettingsModel connection;

    // The defaults of every section, built once; its global section is
    // GlobalSettingsModel::defaultValue(), so its language is English.
    static const SettingsModel &defaultSettings();

    bool operator==(const SettingsModel &) const = default;
};

} // namespace vm
