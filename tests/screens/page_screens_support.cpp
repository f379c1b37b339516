/*
 * Builds the common ground of the picture galleries: a database in a temporary folder, stores over
 * it and a server that cannot be reached. DocsSite sets up the settings, the database and the
 * documents store; PageSite adds the session and numbering stores on top. A gallery then seeds its
 * lists and puts the stores into the services, from which its pages take them. The order inside
 * the constructors matters, because each object is made from the ones before it.
 */
#include "page_site.h"

#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "domain/store/weighing/weighing_store.h"
#include "screens.h"
#include "server/ks_test_support.h"
#include "shell/settings_test_support.h"
#include "unowned.h"

namespace vm::screens {

std::shared_ptr<KsHttpClient> unreachableServerClient(std::function<KsCommonFields()> commonFields)
{
    using namespace Qt::StringLiterals;
    // The token is empty and debug output is off. The three limits of 200 milliseconds below keep
    // a failed request short, so a picture is not held up by it.
    KsRequestContext context;
    context.token = [] { return QString(); };
    context.commonFields = std::move(commonFields);
    context.debugMode = [] { return false; };
    context.debugSink = [](const KsDebugRecord &) {};
    return std::make_shared<KsHttpClient>(
        KsHttpClientOptions{u"http://127.0.0.1:9"_s, std::chrono::milliseconds(200), std::chrono::milliseconds(200),
                            std::chrono::milliseconds(200), false},
        context);
}

std::vector<DriverModel> journalDrivers()
{
    using namespace Qt::StringLiterals;
    std::vector<DriverModel> drivers;
    const QString names[] = {u"ПЕТРОВ ИВАН СЕРГЕЕВИЧ"_s, u"сидоров алексей павлович"_s, u"Кузнецов Олег"_s};
    // The bound must match the number of names above. The ids run from 30 to 32.
    for (qint64 i = 0; i < 3; ++i) {
        DriverModel d;
        d.id = 30 + i;
        d.driverfio = names[i];
        drivers.push_back(d);
    }
    return drivers;
}

std::vector<TechModel> journalTrucks()
{
    std::vector<TechModel> trucks;
    for (qint64 i = 0; i < 3; ++i) {
        TechModel t;
        t.id = 10 + i;
        // Gives the numbers 120, 121 and 122 to trucks 10, 11 and 12.
        t.regnumb = QStringLiteral("А%1ВС 161").arg(120 + i);
        trucks.push_back(t);
    }
    return trucks;
}

// The database path and the gallery's own settings go in before the repository is made, since it
// opens its file from them. The clock is a plain member handed out by address, so it must stay
// declared before the stores that use it.
DocsSite::DocsSite(const Setup &setup) : clock(setup.now)
{
    using namespace Qt::StringLiterals;
    settings->m_global.dataBasePath = folder.filePath(u"base.sqlite"_s);
    if (setup.configure)
        setup.configure(*settings);
    repo = std::make_shared<WpCollectionsRepositorySqliteImpl>(*settings, &clock);
    repo->init();
    settingsStore = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = settings});
    // Waits for the coroutine to finish, so the documents store and the pages start with settings
    // already read.
    if (setup.loadSettings)
        QCoro::waitFor(settingsStore->realoadSettings({.all = true}));
    docs = std::make_shared<WpDocsStore>(settingsStore, repo, test::unowned<const Clock>(clock));
}

void DocsSite::putJournalSeams()
{
    services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    services.put<SettingsStore>(settingsStore);
}

PageSite::PageSite(const Setup &setup) : DocsSite(setup)
{
    using namespace Qt::StringLiterals;
    auto persons = std::make_shared<PersonalRepositoryYamlImpl>(test::settingsTestCipher(), folder.filePath(u"settings"_s));
    persons->init(1);
    // Made before the session and the numbering store, which both take it. The session gets a
    // token store of its own further down, separate from the one used here.
    server = std::make_shared<KsRepositoryRestApiImpl>(unreachableServerClient([] { return KsCommonFields{}; }),
                                                       std::make_shared<test::MemoryTokenRepository>());
    WpStoreLinks links;
    links.server = server;
    links.persons = persons;
    links.repository = repo;
    links.settings = settingsStore;
    links.token = std::make_shared<test::MemoryTokenRepository>();
    links.clock = test::unowned<const Clock>(clock);
    links.timers = timers;
    session = std::make_shared<WpStore>(links);
    sys = std::make_shared<WpSysStore>(repo, server, nullptr, test::unowned<const Clock>(clock));
}

// Call it before opening pages. Without the numbering flag a page cannot find WpSysStore in the
// services, though a gallery may still hand it over directly.
void PageSite::putPageSeams(Seams seams)
{
    services.put<WpStore>(session);
    services.put<WpDocsStore>(docs);
    if (seams.numbering)
        services.put<WpSysStore>(sys);
    services.put<SettingsStore>(settingsStore);
    if (seams.weighing)
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    services.put<PageDialogs>(dialogs);
    services.put<PagePrint>(std::make_shared<test::RecordingPrint>());
    services.put<vw::Clipboard>(std::make_shared<test::FakeClipboard>());
    services.put<Clock>(test::unowned<Clock>(clock));
    services.put<TimerFactory>(timers);
}

Navigator &PageSite::navigator()
{
    // The list holds pointers, so when it grows the navigators stay where they are and references
    // given out earlier remain valid.
    return *navigators.emplace_back(std::make_unique<Navigator>(services, pages));
}

// Replaces the session's user, point and weight units, so a gallery that wants others must set
// them afterwards.
qint64 PageSite::seatWeigher(const Numbering &numbering, bool useLots)
{
    using namespace Qt::StringLiterals;
    PersonModel weigher{.id = 1, .name = u"Иванова Мария"_s, .userId = 1001, .signAdmin = true, .signDocs = true};
    session->personList.assign({weigher});
    session->currentUser.set(weigher);
    WeightZoneModel wp;
    wp.id = 12;
    wp.dicmountId = 1;
    wp.useLots = useLots;
    session->currentWp.set(wp);
    session->dicmountList.assign({DicmountModel{.id = 1, .dmcode = u"кг"_s}});
    IreestrModel j;
    j.zskId = 3;
    j.wshiftId = 1;
    j.docDate = clock.now();
    const qint64 journal = repo->addDocIreestr(j);
    collections::DocModel kind;
    kind.id = numbering.kindId;
    kind.doctype = numbering.doctype;
    kind.docpref = numbering.prefix;
    kind.unitName = numbering.unitName;
    repo->addDocs({kind});
    // The type and prefix must equal those of the kind above, or the reserve would belong to no
    // kind. The upper end is always 900, so min has to lie below it.
    repo->addDocnumReserve({.doctype = numbering.doctype, .docpref = kind.docpref, .min = numbering.min, .max = 900});
    sys->reload();
    return journal;
}

} // namespace vm::screens
