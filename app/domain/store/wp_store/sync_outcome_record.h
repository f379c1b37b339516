#pragma once

#include "utils/obs.h"

#include <vector>

namespace vm {

class SettingsStore;
class WpDocsLoader;
class WpDocsSender;

// Keeps what the welcome screen shows of the last document send and download
// across a restart: the end of the last send of either queue and whether
// the last send and the last download failed. At its start it gives the
// sender and the loader what the last run of the program left; from then on
// every finished run is written to the global settings. A failed run is thus
// still shown as failed after a restart, never as a success.
class SyncOutcomeRecord final {
public:
    SyncOutcomeRecord(SettingsStore &settings, WpDocsSender &sender, WpDocsLoader &loader);
    SyncOutcomeRecord(const SyncOutcomeRecord &) = delete;
    SyncOutcomeRecord &operator=(const SyncOutcomeRecord &) = delete;

private:
    void sendFinished(bool failed);
    void downloadFinished(bool failed);

    SettingsStore &m_settings;
    WpDocsSender &m_sender;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
