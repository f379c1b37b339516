// The new harvest registry and new shift journal pages: their controllers
// over real stores on a temporary database file with the stand-in server.

#include "page_doubles.h"
#include "stores/stores_test_support.h"
#include "ui/page/docs_shift_registry/shift_registry_page_controller.h"
#include "ui/page/docs_shift_registry/shift_registry_pages.h"
#include "ui/ui_test_support.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"
#include "ui/page/journals/docs_ireestr/driver_registry_tables.h"
#include "ui/page/journals/docs_ireestr/harvest_list_views.h"
#include "ui/theme/app_themes.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "ui/page/journals/docs_prod_income/shift_docs_controller.h"
#include "ui/page/journals/docs_prod_income/shift_docs_view.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/session_lists.h"
#include <QLabel>
#include "utils/date_format.h"
#include "utils/json.h"
#include "utils/services.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Follows a harvest registry and a shift journal from the form that makes them to the journals and
// the banner that show them. The fixture fills the reference lists from which a form takes its
// defaults, so they must be in place before a controller is built. Tests either build a controller
// directly over links(), or open its route in the navigator and save through it, which adds the
// row and its queue entry. The sending and download tests then run against the test server and
// check that controllers and views already open, or built from an old copy, show what the database
// now holds.
constexpr int kHreestrQueueKind = 5;
// Values of doc_type in the short sending queue, used by queued() to tell the two kinds of
// registry apart.
constexpr int kIreestrQueueKind = 21;

// Keeps the stores, the services and the navigator that the pages need, with the helpers to open,
// save and inspect them. The dialogs and timers are shared with the services, so a test sees the
// very objects that the pages use.
class ShiftRegistryPagesTest : public SignedInStoresTest {
protected:
    // Builds the stores first, then the reference lists, then the services and routes. The lists
    // are small on purpose: they hold rows that a form must leave out beside the one it must pick,
    // so the tests can check the filters by the sizes of the lists.
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        settings.m_global.userId = 1001;
        // The user id above reaches the settings store only by this reload.
        runVoid(settingsStore->realoadSettings({.all = true}));
        using namespace std::chrono;
        // The fake clock's time of day lies in the day shift.
        store->workShiftList.assign({WorkShiftModel{.id = 4, .zskId = 3, .shiftNumb = 2, .timefrom = hours(20), .timeto = hours(8), .signNight = true},
                                     WorkShiftModel{.id = 5, .zskId = 3, .shiftNumb = 1, .timefrom = hours(0), .timeto = hours(24) - seconds(1)}});
        store->zskList.assign({ZskModel{.id = 3, .name = u"Элеватор Северный"_s}});
        // Only the second operation is marked signInc, so it alone is offered and becomes the
        // default.
        store->storeoperList.assign({StoreoperModel{.id = 2100, .opername = u"Отпуск"_s},
                                     StoreoperModel{.id = 2129, .opername = u"Приход урожая"_s, .signInc = true}});
        // One person meets both conditions for a weigher. The second has a user id but no right to
        // sign, the third the right but no user id.
        store->personList.assign({PersonModel{.id = 1, .name = u"Иванов"_s, .userId = 1001, .signDocs = true},
                                  PersonModel{.id = 2, .name = u"Без прав"_s, .userId = 1002},
                                  PersonModel{.id = 3, .name = u"Без учётки"_s, .signDocs = true}});
        // The signed-in user gets the id of the first person, which is how the form finds its
        // default weigher.
        PersonModel me = store->currentUser.value().value_or(PersonModel{});
        me.userId = 1001;
        store->currentUser.set(me);
        services.put<WpStore>(store);
        services.put<WpDocsStore>(docs);
        services.put<SettingsStore>(settingsStore);
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(std::make_shared<RecordingPrint>());
        services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
        // The fixture keeps the clock and the services only refer to it, so clock.set in a test is
        // seen by pages opened afterwards.
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        registerHreestrPage(pages);
        registerIreestrPage(pages);
    }
    // Pages still open are popped while the stores they refer to exist; only then does the base
    // class take its part down. A test that failed halfway can leave such a page behind.
    void TearDown() override
    {
        while (navigator && navigator->depth() > 0)
            navigator->pop();
        SignedInStoresTest::TearDown();
    }
    // Created at the first use, which comes after SetUp has registered the services and the
    // routes. Tests that build their controllers without the navigator still pass through here, as
    // links() needs it.
    Navigator &nav()
    {
        if (!navigator)
            navigator = std::make_unique<Navigator>(services, pages);
        return *navigator;
    }
    // Views in Russian and the light theme, an administrator signed in (the
    // number badge is theirs) and an unsent shift journal of the day shift.
    qint64 shiftJournalShownToAnAdministrator()
    {
        // The default locale and the theme belong to the whole process, so they are set here and
        // not left to what an earlier test chose.
        QLocale::setDefault(QLocale(u"ru_RU"_s));
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        PersonModel admin = store->currentUser.value().value_or(PersonModel{});
        admin.signAdmin = true;
        // The administrator is signed in before the caller builds its views, so the badge is there
        // from the start.
        store->currentUser.set(admin);
        return repo->addDocIreestr(IreestrModel{.status = DocStatuses::inWork, .zskId = 3, .wshiftId = 5,
                                                .docDate = clock.now(), .weightUserId = 1001});
    }
    ShiftRegistryPageLinks links() { return ShiftRegistryPageLinks{*store, *docs, *settingsStore, PageSeams::of(services), nav()}; }
    // Reads the queue table directly instead of asking the sender. The query sets no order, which
    // is enough for the lists of one or no id that the tests compare.
    QList<qint64> queued(int docType)
    {
        QList<qint64> ids;
        db::Query q = raw().query("SELECT doc_local_id FROM sys_sending_short_queue WHERE doc_type = ?", {qint64(docType)});
        while (q.next())
            ids << q.int64(0);
        return ids;
    }
    // Opens the route, saves and waits for the page: its result.
    QVariant saveThrough(const QString &route)
    {
        // The push ends only when the page closes, so it is started and not waited for; the page
        // is then the navigator's current controller.
        auto opened = start(nav().push(route));
        auto *page = static_cast<ShiftRegistryPageController *>(nav().currentController());
        runVoid(page->onSavePressed());
        // A page that saved closes itself and completes the push. One still open after half a
        // second refused the save: it is popped, so that the push can finish and the next call
        // starts on an empty stack, and an invalid QVariant tells the caller that there is no id.
        if (!QTest::qWaitFor([&] { return opened->done; }, 500)) {
            nav().pop();
            EXPECT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
            return {};
        }
        return *opened->value;
    }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
};

// The expected defaults follow from SetUp: shift 5 covers the clock's time, and the other lists
// come down to one entry apiece.
TEST_F(ShiftRegistryPagesTest, theFormStartsWithTheFittingShiftTheUserThisSiteAndIncomeOperation2129)
{
    DocsConcreteHreestrPageController harvest(links());
    ASSERT_TRUE(harvest.workShift.value());
    EXPECT_EQ(harvest.workShift.value()->id, 5);
    EXPECT_EQ(harvest.weigherList.value().size(), 1u) << "persons who sign documents and have a user id";
    EXPECT_EQ(harvest.weigher.value()->userId, 1001);
    ASSERT_EQ(harvest.zskList.value().size(), 1u);
    EXPECT_EQ(harvest.stoperList.value().size(), 1u);
    EXPECT_EQ(harvest.stoper.value()->id, 2129);
    EXPECT_TRUE(harvest.saveEnabled.value());
    EXPECT_EQ(harvest.docDateText.value(), clock.now().toQDateTime().toString(u"dd.MM.yyyy"_s));

    struct Case {
        const char *name;
        std::function<void(DocsConcreteHreestrPageController &)> change;
        bool enabled;
    };
    // The shift, the site and the operation are required for saving. A missing weigher does not
    // block it.
    const Case cases[] = {
        {"no shift", [](auto &c) { c.onWorkShiftSelected(std::nullopt); }, false},
        {"no site", [](auto &c) { c.onZskSelected(std::nullopt); }, false},
        {"no operation", [](auto &c) { c.onStoperSelected(std::nullopt); }, false},
        {"no weigher", [](auto &c) { c.onWeigherSelected(std::nullopt); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller in each row has its full defaults again, so the one cleared field is
        // the only cause of the result.
        DocsConcreteHreestrPageController page(links());
        c.change(page);
        EXPECT_EQ(page.saveEnabled.value(), c.enabled);
    }
    DocsIreestrPageController journal(links());
    EXPECT_TRUE(journal.saveEnabled.value());
    journal.onWorkShiftSelected(std::nullopt);
    EXPECT_FALSE(journal.saveEnabled.value()) << "a journal needs its shift";
    // With no shifts at all the form must still be built, simply with none chosen.
    store->workShiftList.assign({});
    EXPECT_FALSE(DocsIreestrPageController(links()).workShift.value());
}

TEST_F(ShiftRegistryPagesTest, bothDatePickersOfferThirtyFiveDaysBackToTomorrowAndStoreMidnight)
{
    const DateTime now = clock.now();
    // Midnight of the present day, the base of the limits. A day is 86400 seconds, so the first
    // day offered lies 3024000 seconds back.
    const DateTime today = DateTime::fromParts(now.year(), now.month(), now.day());
    DocsConcreteHreestrPageController harvest(links());
    DocsIreestrPageController journal(links());
    for (ShiftRegistryPageController *page : {static_cast<ShiftRegistryPageController *>(&harvest),
                                              static_cast<ShiftRegistryPageController *>(&journal)}) {
        dialogs->requests.clear();
        // The answer has to be waiting before the button is pressed, as the recorded dialog
        // replies from this list.
        dialogs->dateAnswers.push_back(today.addSeconds(-86400));
        runVoid(page->onDocDatePressed());
        ASSERT_EQ(dialogs->requests.size(), 1u);
        EXPECT_EQ(dialogs->requests[0].pick->first, today.addSeconds(-35 * 86400));
        EXPECT_EQ(dialogs->requests[0].pick->last, today.addSeconds(86400));
        // The picker opens on the untouched date, which still has its time of day, unlike the two
        // limits.
        EXPECT_EQ(dialogs->requests[0].pick->initial, now);
        // What the picker returned is taken over as it is: yesterday at midnight.
        EXPECT_EQ(page->date(), today.addSeconds(-86400));
    }
}

TEST_F(ShiftRegistryPagesTest, aSavedRegistryIsQueuedTheSendStartedAndThePageClosedWithItsId)
{
    // Goes through the route and not a bare controller, because the closing of the page and the id
    // it returns are part of what is tested.
    const QVariant harvestId = saveThrough(route::docsConcreteHreestr);
    ASSERT_TRUE(harvestId.isValid());
    const std::optional<HreestrModel> harvest = repo->getDocHreestr(harvestId.toLongLong());
    ASSERT_TRUE(harvest);
    EXPECT_EQ(harvest->status, DocStatuses::inWork);
    EXPECT_EQ(harvest->zskId, 3);
    EXPECT_EQ(harvest->wshiftId, 5);
    EXPECT_EQ(harvest->weightUserId, 1001);
    EXPECT_EQ(harvest->stoperId, 2129);
    EXPECT_EQ(harvest->whiftDate, clock.now()) << "an untouched date keeps its time of day";
    // One entry with the stored id, so the save queued the registry exactly once.
    EXPECT_EQ(queued(kHreestrQueueKind), QList<qint64>{harvest->id});

    const QVariant journalId = saveThrough(route::docsIreestr);
    ASSERT_TRUE(journalId.isValid());
    const std::optional<IreestrModel> journal = repo->getDocIreestr(journalId.toLongLong());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->status, DocStatuses::inWork);
    EXPECT_EQ(journal->wshiftId, 5);
    EXPECT_EQ(journal->zskId, 3);
    EXPECT_EQ(queued(kIreestrQueueKind), QList<qint64>{journal->id});
    // No test code asks for a send here. The server seeing the operation within ten seconds is the
    // proof that saving started one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return operations().contains(u"create_hreestr"_s); }, 10000))
        << operations().join(u',').toStdString();
}

// The journals of a registry and of a shift journal opened before their
// send show what the server gives them once that is stored, without being
// opened again: the server's id after the send, the registry's own number
// after the download (the harvest registries' series, not the driver
// registries' "РП").
TEST_F(ShiftRegistryPagesTest, theOpenedJournalsFollowTheServersIdAndTheRegistrysOwnNumber)
{
    // Both rows name the table doc_hreestr and differ in their prefix, so the check of docPref at
    // the end shows which of the two series numbered the registry.
    server.store().value(u"get_docs"_s) = Json::parse(
        R"([{"_0": 4, "_1": 5, "_2": "РП", "_3": 1, "_5": "doc_hreestr", "_6": "Реестр приемки зерна весовщиком", "_7": 1},
            {"_0": 5, "_1": 10, "_2": "РУ", "_3": 1, "_5": "doc_hreestr", "_6": "Реестр прихода урожая", "_7": 1}])");
    // As the two pages make them: queued, not yet sent.
    const qint64 harvestId = repo->addDocHreestr(HreestrModel{.status = DocStatuses::inWork, .zskId = 3, .wshiftId = 5,
                                                              .whiftDate = clock.now(), .weightUserId = 1001,
                                                              .stoperId = 2129});
    const qint64 shiftId = repo->addDocIreestr(IreestrModel{.status = DocStatuses::inWork, .zskId = 3, .wshiftId = 5,
                                                            .docDate = clock.now(), .weightUserId = 1001});

    HarvestJournalLinks harvestLinks;
    harvestLinks.session = JournalSession::of(*store);
    harvestLinks.docs = docs;
    // Built from the row as it is before the send, and kept for the rest of the test: what they
    // show later must reach them from the store.
    DocsHreestrController harvest(harvestLinks, *repo->getDocHreestr(harvestId));
    DriverRegistryLinks shiftLinks;
    shiftLinks.session = JournalSession::of(*store);
    shiftLinks.docs = docs;
    DocsIreestrController shift(shiftLinks, *repo->getDocIreestr(shiftId), true, 1001);
    int harvestTold = 0;
    int shiftTold = 0;
    auto harvestWatch = harvest.reestrRead.subscribe([&](const int &) { ++harvestTold; });
    auto shiftWatch = shift.ireestrRead.subscribe([&](const int &) { ++shiftTold; });
    const QString date = kDateFormatter.format(clock.now());
    // Without a server id the card gives the local one alone.
    EXPECT_EQ(harvest.idCardText(), u"Local: "_s + QString::number(harvestId));
    EXPECT_EQ(harvest.title(), u"Смена № 1 за "_s + date) << "no number before the server gives one";

    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize(true))))
        << qPrintable(errDescription(store->docsSender().exception()));
    // The expected ids are read from the database, so the texts below are compared with what the
    // send stored and not with a number fixed in the test.
    const std::optional<qint64> harvestServerId = repo->getDocHreestr(harvestId)->serverId;
    const std::optional<qint64> shiftServerId = repo->getDocIreestr(shiftId)->serverId;
    ASSERT_TRUE(harvestServerId && shiftServerId);
    EXPECT_EQ(harvest.idCardText(), u"Srv: %1 Local: %2"_s.arg(*harvestServerId).arg(harvestId));
    EXPECT_EQ(shift.idCardText(), u"Srv: %1 Local: %2"_s.arg(*shiftServerId).arg(shiftId));
    // At least once, since the number of notices during one send is not part of the rule.
    EXPECT_GE(harvestTold, 1);
    EXPECT_GE(shiftTold, 1) << "the headers are told to show it";

    // The server id came with the send, but the registry's number arrives only with this download,
    // so the title changes in this second step.
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true))))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    const HreestrModel numbered = *repo->getDocHreestr(harvestId);
    ASSERT_TRUE(numbered.docNum);
    EXPECT_EQ(numbered.docPref, u"РУ"_s);
    EXPECT_EQ(harvest.title(), u"№ %1, смена № 1 за "_s.arg(*numbered.docNum) + date);
}

// The browser hands a journal over as it copied it when the journal was
// chosen; reached again later (a top tab, the shift journal's two document
// lists) that copy may predate the send that gave the journal its server id.
// Every way in shows the stored id.
TEST_F(ShiftRegistryPagesTest, aJournalHandedOverAsCopiedBeforeItsSendShowsTheStoredServerId)
{
    const qint64 harvestId = repo->addDocHreestr(HreestrModel{.status = DocStatuses::inWork, .zskId = 3, .wshiftId = 5,
                                                              .whiftDate = clock.now(), .weightUserId = 1001,
                                                              .stoperId = 2129});
    const qint64 shiftId = repo->addDocIreestr(IreestrModel{.status = DocStatuses::inWork, .zskId = 3, .wshiftId = 5,
                                                            .docDate = clock.now(), .weightUserId = 1001});
    // Taken before the send on purpose: these are the outdated copies that the controllers below
    // receive.
    const HreestrModel harvestCopy = *repo->getDocHreestr(harvestId);
    const IreestrModel shiftCopy = *repo->getDocIreestr(shiftId);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize(true))))
        << qPrintable(errDescription(store->docsSender().exception()));
    const std::optional<qint64> harvestServerId = repo->getDocHreestr(harvestId)->serverId;
    const std::optional<qint64> shiftServerId = repo->getDocIreestr(shiftId)->serverId;
    ASSERT_TRUE(harvestServerId && shiftServerId);
    // Guards the premise. If a copy already had a server id, the comparisons below would pass
    // without any look at the store.
    ASSERT_FALSE(harvestCopy.serverId || shiftCopy.serverId);
    const QString harvestIds = u"Srv: %1 Local: %2"_s.arg(*harvestServerId).arg(harvestId);
    const QString shiftIds = u"Srv: %1 Local: %2"_s.arg(*shiftServerId).arg(shiftId);

    HarvestJournalLinks harvestLinks;
    harvestLinks.session = JournalSession::of(*store);
    harvestLinks.docs = docs;
    // The controller is built after the send, so no notice can correct it; the stored id has to be
    // read while it is being made.
    EXPECT_EQ(DocsHreestrController(harvestLinks, harvestCopy).idCardText(), harvestIds) << "the harvest registry";
    DriverRegistryLinks shiftLinks;
    shiftLinks.session = JournalSession::of(*store);
    shiftLinks.docs = docs;
    EXPECT_EQ(DocsIreestrController(shiftLinks, shiftCopy, true, 1001).idCardText(), shiftIds) << "the shift journal";
    ShiftJournalLinks listLinks;
    listLinks.session = JournalSession::of(*store);
    listLinks.docs = docs;
    // The receipts and the movements share one controller template, and both instances are checked
    // with the same outdated copy.
    EXPECT_EQ(ShiftDocsController<ProdIncomeJournal>(listLinks, shiftCopy).idsText(), shiftIds) << "its receipts";
    EXPECT_EQ(ShiftDocsController<InmoveJournal>(listLinks, shiftCopy).idsText(), shiftIds) << "its movements";
}

// The shift journal's receipt and movement lists, opened while the journal
// is still unsent, show its server id once a send has stored it, in their
// badge too, without being opened again, as the journal's own page does.
TEST_F(ShiftRegistryPagesTest, theShiftJournalsDocumentListsFollowItsSend)
{
    const qint64 shiftId = shiftJournalShownToAnAdministrator();
    const IreestrModel unsent = *repo->getDocIreestr(shiftId);
    ShiftJournalLinks links;
    links.session = JournalSession::of(*store);
    links.docs = docs;
    links.settings = settingsStore;
    ShiftDocsController<ProdIncomeJournal> receipts(links, unsent);
    ShiftDocsController<InmoveJournal> movements(links, unsent);
    receipts.getData();
    movements.getData();
    // Declared after the two controllers and parent of both views, so the views are destroyed
    // before the controllers they refer to.
    QWidget holder;
    holder.resize(1280, 720);
    auto *receiptsView = new ShiftDocsView(receipts, services, SessionLists::of(*store), &holder);
    receiptsView->setGeometry(0, 0, 1280, 360);
    auto *movementsView = new ShiftDocsView(movements, services, SessionLists::of(*store), &holder);
    movementsView->setGeometry(0, 360, 1280, 360);
    holder.show();
    test::settle();
    const QString before = u"Local: %1"_s.arg(shiftId);
    // A missing label gives an empty text, which fails the comparison instead of crashing the
    // test.
    const auto badge = [](QWidget *view) {
        auto *label = view->findChild<QLabel *>(u"vm.shiftDocsIds"_s);
        return label ? label->text() : QString();
    };
    EXPECT_EQ(receipts.idsText(), before);
    EXPECT_EQ(badge(receiptsView), before);

    // The lists and their views stay open through the send; nothing below builds them again.
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize(true))))
        << qPrintable(errDescription(store->docsSender().exception()));
    const std::optional<qint64> serverId = repo->getDocIreestr(shiftId)->serverId;
    ASSERT_TRUE(serverId);
    // The controllers' texts could be read at once, but the labels are compared only after the
    // widgets have settled.
    test::settle();
    const QString after = u"Srv: %1 Local: %2"_s.arg(*serverId).arg(shiftId);
    EXPECT_EQ(receipts.idsText(), after) << "the receipts";
    EXPECT_EQ(movements.idsText(), after) << "the movements";
    EXPECT_EQ(badge(receiptsView), after) << "the receipts' badge";
    EXPECT_EQ(badge(movementsView), after) << "the movements' badge";

    // A download after it keeps what the send stored.
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true))))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    test::settle();
    EXPECT_EQ(badge(receiptsView), after);
    EXPECT_EQ(badge(movementsView), after);
}

// The smallest window: the shift journal's receipt and movement pages show
// the journal's whole server and local number in their badge.
TEST_F(ShiftRegistryPagesTest, theDocumentPagesShowTheWholeNumberBadgeInTheSmallestWindow)
{
    // No send is needed here: the server id is written by hand, which gives the badge a known text
    // with both numbers.
    const qint64 shiftId = shiftJournalShownToAnAdministrator();
    IreestrModel shift = *repo->getDocIreestr(shiftId);
    shift.serverId = 1007;
    // The row is stored as well as changed in the copy, because the controllers show the stored id
    // and not the one handed to them.
    repo->updateDocIreestr(shift, false);
    ShiftJournalLinks links;
    links.session = JournalSession::of(*store);
    links.docs = docs;
    links.settings = settingsStore;
    // Generic because the two controllers are different types. An ASSERT in here leaves only this
    // lambda, so a failure with the receipts does not keep the movements from being checked.
    const auto badgeOf = [&](auto &controller) {
        controller.getData();
        // In a holder, as in the window: a page is given its room, not asked.
        QWidget holder;
        holder.resize(640, 480);
        QWidget *page = new ShiftDocsView(controller, services, SessionLists::of(*store), &holder);
        holder.show();
        // Beside the side band and under the top bar of the smallest window,
        // and narrower still, as a wider system font makes it.
        for (const int width : {640 - 58, 400}) {
            SCOPED_TRACE(width);
            page->setGeometry(0, 0, width, 480 - 52);
            test::settle();
            // Qt does not make a widget narrower than its minimum size. If the page had refused
            // the width, the badge would be measured in more room than the window gives.
            ASSERT_EQ(page->width(), width);
            auto *badge = page->findChild<QLabel *>(u"vm.shiftDocsIds"_s);
            ASSERT_TRUE(badge);
            EXPECT_EQ(badge->text(), u"Srv: 1007 Local: %1"_s.arg(shiftId));
            const QMargins m = badge->contentsMargins();
            // The label needs the advance of its text plus its left and right margins. With less
            // the text is cut, although text() would still return it whole.
            EXPECT_GE(badge->width(), badge->fontMetrics().horizontalAdvance(badge->text()) + m.left() + m.right())
                << "the badge is cut";
        }
    };
    ShiftDocsController<ProdIncomeJournal> receipts(links, shift);
    badgeOf(receipts);
    ShiftDocsController<InmoveJournal> movements(links, shift);
    badgeOf(movements);
}

// The opened shift journal whose send could not even sign in says so in its
// header until a send signs in.
TEST_F(ShiftRegistryPagesTest, aShiftJournalWhoseSendCouldNotSignIn_saysWhyInItsHeaderUntilASendSignsIn)
{
    // The failure text and the header depend on the process-wide locale and theme, so both are set
    // before the header is built.
    QLocale::setDefault(QLocale(u"ru_RU"_s));
    vw::setAnimationsEnabled(false);
    vw::NorvTheme::instance().reset();
    initAppThemes([] { return std::optional<int>(2); });
    const qint64 shiftId = repo->addDocIreestr(IreestrModel{.status = DocStatuses::inWork, .zskId = 3, .wshiftId = 5,
                                                            .docDate = clock.now(), .weightUserId = 1001});
    DriverRegistryLinks links;
    links.session = JournalSession::of(*store);
    links.docs = docs;
    DocsIreestrController shift(links, *repo->getDocIreestr(shiftId), true, 1001);
    auto header = std::make_unique<ShiftJournalHeader>(shift, nullptr);
    header->show();
    auto *panel = header->findChild<DocErrorPanel *>(u"vm.docErrorPanel"_s);
    ASSERT_TRUE(panel);
    // The panel exists from the start but has no rows, so what appears later comes from the failed
    // send.
    EXPECT_TRUE(panel->rows().empty());

    // With the server stopped the send cannot sign in and reports false; the header that is
    // already open must then show the reason.
    server.stop();
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize(true))));
    EXPECT_TRUE(showsTheSendFailure(*panel, *store));

    ASSERT_TRUE(server.resume());
    // Only the panel is checked, not the result of this send: signing in is enough to clear the
    // reason.
    run(store->docsLongtermSendingSynchronize());
    EXPECT_TRUE(panel->rows().empty());
    // The header goes before the locale is restored, as it refers to the controller and was built
    // in Russian. The default locale is then put back for the tests that follow.
    header.reset();
    QLocale::setDefault(QLocale::c());
}

// The stored rows are compared with the defaults of a fresh form: today, shift 5 and weigher 1001,
// with site 3 for the harvest registry.
TEST_F(ShiftRegistryPagesTest, aRegistryOfTheSameDayShiftAndWeigherIsADuplicateForBothKinds)
{
    const DateTime now = clock.now();
    const QString day = now.toQDateTime().toString(u"dd.MM.yyyy"_s);
    struct Case {
        const char *name;
        DateTime date;
        qint64 shift, user, site;
        bool duplicate;
    };
    // The first row differs from the form only by a minute, so the day is compared and not the
    // moment. Each of the others changes one part of the key and must stop being a duplicate.
    const Case cases[] = {
        {"same day at another time", now.addSeconds(-60), 5, 1001, 3, true},
        {"another weigher", now, 5, 1002, 3, false},
        {"the previous day", now.addSeconds(-86400), 5, 1001, 3, false},
        {"another shift", now, 4, 1001, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied for each row, otherwise the duplicate stored by the first would
        // still be found in the later ones.
        raw().exec("DELETE FROM doc_new_hreestr");
        raw().exec("DELETE FROM doc_ireestr");
        HreestrModel h{.zskId = c.site};
        h.wshiftId = c.shift;
        h.whiftDate = c.date;
        h.weightUserId = c.user;
        h.stoperId = 2129;
        repo->addDocHreestr(h);
        IreestrModel i{.zskId = 9};   // the site is not compared for journals
        i.wshiftId = c.shift;
        i.docDate = c.date;
        i.weightUserId = c.user;
        repo->addDocIreestr(i);
        const std::optional<QString> harvest = DocsConcreteHreestrPageController(links()).duplicateMessage();
        const std::optional<QString> journal = DocsIreestrPageController(links()).duplicateMessage();
        EXPECT_EQ(harvest.has_value(), c.duplicate);
        EXPECT_EQ(journal.has_value(), c.duplicate);
        if (c.duplicate) {
            // The two texts end differently: the harvest registry names its site, the journal its
            // weigher.
            EXPECT_EQ(harvest, u"Реестр 1 смены за "_s + day + u" от «Элеватор Северный» уже существует!"_s);
            EXPECT_EQ(journal, u"Реестр 1 смены за "_s + day + u" от «Иванов» уже существует!"_s);
        }
    }
    // The harvest registry of another site is no duplicate.
    raw().exec("DELETE FROM doc_new_hreestr");
    // Date, shift and weigher equal the form's defaults and only the site differs, 8 against 3.
    // The site is thus part of the harvest registry's key, while for journals site 9 above did not
    // matter.
    HreestrModel other{.zskId = 8};
    other.wshiftId = 5;
    other.whiftDate = now;
    other.weightUserId = 1001;
    repo->addDocHreestr(other);
    EXPECT_FALSE(DocsConcreteHreestrPageController(links()).duplicateMessage());

    // A duplicate save shows the message, stores nothing and keeps the page open.
    IreestrModel same{.zskId = 3};
    same.wshiftId = 5;
    same.docDate = now;
    same.weightUserId = 1001;
    repo->addDocIreestr(same);
    // Emptied so that the check for an empty queue below speaks only of the save that follows.
    raw().exec("DELETE FROM sys_sending_short_queue");
    dialogs->requests.clear();
    // Opened without saveThrough, which would pop the refused page before its depth could be
    // checked.
    auto opened = start(nav().push(route::docsIreestr));
    auto *page = static_cast<ShiftRegistryPageController *>(nav().currentController());
    // Counted after the existing journal was stored, so an equal count afterwards means that the
    // save added nothing.
    const int before = int(repo->getDocIreestrList().size());
    runVoid(page->onSavePressed());
    ASSERT_EQ(dialogs->kinds(), QStringList{u"message"_s});
    EXPECT_EQ(dialogs->requests[0].message.title, u"Ошибка"_s);
    EXPECT_EQ(int(repo->getDocIreestrList().size()), before);
    EXPECT_EQ(nav().depth(), 1);
    EXPECT_TRUE(queued(kIreestrQueueKind).isEmpty());
    nav().pop();
    // The push must finish before `opened` leaves its scope and the fixture is taken down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
}

// The registry's date and the shift banner keep one rule: a night registry
// dated D runs until D + 1 at 08:00. So the night that began yesterday
// evening is dated yesterday when its registry is made at 07:40, and the night
// that begins this evening gets a registry of its own at 20:30, while the
// morning's registry then asks to be closed. Both kinds of registry, through
// their pages and the banner over a journal.
TEST_F(ShiftRegistryPagesTest, aNightRegistryMadeBeforeEightIsYesterdays_andTheEveningsNightGetsItsOwn)
{
    using namespace std::chrono;
    // These replace the shifts of SetUp, where the day shift ran from midnight and would also have
    // covered 07:40. Now the day ends where the night begins, at 20:00, and the night where the
    // day begins, at 08:00.
    const WorkShiftModel night{.id = 4, .zskId = 3, .shiftNumb = 2, .timefrom = hours(20), .timeto = hours(8), .signNight = true};
    const WorkShiftModel day{.id = 5, .zskId = 3, .shiftNumb = 1, .timefrom = hours(8), .timeto = hours(20)};
    store->workShiftList.assign({day, night});
    // The date is kept in a different field by each kind, whiftDate or docDate.
    const auto dateOf = [&](const QString &route, qint64 id) {
        return route == route::docsConcreteHreestr ? repo->getDocHreestr(id)->whiftDate : repo->getDocIreestr(id)->docDate;
    };
    // The banner over a registry of the night shift dated `date`, at the clock's time.
    const auto asksToBeClosed = [&](const DateTime &date) {
        // The time is copied from the clock at each call, so the same registry can be asked about
        // again after the clock was moved.
        Obs<std::optional<DateTime>> now{clock.now()};
        Obs<DocStatuses> status{DocStatuses::inWork};
        return AppWshiftAlertController(now, night, date, status).isNotActualWshift();
    };
    for (const QString &route : {QString(route::docsConcreteHreestr), QString(route::docsIreestr)}) {
        SCOPED_TRACE(route.toStdString());
        // The second route starts from empty tables, so its saves cannot meet a registry left by
        // the first.
        raw().exec("DELETE FROM doc_new_hreestr");
        raw().exec("DELETE FROM doc_ireestr");
        dialogs->requests.clear();

        // Twenty minutes before the night that began on 9 May at 20:00 ends.
        clock.set(DateTime::fromParts(2024, 5, 10, 7, 40));
        {
            DocsConcreteHreestrPageController harvest(links());
            DocsIreestrPageController journal(links());
            for (ShiftRegistryPageController *page : {static_cast<ShiftRegistryPageController *>(&harvest),
                                                      static_cast<ShiftRegistryPageController *>(&journal)}) {
                ASSERT_TRUE(page->workShift.value());
                EXPECT_EQ(page->workShift.value()->id, night.id);
                EXPECT_EQ(page->docDateText.value(), u"09.05.2024"_s);
                // Chosen by hand, the day shift is today's; the night again yesterday's.
                page->onWorkShiftSelected(day);
                EXPECT_EQ(page->docDateText.value(), u"10.05.2024"_s);
                // Chosen again after the day shift, to show that the date follows the shift in
                // both directions and not only at the start.
                page->onWorkShiftSelected(night);
                EXPECT_EQ(page->docDateText.value(), u"09.05.2024"_s);
            }
        }
        // The route opens a page of its own; the two controllers above only showed the dates and
        // stored nothing.
        const QVariant morning = saveThrough(route);
        ASSERT_TRUE(morning.isValid()) << dialogs->kinds().join(u',').toStdString();
        const DateTime morningDate = dateOf(route, morning.toLongLong());
        EXPECT_EQ(morningDate, DateTime::fromParts(2024, 5, 9, 7, 40)) << "yesterday, at the time of day it was made";
        // Dated 9 May, the registry runs until 10 May at 08:00, and it is 07:40.
        EXPECT_FALSE(asksToBeClosed(morningDate)) << "the night it was made in still runs";

        // The same calendar day, but half an hour into the next night. With the morning's registry
        // dated 10 May as well, this save would be refused as a duplicate.
        clock.set(DateTime::fromParts(2024, 5, 10, 20, 30));
        const QVariant evening = saveThrough(route);
        ASSERT_TRUE(evening.isValid()) << "no duplicate of the morning's: " << dialogs->kinds().join(u',').toStdString();
        EXPECT_TRUE(dialogs->requests.empty());
        const DateTime eveningDate = dateOf(route, evening.toLongLong());
        EXPECT_EQ(eveningDate, DateTime::fromParts(2024, 5, 10, 20, 30));
        // At 20:30 on 10 May the morning's registry is past its end at 08:00, while the evening's
        // runs until 11 May at 08:00.
        EXPECT_TRUE(asksToBeClosed(morningDate)) << "Необходимо закрыть смену!";
        EXPECT_FALSE(asksToBeClosed(eveningDate));

        // A second registry of this evening's night is the duplicate.
        const QVariant again = saveThrough(route);
        // The refused save leaves the page open, so saveThrough pops it and returns no id.
        EXPECT_FALSE(again.isValid());
        ASSERT_EQ(dialogs->kinds(), QStringList{u"message"_s});
        // Only the start is compared, because the rest names the site or the weigher depending on
        // the route.
        EXPECT_TRUE(dialogs->requests[0].message.text.startsWith(u"Реестр 2 смены за 10.05.2024"_s))
            << dialogs->requests[0].message.text.toStdString();
    }
}

// The time of day, 14:00 in the first call, does not appear in the text. A missing shift number
// leaves two spaces in a row and an empty name leaves empty quotes, so the sentence keeps its
// form.
TEST(ShiftRegistryTextTest, theDuplicateTextWritesThePlainNumberOrNothing)
{
    EXPECT_EQ(shiftRegistryDuplicateText(12, DateTime::fromParts(2024, 5, 9, 14), u"Пётр"_s),
              u"Реестр 12 смены за 09.05.2024 от «Пётр» уже существует!"_s);
    EXPECT_EQ(shiftRegistryDuplicateText(std::nullopt, DateTime::fromParts(2024, 5, 9), QString()),
              u"Реестр  смены за 09.05.2024 от «» уже существует!"_s);
}

} // namespace
} // namespace vm::test
