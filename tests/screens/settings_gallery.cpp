// The settings page, tab by tab, over a small database file of its own: a
// number range, a few queued entries, a scale that answered.

#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_sys_store.h"
#include "fake_time.h"
#include "memory_settings_repository.h"
#include "screens.h"
#include "ui/page/settings/settings_page.h"
#include "ui/page/settings/settings_page_dialogs.h"
#include "unowned.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_content.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// Dialogs that answer nothing: the pictures show the page at rest.
class NoSettingsDialogs final : public SettingsPageDialogs {
public:
    // Each of these coroutines ends at its first step, so a page that awaits one goes on at once:
    // the choosers hand back an empty optional, nothing chosen, and confirm answers no.
    QCoro::Task<std::optional<QString>> chooseFolder(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> openFile(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<quint32>> pickColour(quint32, quint32) override { co_return std::nullopt; }
    QCoro::Task<> showHelp(QString) override { co_return; }
    QCoro::Task<> attention(QString) override { co_return; }
    QCoro::Task<> error(QString) override { co_return; }
    QCoro::Task<bool> confirm(QString) override { co_return false; }
    QCoro::Task<> showException(std::exception_ptr, std::optional<QString>) override { co_return; }
};

// The scene's folder is the working one while it lasts: the page shows its
// files by their names alone, the same on every machine and run.
struct WorkingFolder {
    // Read before the constructor body runs, since default member initialisers come first; read
    // any later it would hold the scene's own folder.
    QString before = QDir::currentPath();
    explicit WorkingFolder(const QString &path) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(before); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;
};

// Members are destroyed from last to first, so their order is part of the code: the controller
// goes before the stores and dialogs it points to, the repository before the clock, and the
// working folder is left before the temporary one is removed. A new member belongs below whatever
// it points to.
struct SettingsScene {
    QTemporaryDir folder;
    WorkingFolder working{folder.path()};
    test::FakeClock clock{DateTime::fromParts(2026, 12, 17, 10, 30)};
    std::shared_ptr<test::MemorySettingsRepository> settings = std::make_shared<test::MemorySettingsRepository>();
    std::shared_ptr<WpCollectionsRepositorySqliteImpl> repo;
    std::shared_ptr<SettingsStore> store;
    std::shared_ptr<QuietScale> scale = std::make_shared<QuietScale>();
    std::shared_ptr<WeighingStore> weighing = std::make_shared<WeighingStore>(scale);
    std::unique_ptr<WpSysStore> numbering;
    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
    NoSettingsDialogs dialogs;
    std::unique_ptr<SettingsPageController> controller;

    SettingsScene(int protocolId, bool rfid)
    {
        settings->m_preset = 3;
        settings->m_global.presetNumber = 3;
        settings->m_global.language = Languages::ru;
        // Bare file names resolve against the current folder, which `working` has already switched
        // to the temporary one when this body runs.
        settings->m_global.dataBasePath = u"vellmora_3.sqlite"_s;
        settings->m_global.logPath = u"vellmora_3.log"_s;
        settings->m_global.weighingLogPath = u""_s;
        settings->m_weighing.protocolId = protocolId;
        // Protocol 8 goes with connection type 1 and every other number with 0: settingsPage(8)
        // gives 1, the default of 3 gives 0.
        settings->m_weighing.connectionType = protocolId == 8 ? 1 : 0;
        settings->m_rfid.enabled = rfid;
        // A warning age a millisecond short of a day, as a settings file may
        // hold it: the field shows the digits that tell it from 24 hours.
        settings->m_docs.taraWarningAge = std::chrono::milliseconds(86399999);
        repo = std::make_shared<WpCollectionsRepositorySqliteImpl>(*settings, &clock);
        repo->init();
        collections::DocModel outcome;
        outcome.id = 1;
        outcome.doctype = 77;
        outcome.docpref = u"ОТ"_s;
        outcome.unitName = numbering_kind::outcome();
        repo->addDocs({outcome});
        // Two ranges that meet without a gap, 1001 to 1200 and 1201 to 1400, 200 numbers each. The
        // cursor at 1057 lies in the first and has not reached the second. All three records
        // repeat the doctype and prefix of the document added above.
        repo->addDocnumReserve({.doctype = 77, .docpref = u"ОТ"_s, .min = 1001, .max = 1200});
        repo->addDocnumReserve({.doctype = 77, .docpref = u"ОТ"_s, .min = 1201, .max = 1400});
        repo->addOrReplaceDocnumCursor({.doctype = 77, .docpref = u"ОТ"_s, .cur = 1057});
        repo->addSendingQueueElement({.docType = IDocumentType::newDriver, .docId = 1});
        // Names local document 4242, which is not added here: the entry has an error to show and
        // no document behind it.
        ModIntroduceModel gone;
        gone.docType = IDocumentType::hreestrReis;
        gone.docLocalId = 4242;
        gone.error = u"Документ не найден на сервере"_s;
        gone.introduceDirection = true;
        repo->addModIntroduce(gone);
        HreestrReisModel trip{};
        const qint64 tripId = repo->addDocHreestrReis(trip);
        // The trip must be stored first, as the box needs the local id that call returned. Lot 70
        // leads on to the lists handed to the page below: lot 70 lies on field 8, and the plan of
        // field 8 gives the field number 31 and the department.
        const qint64 box = repo->addDocHreestrBox(HreestrBoxModel{.parentLocalId = tripId, .number = 14, .harvLotId = 70});
        repo->addSendingQueueElement({.docType = IDocumentType::hreestrBox, .docId = box});
        SettingsStoreLinks links;
        links.repository = settings;
        store = std::make_shared<SettingsStore>(links);
        QCoro::waitFor(store->realoadSettings({.all = true}));
        numbering = std::make_unique<WpSysStore>(repo, nullptr, nullptr, test::unowned<const Clock>(clock));
        numbering->reload();
        scale->statusStream().set({ConnectionStatus::connected, 1250.0});
        pages.add(route::browser, {});
        navigator = std::make_unique<Navigator>(services, pages);
        SettingsPageLinks page;
        page.settings = store.get();
        page.dialogs = &dialogs;
        page.navigator = navigator.get();
        page.weighing = weighing.get();
        page.numbering = numbering.get();
        page.repository = repo.get();
        page.serverCheck = []() -> QCoro::Task<> { co_return; };
        page.deviceId = u"Windows: 4C4C4544-0042-3510-8057-B7C04F4E3132"_s;
        page.deviceDescription = u"Windows [name: WEIGHT-01]"_s;
        page.documentsFolder = [this] { return folder.path(); };
        page.harvLots = [] {
            HarvLotModel lot;
            lot.id = 70;
            lot.fieldId = 8;
            lot.number = 7;
            return std::vector<HarvLotModel>{lot};
        };
        page.harvPlans = [] {
            HarvPlanModel plan;
            plan.fieldId = 8;
            plan.fieldNum = u"31"_s;
            plan.deptName = u"Отделение 2"_s;
            return std::vector<HarvPlanModel>{plan};
        };
        controller = std::make_unique<SettingsPageController>(page);
    }
};

// Returns the holder and not the scene, so that the caller can empty and refill it. Being static,
// it keeps the scene alive after settingsPage has returned, while the page still uses it.
std::unique_ptr<SettingsScene> &settingsScene()
{
    static std::unique_ptr<SettingsScene> current;
    return current;
}

QWidget *settingsPage(int protocolId = 3, bool rfid = false)
{
    // The old scene must go before the new one is built. Otherwise the new one would note the old
    // temporary folder as the place to return to, and the old destructor would then switch the
    // working folder away from under it. screens_main destroys the former window before it makes
    // the next, so no page points at the scene freed here.
    settingsScene().reset();
    settingsScene() = std::make_unique<SettingsScene>(protocolId, rfid);
    return new SettingsPage(*settingsScene()->controller, settingsScene()->services, [] {});
}

// Gives a step that screens_main runs later on the shown window, so both arguments are captured by
// value. The tab is switched before `then` gets its content.
std::function<void(QWidget *)> onTab(SettingsPage::Tab tab, std::function<void(QWidget *)> then = {})
{
    return [tab, then](QWidget *window) {
        auto *page = widgetsOf<SettingsPage>(window).front();
        page->tabs()->setCurrentIndex(tab);
        if (then)
            then(page->tabContent(tab));
    };
}

// Opens the collapsible cards whose title is one of `titles`.
std::function<void(QWidget *)> openCards(QStringList titles)
{
    return [titles](QWidget *content) {
        for (vw::AppContent *c : widgetsOf<vw::AppContent>(content)) {
            // toggle() flips the state, so a card that is already open has to be left out or it
            // would close.
            if (!c->isCollapsible() || c->isOpen())
                continue;
            for (QLabel *l : c->captionRow()->findChildren<QLabel *>()) {
                if (titles.contains(l->text())) {
                    c->toggle();
                    // Stops at the first label that matches: a second match in the same caption
                    // would close the card again.
                    break;
                }
            }
        }
        // The queue's sections too.
        for (vw::ExpansionWidget *e : widgetsOf<vw::ExpansionWidget>(content)) {
            // Sections open only for a list that holds the star; a list of plain titles leaves
            // them as they are.
            if (!e->isOpen() && titles.contains(u"*"_s))
                e->toggle();
        }
    };
}

} // namespace

std::vector<Screen> settingsScreens()
{
    std::vector<Screen> out;
    // Each screen is made in two window sizes, and the suffix keeps their names, and so their
    // picture files, apart: "settings_docs" is 1280 by 800, "settings_docs_min" 640 by 480.
    for (const auto &[suffix, size] : {std::pair{u""_s, QSize(1280, 800)}, std::pair{u"_min"_s, QSize(640, 480)}}) {
        out.push_back({u"settings_global"_s + suffix, size, [] { return settingsPage(); },
                       onTab(SettingsPage::global, openCards({u"*"_s}))});
        out.push_back({u"settings_global_queue"_s + suffix, size, [] { return settingsPage(); },
                       onTab(SettingsPage::global, [](QWidget *content) {
                           openCards({u"*"_s})(content);
                           // The content of a QScrollArea has the viewport as its parent and the
                           // area above that, hence two steps up. With another nesting the cast
                           // gives null and the scrolling is skipped.
                           auto *area = qobject_cast<QScrollArea *>(content->parentWidget()->parentWidget());
                           if (area)
                               area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                       })});
        out.push_back({u"settings_colour_dialog"_s + suffix, size, [] { return settingsPage(); }, [](QWidget *) {
                           // Static because the call below may still be waiting for an answer when
                           // this step returns, and the object it runs on must live on meanwhile.
                           static WindowSettingsPageDialogs windowDialogs(nullptr);
                           // The coroutine lambda captures nothing: the lambda itself is a
                           // temporary that is gone after this line, while its coroutine can
                           // resume later, and captures would be gone with it.
                           runDetached([]() -> QCoro::Task<> { co_await windowDialogs.pickColour(0xFFA9D0F7u, 0xFFA9D0F7u); }());
                       }});
        out.push_back({u"settings_docs"_s + suffix, size, [] { return settingsPage(); }, onTab(SettingsPage::docs)});
        out.push_back({u"settings_docs_sections"_s + suffix, size, [] { return settingsPage(); },
                       onTab(SettingsPage::docs, [](QWidget *content) {
                           openCards({u"Общее"_s, u"Тарирование"_s, u"Внешнее перемещение"_s})(content);
                           for (vw::AppContent *c : widgetsOf<vw::AppContent>(content)) {
                               for (QLabel *l : c->captionRow()->findChildren<QLabel *>()) {
                                   // Whether the card was open or closed at first, it ends closed,
                                   // since openCards has opened it by now. isOpen() is asked again
                                   // for each label, so a second match does not open it anew.
                                   if (l->text() == u"Общее"_s && c->isOpen())
                                       c->toggle();
                               }
                           }
                       })});
        out.push_back({u"settings_weighing"_s + suffix, size, [] { return settingsPage(3); }, onTab(SettingsPage::weighing)});
        out.push_back({u"settings_weighing_advanced"_s + suffix, size, [] { return settingsPage(8); },
                       onTab(SettingsPage::weighing, [](QWidget *content) {
                           auto *area = qobject_cast<QScrollArea *>(content->parentWidget()->parentWidget());
                           if (area)
                               area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
                       })});
        out.push_back({u"settings_rfid"_s + suffix, size, [] { return settingsPage(3, true); }, onTab(SettingsPage::rfid)});
        out.push_back({u"settings_network"_s + suffix, size, [] { return settingsPage(); }, onTab(SettingsPage::connection)});
    }
    return out;
}

} // namespace vm::screens
