// The journals as sections of the browser: each is built from the browser's
// memory and shows its own view; a page that is not registered yet is an
// error shown to the user, not a crash.

#include "browser_test_support.h"

#include "ui/page/browser/section_host.h"
#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"
#include "ui/page/journals/docs_outcome/docs_outcome_view.h"
#include "ui/page/journals/docs_outcome_task_list/docs_outcome_task_list_view.h"
#include "ui/page/journals/docs_prod_income/shift_docs_view.h"
#include "ui/page/journals/docs_tara/docs_tara_view.h"
#include "ui/page/journals/journal/journal_sections.h"
#include "ui/page/journals/viewing_all_docs/viewing_all_docs_view.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/app_docs_status_panel.h"
#include "ui/widget/app_wshift_alert.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"

#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/column_layout.h"
#include "vorn_widgets/widgets/app_table/table_body.h"
#include "vorn_widgets/widgets/app_table/table_header.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace vm::test {
namespace {

using namespace Qt::StringLiterals;

// Drives the journals the way a user reaches them: a drawer press or an opened document goes into
// the browser controller, and the section host answers with a view that the test casts to the type
// it expects. The fixture signs in and registers the sections before it builds the browser, and
// the host comes last because it is made from both. Tests that need orders, shipments or receipts
// in a list store them through the repository before the section opens. Clicks and new values are
// followed by settle(), so that layout and queued work are done before anything is read. Stored
// state and shown state are then compared side by side.
class JournalSectionsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        signInAs(true, false);
        registerJournalSections(sections);
        browser = makeBrowser();
        // The host is handed the browser itself and not its owner, so the browser must outlive it.
        // TearDown keeps that order by resetting the host first.
        host = std::make_unique<SectionHost>(*browser, sections);
    }
    // A shipment order in work that this site sends, stored.
    OutcomeTaskModel storedOrderInWork()
    {
        OutcomeTaskModel order;
        order.docDate = DateTime::fromParts(2024, 5, 10);
        // Site 3 sends and site 1 receives. The shipments that the tests attach to this order
        // carry the same pair.
        order.zskFromId = 3;
        order.zskToId = 1;
        order.status = DocStatuses::inWork;
        // The repository returns the id of the new row. It is written back into the copy, so the
        // caller can look the order up and link shipments to it through taskLocalId.
        order.id = repo->addDocOutcomeTask(order);
        return order;
    }
    void TearDown() override
    {
        host.reset();
        // Widgets given up with deleteLater() wait for an event loop to delete them. Their
        // deletion is delivered by hand here, between the host and the browser, so none of them is
        // left to be destroyed after the browser is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        browser.reset();
        BrowserTest::TearDown();
    }

    // Declared before the browser and the host: members are destroyed in reverse order, so the
    // registry goes last even when TearDown did not reset them.
    SectionRegistry sections;
    std::unique_ptr<BrowserPageController> browser;
    std::unique_ptr<SectionHost> host;
};

// One browser is walked from journal to journal, and after each step the host's current view is
// cast to the expected type. The cast gives null for any other type, so a wrong section fails at
// the step that brought it up.
TEST_F(JournalSectionsTest, eachJournalIsItsSectionsView_andKeepsItsSortInTheBrowser)
{
    browser->onDrawerPressedListener(Pages::docsOutcome);
    EXPECT_TRUE(dynamic_cast<DocsOutcomeTaskListView *>(host->sectionView()));
    auto *orders = dynamic_cast<DocsOutcomeTaskListView *>(host->sectionView());
    ASSERT_TRUE(orders);
    // The sort column is read from the browser and not from the view, so it does not go away with
    // the view. It stands at 4 before any header was pressed.
    EXPECT_EQ(browser->outcomeTaskListSortColumn.value(), 4);

    OutcomeTaskModel order;
    order.docDate = DateTime::fromParts(2024, 5, 10);
    order.id = repo->addDocOutcomeTask(order);
    // No drawer press stands between the order list and this step. Setting the opened order is
    // enough to make the same page show that order's shipments.
    browser->setOpenedOutcomeTask(order, order.id);
    EXPECT_TRUE(dynamic_cast<DocsOutcomeView *>(host->sectionView()));

    browser->onDrawerPressedListener(Pages::docsTare);
    EXPECT_TRUE(dynamic_cast<DocsTaraView *>(host->sectionView()));

    IreestrModel journal{.zskId = 1};
    journal.id = 7;
    // The journal is set as opened before the drawer press, and its id 7 was never stored. The
    // receipts section must come up from what the browser remembers.
    browser->setOpenedIreestr(journal);
    browser->onDrawerPressedListener(Pages::docsProdIncome);
    EXPECT_TRUE(dynamic_cast<DocsProdIncomeView *>(host->sectionView()));
    browser->onDrawerPressedListener(Pages::docsInmove);
    EXPECT_TRUE(dynamic_cast<DocsInmoveView *>(host->sectionView()));
    // Views replaced on the way here may still be waiting for their deferred deletion. It is run
    // now, while the fixture's repository and store exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes the close through three stages: chosen but not saved, refused by the database, and stored.
// At each stage the repository's status and the panel's text are both read, which catches a panel
// that runs ahead of the database.
TEST_F(JournalSectionsTest, shipmentOrderClosesFromItsStatusPanelInPlace_showingClosedOnlyOnceStored)
{
    const OutcomeTaskModel order = storedOrderInWork();
    OutcomeModel shipment;
    shipment.taskLocalId = order.id;
    shipment.zskFromId = 3;
    shipment.zskToId = 1;
    shipment.status = DocStatuses::closed;
    shipment.docDate = order.docDate;
    // Stored before the section opens, so the view already finds this closed shipment when it
    // decides whether the order may be closed.
    repo->addDocOutcome(shipment);
    browser->onDrawerPressedListener(Pages::docsOutcome);
    browser->setOpenedOutcomeTask(order, order.id);
    QWidget *view = host->sectionView();
    ASSERT_TRUE(dynamic_cast<DocsOutcomeView *>(view));
    view->resize(1100, 600);
    view->show();
    settle();
    // Before a new status is chosen the close control is not merely hidden, it is absent from the
    // widget tree. That is why a failed lookup is the check here.
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeClose")));
    // Looked up as a plain QWidget by its object name and then cast, so a widget of another type
    // under this name gives null and stops the test at the assertion.
    auto *panel = dynamic_cast<AppDocsStatusPanel *>(view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeStatus")));
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->buttonWidgets().size(), 1u);   // In work → Closed, open while every shipment is closed
    QWidget *toClosed = panel->buttonWidgets().front().second;
    ASSERT_TRUE(toClosed->isEnabled());
    QTest::mouseClick(toClosed, Qt::LeftButton, {}, toClosed->rect().center());
    settle();
    EXPECT_EQ(repo->getDocOutcomeTask(order.id)->status, DocStatuses::inWork);   // not saved yet
    EXPECT_EQ(shownStatus(view, "vm.docsOutcomeStatus"), QStringLiteral("В работе")) << "chosen, not stored";
    // A save the database refuses stores nothing, and the panel says so.
    raw().exec("CREATE TRIGGER refuse BEFORE UPDATE ON doc_outcome_task BEGIN SELECT RAISE(ABORT, 'диск полон'); END");
    // The status chosen above is what brought this control into the tree, so it can be looked up
    // only now.
    QWidget *close = view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeClose"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    settle();
    EXPECT_EQ(repo->getDocOutcomeTask(order.id)->status, DocStatuses::inWork);
    EXPECT_EQ(shownStatus(view, "vm.docsOutcomeStatus"), QStringLiteral("В работе")) << "the close was not stored";
    // With the trigger gone the same press can succeed. This shows that a refused save leaves the
    // view in a state from which the close can be tried again.
    raw().exec("DROP TRIGGER refuse");
    // The pointer found before the refusal is not reused, since the view may have rebuilt its
    // controls in the meantime.
    close = view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeClose"));
    ASSERT_TRUE(close) << "the close is offered again";
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    settle();
    EXPECT_EQ(repo->getDocOutcomeTask(order.id)->status, DocStatuses::closed);
    EXPECT_EQ(shownStatus(view, "vm.docsOutcomeStatus"), QStringLiteral("Закрыт"));
    // The browser's own copy has to follow the database, because a section opened later is built
    // from that memory and would otherwise show the old status.
    ASSERT_TRUE(browser->openedOutcomeTask);
    EXPECT_EQ(browser->openedOutcomeTask->status, DocStatuses::closed);
    EXPECT_EQ(host->sectionView(), view);   // the same section, not rebuilt
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeClose")));
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomePrint")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A filter set while the journal stands scrolled to its end: the filter bar
// appears above the rows at once, and what is laid out then is the rows that
// pass, not the ones shown before (which no longer exist as filtered rows).
TEST_F(JournalSectionsTest, aFilterSetWhileTheShipmentsStandScrolledToTheirEnd_laysOutTheRowsThatPass)
{
    const OutcomeTaskModel order = storedOrderInWork();
    QList<OutcomeModel> shipments;
    // 600 rows are far more than an 800 pixel window can show. Scrolled to the end, the body
    // stands near row 600, while the filter below leaves one row, so a range kept from before the
    // filter lies far outside the new count.
    for (int i = 0; i < 600; ++i) {
        OutcomeModel m;
        m.taskLocalId = order.id;
        m.zskFromId = 3;
        m.zskToId = 1;
        m.status = DocStatuses::closed;
        // Each shipment gets a minute of its own, from 00:00 for the first to 09:59 for the last
        // (599 minutes), all on the order's day.
        m.docDate = order.docDate.addSeconds(qint64(i) * 60);
        // The numbers run from ТТН-0 to ТТН-599. The filter asks for equality, so ТТН-7 must not
        // let ТТН-70 or ТТН-79 through.
        m.ttnNumber = QStringLiteral("ТТН-%1").arg(i);
        m.brutto = 40000;
        m.tara = 15000;
        m.netto = 25000;
        shipments.append(m);
    }
    repo->addDocOutcomeList(shipments);
    browser->onDrawerPressedListener(Pages::docsOutcome);
    browser->setOpenedOutcomeTask(order, order.id);
    auto *view = dynamic_cast<DocsOutcomeView *>(host->sectionView());
    ASSERT_TRUE(view);
    view->window()->resize(1280, 800);
    view->resize(1280, 800);
    // The window has to be shown: Qt holds resize events back from hidden widgets, and the watcher
    // below would then see none of them at the right time.
    view->window()->show();
    view->show();
    settle();
    ASSERT_TRUE(view->isVisible());
    vw::TableBody *body = view->table()->body();
    // Done after settle(), because the scroll bar has its full range only once the rows have been
    // laid out.
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
    settle();
    vw::AppTableController &table = view->controller().table.controller;
    // Looks at the body at the very moment it is resized. After settling the range has been
    // brought in line again, so a check made only at the end would miss rows laid out from a stale
    // range.
    struct RangeAtResize final : QObject {
        const vw::AppTableController *table = nullptr;
        const vw::TableBody *body = nullptr;
        int resizes = 0;
        bool beyond = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Resize) {
                ++resizes;
                const auto [first, count] = body->shownRange();
                // first + count is one past the last shown row. With one row passing, {0, 1} gives
                // 1 and fits, while a stale {580, 20} gives 600 and lies beyond. Once set, the
                // flag stays set through later resizes.
                beyond = beyond || first + count > table->filteredCount();
            }
            // False lets the resize go on to the body. Returning true would swallow the event and
            // change the layout under test.
            return false;
        }
    } watch;
    watch.table = &table;
    watch.body = body;
    body->installEventFilter(&watch);
    // Filtering takes two steps: the condition for column 3 is stored first, and onFilter() then
    // makes the table apply it.
    table.filterValues().set(3, vw::FilterItem::equals({vw::CellValue{}, QStringLiteral("ТТН-7"), std::nullopt}));
    table.onFilter();
    settle();
    // Taken off before the checks, so the counts cover the time from setting the filter to the
    // settled layout and nothing after it.
    body->removeEventFilter(&watch);
    // Guards the test itself: without a single resize the next check would pass without having
    // looked at anything.
    EXPECT_GT(watch.resizes, 0) << "the filter bar took its height from the rows";
    EXPECT_FALSE(watch.beyond) << "the rows were laid out while the body held rows that no longer pass";
    EXPECT_EQ(table.filteredCount(), 1u);
    EXPECT_EQ(body->shownRange(), (std::pair<std::size_t, std::size_t>{0, 1}));
}

// Too many loading errors for the panel: «Показать» lists them in one
// dialog, a card a message.
TEST_F(JournalSectionsTest, shipmentJournalsLoadingErrors_showInOneDialogWithACardEach)
{
    OutcomeTaskModel order;
    order.docDate = DateTime::fromParts(2024, 5, 10);
    order.id = repo->addDocOutcomeTask(order);
    browser->onDrawerPressedListener(Pages::docsOutcome);
    browser->setOpenedOutcomeTask(order, order.id);
    auto *view = dynamic_cast<DocsOutcomeView *>(host->sectionView());
    ASSERT_TRUE(view);
    view->resize(1100, 600);
    view->show();
    const QStringList messages{QStringLiteral("строка 1"), QStringLiteral("строка 2"), QStringLiteral("строка 3"),
                               QStringLiteral("строка 4")};
    // No file is loaded here. The messages are put straight into the controller's property, and
    // the view answers the change by offering «Показать».
    view->controller().docLoadingErrMessages.set(messages);
    settle();
    vw::AppButton *show = nullptr;
    // The button is told from the others by its text alone, so all the view's widgets are walked.
    // If several matched, the last one would be taken.
    for (QWidget *w : view->findChildren<QWidget *>()) {
        if (auto *b = dynamic_cast<vw::AppButton *>(w); b && b->setup().text == QStringLiteral("Показать"))
            show = b;
    }
    ASSERT_TRUE(show);
    QTest::mouseClick(show, Qt::LeftButton, {}, show->rect().center());
    settle();
    // The kit's widgets have no meta-object of their own: found by name and C++ type.
    const QList<QWidget *> dialogs = view->window()->findChildren<QWidget *>(QStringLiteral("vw.appDialog"));
    // One dialog for four messages: a dialog opened for each message would make this 4.
    ASSERT_EQ(dialogs.size(), 1);
    QStringList texts;
    for (const QLabel *label : dialogs[0]->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Ошибки при загрузке документов"))) << texts.join(u'|').toStdString();
    QStringList cards;
    // The dialog's title is also a label, so only labels standing inside a card are gathered for
    // the comparison with the messages.
    for (QWidget *w : dialogs[0]->findChildren<QWidget *>()) {
        if (dynamic_cast<vw::AppCard *>(w)) {
            for (const QLabel *label : w->findChildren<QLabel *>())
                cards << label->text();
        }
    }
    // Comparing whole lists checks the number of cards, their texts and their order at once. A
    // second label inside a card would fail it as well.
    EXPECT_EQ(cards, messages);
    auto *close = dialogs[0]->findChild<QWidget *>(QStringLiteral("vm.alertContinue"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    settle();
    EXPECT_TRUE(view->window()->findChildren<QWidget *>(QStringLiteral("vw.appDialog")).isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The order list's «Дата» filters as a date: its operator picker offers the
// order comparisons a text column such as «Mатериал» does not.
TEST_F(JournalSectionsTest, shipmentOrderListsDateColumnFiltersAsADate)
{
    browser->onDrawerPressedListener(Pages::docsOutcome);
    auto *orders = dynamic_cast<DocsOutcomeTaskListView *>(host->sectionView());
    ASSERT_TRUE(orders);
    // The section's own window, where the table's dialogs open.
    orders->window()->resize(1100, 600);
    orders->window()->show();
    settle();
    vw::TableHeader *header = orders->table()->header();
    // The dialogs open over the program's window: found there by name.
    const auto shown = [](const QString &name) -> QWidget * {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (QWidget *w : top->findChildren<QWidget *>(name)) {
                // A closed dialog can stay in the tree until its deferred deletion, so a hidden
                // match must not be taken for an open one.
                if (w->isVisible())
                    return w;
            }
        }
        return nullptr;
    };
    // Opens the column's filter with a right press on its title, opens the operator picker, notes
    // whether operator 6 is offered, and closes everything again so that the next column starts
    // from a plain header.
    const auto offersOrder = [&](const QString &label) {
        std::optional<double> x;
        for (const vw::ColumnSpan &leaf : header->layout().leaves) {
            // The press is aimed 10 pixels inside the column's left edge. If no column has this
            // label, x stays empty, the check below reports it, and the press falls back to
            // position 0.
            if (leaf.column->label == label)
                x = leaf.x + 10;
        }
        EXPECT_TRUE(x) << label.toStdString();
        // 5 pixels above the header's lower edge is where the leaf titles end, so the press does
        // not land on a group title standing over them.
        QTest::mouseClick(header, Qt::RightButton, {}, QPoint(int(x.value_or(0)), header->height() - 5));
        settle();
        QWidget *picker = shown(QStringLiteral("vw.filterOperator"));
        // An ASSERT cannot be used in a lambda that returns a value, so the failure is added by
        // hand and the lambda is left before the null picker is clicked.
        if (!picker) {
            ADD_FAILURE() << "no column filter for " << label.toStdString();
            return false;
        }
        QTest::mouseClick(picker, Qt::LeftButton);
        settle();
        const bool offered = shown(QStringLiteral("vw.filterOperator.6")) != nullptr;
        // Choosing entry 0 closes the picker, and cancelling then closes the dialog without
        // applying a filter to the list.
        if (QWidget *contains = shown(QStringLiteral("vw.filterOperator.0")))
            QTest::mouseClick(contains, Qt::LeftButton);
        settle();
        if (QWidget *cancel = shown(QStringLiteral("vw.filterCancel")))
            QTest::mouseClick(cancel, Qt::LeftButton);
        settle();
        EXPECT_FALSE(shown(QStringLiteral("vw.filterOperator"))) << "the dialog closed";
        return offered;
    };
    EXPECT_TRUE(offersOrder(QStringLiteral("Дата")));
    EXPECT_FALSE(offersOrder(QStringLiteral("Mатериал")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens the same journal at two server times. Its shift runs from 8 to 20 on 10 May: at 10:00 that
// day the banner is empty, and at 10:00 on 11 May it asks for the shift to be closed.
TEST_F(JournalSectionsTest, receiptsOfAnotherShiftShowTheBannerAndTheJournalsStatus)
{
    WorkShiftModel day;
    day.id = 4;
    day.shiftNumb = 1;
    day.timefrom = std::chrono::hours(8);
    day.timeto = std::chrono::hours(20);
    // The journal knows its shift only by wshiftId 4, so the shift with its hours has to be in the
    // store's list before the journal opens.
    store->workShiftList.assign({day});
    IreestrModel journal{.zskId = 3};
    journal.id = 7;
    journal.wshiftId = 4;
    journal.status = DocStatuses::inWork;
    journal.docDate = DateTime::fromParts(2024, 5, 10);
    struct Case {
        DateTime serverNow;
        QString banner;
    } cases[] = {{DateTime::fromParts(2024, 5, 10, 10), QString()},
                 {DateTime::fromParts(2024, 5, 11, 10), QStringLiteral("Необходимо закрыть смену!")}};
    for (const Case &c : cases) {
        browser->setOpenedIreestr(journal);
        // Passing through another journal makes the receipts open anew in the second round,
        // instead of the test reading the view left from the first.
        browser->onDrawerPressedListener(Pages::docsTare);
        browser->onDrawerPressedListener(Pages::docsProdIncome);
        QWidget *view = host->sectionView();
        ASSERT_TRUE(dynamic_cast<DocsProdIncomeView *>(view));
        // The server's time arrives after the opening; the banner follows it.
        browser->actualDateTime.set(c.serverNow);
        settle();
        auto *banner = dynamic_cast<AppWshiftAlert *>(view->findChild<QWidget *>(QStringLiteral("vm.shiftDocsWshiftAlert")));
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->shownText(), c.banner);
        auto *panel = dynamic_cast<AppDocsStatusPanel *>(view->findChild<QWidget *>(QStringLiteral("vm.shiftDocsStatus")));
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->buttonWidgets().empty());   // the journal's status is shown, never moved here
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The order's shipment list and the shift journal's receipt list end in
// "Итого:" and the sums of the gross, tare and net weights, each standing
// under its own column, in both numbering modes, as the harvest registry's
// trip list does.
TEST_F(JournalSectionsTest, theTotalsOfTheShipmentAndReceiptListsStandUnderTheirWeightColumns)
{
    const OutcomeTaskModel order = storedOrderInWork();
    IreestrModel journal{.zskId = 3};
    journal.status = DocStatuses::inWork;
    journal.docDate = order.docDate;
    // Unlike a journal that is only remembered by the browser, this one is stored, because the
    // receipts below refer to its id through ireestrLocalId.
    journal.id = repo->addDocIreestr(journal);
    // Two documents weigh 30000 and 31000 gross with 10000 tare each, so their nets are 20000 and
    // 21000. The sums are 61000, 20000 and 41000: three different numbers, so a sum put under the
    // wrong column cannot pass unnoticed.
    for (const double gross : {30000.0, 31000.0}) {
        OutcomeModel shipment;
        shipment.taskLocalId = order.id;
        shipment.zskFromId = 3;
        shipment.zskToId = 1;
        shipment.status = DocStatuses::inWork;
        shipment.docDate = order.docDate;
        shipment.brutto = gross;
        shipment.tara = 10000;
        shipment.netto = gross - 10000;
        repo->addDocOutcome(shipment);
        ProdIncomeModel receipt;
        receipt.status = DocStatuses::inWork;
        receipt.docDate = order.docDate;
        receipt.ireestrLocalId = journal.id;
        receipt.brutto = gross;
        receipt.tara = 10000;
        receipt.netto = gross - 10000;
        receipt.createTimestamp = order.docDate;
        repo->addDocProdIncome(receipt);
    }
    // The two lists differ in how they are opened, switched and reached. Those steps are kept as
    // functions, so the checks on the totals are written once for both.
    struct Case {
        const char *name;
        std::function<QWidget *()> open;
        std::function<void(QWidget *, int)> switchIds;
        std::function<vw::AppTable *(QWidget *)> table;
    };
    // The opening functions capture the order, the journal and the fixture by reference, so they
    // may be run only within this test.
    const std::vector<Case> cases{
        {"the order's shipments",
         [&] {
             browser->onDrawerPressedListener(Pages::docsOutcome);
             browser->setOpenedOutcomeTask(order, order.id);
             return host->sectionView();
         },
         [](QWidget *view, int mode) { static_cast<DocsOutcomeView *>(view)->controller().onDocNumOrIdSwitchTap(mode); },
         [](QWidget *view) { return static_cast<DocsOutcomeView *>(view)->table(); }},
        {"the shift journal's receipts",
         [&] {
             browser->setOpenedIreestr(journal);
             browser->onDrawerPressedListener(Pages::docsProdIncome);
             return host->sectionView();
         },
         [](QWidget *view, int mode) { static_cast<DocsProdIncomeView *>(view)->controller().onDocNumOrIdSwitchTap(mode); },
         [](QWidget *view) { return static_cast<DocsProdIncomeView *>(view)->table(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *view = c.open();
        ASSERT_TRUE(view);
        host->resize(1280, 600);
        host->show();
        settle();
        // Switching the numbering can change the columns and their widths, and the sums have to
        // move along with them.
        for (const int mode : {0, 1}) {
            SCOPED_TRACE(mode);
            c.switchIds(view, mode);
            settle();
            // Asked for after the switch, so a table replaced by it is not read through an old
            // pointer.
            auto *table = c.table(view);
            ASSERT_TRUE(table);
            ASSERT_TRUE(table->summaryLine());
            QList<QLabel *> sums;
            for (QLabel *label : table->summaryLine()->findChildren<QLabel *>()) {
                if (label->text() != QStringLiteral("Итого:"))
                    sums << label;
            }
            ASSERT_EQ(sums.size(), 3);
            // The sums carry no names of their own. Sorting them from left to right gives the
            // order in which the titles and expected values below are written.
            std::sort(sums.begin(), sums.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
            const vw::ColumnLayout columns = table->header()->layout();
            const QStringList titles{QStringLiteral("Брутто"), QStringLiteral("Тара"), QStringLiteral("Нетто")};
            const QStringList expected{QStringLiteral("61000"), QStringLiteral("20000"), QStringLiteral("41000")};
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(sums[i]->text(), expected[i]);
                // The sum and the header have different parents, so their left edges are compared
                // in global coordinates, and they must meet to the pixel.
                const int x = sums[i]->mapToGlobal(QPoint(0, 0)).x();
                const auto under = std::ranges::find_if(columns.leaves, [&](const vw::ColumnSpan &span) {
                    return table->header()->mapToGlobal(QPoint(int(span.x), 0)).x() == x;
                });
                // Reported by hand and skipped, so the end iterator is not dereferenced and the
                // other sums are still checked.
                if (under == columns.leaves.end()) {
                    ADD_FAILURE() << "sum " << i << " stands under no column";
                    continue;
                }
                EXPECT_EQ(under->column->label.value_or(QString()), titles[i]) << "sum " << i;
            }
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The all-documents journal shows each shipment its own posting: its state,
// whether it went, and its failure on that shipment's row, never another
// document's. A press on a header column that answers no press (every one of
// this journal's, left-pressed) does nothing.
TEST_F(JournalSectionsTest, allDocuments_eachShipmentShowsItsOwnPosting_andAHeaderPressThatNothingAnswersDoesNothing)
{
    ZskModel site;
    site.id = 3;
    // The current site is the sender of all the shipments stored below.
    store->currentZsk.set(site);
    struct Case {
        const char *ttn;
        std::optional<bool> direction;   // none: never posted
        bool sent;
        std::optional<QString> error;
        // What the row's posting cells read: posted, its sending, its failure.
        QString posted, postingSent, postingError;
    };
    // The cases are posted and sent, posted but not sent, never posted, and a false direction that
    // failed. The two failures differ in text, so one shown on the other's row is caught. A
    // shipment never posted has a single space in the sent cell, while the minus there belongs to
    // a posting that was not sent.
    const Case cases[] = {
        {"ТТН-1", true, true, std::nullopt, u"+"_s, u"+"_s, QString()},
        {"ТТН-2", true, false, u"нет остатка"_s, u"+"_s, u"-"_s, u"нет остатка"_s},
        {"ТТН-3", std::nullopt, false, std::nullopt, u"-"_s, u" "_s, QString()},
        {"ТТН-4", false, false, u"отмена не принята"_s, u"-"_s, u"-"_s, u"отмена не принята"_s},
    };
    // The journal lists rows in an order of its own, so the expected values are found by the
    // number a row shows and not by the position in cases.
    std::map<QString, const Case *> byTtn;
    std::map<QString, qint64> idOf;
    for (const Case &c : cases) {
        OutcomeModel m;
        m.status = DocStatuses::closed;
        m.zskFromId = 3;
        m.zskToId = 1;
        m.ttnNumber = QString::fromUtf8(c.ttn);
        const qint64 id = repo->addDocOutcome(m);
        // Each record as it stands, whatever the way that led to it.
        if (c.direction) {
            // A shipment without a direction gets no record at all, which differs from a record
            // with a false one: compare ТТН-3 with ТТН-4. Each record is tied to its shipment by
            // type 13 and the id just returned.
            raw().exec("INSERT INTO doc_mod_introduce (doc_type, doc_local_id, introduce_direction, error, "
                       "sending_timestamp, create_timestamp) VALUES (13, ?, ?, ?, ?, 0)",
                       {id, qint64(*c.direction), c.error ? db::DbValue(*c.error) : db::DbValue(),
                        c.sent ? db::DbValue(qint64(1700000000)) : db::DbValue()});
        }
        byTtn[*m.ttnNumber] = &c;
        idOf[*m.ttnNumber] = id;
    }
    browser->onDrawerPressedListener(Pages::viewingAllDocs);
    auto *view = dynamic_cast<ViewingAllDocsView *>(host->sectionView());
    ASSERT_TRUE(view);
    view->window()->resize(1400, 600);
    view->resize(1400, 600);
    view->window()->show();
    view->show();
    settle();
    vw::AppTable *table = view->table();
    ASSERT_TRUE(table);
    vw::TableBody *body = table->body();
    const vw::AppTableController &rows = table->controller();
    // One row for each shipment: the one never posted is not dropped, and a posted one is not
    // listed twice.
    ASSERT_EQ(rows.filteredCount(), std::size(cases));
    // status, kind, number, sent, error, posting, posting sent, posting error
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        for (std::size_t i = 0; i < rows.filteredCount(); ++i) {
            const vw::TableRow &row = rows.filteredRow(i);
            const QString ttn = row.textAt(2);
            ASSERT_TRUE(byTtn.contains(ttn)) << ttn.toStdString();
            const Case &c = *byTtn[ttn];
            SCOPED_TRACE(c.ttn);
            EXPECT_EQ(row.textAt(5), c.posted);
            EXPECT_EQ(row.textAt(6), c.postingSent);
            EXPECT_EQ(row.textAt(7), c.postingError);
            // The row's shown controls: its posting control names its own
            // document, and only its own failure is a tooltip there.
            QStringList tooltips;
            int postingControls = 0;
            for (QWidget *w : body->viewport()->findChildren<QWidget *>()) {
                // The controls are children of the viewport and not of a row. A control belongs to
                // row i when its centre falls inside it, and hidden ones are left out because the
                // user does not see them.
                if (!w->isVisible() || body->rowAt(w->geometry().center()) != std::optional<std::size_t>(i))
                    continue;
                if (auto *info = dynamic_cast<AppIntroduceInfo *>(w)) {
                    ++postingControls;
                    EXPECT_EQ(info->setup().docId, idOf[ttn]);
                    // For a shipment never posted the status must be a set false and not an empty
                    // optional, as the two do not compare equal.
                    EXPECT_EQ(info->setup().introduceStatus, std::optional<bool>(c.posted == u"+"_s));
                }
                if (!w->toolTip().isEmpty())
                    tooltips << w->toolTip();
            }
            EXPECT_EQ(postingControls, 1);
            // The whole list is compared, so a tooltip too many fails just like a missing one.
            // ТТН-1 must have none, and ТТН-2 only «нет остатка».
            EXPECT_EQ(tooltips, c.postingError.isEmpty() ? QStringList() : QStringList{c.postingError});
        }
    };
    check("as listed");

    // Left presses along every title: none answers one, so the rows, their
    // order and the window stay as they were.
    QStringList before;
    for (std::size_t i = 0; i < rows.filteredCount(); ++i)
        before << rows.filteredRow(i).textAt(2);
    vw::TableHeader *header = table->header();
    const vw::ColumnLayout columns = header->layout();
    ASSERT_FALSE(columns.nodes.empty());
    for (const vw::ColumnSpan &span : columns.nodes) {
        // Guards the premise: a title with a handler would answer a left press, and then nothing
        // happening would be the wrong thing to expect.
        ASSERT_FALSE(bool(span.column->onTap)) << span.column->label.value_or(QString()).toStdString();
        // Near the top, in the middle and near the bottom, so in a header of several levels the
        // press does not always meet the same one.
        for (const int y : {3, header->height() / 2, header->height() - 3}) {
            QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(int(span.x + span.width / 2), y));
            settle();
        }
    }
    QStringList after;
    for (std::size_t i = 0; i < rows.filteredCount(); ++i)
        after << rows.filteredRow(i).textAt(2);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(view->window()->findChildren<QWidget *>(QStringLiteral("vw.appDialog")).isEmpty());
    // Rows kept in order do not yet prove that the controls stayed with them, so the cells, ids
    // and tooltips are all checked again.
    check("after the presses");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace vm::test
