#pragma once

namespace vm {

class PageLife;
class SettingsPageDialogs;
class SettingsStore;
struct SettingsForms;
struct SettingsModel;

// What the parts of the settings page work on: the page's life, the stored
// settings, the page's dialogs, its forms and the defaults they fall back to.
struct SettingsPageContext {
    PageLife &life;
    SettingsStore &settings;
    SettingsPageDialogs &dialogs;
    const SettingsForms &forms;
    const SettingsModel &defaults;
};

} // namespace vm
