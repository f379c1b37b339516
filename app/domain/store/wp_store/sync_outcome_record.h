#pragma once

#include "domain/store/settings/settings_store.h"
#include "utils/obs.h"

#include <vector>

namespace vm {

class SettingsStore;
class WpCollsLoader;
class WpDocsLoader;
class WpDocsSender;

// Keeps what the welcome screen shows of the last reference load, document
// send and document download across a restart: the end of the last send of
// either queue, whether the last load, send and download failed, which
// reference lists a failed load did not receive and which document kinds a
// failed download did not (the reference loader keeps its end itself). At
// its start it gives the loaders and the sender what the last run of the
// program left; from then on every finished run is written to the global
// settings. A failed run is thus still
// shown as failed after a restart, never as a success.
class SyncOutcomeRecord final {
public:
    SyncOutcomeRecord(SettingsStore &settings, WpCollsLoader &references, WpDocsSender &sender, WpDocsLoader &loader);
    SyncOutcomeRecord(const SyncOutcomeRecord &) = delete;
    SyncOutcomeRecord &operator=(const SyncOutcomeRecord &) = delete;

private:
    void sendFinished(bool failed);
    void downloadFinished(bool failed);
    void referencesFinished(bool failed);

    SettingsStore &m_settings;
    WpCollsLoader &m_references;
    WpDocsSender &m_sender;
    WpDocsLoader &m_loader;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
