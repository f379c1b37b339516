// Pictures of the new driver and new party pages, empty and filled in, over a
// session store on a database file of their own.

#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"
#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "fake_time.h"
#include "memory_settings_repository.h"
#include "pages/page_doubles.h"
#include "screens.h"
#include "server/ks_test_support.h"
#include "shell/settings_test_support.h"
#include "ui/page/docs_concrete_new_driver/new_driver_page.h"
#include "ui/page/docs_concrete_new_driver/new_driver_page_controller.h"
#include "ui/page/docs_concrete_new_party/new_party_page.h"
#include "ui/page/docs_concrete_new_party/new_party_page_controller.h"
#include "ui/ui_test_support.h"
#include "unowned.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QTemporaryDir>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// A weighing point with its agents and funds; no server.
struct RecordsSite {
    QTemporaryDir folder;
    test::FakeClock clock{DateTime::fromParts(2026, 12, 17, 10, 30)};
    std::shared_ptr<test::FakeTimerFactory> timers = std::make_shared<test::FakeTimerFactory>();
    std::shared_ptr<test::MemorySettingsRepository> settings = std::make_shared<test::MemorySettingsRepository>();
    std::shared_ptr<WpCollectionsRepositorySqliteImpl> repo;
    std::shared_ptr<SettingsStore> settingsStore;
    std::shared_ptr<WpStore> session;
    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<test::RecordingPageDialogs> dialogs = std::make_shared<test::RecordingPageDialogs>();
    Services services;
    PageRegistry pages;
    std::vector<std::unique_ptr<Navigator>> navigators;

    RecordsSite()
    {
        settings->m_global.dataBasePath = folder.filePath(u"base.sqlite"_s);
        settings->m_global.zskId = 3;
        repo = std::make_shared<WpCollectionsRepositorySqliteImpl>(*settings, &clock);
        repo->init();
        settingsStore = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = settings});
        auto persons = std::make_shared<PersonalRepositoryYamlImpl>(test::settingsTestCipher(), folder.filePath(u"settings"_s));
        persons->init(1);
        KsRequestContext context;
        context.token = [] { return QString(); };
        context.commonFields = [] { return KsCommonFields{}; };
        context.debugMode = [] { return false; };
        context.debugSink = [](const KsDebugRecord &) {};
        auto client = std::make_shared<KsHttpClient>(
            KsHttpClientOptions{u"http://127.0.0.1:9"_s, std::chrono::milliseconds(200), std::chrono::milliseconds(200),
                                std::chrono::milliseconds(200), false},
            context);
        WpStoreLinks links;
        links.server = std::make_shared<KsRepositoryRestApiImpl>(client, std::make_shared<test::MemoryTokenRepository>());
        links.persons = persons;
        links.repository = repo;
        links.settings = settingsStore;
        links.token = std::make_shared<test::MemoryTokenRepository>();
        links.clock = test::unowned<const Clock>(clock);
        links.timers = timers;
        session = std::make_shared<WpStore>(links);
        docs = std::make_shared<WpDocsStore>(settingsStore, repo, test::unowned<const Clock>(clock));
        session->agnList.assign({AgnlistModel{.id = 5, .agnName = u"ООО «Нива»"_s},
                                 AgnlistModel{.id = 6, .agnName = u"Агрофирма «Колос Дона»"_s}});
        session->fondList.assign({FondModel{.id = 7, .fndName = u"Семенной фонд 2026"_s},
                                  FondModel{.id = 8, .fndName = u"Товарное зерно"_s}});
        WeightZoneModel wp;
        wp.id = 12;
        wp.jurpersonId = 77;
        session->currentWp.set(wp);

        services.put<WpStore>(session);
        services.put<WpDocsStore>(docs);
        services.put<SettingsStore>(settingsStore);
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(std::make_shared<test::RecordingPrint>());
        services.put<vw::Clipboard>(std::make_shared<test::FakeClipboard>());
        services.put<Clock>(test::unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
    }

    Navigator &navigator()
    {
        navigators.push_back(std::make_unique<Navigator>(services, pages));
        return *navigators.back();
    }
};

RecordsSite &recordsSite()
{
    static RecordsSite s;
    return s;
}

QWidget *driverPage(bool filled)
{
    auto &s = recordsSite();
    auto controller = std::make_shared<DocsConcreteNewDriverPageController>(
        NewDriverPageLinks{*s.session, *s.docs, *s.settingsStore, PageSeams::of(s.services), s.navigator()});
    auto *page = new DocsConcreteNewDriverPage(*controller, s.services, [] {});
    QObject::connect(page, &QObject::destroyed, [controller] {});
    if (filled) {
        controller->onLnameChanged(u"Кузнецов"_s);
        controller->onFnameChanged(u"Алексей"_s);
        controller->onSnameChanged(u"Викторович"_s);
        page->lnameField()->setText(u"Кузнецов"_s);
        page->fnameField()->setText(u"Алексей"_s);
        page->snameField()->setText(u"Викторович"_s);
        controller->onAgnSelected(s.session->agnList.value()[1]);
        controller->onSignFiredChanged(true);
        page->keyNumField()->setText(u"AF-0412"_s);
        controller->onLicSer0Changed(u"61"_s);
        controller->onLicSer1Changed(u"07"_s);
        controller->onLicNumChanged(u"482913"_s);
        page->licSer0Field()->setText(u"61"_s);
        page->licSer1Field()->setText(u"07"_s);
        page->licNumField()->setText(u"482913"_s);
        s.dialogs->dateAnswers.push_back(DateTime::fromParts(2014, 9, 22));
        controller->onLicDateTap();
    }
    return page;
}

QWidget *partyPage(bool filled)
{
    auto &s = recordsSite();
    auto controller = std::make_shared<DocsConcreteNewPartyPageController>(
        NewPartyPageLinks{*s.session, *s.docs, *s.settingsStore, PageSeams::of(s.services), s.navigator()});
    auto *page = new DocsConcreteNewPartyPage(*controller, s.services, [] {});
    QObject::connect(page, &QObject::destroyed, [controller] {});
    if (filled) {
        controller->onFondSelected(s.session->fondList.value()[0]);
        controller->onAgnSelected(s.session->agnList.value()[1]);
    }
    return page;
}

} // namespace

std::vector<Screen> newRecordScreens()
{
    const QSize page(1280, 720);
    const QSize small(640, 480);
    return {
        {u"new-driver-empty"_s, page, [] { return driverPage(false); }, {}},
        {u"new-driver-filled"_s, page, [] { return driverPage(true); }, {}},
        {u"new-driver-min-size"_s, small, [] { return driverPage(true); }, {}},
        {u"new-party-empty"_s, page, [] { return partyPage(false); }, {}},
        {u"new-party-filled"_s, page, [] { return partyPage(true); }, {}},
        {u"new-party-min-size"_s, small, [] { return partyPage(true); }, {}},
    };
}

} // namespace vm::screens
