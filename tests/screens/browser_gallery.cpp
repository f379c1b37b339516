// Pictures of the browser page (for each kind of user, a locked site, no
// network, the window's minimum size), the welcome screen, and the two log
// pages, over a small database file and a session of their own.

#include "data/repository/collections/reference_rows_converter_impl.h"
#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"
#include "data/repository/ks/ks_repository_rest_api_impl.h"
#include "data/source/remote/network/ks/ks_http_client.h"
#include "domain/model/sys/doc_change_model.h"
#include "domain/repository/personal_repository.h"
#include "domain/repository/token_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"
#include "fake_time.h"
#include "memory_settings_repository.h"
#include "page_site.h"
#include "screens.h"
#include "ui/app_controller.h"
#include "ui/page/browser/browser_page.h"
#include "ui/page/browser/components/welcome/welcome_component_controller.h"
#include "ui/page/browser/section_table.h"
#include "ui/page/logging/doc_change_log/doc_change_entry.h"
#include "ui/page/logging/doc_change_log/doc_change_log_page.h"
#include "ui/page/logging/global_log/global_log_page.h"
#include "ui/router/navigator.h"
#include "unowned.h"
#include "utils/json.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_switcher.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <stdexcept>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// token() returns a reference, so the text has to live in a member; setToken changes what earlier
// callers see through that reference.
class EmptyToken final : public TokenRepository {
public:
    const QString &token() const override { return m_token; }
    bool setToken(const QString &t) override
    {
        m_token = t;
        return true;
    }

private:
    QString m_token;
};

// Keeps the persons in a list and hands it out by reference, so a later change shows through a
// reference taken before.
class MemoryPersons final : public PersonalRepository {
public:
    const QList<PersonModel> &getAll() const override { return m_persons; }
    // Appends without looking for persons already present; replaceAll is the call that starts
    // afresh.
    void addPersonList(const QList<PersonModel> &persons) override { m_persons += persons; }
    void removeAll() override { m_persons.clear(); }
    void replaceAll(const QList<PersonModel> &persons) override { m_persons = persons; }

private:
    QList<PersonModel> m_persons;
};

// A session at a weighing point of a site; no server answers (the server
// time falls back to the local time).
struct Session {
    // Members are destroyed in reverse order, so being first keeps the folder until the last. The
    // database and the log file lie in it, and the objects that use them must go before it does.
    QTemporaryDir folder;
    test::FakeClock clock{DateTime::fromParts(2026, 12, 17, 10, 30)};
    // Takes the address of the clock, which therefore has to be declared above it.
    test::FakeTimerFactory timers{&clock};
    std::shared_ptr<test::MemorySettingsRepository> settings = std::make_shared<test::MemorySettingsRepository>();
    std::shared_ptr<WpCollectionsRepositorySqliteImpl> repo;
    std::shared_ptr<SettingsStore> settingsStore;
    std::shared_ptr<WpStore> store;
    std::shared_ptr<AppController> app;
    Services services;
    PageRegistry pages;
    // Built from services and pages, so it stands after both and goes before them.
    std::unique_ptr<Navigator> navigator;
    QString logFile;

    Session()
    {
        // The settings have to be filled in before the repository is made from them and init()
        // runs, since the path of the database file is among them.
        settings->m_global.dataBasePath = folder.filePath(u"base.sqlite"_s);
        settings->m_global.zskId = 3;
        settings->m_global.wpId = 12;
        // The times are set back from the fake clock, so the ages shown do not depend on the day
        // of the run. From 10:30 on 17 December, 3600 seconds back is 09:30, 600 is 10:20, 7200 is
        // 08:30, and three days is 10:30 on the 14th.
        settings->m_global.collectionsSyncTimestamp = clock.now().addSeconds(-3600);
        settings->m_global.docsBaseSyncTimestamp = clock.now().addSeconds(-600);
        settings->m_global.docsBaseFullSyncTimestamp = clock.now().addSeconds(-3 * 86400);
        settings->m_global.docsBaseHreestrSyncTimestamp = clock.now().addSeconds(-600);
        settings->m_global.docsBaseOutcomeSyncTimestamp = clock.now().addSeconds(-7200);
        repo = std::make_shared<WpCollectionsRepositorySqliteImpl>(*settings, &clock);
        repo->init();
        SettingsStoreLinks links;
        links.repository = settings;
        settingsStore = std::make_shared<SettingsStore>(links);
        // Runs the reload to its end before going on, so the stores made below start with loaded
        // settings.
        QCoro::waitFor(settingsStore->realoadSettings({.all = true}));

        auto client = unreachableServerClient([] { return KsCommonFields{u"1.0.0+1"_s, 7, 3, 12, {}, {}, 0}; });
        // One token object goes to both the server repository and the store, so a token set
        // through one is seen by the other.
        auto token = std::make_shared<EmptyToken>();
        WpStoreLinks storeLinks;
        storeLinks.server = std::make_shared<KsRepositoryRestApiImpl>(client, token);
        storeLinks.repository = repo;
        storeLinks.persons = std::make_shared<MemoryPersons>();
        storeLinks.settings = settingsStore;
        storeLinks.token = token;
        storeLinks.rowsConverter = std::make_shared<ReferenceRowsConverterImpl>();
        // The clock is a plain member of Session, so the pointer handed out must not delete it,
        // and Session must outlive those who hold it.
        storeLinks.clock = test::unowned<const Clock>(clock);
        // The store gets a timer factory of its own; the pages and the AppController share
        // `timers`, which follows the session's clock.
        storeLinks.timers = std::make_shared<test::FakeTimerFactory>();
        store = std::make_shared<WpStore>(storeLinks);

        WeightZoneModel wp;
        // The ids 12 and 3 repeat wpId and zskId of the settings above; change them together.
        wp.id = 12;
        wp.zskId = 3;
        wp.name = u"Весы 1 (въезд)"_s;
        wp.useLots = true;
        wp.dicmountId = std::nullopt;   // the welcome screen's warning
        store->wpList.assign({wp});
        store->currentWp.set(wp);
        PersonModel ivanov;
        ivanov.name = u"Иванов Иван Петрович"_s;
        // The same user id stands in signIn() and in the change records below, so the author of a
        // change is a person on the list.
        ivanov.userId = 1001;
        store->personList.assign({ivanov});

        services.put<SettingsStore>(settingsStore);
        services.put<WpStore>(store);
        // Works on the same repository as the WpStore, so both see the same documents and queues.
        services.put<WpDocsStore>(std::make_shared<WpDocsStore>(settingsStore, repo, test::unowned<const Clock>(clock)));
        services.put<Clock>(test::unowned<Clock>(clock));
        services.put<TimerFactory>(test::unowned<TimerFactory>(timers));
        navigator = std::make_unique<Navigator>(services, pages);

        AppControllerLinks l;
        l.settings = settingsStore;
        l.clock = test::unowned<const Clock>(clock);
        l.timers = test::unowned<TimerFactory>(timers);
        // The AppController gets the addresses of two of the store's members, so the store has to
        // outlive it. Session declares app after store, which releases app first.
        l.isLoggedIn = &store->isLoggedIn;
        l.currentUser = &store->currentUser;
        // Logging out finishes at once and changes nothing.
        l.logout = [] () -> QCoro::Task<> { co_return; };
        l.buttonLock = &vw::AppButton::kButtonDisableRx();
        app = std::make_shared<AppController>(l);
        services.put<AppController>(app);

        // The queues and the change log the screens show.
        for (const auto &[kind, id] : {std::pair{15, 1}, std::pair{15, 2}, std::pair{7, 3}, std::pair{20, 4}})
            repo->addSendingQueueElement(SendingQueueElementModel{-1, IDocumentType::fromIndex(kind), id});
        // One object serves for two records. The first is an outcome with the server id 555, made
        // at 10:25; the second is changed to a hreestrReis without a server id, made at 10:29.
        // What is not set again, the two JSON texts included, is the same in both.
        DocChangeModel change;
        change.buildNumber = 121;
        change.userId = 1001;
        change.description = u"docs_concrete_outcome_page_controller (3), onSave (status)"_s;
        change.docId = 12;
        change.docServerId = 555;
        change.docType = IDocumentType::outcome;
        change.createTimestamp = clock.now().addSeconds(-300);
        // Of the seven fields, status, brutto, signDel and error differ between the two texts,
        // while id, serverId and docDate are equal. An entry therefore has both changed and
        // unchanged fields to show.
        change.prevDocJson = uR"({"id":12,"serverId":555,"status":1,"brutto":12000,"signDel":false,"docDate":"2026-12-17T00:00:00","error":"x"})"_s;
        change.newDocJson = uR"({"id":12,"serverId":555,"status":3,"brutto":12500,"signDel":true,"docDate":"2026-12-17T00:00:00","error":null})"_s;
        repo->addDocChange(change);
        change.docType = IDocumentType::hreestrReis;
        change.docServerId = std::nullopt;
        change.createTimestamp = clock.now().addSeconds(-60);
        repo->addDocChange(change);

        logFile = folder.filePath(u"app.log"_s);
        QFile f(logFile);
        // If the file cannot be opened, the session still goes on, only without these records.
        if (f.open(QIODevice::WriteOnly)) {
            f.write("1\n");
            // Writes one record as one line: dump() without an indent puts no line breaks in and
            // escapes those inside strings, so the added newline ends the record. `minutes` counts
            // within the hour from 10:00, so 4 gives 10:04.
            const auto write = [&f](const QString &level, const QString &message, std::optional<qint64> number, int minutes) {
                SysLogModel r;
                r.level = level;
                r.message = message;
                r.errorNumber = number;
                r.createTimestamp = DateTime::fromParts(2026, 12, 17, 10, minutes);
                // Only SEVERE records carry an error text; the other levels have just their
                // message.
                if (level == u"SEVERE"_s)
                    r.error = u"HTTP 500: Внутренняя ошибка сервера"_s;
                f.write(QByteArray::fromStdString(r.toJson().dump()) + '\n');
            };
            // This record has an empty message, so its error number and error text are all it has
            // to show.
            write(u"SEVERE"_s, QString(), 2, 1);
            // A long message with quoted JSON inside it, and no error number.
            write(u"INFO"_s, u"Debug mode::RESTAPI: :request_headers[{}]: :request_body[{\"method\":\"get_time\"}]: :response_headers[{}]: :response_body[{}]"_s, std::nullopt, 2);
            write(u"FINE"_s, u"wp_store : logout"_s, std::nullopt, 3);
            write(u"WARNING"_s, u"Весы не отвечают"_s, 17, 4);
        }
    }

    // Sets the user straight in the store, without a login. The session is shared by the pictures,
    // so this replaces the user left by the one before; the three flags decide which kind of user
    // the page sees.
    void signIn(bool docs, bool admin, bool support)
    {
        PersonModel user;
        user.name = u"Иванов Иван Петрович"_s;
        user.post = u"Весовщик"_s;
        user.userId = 1001;
        user.signDocs = docs;
        user.signAdmin = admin;
        user.signSupport = support;
        store->currentUser.set(user);
        store->setAdmLog({u"17.12.2026 10:29:00 colls: 35 / 35"_s, u"17.12.2026 10:29:30 docs: FH"_s});
    }
    // Every synchronisation's last run failed (the server did not answer), or none did.
    void syncRuns(bool failed)
    {
        // An empty pointer stands for "no error", so the same lines below both set a failure and
        // clear it. The exception is made without being thrown, and one pointer serves all five
        // synchronisations.
        const std::exception_ptr error =
            failed ? std::make_exception_ptr(std::runtime_error("Ошибка: Тайм-аут получения.")) : nullptr;
        WpCollsLoader &colls = store->collsLoader();
        colls.collectionsSyncException.set(error);
        // A failed run is told by -100 and a finished one by 100; the sender and the documents
        // loader below get the same pair.
        colls.collectionsSyncProgress.set(failed ? -100 : 100);
        colls.collectionsSyncFailedSteps.set(failed ? QStringList{u"get_tech_list"_s, u"get_stores"_s} : QStringList{});
        store->docsSender().exception.set(error);
        store->docsSender().progress.set(failed ? -100 : 100);
        // Cleared in both cases, so the send left under way by sendingBrowser() does not show up
        // in a later picture.
        store->docsSender().underWay.set(std::nullopt);
        store->docsLoader().docBaseSyncException.set(error);
        store->docsLoader().docBaseSyncProgress.set(failed ? -100 : 100);
        colls.stockBalanceSyncException.set(error);
        colls.boxesSyncException.set(error);
        // The failed download also left a record of the server unstored.
        store->docsLoader().unstoredRecords.set(
            failed ? QStringList{u"Запись сервера с кодом 7501 (вид документа 6, № РВ-31 от 10.12.2026) не сохранена: "
                                 u"не заполнено поле «юридическое лицо»"_s}
                   : QStringList{});
        // And a shipment order whose lost create may be the office's changed record.
        QList<WpDocsLoader::OrderInDoubt> doubts;
        if (failed) {
            OutcomeTaskModel order;
            order.id = 12;
            order.docDate = DateTime::fromParts(2026, 12, 10);
            order.materialId = 701;
            order.partyFondId = 41;
            order.partyAgnId = 42;
            order.agnToId = 803;
            // Starts as a copy of the order and then differs in its id, its receiver agnToId (804
            // instead of 803) and in having a server id. The date, material and party stay equal,
            // which makes it a likely match for the order.
            OutcomeTaskModel record = order;
            record.id = 13;
            record.serverId = 9101;
            record.agnToId = 804;
            doubts.append({.order = order, .records = {record}});
        }
        // Set even when the list is empty, which removes the doubts of an earlier failed picture.
        store->docsLoader().ordersInDoubt.set(doubts);
    }
    // The block and the lock dates are independent: browser() asks for the dates for an open site
    // as well.
    void site(bool blocked, bool dates)
    {
        ZskModel zsk;
        zsk.id = 3;
        zsk.name = u"ЗСК Северный"_s;
        zsk.zskBlocked = blocked;
        zsk.useLots = true;
        if (dates) {
            zsk.harvLockDate = DateTime::fromParts(2026, 12, 10);
            zsk.outcomeLockDate = DateTime::fromParts(2026, 12, 1);
        }
        // The whole record is replaced, so no block or date stays from the picture before.
        store->currentZsk.set(zsk);
    }
};

// Made on the first call and kept until the program ends. The functions in browserScreens() call
// it only when a screen is made, so building the list opens no database. What one picture changes
// is still there for the next, so each has to set the state it needs.
Session &session()
{
    static Session s;
    return s;
}

// The page with its controller, which goes after it.
class BrowserHolder final : public QWidget {
public:
    BrowserHolder(std::function<void(BrowserPageController &)> arrange)
    {
        m_controller = std::make_unique<BrowserPageController>(session().services, *session().navigator);
        // Runs before the page exists, so the page is built in the arranged state, for example
        // with a section already open.
        if (arrange)
            arrange(*m_controller);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new BrowserPage(*m_controller, appSections());
        layout->addWidget(m_page);
    }
    ~BrowserHolder() override
    {
        // The page refers to the controller, so it has to go first. Left to Qt, it would be
        // deleted as a child in the QWidget destructor, which runs after the members, the
        // controller among them, are gone. Deleting it here also takes it off the parent's list,
        // so it is not deleted twice.
        delete m_page;
        m_controller.reset();
    }
    BrowserPageController &controller() const { return *m_controller; }

private:
    std::unique_ptr<BrowserPageController> m_controller;
    BrowserPage *m_page = nullptr;
};

// Brings the shared session into a known state, and only then builds the page. An empty `network`
// turns the network notice off; any status, NetworkStatus::none included, turns it on.
QWidget *browser(bool docs, bool admin, bool support, bool blocked, std::optional<NetworkStatus> network,
                 std::function<void(BrowserPageController &)> arrange = {})
{
    Session &s = session();
    s.signIn(docs, admin, support);
    s.site(blocked, true);
    s.syncRuns(false);
    s.settings->m_connection.networkStatusNotification = network.has_value();
    // The line above changes the repository behind the settings store's back, so the connection
    // part has to be read again. This is done before the network status is reported, so that the
    // notice setting is already in force.
    QCoro::waitFor(s.settingsStore->realoadSettings({.connection = true}));
    s.app->onNetworkStatusChanged(network);
    return new BrowserHolder(std::move(arrange));
}

// The welcome screen after every synchronisation failed.
QWidget *failedSyncBrowser(std::optional<NetworkStatus> network)
{
    QWidget *page = browser(true, true, true, false, network);
    // Has to come after browser(), which clears the synchronisation state; set before, the failure
    // would be lost. The page is already built and takes the change from the store.
    session().syncRuns(true);
    return page;
}

// The welcome screen while a send waits for the server's answer to a posting.
QWidget *sendingBrowser()
{
    QWidget *page = browser(true, true, true, false, std::nullopt);
    // Set after browser() for the same reason: its syncRuns(false) puts the progress at 100 and
    // empties underWay.
    WpDocsSender &sender = session().store->docsSender();
    sender.progress.set(40);
    sender.underWay.set(SendingQueueElementModel{.id = 1, .docType = IDocumentType::modIntroduce, .docId = 3});
    return page;
}

// The administrators' log page, its clear button pressed: it asks first.
void pressButton(QWidget *window, const QString &name)
{
    // A missing widget and one of another class both give a null pointer here, and then nothing is
    // pressed and nothing is reported.
    if (auto *button = dynamic_cast<vw::AppButton *>(window->findChild<QWidget *>(name)))
        button->click();
    // Several rounds, because handling one event may post others, such as a new layout or a
    // dialog.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void askToClearTheLog(QWidget *window)
{
    // The order matters: the clear button is looked up only after the link's press and its events
    // have been handled.
    pressButton(window, u"vm.adminLogLink"_s);
    pressButton(window, u"vm.clearAdminLog"_s);
}

// The support user's "ПЕРЕЗАПИСЬ ДОКУМЕНТОВ С СЕРВЕРА" pressed: it asks first.
void askToRewriteTheDocuments(QWidget *window) { pressButton(window, u"vm.hardSyncButton"_s); }

void openDrawer(QWidget *window)
{
    if (auto *holder = window->findChild<BrowserHolder *>())
        holder->controller().onOpenDrawerPressedListener();
}

// A page with its controller, which goes after it.
template <typename Controller, typename Page>
class PageHolder final : public QWidget {
public:
    explicit PageHolder(std::unique_ptr<Controller> controller) : m_controller(std::move(controller))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The page's callback does nothing here, as there is no surrounding window to act on.
        m_page = new Page(*m_controller, session().services, [] {});
        layout->addWidget(m_page);
    }
    ~PageHolder() override
    {
        // The same order as in BrowserHolder: the page first, then the controller it refers to.
        delete m_page;
        m_controller.reset();
    }

private:
    std::unique_ptr<Controller> m_controller;
    Page *m_page = nullptr;
};

// The log page once its records are in; with `reading`, while the file is
// still being read (the reader waits until the page goes).
QWidget *globalLogPage(bool reading = false)
{
    GlobalLogPageController::Reader reader;
    if (reading)
        reader = [](const QString &, const std::function<bool()> &stopped) {
            // Ends only when stopped() turns true, so it has to run off the GUI thread, which must
            // stay free to draw the page and later to close it. Yielding leaves the processor to
            // other threads.
            while (!stopped())
                QThread::yieldCurrentThread();
            return QList<SysLogModel>();
        };
    auto controller = std::make_unique<GlobalLogPageController>(session().logFile, std::move(reader));
    GlobalLogPageController *c = controller.get();
    // The result arrives through the event loop, so events are handled, for up to 10 ms a round,
    // until loaded is true. With `reading` the wait is skipped, since that reader does not finish
    // while the page is there.
    while (!reading && !c->loaded.value())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return new PageHolder<GlobalLogPageController, GlobalLogPage>(std::move(controller));
}

QWidget *makeChangeLog()
{
    // The controller is new for each screen, but the records are the two that Session put into the
    // shared repository.
    return new PageHolder<DocChangeLogPageController, DocChangeLogPage>(
        std::make_unique<DocChangeLogPageController>(session().services, *session().navigator, RouteArgs()));
}

vw::TableBody *changeLogBody(QWidget *window)
{
    auto *table = dynamic_cast<vw::AppTable *>(window->findChild<QWidget *>(u"vm.docChangeLogTable"_s));
    // Null when the table is not in the window; both callers check for that before they use the
    // body.
    return table ? table->body() : nullptr;
}

// The two entries opened one after the other, the first showing all its
// fields; in view the first one's end and the second row with its entry.
void openTwoEntries(QWidget *window)
{
    vw::TableBody *body = changeLogBody(window);
    if (!body)
        return;
    // Opening a row changes the layout, and the positions read next are right only once those
    // events have been handled.
    const auto settled = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // The point is in the viewport's coordinates, 10 pixels below the top edge of the row.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(60, body->rowRect(0).top() + 10));
    settled();
    // Searched while only the first entry is open, so the switch at the front belongs to that
    // entry.
    const std::vector<vw::AppSwitcher *> switches = widgetsOf<vw::AppSwitcher>(body->viewport());
    if (!switches.empty())
        QTest::mouseClick(switches.front(), Qt::LeftButton);   // "Всё"
    settled();
    QScrollBar *bar = body->verticalScrollBar();
    // Puts the top of the second row a third of the way down. With that top at 700 and a viewport
    // 600 high, the bar moves on by 500 and the row lands at 200. QScrollBar keeps the value
    // within its range by itself.
    bar->setValue(bar->value() + body->rowRect(1).top() - body->viewport()->height() / 3);
    settled();
    // The row's place is read again, because scrolling has moved it.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(60, body->rowRect(1).top() + 10));
    settled();
}

// Returns the condition that does not hold, or an empty text when both do.
QString twoEntriesApart(QWidget *window)
{
    vw::TableBody *body = changeLogBody(window);
    if (!body || !body->isExpanded(0) || !body->isExpanded(1))
        return u"two entries open"_s;
    // QRect's bottom() is the last pixel inside, so touching rows pass: a first row from 0 with a
    // height of 40 has its bottom at 39. A second row starting at 40 is below it, one starting at
    // 39 overlaps.
    if (body->rowRect(1).top() <= body->rowRect(0).bottom())
        return u"the second entry below the first"_s;
    return {};
}

} // namespace

// Each entry gives a name, a window size, a function that makes the widget and, where needed, a
// step to run on the window and a check of the result. The entries hold functions and not widgets,
// so a picture's state is set only when its turn comes.
std::vector<Screen> browserScreens()
{
    // An empty optional, meaning that no network status is given. It is not the same as
    // NetworkStatus::none, which is a status of its own and is used by the no-network pictures.
    const auto none = std::optional<NetworkStatus>();
    return {
        {u"browser-reader"_s, {1280, 800}, [none] { return browser(false, false, false, false, none); }, openDrawer},
        {u"browser-docs-user"_s, {1280, 800}, [none] { return browser(true, false, false, false, none); }, openDrawer},
        {u"browser-docs-user-welcome"_s, {1280, 800}, [none] { return browser(true, false, false, false, none); }, {}},
        {u"browser-admin"_s, {1300, 860}, [none] { return browser(true, true, true, false, none); }, {}},
        {u"browser-admin-drawer"_s, {1300, 860}, [none] { return browser(true, true, true, false, none); }, openDrawer},
        {u"browser-admin-640"_s, {640, 480}, [none] { return browser(true, true, true, false, none); }, {}},
        {u"browser-admin-sync-failed"_s, {1300, 860}, [none] { return failedSyncBrowser(none); }, {}},
        {u"browser-admin-sync-failed-640"_s, {640, 480}, [none] { return failedSyncBrowser(none); }, {}},
        {u"browser-admin-sending-640"_s, {640, 480}, [] { return sendingBrowser(); }, {}},
        {u"browser-admin-clear-log-640"_s, {640, 480}, [none] { return browser(true, true, true, false, none); },
         askToClearTheLog},
        {u"browser-admin-hard-download"_s, {1300, 860}, [none] { return browser(true, true, true, false, none); },
         askToRewriteTheDocuments},
        {u"browser-admin-hard-download-640"_s, {640, 480},
         [none] { return browser(true, true, true, false, none); }, askToRewriteTheDocuments},
        {u"browser-admin-640-drawer"_s, {640, 480}, [none] { return browser(true, true, true, false, none); }, openDrawer},
        {u"browser-locked-site"_s, {1280, 800},
         [none] {
             // The section is opened through the arrange step, so the page is built with it
             // already in place on a blocked site.
             return browser(true, false, false, true, none,
                            [](BrowserPageController &c) { c.onDrawerPressedListener(Pages::docsTare); });
         },
         {}},
        {u"browser-locked-welcome"_s, {1280, 800}, [none] { return browser(true, true, false, true, none); }, {}},
        {u"browser-no-network"_s, {1280, 800}, [] { return browser(true, false, false, false, NetworkStatus::none); },
         openDrawer},
        {u"browser-no-network-bar"_s, {1280, 800}, [] { return browser(true, false, false, false, NetworkStatus::none); }, {}},
        {u"global-log"_s, {1200, 700}, [] { return globalLogPage(); }, {}},
        {u"global-log-min"_s, {640, 480}, [] { return globalLogPage(); }, {}},
        {u"global-log-reading"_s, {640, 480}, [] { return globalLogPage(true); }, {}},
        {u"global-log-record"_s, {1100, 700}, [] {
             // A record made by hand and shown without the log file. It fills the error
             // description and the stack trace, which the records written by Session leave out.
             SysLogModel r;
             r.level = u"SEVERE"_s;
             r.createTimestamp = DateTime::fromParts(2026, 12, 17, 10, 1);
             r.errorNumber = 2;
             r.error = u"HTTP 500: Внутренняя ошибка сервера"_s;
             r.errorDescription = u"Ошибка при получении времени сервера"_s;
             r.stackTrace = u"#0 WpStore::getServerTime\n#1 BrowserPageController::timerCallback"_s;
             return GlobalLogPage::recordView(r);
         }, {}},
        {u"doc-change-log"_s, {1200, 700},
         [] {
             return new PageHolder<DocChangeLogPageController, DocChangeLogPage>(
                 std::make_unique<DocChangeLogPageController>(session().services, *session().navigator, RouteArgs()));
         },
         {}},
        {u"doc-change-log-opened"_s, {1200, 700}, makeChangeLog, openTwoEntries, twoEntriesApart},
        {u"doc-change-log-opened-small"_s, {640, 480}, makeChangeLog, openTwoEntries, twoEntriesApart},
        {u"doc-change-entry"_s, {1000, 640}, [] {
             // The same values as the first change in Session, with the time written out: 10:25 is
             // the clock's 10:30 less 300 seconds. The entry is built by itself, without the page
             // or its controller.
             DocChangeModel change;
             change.buildNumber = 121;
             change.userId = 1001;
             change.description = u"docs_concrete_outcome_page_controller (3), onSave (status)"_s;
             change.docId = 12;
             change.docServerId = 555;
             change.docType = IDocumentType::outcome;
             change.createTimestamp = DateTime::fromParts(2026, 12, 17, 10, 25);
             change.prevDocJson = uR"({"id":12,"serverId":555,"status":1,"brutto":12000,"signDel":false,"docDate":"2026-12-17T00:00:00","error":"x"})"_s;
             change.newDocJson = uR"({"id":12,"serverId":555,"status":3,"brutto":12500,"signDel":true,"docDate":"2026-12-17T00:00:00","error":null})"_s;
             // The store is passed as a plain pointer, which holds because the session lives until
             // the program ends.
             return DocChangeLogPage::docChangeBuilder(change, {session().store.get(), nullptr});
         }, {}},
    };
}

} // namespace vm::screens
