#pragma once

#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "fake_time.h"
#include "memory_settings_repository.h"
#include "pages/page_doubles.h"
#include "ui/ui_test_support.h"
#include "utils/services.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace vm {
class KsHttpClient;
struct KsCommonFields;
} // namespace vm

namespace vm::screens {

// A client of a server that is never there (a closed local port, short
// timeouts): a send finds none.
std::shared_ptr<KsHttpClient> unreachableServerClient(std::function<KsCommonFields()> commonFields);

// The three drivers (their names in mixed cases) and three trucks the journals list.
std::vector<DriverModel> journalDrivers();
std::vector<TechModel> journalTrucks();

// A database file of its own with the settings and the documents store over
// it, and a fake clock; each gallery seeds its own documents.
struct DocsSite {
    struct Setup {
        DateTime now = DateTime::fromParts(2026, 12, 17, 10, 30);
        // Global and document settings of the site, set before the database opens.
        std::function<void(test::MemorySettingsRepository &)> configure;
        // Whether the settings store reads them in at once.
        bool loadSettings = false;
    };

    QTemporaryDir folder;
    test::FakeClock clock;
    std::shared_ptr<test::MemorySettingsRepository> settings = std::make_shared<test::MemorySettingsRepository>();
    std::shared_ptr<WpCollectionsRepositorySqliteImpl> repo;
    std::shared_ptr<SettingsStore> settingsStore;
    std::shared_ptr<WpDocsStore> docs;
    Services services;

    explicit DocsSite(const Setup &setup);
    DocsSite(const DocsSite &) = delete;
    DocsSite &operator=(const DocsSite &) = delete;

    // The settings store and a scale that never reads, for the journals' forms.
    void putJournalSeams();
};

// A weighing point over such a database with the session and numbering stores
// the pages open over and no server within reach; each gallery seeds its own
// reference lists.
struct PageSite : DocsSite {
    std::shared_ptr<test::FakeTimerFactory> timers = std::make_shared<test::FakeTimerFactory>();
    std::shared_ptr<KsRepository> server;
    std::shared_ptr<WpStore> session;
    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<test::RecordingPageDialogs> dialogs = std::make_shared<test::RecordingPageDialogs>();
    PageRegistry pages;
    std::vector<std::unique_ptr<Navigator>> navigators;

    explicit PageSite(const Setup &setup);

    // The seams a page reaches through its services, the session's stores among
    // them; the numbering store and a quiet scale only where asked.
    struct Seams {
        bool numbering = false;
        bool weighing = false;
    };
    void putPageSeams(Seams seams);

    // A navigator of its own for each page opened, kept while the pictures run.
    Navigator &navigator();

    // The weigher signed in at point 12 (weights in kg), the journal of the
    // day's first shift and the numbering of one kind of document, the system
    // store reloaded over them; the journal's id.
    struct Numbering {
        qint64 kindId;
        int doctype;
        QString prefix;
        QString unitName;
        int min;
    };
    qint64 seatWeigher(const Numbering &numbering, bool useLots);
};

} // namespace vm::screens
