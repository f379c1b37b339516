// Pictures of the tare weighing page (empty, filled from a reader's read, a
// refused save, and the opener's page after a save) and of the kit's date
// picker, over a session store on a database file of their own.

#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"
#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "fake_time.h"
#include "memory_settings_repository.h"
#include "pages/page_doubles.h"
#include "screens.h"
#include "server/ks_test_support.h"
#include "shell/settings_test_support.h"
#include "ui/page/browser/browser_page.h"
#include "ui/page/docs_concrete_tare/tare_page.h"
#include "ui/page/docs_concrete_tare/tare_page_controller.h"
#include "ui/router/page_stack_view.h"
#include "ui/ui_test_support.h"
#include "unowned.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/dialogs/date_picker_dialog.h"

#include <QTemporaryDir>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// A weighing point with its shifts, vehicles, trailers, drivers and weighers.
struct TareSite {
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

    TareSite()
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
        // Nothing here reaches a server: the save's send finds none.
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

        using namespace std::chrono;
        session->workShiftList.assign({WorkShiftModel{.id = 1, .shiftNumb = 1, .timefrom = hours(8), .timeto = hours(20)},
                                       WorkShiftModel{.id = 2, .shiftNumb = 2, .timefrom = hours(20), .timeto = hours(8)}});
        session->transportList.assign(
            {TechModel{.id = 11, .regnumb = u"А123ВС 161"_s, .techModelName = u"6520"_s, .prodName = u"КАМАЗ"_s},
             TechModel{.id = 12, .regnumb = u"М456ОР 61"_s, .techModelName = u"5440"_s, .prodName = u"МАЗ"_s}});
        session->trailerList.assign({TechModel{.id = 21, .regnumb = u"РК 7731 61"_s, .techModelName = u"8560"_s,
                                               .prodName = u"СЗАП"_s}});
        session->agnList.assign({AgnlistModel{.id = 5, .agnName = u"ООО «Нива»"_s}});
        session->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр Петрович"_s,
                                                .drvTabnumb = u"0412"_s, .agnId = 5, .shortBirthday = u"12.04.1980"_s},
                                    DriverModel{.id = 32, .driverfio = u"Сидоров Иван"_s, .drvTabnumb = u"0533"_s}});
        PersonModel weigher{.id = 1, .name = u"Иванова Мария"_s, .userId = 1001, .signDocs = true};
        session->personList.assign({weigher});
        session->currentUser.set(weigher);
        WeightZoneModel wp;
        wp.id = 12;
        wp.dicmountId = 1;
        session->currentWp.set(wp);
        session->dicmountList.assign({DicmountModel{.id = 1, .dmcode = u"кг"_s}});

        services.put<WpStore>(session);
        services.put<WpDocsStore>(docs);
        services.put<SettingsStore>(settingsStore);
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(std::make_shared<test::RecordingPrint>());
        services.put<vw::Clipboard>(std::make_shared<test::FakeClipboard>());
        services.put<Clock>(test::unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
    }
};

TareSite &tareSite()
{
    static TareSite s;
    return s;
}

enum class Fill { empty, filled, refused };

QWidget *tarePage(Fill fill)
{
    static std::vector<std::unique_ptr<Navigator>> navigators;
    static PageRegistry pages;
    auto &s = tareSite();
    navigators.push_back(std::make_unique<Navigator>(s.services, pages));
    auto controller = std::make_shared<DocsConcreteTaraPageController>(TarePageLinks{
        *s.session, *s.docs, nullptr, *s.settingsStore, PageSeams::of(s.services), *navigators.back()});
    if (fill == Fill::filled) {
        controller->vehicles.applyRead(RfidDataModel{s.session->driverList.value()[0], std::nullopt,
                                                     s.session->transportList.value()[0]},
                                       {[c = controller.get()](auto t) { c->onTransportSelected(t); },
                                        [c = controller.get()](auto t) { c->onTrailerSelected(t); },
                                        [c = controller.get()](auto d) { c->onDriverSelected(d); }});
        controller->onTrailerSelected(s.session->trailerList.value()[0]);
        controller->onCommentChanged(u"После мойки кузова"_s);
    }
    if (fill == Fill::refused)
        controller->onTransportSelected(s.session->transportList.value()[1]);
    auto *page = new DocsConcreteTaraPage(*controller, s.services, [] {});
    // The view is long-lived in the program; here it keeps its controller.
    QObject::connect(page, &QObject::destroyed, [controller] {});
    if (fill == Fill::filled) {
        controller->scaleTara.set(14860);
        controller->tara.set(14860);
        controller->taraDate.set(s.clock.now());
        controller->onWeightChanged();
        page->weighingForm()->logic().followPage();
    }
    if (fill == Fill::refused) {
        controller->tara.set(0);
        controller->onWeightChanged();
        page->weighingForm()->logic().followPage();
    }
    return page;
}

// The opener after a save: the browser page again, the tare page gone with
// the new entry's id.
QWidget *afterSave()
{
    static PageRegistry pages;
    static bool registered = false;
    auto &s = tareSite();
    if (!registered) {
        registerBrowserPage(pages);
        registerTarePage(pages);
        registered = true;
    }
    auto *stack = new PageStackView(pages);
    auto navigator = std::make_shared<Navigator>(s.services, pages);
    navigator->setObserver(stack);
    navigator->resetTo(route::browser);
    auto result = std::make_shared<QVariant>();
    [](std::shared_ptr<Navigator> nav, std::shared_ptr<QVariant> out) -> QCoro::Task<> {
        *out = co_await nav->push(route::docsConcreteTare);
    }(navigator, result);
    auto *tare = static_cast<DocsConcreteTaraPageController *>(navigator->currentController());
    tare->onTransportSelected(s.session->transportList.value()[0]);
    tare->onDriverSelected(s.session->driverList.value()[1]);
    tare->tara.set(15020);
    tare->taraDate.set(s.clock.now());
    tare->onWeightChanged();
    [](DocsConcreteTaraPageController *c) -> QCoro::Task<> { co_await c->onSaveTap(); }(tare);
    QObject::connect(stack, &QObject::destroyed, [navigator] { navigator->setObserver(nullptr); });
    return stack;
}

void openDatePicker(QWidget *window)
{
    vw::DatePickerDialog::build({QDate(2026, 12, 17), QDate(2025, 12, 17), QDate(2027, 12, 17)})->show(window);
}

} // namespace

std::vector<Screen> tareScreens()
{
    const QSize page(1280, 720);
    return {
        {u"tare-empty"_s, page, [] { return tarePage(Fill::empty); }, {}},
        {u"tare-filled"_s, page, [] { return tarePage(Fill::filled); }, {}},
        {u"tare-refused-save"_s, page, [] { return tarePage(Fill::refused); }, {}},
        {u"tare-saved"_s, page, [] { return afterSave(); }, {}},
        {u"tare-min-size"_s, QSize(640, 480), [] { return tarePage(Fill::filled); }, {}},
        {u"date-picker"_s, QSize(800, 600), [] { return new QWidget; }, &openDatePicker},
    };
}

} // namespace vm::screens
