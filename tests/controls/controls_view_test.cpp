// The views of the controls over the stores, driven as a user drives them:
// the posting form's buttons and tick box, the store and cell drop-downs,
// accepting a reverse weighing after typing the missing weight, and the box
// card's withdrawal button.

#include "controls_test_support.h"

#include "domain/model/docs/outcome_model.h"
#include "domain/store/weighing/weighing_store.h"
#include "quiet_scale.h"
#include "ui/theme/app_themes.h"
#include "ui/ui_test_support.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/dialogs/inmove_box_dialog.h"
#include "ui/widget/dialogs/reverse_weighing_dialog.h"
#include "ui/widget/docs_feed/app_docs_feed_column.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"
#include "vorn_widgets/widgets/app_table/table_body.h"
#include "vorn_widgets/widgets/app_table/table_header.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace vm::test {
namespace {

// Adds a shown window, a reset theme, a fake timer factory and a service registry to the store
// fixture. Tests build a control over the in-memory lists and the document store, put it in the
// window or open a dialog over it, act through clicks and keys, then check the widgets and the
// stored records. The toolkit's main window and timer factory are process-wide settings that point
// into this fixture, so they are set before a widget exists and cleared after the last one is
// gone.
class ControlsViewTest : public ControlsTest {
protected:
    // The base comes first because it creates the settings and document stores. The timer factory
    // is set before the window is built, so widgets made later get their timers from the fake one.
    void SetUp() override
    {
        ControlsTest::SetUp();
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        vw::setTimerFactory(&timers);
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        window->show();
        vw::setMainWindow(window.get());
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    }
    // The window goes first and takes its remaining children with it. The event loop then settles
    // while the timer factory is still in place, and only after that are the two global pointers
    // cleared and the stores torn down.
    void TearDown() override
    {
        window.reset();
        test::settle();
        vw::setMainWindow(nullptr);
        vw::setTimerFactory(nullptr);
        ControlsTest::TearDown();
    }
    // Searches the descendants of the window by object name and gives null when there is no match.
    // Tests use the null to prove that a control was not built at all, as opposed to built and
    // hidden.
    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    // Setting a parent hides a widget in Qt, so `show()` must come after it. From here the window
    // owns the widget, unless the test deletes it earlier.
    void place(QWidget *w)
    {
        w->setParent(window.get());
        w->resize(900, 300);
        w->show();
        test::settle();
    }
    // The links hold the address of the fixture's current user, not a copy, and an unowned clock,
    // so whatever is built from them must not outlive the fixture.
    IntroduceLinks links()
    {
        IntroduceLinks l;
        l.docs = docs;
        l.currentUser = &lists.currentUser;
        l.clock = unowned<const Clock>(clock);
        return l;
    }

    FakeTimerFactory timers;
    std::unique_ptr<QWidget> window;
    Services services;
};

// Both halves use one document in the closed status, so the difference in visible buttons comes
// from the signed-in user alone.
TEST_F(ControlsViewTest, postingButtonsByRoleAndAPressThatPosts)
{
    const qint64 id = repo->addDocOutcome(OutcomeModel{});
    Obs<DocStatuses> status{DocStatuses::closed};

    signIn(false, true);   // support, not an administrator: no buttons
    AppIntroduceController weigher(links(), id, IDocumentType::outcome, std::nullopt);
    weigher.init();
    auto *weigherForm = new AppIntroduceForm({.controller = &weigher, .status = &status});
    place(weigherForm);
    // The buttons are dereferenced without a null check: for this user they exist but are hidden.
    // The window and form are already shown, so a false `isVisible()` comes from the button
    // itself.
    for (const IntroduceAction a : {IntroduceAction::back, IntroduceAction::post, IntroduceAction::cancel,
                                    IntroduceAction::repost})
        EXPECT_FALSE(weigherForm->button(a)->isVisible());
    EXPECT_FALSE(weigherForm->tickBox()->isEnabled());   // closed: the choice stays
    // Removed while its controller is still alive and before the user changes, so the next form is
    // the only one in the window.
    delete weigherForm;

    signIn(true, false);   // an administrator posts without a question
    AppIntroduceController admin(links(), id, IDocumentType::outcome, std::nullopt);
    admin.init();
    auto *form = new AppIntroduceForm({.controller = &admin, .status = &status});
    place(form);
    auto *post = static_cast<vw::AppButton *>(form->button(IntroduceAction::post));
    ASSERT_TRUE(post->isVisible());
    EXPECT_FALSE(form->button(IntroduceAction::cancel)->isVisible());
    QTest::mouseClick(post, Qt::LeftButton);
    // The click only starts the posting, so the test polls the database until the record appears.
    // A true direction in that record means posting; the opposite operation would store false.
    ASSERT_TRUE(test::waitFor([&] { return repo->getModIntroduceFromDoc(id, IDocumentType::outcome).has_value(); }));
    EXPECT_TRUE(repo->getModIntroduceFromDoc(id, IDocumentType::outcome)->introduceDirection);
    // Busy until the page reloads the record.
    EXPECT_FALSE(post->isEnabled() && post->isActive());
}

// The texts of the stock-accounting popup of a journal row.
TEST_F(ControlsViewTest, postingPopupTexts)
{
    // Flattens the widgets into one string with a bar between labels, so a caption and its value
    // can be matched together: "Синхронизировано с сервером: " followed by "ДА" becomes
    // "Синхронизировано с сервером: |ДА". `findChildren` leaves out the widget it is called on, so
    // an entry that is itself a label is added separately.
    const auto texts = [](const std::vector<QWidget *> &entries) {
        QStringList out;
        for (QWidget *entry : entries) {
            for (QLabel *label : entry->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    out << label->text();
            if (auto *label = qobject_cast<QLabel *>(entry))
                out << label->text();
        }
        return out.join(u'|');
    };
    // `shown` and `notShown` are fragments looked for anywhere in the joined text, not whole
    // labels. `arrange` runs once the document exists and receives its local id.
    struct Case {
        const char *name;
        bool admin;
        std::optional<qint64> serverId;
        std::function<void(qint64)> arrange;
        QStringList shown, notShown;
    };
    // Returns the arranging step for a case. It captures by value because the parameters are gone
    // by the time the step runs. The record is added, read back and then updated, so that the
    // update carries the id the database gave it instead of the -1 set here.
    const auto stored = [this](bool direction, std::optional<DateTime> sent, std::optional<QString> error) {
        return [=, this](qint64 id) {
            ModIntroduceModel r;
            r.id = -1;
            r.docType = IDocumentType::outcome;
            r.docLocalId = id;
            r.introduceDirection = direction;
            r.createTimestamp = clock.now();
            repo->addModIntroduce(r, true);
            ModIntroduceModel s = *repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
            s.sendingTimestamp = sent;
            s.error = error;
            repo->updateModIntroduce(s);
        };
    };
    // A sending time of `kMinDateTime` marks a hidden record: it counts as not synchronised and
    // reads "НЕТ| (Скрыто)", while a real time reads "ДА". The local id appears for the
    // administrator's case and must be absent for the ordinary user's hidden posting.
    const std::vector<Case> cases = {
        {"noRecordNotSent", false, std::nullopt, [](qint64) {},
         {QStringLiteral("Операция отсутствует"), QStringLiteral("(Документ ещё не отправлен)")},
         {QStringLiteral("Srv: ")}},
        {"sentPostingForAnAdministrator", true, 4410, stored(true, clock.now(), std::nullopt),
         {QStringLiteral(" (Srv: 4410, Local: "), QStringLiteral("Синхронизировано с сервером: |ДА")},
         {QStringLiteral("Операция отсутствует"), QStringLiteral("не отправлен"), QStringLiteral("Скрыто")}},
        {"hiddenPosting", false, 4410, stored(true, kMinDateTime, std::nullopt),
         {QStringLiteral("НЕТ| (Скрыто)")}, {QStringLiteral("Local: ")}},
        {"failedPosting", false, 4410, stored(true, clock.now(), QStringLiteral("Партия не найдена")),
         {QStringLiteral("Сбой: |Партия не найдена")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.admin, false);
        // A fresh document for each case keeps the posting record of one case from showing up in
        // the next, since they share one database.
        const qint64 id = repo->addDocOutcome(OutcomeModel{});
        c.arrange(id);
        AppIntroduceInfo info({.title = QStringLiteral("ОТ-1532"), .docId = id, .serverId = c.serverId,
                               .links = [this] { return links(); }});
        // There is no waiting here: the entries must be ready as soon as the task starts, without
        // a turn of the event loop.
        auto entries = start(info.popupEntries());
        ASSERT_TRUE(entries->done && entries->value);
        const QString all = texts(*entries->value);
        for (const QString &t : c.shown)
            EXPECT_TRUE(all.contains(t)) << all.toStdString() << " lacks " << t.toStdString();
        for (const QString &t : c.notShown)
            EXPECT_FALSE(all.contains(t)) << all.toStdString() << " has " << t.toStdString();
        // The compact posting form: no tick box and no card of its own inside
        // the popup's one card.
        int cards = 0;
        // Cards are counted over all entries together, so two entries with one card each would
        // fail. The entry is put in the list by hand because it may be the card itself.
        for (QWidget *entry : *entries->value) {
            EXPECT_FALSE(entry->findChild<QWidget *>(QStringLiteral("vm.introduce.tick")));
            std::vector<QWidget *> widgets{entry};
            for (QWidget *w : entry->findChildren<QWidget *>())
                widgets.push_back(w);
            for (QWidget *w : widgets)
                cards += dynamic_cast<vw::AppContent *>(w) ? 1 : 0;
        }
        EXPECT_EQ(cards, 1) << "the stock-accounting card alone";
        // The entries were never placed in a popup, so the test has to delete them.
        qDeleteAll(*entries->value);
    }
}

// The form is placed before the controller is initialised, to check both states. After `init` the
// box is ticked although this test has stored no posting record.
TEST_F(ControlsViewTest, postingTickBoxOfADocumentInWork)
{
    const qint64 id = repo->addDocOutcome(OutcomeModel{});
    Obs<DocStatuses> status{DocStatuses::inWork};
    AppIntroduceController posting(links(), id, IDocumentType::outcome, std::nullopt);
    auto *form = new AppIntroduceForm({.controller = &posting, .status = &status});
    place(form);
    EXPECT_FALSE(form->tickBox()->isVisible());   // until init: the progress line only
    posting.init(true);
    auto *tick = static_cast<vw::AppTickBox *>(form->tickBox());
    ASSERT_TRUE(tick->isVisible());
    EXPECT_TRUE(tick->value());
    QTest::mouseClick(tick, Qt::LeftButton);
    EXPECT_FALSE(tick->value());
    // An explicit false, which differs from an empty optional: the user has chosen not to post.
    EXPECT_EQ(posting.introduce(), std::optional(false));
    QTest::mouseClick(tick, Qt::LeftButton);
    // Read right after the second click without waiting, so the tick has to be stored within the
    // click's own handling.
    ASSERT_TRUE(repo->getModIntroduceFromDoc(id, IDocumentType::outcome));
    EXPECT_TRUE(repo->getModIntroduceFromDoc(id, IDocumentType::outcome)->introduceDirection);
}

// The stores cover three situations: store 1 has a cell and controls cells, store 2 has a cell but
// no control, store 3 has no cells. A cell belongs to a store through `parentId`.
TEST_F(ControlsViewTest, storeChoiceRebuildsTheCellDropdown)
{
    StoreModel tracked;
    tracked.id = 1;
    tracked.stNum = QStringLiteral("12");
    tracked.cellControl = true;
    StoreModel plain;
    plain.id = 2;
    plain.stNum = QStringLiteral("14");
    StoreModel empty;
    empty.id = 3;
    empty.stNum = QStringLiteral("16");
    lists.storeList.assign({tracked, plain, empty});
    StoreplaceModel c1;
    c1.id = 10;
    c1.parentId = 1;
    c1.num = 4;
    StoreplaceModel c2;
    c2.id = 20;
    c2.parentId = 2;
    c2.num = 5;
    lists.storeplaceList.assign({c1, c2});
    Obs<std::optional<StoreModel>> store;
    Obs<std::optional<StoreplaceModel>> cell;
    int told = 0;
    // The controller writes the choice into `store` and `cell` by address, so both are declared
    // before it and outlive it.
    AppStoreController controller(lists.view(), {},
                                  {.onSelectionChanged = [&] { ++told; }, .selectedStore = &store, .selectedCell = &cell});
    auto *form = new AppStoreForm({.controller = &controller, .label = QStringLiteral("Склад")});
    place(form);
    ASSERT_TRUE(form->cellDropdown());
    EXPECT_FALSE(form->cellDropdown()->isEnabled() && form->cellDropdown()->dropdown()->isEnabled());

    struct Case {
        int storeIndex;
        bool enabled, required;
    };
    // Store 1 enables the cells and requires one, store 2 enables them without requiring one, and
    // store 3 leaves nothing to choose, so the list is disabled.
    for (const Case &c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(c.storeIndex);
        vw::DropdownLogic &logic = form->storeDropdown()->dropdown()->logic();
        // Opening starts the search for options, and the index passed to `choose` refers to its
        // results, so the test waits for them first.
        logic.open();
        ASSERT_TRUE(test::waitFor([&] { return logic.results().has_value(); }));
        logic.choose(c.storeIndex);
        test::settle();
        EXPECT_EQ(store()->id, lists.storeList.at(std::size_t(c.storeIndex)).id);
        // Fetched again after each choice, because the control may have been rebuilt and an
        // earlier pointer would then be stale.
        vw::AppDropdown *cells = form->cellDropdown()->dropdown();
        EXPECT_EQ(cells->isEnabled(), c.enabled);
        // A required cell shows its mark while it is empty.
        EXPECT_EQ(cells->logic().hasError(), c.required);
    }
    // One call for each of the three store choices; clearing or rebuilding the cell list must not
    // report a change of its own.
    EXPECT_EQ(told, 3);
}

TEST_F(ControlsViewTest, reverseWeighingAcceptsTheTypedGross)
{
    clock.set(DateTime::fromParts(2024, 8, 2, 14, 5, 30));
    // The dialog gets the test's clock through the services, which makes the date of the result
    // exactly predictable.
    services.put<Clock>(unowned<Clock>(clock));
    ReverseWeighingLinks l;
    l.session = lists.view();
    l.docs = docs;
    auto controller = std::make_unique<ReverseWeighingController>(l, ReverseWeighingSetup{.id = 5, .tara = 9000,
                                                                                       .nettoVisible = true});
    vw::AppDialog *dialog = ReverseWeighingDialog::build(std::move(controller), services);
    // The task stays unfinished while the dialog is open and ends with its result, so it is
    // started here and awaited only after the accept button is clicked.
    auto shown = start(dialog->show(window.get()));
    test::settle();
    auto *accept = find<vw::AppButton>(QStringLiteral("vm.reverseWeighing.accept"));
    ASSERT_TRUE(accept);
    EXPECT_FALSE(accept->isActive());
    auto *gross = find<vw::AppTextField>(QStringLiteral("vm.bruttoField"));
    ASSERT_TRUE(gross);
    // Real key presses make the line edit report user editing, which setting its text from code
    // would not do.
    QTest::keyClicks(gross->lineEdit(), QStringLiteral("25000"));
    test::settle();
    ASSERT_TRUE(accept->isActive());
    QTest::mouseClick(accept, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return shown->done; }));
    // The outer optional says that the task returned a value, the inner one that the dialog closed
    // with a result; both are needed before the result is read.
    ASSERT_TRUE(shown->value && *shown->value);
    const auto result = (*shown->value)->value<ReverseWeighingResult>();
    EXPECT_EQ(result.weight, 25000);
    // Net is the typed gross less the tare from the setup: 25000 - 9000 = 16000.
    EXPECT_EQ(result.netto, std::optional(16000.0));
    EXPECT_EQ(result.date, clock.now());
    EXPECT_TRUE(result.closeDocument);
}

TEST_F(ControlsViewTest, boxCardWithdrawalButton)
{
    InmoveBoxModel box{};
    box.boxNumber = 15;
    box.signDel = true;
    const qint64 id = repo->addDocInmoveBox(box);
    // Inserts a failed deletion request for the box directly, tied to it by local id, so the card
    // has an error to show and a request to withdraw.
    raw().exec("INSERT INTO doc_mod_doc_delete (doc_type, doc_server_id, doc_local_id, error, create_timestamp) "
               "VALUES (24, 700, ?, 'Нет прав', 0)",
               {id});

    signIn(false, false);
    startVoid(InmoveBoxDialog::show(id, lists.view(), docs, window.get()));
    test::settle();
    ASSERT_TRUE(find<QWidget>(QStringLiteral("vm.boxCard.errors")));
    EXPECT_FALSE(find<vw::AppButton>(QStringLiteral("vm.boxCard.withdraw")));
    // The first card is closed before the second opens; otherwise a search by name could find the
    // button of the wrong card.
    find<vw::AppButton>(QStringLiteral("vm.boxCard.continue"))->press();
    test::settle();

    signIn(true, false);
    auto closed = startVoid(InmoveBoxDialog::show(id, lists.view(), docs, window.get()));
    test::settle();
    auto *withdraw = find<vw::AppButton>(QStringLiteral("vm.boxCard.withdraw"));
    ASSERT_TRUE(withdraw);
    QTest::mouseClick(withdraw, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !withdraw->isActive(); }));
    // Withdrawing deletes the request row, and the button going inactive is the sign that the
    // click was handled. The card itself stays open until "continue" is pressed.
    EXPECT_EQ(deleteRecords(24, id), 0);
    EXPECT_FALSE(withdraw->isEnabled() && withdraw->isActive());
    find<vw::AppButton>(QStringLiteral("vm.boxCard.continue"))->press();
    EXPECT_TRUE(test::waitFor([&] { return closed->done; }));
}

ProdOrderModel orderNumbered(int number)
{
    ProdOrderModel order{};
    order.id = 1;
    order.orderNum = number;
    return order;
}

// The column builds a table only for the lists it is given: orders and reverse weighings have one,
// drivers do not.
TEST_F(ControlsViewTest, feedColumnTablesFollowTheJournal)
{
    ObsList<ProdOrderModel> orders;
    orders.assign({orderNumbered(7)});
    ObsList<DocFeedView> reverse;
    int tapped = 0;
    auto *column = new AppDocsFeedColumn(
        std::make_unique<AppDocsFeedController>(
            lists.view(),
            AppDocsFeedController::Setup{.prodOrderList = &orders, .onProdOrderTap = [&](auto) { ++tapped; },
                                        .reverseWeighingList = &reverse},
            AppDocsFeedController::ReverseWeighingOpener{}),
        services);
    place(column);
    using Section = AppDocsFeedController::Section;
    ASSERT_TRUE(column->table(Section::prodOrders));
    ASSERT_TRUE(column->table(Section::reverseWeighing));
    EXPECT_FALSE(column->table(Section::drivers));

    const auto &rows = column->table(Section::prodOrders)->controller().rows();
    // One order gives two rows: row 0 clears the choice and is selected while no order is chosen,
    // and row 1 is the order itself.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].actionIcon, vw::Icon::Clear);
    EXPECT_TRUE(rows[0].selected);
    // A row without a sign gets no colour, so the table draws none.
    EXPECT_FALSE(rows[1].actionIconColor);
    rows[1].onRowTap();
    EXPECT_EQ(tapped, 1);

    // The journal's list changes under the column: the table follows.
    reverse.assign({DocFeedView{.id = 3, .number = 1, .transport = QStringLiteral("А123ВС")}});
    // This list was empty when the column was built, so the row can only come from the later
    // assignment.
    const auto &weighings = column->table(Section::reverseWeighing)->controller().rows();
    ASSERT_EQ(weighings.size(), 1u);
    EXPECT_EQ(weighings[0].actionIcon, vw::Icon::Truck);
    EXPECT_EQ(weighings[0].cell(1).stringView(), QStringLiteral("А123ВС"));
    delete column;   // the tables go before the controllers they draw from
}

TEST_F(ControlsViewTest, feedColumnTablesShowTheirTitlesAndBothLinesOfAnOrder)
{
    ObsList<ProdOrderModel> orders;
    orders.assign({orderNumbered(1532)});
    ObsList<DocFeedView> reverse;
    reverse.assign({DocFeedView{.id = 3, .number = 1, .transport = QStringLiteral("А123ВС 161")}});
    auto *column = new AppDocsFeedColumn(
        std::make_unique<AppDocsFeedController>(
            lists.view(), AppDocsFeedController::Setup{.prodOrderList = &orders, .reverseWeighingList = &reverse},
            AppDocsFeedController::ReverseWeighingOpener{}),
        services);
    // Two shares of a row of eleven in a narrow window, as a journal places it.
    auto *row = new QWidget(window.get());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column, 2);
    // An empty widget takes the other nine shares, so the column competes for width as it would
    // beside a journal.
    layout->addWidget(new QWidget, 9);
    row->resize(1000, 700);
    row->show();
    test::settle();
    using Section = AppDocsFeedController::Section;
    // A plain split would give 1000 * 2 / 11 = 181 pixels, so anything above that shows that the
    // column's minimum width overrides its share.
    EXPECT_GT(column->width(), 1000 * 2 / 11) << "wider than its share: the titles need it";
    for (const Section section : {Section::prodOrders, Section::reverseWeighing}) {
        vw::AppTable *table = column->table(section);
        ASSERT_TRUE(table);
        const vw::ColumnLayout header = table->header()->layout();
        // The half pixel allows for rounding of fractional column widths.
        for (const vw::ColumnSpan &span : header.nodes)
            EXPECT_GE(span.width + 0.5, vw::tableTitleWidth(*span.column))
                << "cut title: " << span.column->label.value_or(QString()).toStdString();
        // The cells stand under their titles.
        const QRect cell = table->body()->rowRect(1);
        ASSERT_FALSE(cell.isEmpty());
        // The body's columns are laid out for its viewport, which excludes a scroll bar, and
        // compared with the header's. If the two widths differed, the cells would drift away from
        // their titles.
        const vw::ColumnLayout rows =
            vw::layoutColumns(table->root(), 0, table->body()->viewport()->width(), vw::tableTitleWidth);
        ASSERT_EQ(rows.leaves.size(), header.leaves.size());
        for (std::size_t i = 0; i < rows.leaves.size(); ++i) {
            EXPECT_NEAR(rows.leaves[i].x, header.leaves[i].x, 0.5) << i;
            EXPECT_NEAR(rows.leaves[i].width, header.leaves[i].width, 0.5) << i;
        }
    }
    // The order's label holds two lines ("№1532: ", the vehicle, a line break, the store and crop).
    vw::TableBody *body = column->table(Section::prodOrders)->body();
    EXPECT_EQ(body->rowRect(1).height(), body->lineBandHeight(2));
    // Deletes the column with its row while the local lists it reads are still alive.
    delete row;
}

} // namespace
} // namespace vm::test
