// The editing of a trip's container groups over real stores on a temporary
// database file: gross weights from the package type, zero-height packages,
// the unchanged list, party numbers and the order and uniqueness of the writes.

#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "indicator/coro_outcome.h"
#include "pages/page_doubles.h"
#include "pages/trip_con_groups_fixture.h"
#include "pages/trip_list_doubles.h"
#include "stores/stores_test_support.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_edit.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_lists.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_views.h"
#include "ui/router/page_life.h"
#include "ui/theme/app_themes.h"
#include "ui/ui_test_support.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {


// The gross follows a change of the type as well as the count: 12 containers of type 5 at 3.5 each
// give 42, and the same 12 of type 6 at 2 each give 24. The second weighing asks for a type and a
// count but no field, so these two are enough to enable saving.
TEST_F(TripConGroupsTest, aGroupsGrossIsItsCountTimesTheUnitWeight)
{
    auto e = edit(TripConGroupEdit::Kind::last);
    e->onAdd();
    EXPECT_EQ(texts(e->tooltipRows()), (QStringList{u"Тип тары НЕ ЗАПОЛНЕН!"_s, u"Количество НЕ ЗАПОЛНЕНО!"_s}));
    EXPECT_FALSE(e->saveEnabled());
    e->onCountChanged(u"12"_s, 0);
    e->onPackageTypeChanged(findById(store->packageTypeList.value(), qint64(5)), 0);
    EXPECT_EQ(e->rows()[0].brutto, 42);
    e->onPackageTypeChanged(findById(store->packageTypeList.value(), qint64(6)), 0);
    EXPECT_EQ(e->rows()[0].brutto, 24);
    EXPECT_TRUE(e->saveEnabled());
    // `layout()` is compared before and after the count is entered: as long as it stays the same,
    // the rows need not be rebuilt under the weigher's cursor.
    const int shape = e->layout();
    e->onCountChanged(u"12"_s, 0);
    EXPECT_EQ(e->layout(), shape) << "typing a count rebuilds nothing";
    // An emptied text is taken as a count of 0, which is reported as missing. The type is still
    // set, so the count's message stands alone.
    e->onCountChanged(u""_s, 0);
    EXPECT_EQ(e->rows()[0].count, 0);
    EXPECT_EQ(texts(e->tooltipRows()), QStringList{u"Количество НЕ ЗАПОЛНЕНО!"_s});
}

// Follows one row of the first weighing through its dependent choices: field to lot, variety and
// subdivision, subdivision back to field, and package type to whether a field is wanted at all.
TEST_F(TripConGroupsTest, aZeroHeightPackageNeedsNoFieldAndAFieldWithOneLotFillsTheCell)
{
    auto e = edit(TripConGroupEdit::Kind::first);
    ASSERT_EQ(e->fieldList().size(), 3u);
    // Three plans make two subdivisions, since the plans of F8 and F9 share department 2.
    ASSERT_EQ(e->subdivisionList().size(), 2u);
    e->onAdd();
    e->onCountChanged(u"3"_s, 0);
    e->onPackageTypeChanged(findById(store->packageTypeList.value(), qint64(5)), 0);
    // Type 5 has a height, so the row asks for a field and a cell once its count and type are
    // there.
    EXPECT_EQ(texts(e->tooltipRows()), (QStringList{u"Поле НЕ ЗАПОЛНЕНО!"_s, u"Клетка НЕ ЗАПОЛНЕНА!"_s}));
    // Entry 0 is field 70, whose single lot 8 is taken at once together with that lot's variety
    // 81.
    e->onFieldChanged(e->fieldList()[0], 0);
    EXPECT_EQ(e->rows()[0].harvLotId, 8);
    EXPECT_EQ(e->rows()[0].sortId, 81);
    EXPECT_EQ(e->rowSubdivisions().at(0).id, 1) << "the field's subdivision is taken";
    // Entry 1 is field 71 with lots 9 and 10. Lot 8 belongs to the field just left, so it must not
    // stay behind in the row.
    e->onFieldChanged(e->fieldList()[1], 0);
    EXPECT_EQ(e->rows()[0].harvLotId, std::nullopt) << "a field of two lots leaves the cell to choose";
    // Field 71 already belongs to subdivision 2, yet it is cleared: choosing a subdivision starts
    // the choice of the field again, and with F8 and F9 on offer nothing can be filled in.
    e->onSubdivisionChanged(TripSubdivision{2, u"Отд 2"_s}, 0);
    EXPECT_EQ(e->rows()[0].fieldId, std::nullopt) << "a subdivision of two fields clears the field";
    // Type 7 has height 0. The row turns flat and takes -1 as its field, which is different from
    // the null field of a second-weighing group, and it can be saved with no field and no cell.
    e->onPackageTypeChanged(findById(store->packageTypeList.value(), qint64(7)), 0);
    EXPECT_TRUE(e->flatRow(0));
    EXPECT_EQ(e->rows()[0].fieldId, -1);
    EXPECT_EQ(e->rows()[0].netto, 0);
    EXPECT_TRUE(e->saveEnabled());
}

TEST_F(TripConGroupsTest, anUnchangedListCannotBeSavedUnlessItHeldADeletedGroup)
{
    // The group is stored before the editor is opened, so the editor starts with a row equal to
    // what the database holds.
    addGroup(std::nullopt, 5, 2);
    auto e = edit(TripConGroupEdit::Kind::last);
    EXPECT_EQ(texts(e->tooltipRows()), QStringList{u"Без изменений."_s});
    EXPECT_FALSE(e->saveEnabled());
    e->onCountChanged(u"3"_s, 0);
    EXPECT_TRUE(e->saveEnabled());

    // The second half marks a stored group as deleted and opens a new editor. Nothing is changed
    // in that editor, and saving is possible all the same because of the deleted group in its
    // list.
    const qint64 gone = addGroup(std::nullopt, 6, 1);
    HreestrConGroupModel g = *repo->getDocHreestrConGroup(gone);
    g.signDel = true;
    repo->updateDocHreestrConGroup(g, false);
    EXPECT_TRUE(edit(TripConGroupEdit::Kind::last)->saveEnabled());
}

// One save carries a removal, an untouched group and two additions, and the database is then
// checked for each of them. The two new rows use the same lot on purpose of the numbering: they
// show that a number is given per row and not shared by the lot.
TEST_F(TripConGroupsTest, aSaveRemovesThenUpdatesThenAddsAndASecondPressWritesNothing)
{
    // Both stored groups lie in lot 8, but only this one has a party. 777 is outside what the
    // reserve gives first, so a renumbering would show.
    const qint64 kept = addGroup(70, 5, 2, 8, 777);
    const qint64 dropped = addGroup(70, 5, 1, 8);
    auto e = edit(TripConGroupEdit::Kind::first);
    ASSERT_EQ(e->rows().size(), 2u);
    // The order of the stored rows is not relied on; the row to remove is found by its id.
    const int droppedRow = e->rows()[0].id == dropped ? 0 : 1;
    // Removing a stored row marks it and leaves it in place, so the indexes of the rows do not
    // shift and the size is still 2 when the additions begin.
    e->onRemove(droppedRow);
    EXPECT_TRUE(e->rows()[std::size_t(droppedRow)].signDel) << "a stored row is struck through";
    for (int i = 0; i < 2; ++i) {
        e->onAdd();
        // A new row is appended, so its index is the size less one: 2 in the first round and 3 in
        // the second.
        const int row = int(e->rows().size()) - 1;
        e->onCountChanged(u"4"_s, row);
        e->onPackageTypeChanged(findById(store->packageTypeList.value(), qint64(6)), row);
        // Field 71 has two lots and fills in none of them, which is why the lot is chosen by hand
        // on the next line.
        e->onFieldChanged(e->fieldList()[1], row);
        e->onHarvLotChanged(findById(store->harvLotList.value(), qint64(9)), row);
    }
    // A fifth row is added and removed again before the save. It has no stored counterpart to
    // delete, so the rows go from 5 back to 4 and nothing of it may reach the database.
    e->onAdd();
    e->onRemove(int(e->rows().size()) - 1);
    EXPECT_EQ(e->rows().size(), 4u) << "a row never stored is taken out";
    int closings = 0;
    // Counting the calls, and not just noting one, is what shows that the second press does not
    // close the dialog again.
    e->onClosed = [&](bool) { ++closings; };
    e->onSaveTap();
    e->onSaveTap();
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(e->result(), true);

    const QList<HreestrConGroupModel> stored = repo->getDocHreestrConGroupListFromReis(tripId);
    ASSERT_EQ(stored.size(), 3) << "two new groups, added once";
    // This group had no server id, and after the save its row is gone from the database
    // altogether.
    EXPECT_FALSE(repo->getDocHreestrConGroup(dropped).has_value());
    EXPECT_EQ(repo->getDocHreestrConGroup(kept)->purtNumber, 777) << "a lot already stored keeps its party";
    QList<qint64> parties;
    // The kept group is left out, as its 777 did not come from the reserve. A group without a
    // party would appear as -1 and fail the comparison below.
    for (const HreestrConGroupModel &g : stored)
        if (g.id != kept)
            parties << g.purtNumber.value_or(-1);
    EXPECT_EQ(parties, (QList<qint64>{500, 501})) << "two new rows of a new lot get two new numbers";
}

// The edit dialogs answered by the test: `onEdit` changes the rows and
// presses save (none: cancelled).
// `onCard` runs on every read-only card shown (kept in `cards`).
class ScriptedConGroupDialogs final : public TripConGroupDialogs {
public:
    // Runs while the dialog counts as open, so it may change the rows and call `onSaveTap` just as
    // the real dialog's widgets do.
    std::function<void(TripConGroupEdit &)> onEdit;
    std::function<void(OpenConGroupDialog &)> onCard;
    std::vector<std::shared_ptr<OpenConGroupDialog>> cards;
    int shown = 0;
    QCoro::Task<bool> editDialog(std::shared_ptr<TripConGroupEdit> edit) override
    {
        ++shown;
        if (onEdit)
            onEdit(*edit);
        // Closes an editor that `onEdit` left open. After a save the result is already true and
        // has to survive this call, or the lists would take the edit as cancelled.
        edit->cancel();
        co_return edit->result().value_or(false);
    }
    QCoro::Task<> groupDialog(std::shared_ptr<OpenConGroupDialog> card) override
    {
        // The shared pointer is kept so that a test can still look at the card after the dialog
        // has returned and the lists have let go of it.
        cards.push_back(card);
        if (onCard)
            onCard(*card);
        card->cancel();
        co_return;
    }
};

// Runs the two lists over the real stores, with dialogs answered by script. The context's
// callbacks read the members below when they are called and count what the lists ask for, so a
// test can change `tara` or `lockDate` between two steps and then look at `nettoReloads`,
// `pollStops` and `saves`.
class TripConGroupListsTest : public TripConGroupsTest {
protected:
    void SetUp() override
    {
        TripConGroupsTest::SetUp();
        // The mode is written to the settings first, and the reload then brings it into
        // `settingsStore`. Without this mode the lists stay empty, whatever the database holds.
        settings.m_global.appMode = AppMode({AppModes::conGroups});
        runVoid(settingsStore->realoadSettings({.all = true}));
        // `reads` is built over `*realReads`, so the real reader has to exist first and must not
        // be replaced while `reads` is in use.
        realReads = std::make_unique<StoreTripPartReads>(*repo);
        reads = std::make_unique<GatedTripReads>(*realReads);
        life = std::make_unique<PageLife>(timers);
    }
    void TearDown() override
    {
        // The lists were given `reads`, `opener` and `*life`, so they go before the page's life is
        // ended. `settle` then lets pending work run out while the stores are still there, and
        // only after it does the base take them down.
        lists.reset();
        life->end();
        settle();
        TripConGroupsTest::TearDown();
    }
    // Both lists read once and their section laid into `host`.
    TripConGroupLists &showSection(QWidget *host, std::optional<QMargins> margins = std::nullopt)
    {
        TripConGroupLists &l = makeLists();
        // The first load is finished before the section is built, so the section starts with rows
        // to show and no test has to wait for them.
        finish(l.load(true));
        // The layout is installed on `host`, and the section added to it becomes a child of
        // `host`, which deletes both.
        auto *layout = new QVBoxLayout(host);
        if (margins)
            layout->setContentsMargins(*margins);
        layout->addWidget(new TripConGroupSection(l, sectionServices));
        return l;
    }
    // The returned reference is good until the next call, which replaces the lists, or until
    // `TearDown`.
    TripConGroupLists &makeLists()
    {
        TripListContext context;
        // These callbacks capture the fixture and not a copy of its values, so a `tara` or
        // `lockDate` set after this call is seen by lists that already exist.
        context.tripId = [this] { return std::optional(tripId); };
        context.status = [] { return DocStatuses::laboratory; };
        context.lockDate = [this] { return lockDate; };
        context.tara = [this] { return tara; };
        context.brutto = [] { return std::optional(30000.0); };
        context.nettoReload = [this] { ++nettoReloads; };
        context.stopPoll = [this] { ++pollStops; };
        lists = std::make_unique<TripConGroupLists>(TripConGroupLinks{*store, *docs, *sys}, *settingsStore, *reads, dialogs,
                                                    opener, context, *life);
        // The trip is not really saved. The reason is recorded instead, which tells both that a
        // save was asked for and which action asked.
        lists->saveTrip = [this](QString reason) -> QCoro::Task<> {
            saves << reason;
            co_return;
        };
        return *lists;
    }
    // Runs a task to its end. A failed ASSERT here leaves only this helper and not the test that
    // called it; an exception of the task, however, is thrown on into the test.
    void finish(QCoro::Task<> task)
    {
        auto out = startVoid(std::move(task));
        ASSERT_TRUE(waitFor([&] { return out->done; })) << "the task did not finish";
        settle();
        if (out->failure)
            std::rethrow_exception(out->failure);
    }

    FakeTimerFactory timers;
    // Members are destroyed in reverse order, so `reads` goes before the reader it was built over.
    // The same order keeps `timers` alive longer than `life`.
    std::unique_ptr<StoreTripPartReads> realReads;
    std::unique_ptr<GatedTripReads> reads;
    RecordingPageDialogs dialogs;
    ScriptedConGroupDialogs opener;
    std::unique_ptr<PageLife> life;
    std::unique_ptr<TripConGroupLists> lists;
    std::optional<double> tara = 12000;
    std::optional<DateTime> lockDate;
    int nettoReloads = 0, pollStops = 0;
    QStringList saves;
    Services sectionServices;
};

// A null field sends a group to the last list, while 70 and -1 both lead to the first. One group
// of the last list has a deletion the server refused, and it must still be shown and weighed.
TEST_F(TripConGroupListsTest, groupsAreSplitByFieldRefusedDeletionsMarkedAndTheEmptyVehicleWeighed)
{
    addGroup(70, 5, 2, 8);
    addGroup(-1, 7, 1);
    // The server id matters: removing a group that has one leaves its row marked and puts a
    // pending deletion beside it, and that record is where the refusal is written. The copy below
    // has its id reset and is not removed.
    HreestrConGroupModel known;
    known.status = DocStatuses::closed;
    known.parentLocalId = tripId;
    known.typeId = 5;
    known.count = 3;
    known.brutto = 300;
    known.serverId = 9001;
    const qint64 knownId = repo->addDocHreestrConGroup(known);
    HreestrConGroupModel other = known;
    other.serverId.reset();
    other.brutto = 200;
    repo->addDocHreestrConGroup(other);
    repo->removeDocHreestrConGroupList(QList<qint64>{knownId});
    auto deletion = repo->getModDocDeleteFromDoc(knownId, IDocumentType::hreestrConGroup);
    ASSERT_TRUE(deletion);
    deletion->error = u"Группа закрыта"_s;
    repo->updateModDocDelete(*deletion);

    TripConGroupLists &l = makeLists();
    finish(l.load(true));
    ASSERT_EQ(l.firstRows().size(), 2u);
    ASSERT_EQ(l.lastRows().size(), 2u);
    // The row shows the field's number F7 and the lot's number 1, not their ids 70 and 8, and ends
    // with the count 2.
    EXPECT_EQ(l.firstRows()[0].cells, (QStringList{u"F7"_s, u"1"_s, u""_s, u"2"_s}));
    const auto marked = std::ranges::find_if(l.lastRows(), [&](const TripConGroupRow &r) { return r.group.id == knownId; });
    ASSERT_NE(marked, l.lastRows().end());
    // The list's row has a bare dot for the refusal. Its text stays in the deletion record, from
    // which the card of the group reads it.
    EXPECT_EQ(marked->group.error, u"."_s);
    EXPECT_TRUE(marked->warning);
    EXPECT_TRUE(marked->deleted);
    // The vehicle's 12000 less the gross 300 and 200 of the last list gives 11500. The group with
    // the refused deletion is still taken off, for without it the result would be 11700.
    EXPECT_EQ(l.conGroupWeight(), 11500);
    EXPECT_EQ(nettoReloads, 0) << "the first load re-reads no net weight";

    // With no tara there is nothing to subtract from, so the weight is empty and not a negative
    // number. This load is not the initial one, and each of the two lists asks for the net weight
    // once, which makes 2.
    tara.reset();
    finish(l.load());
    EXPECT_EQ(l.conGroupWeight(), std::nullopt);
    EXPECT_EQ(nettoReloads, 2);
}

TEST_F(TripConGroupListsTest, anEnglishInterfaceGetsTheListsAndEditorsEnglishTexts)
{
    // The locale is changed after `SetUp` has set the Russian one, and before the editors are
    // made. The base's `TearDown` puts the default back.
    QLocale::setDefault(QLocale(u"en_US"_s));
    addGroup(std::nullopt, 5, 2);
    auto e = edit(TripConGroupEdit::Kind::last);
    EXPECT_EQ(e->title(), u"Second weigh-in"_s);
    EXPECT_EQ(texts(e->tooltipRows()), QStringList{u"No changes."_s});
    // The stored row is complete, so both messages come from the new row alone.
    e->onAdd();
    EXPECT_EQ(texts(e->tooltipRows()), (QStringList{u"Container type NOT FILLED!"_s, u"Amount NOT FILLED!"_s}));
    auto first = edit(TripConGroupEdit::Kind::first);
    EXPECT_EQ(first->title(), u"First weigh-in"_s);
    // The first weighing has no stored group, so the added row is row 0. Type 5 has a height,
    // which brings up the messages for the field and the cell.
    first->onAdd();
    first->onCountChanged(u"1"_s, 0);
    first->onPackageTypeChanged(findById(store->packageTypeList.value(), qint64(5)), 0);
    EXPECT_EQ(texts(first->tooltipRows()), (QStringList{u"Field NOT FILLED!"_s, u"Cell NOT FILLED!"_s}));
}

TEST_F(TripConGroupListsTest, withoutModeOneTheListsStayEmpty)
{
    addGroup(70, 5, 2, 8);
    // The mode is replaced, not extended, and reloaded before the lists are made. The group stored
    // above exists, so an empty list comes from the mode and not from missing data; the weight is
    // empty too, although `tara` is 12000.
    settings.m_global.appMode = AppMode({AppModes::ticketsOnServer});
    runVoid(settingsStore->realoadSettings({.all = true}));
    TripConGroupLists &l = makeLists();
    finish(l.load(true));
    EXPECT_TRUE(l.firstRows().empty());
    EXPECT_EQ(l.conGroupWeight(), std::nullopt);
}

TEST_F(TripConGroupListsTest, aSavedEditReloadsItsListAndSavesTheTripAgain)
{
    TripConGroupLists &l = makeLists();
    finish(l.load(true));
    // `onEdit` is not set yet, so the scripted dialog cancels and returns false: the trip must not
    // be saved for it.
    finish(l.onActionTap(TripConGroupEdit::Kind::last));
    EXPECT_TRUE(saves.isEmpty()) << "a cancelled dialog changes nothing";
    // The rows are filled for the second weighing, which needs no field. `onSaveTap` leaves the
    // result true, and this is what makes the lists read again and save the trip.
    opener.onEdit = [this](TripConGroupEdit &e) {
        e.onAdd();
        e.onCountChanged(u"2"_s, 0);
        e.onPackageTypeChanged(findById(store->packageTypeList.value(), qint64(5)), 0);
        e.onSaveTap();
    };
    finish(l.onActionTap(TripConGroupEdit::Kind::last));
    EXPECT_EQ(l.lastRows().size(), 1u);
    // One entry for two taps: the cancelled one left no reason behind.
    EXPECT_EQ(saves, QStringList{u"onLastConGroupActionTap"_s});

    // A locked trip is refused before anything starts: editing stays off, polling is not stopped,
    // and one message names the lock's date and time. The request count of 1 also shows that the
    // taps above asked nothing.
    lockDate = DateTime::fromParts(2024, 5, 10, 12);
    finish(l.onEditTap());
    EXPECT_FALSE(l.isConGroupsEdit());
    EXPECT_EQ(pollStops, 0);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].message.text, u"Редактирование документа запрещено!\r\n(От 10.05.2024 12:00:00)!"_s);
}

TEST_F(TripConGroupListsTest, theLastEditDialogTakesACountAndSavesOnceOnADoubleClick)
{
    // The widget kit keeps its theme, timer factory and main window as shared state. They are set
    // up here for a real dialog and have to be released at the end of the test.
    vw::setAnimationsEnabled(false);
    vw::NorvTheme::instance().reset();
    initAppThemes([] { return std::optional<int>(2); });
    vw::setTimerFactory(&timers);
    auto window = std::make_unique<QWidget>();
    window->resize(1024, 768);
    window->show();
    vw::setMainWindow(window.get());
    // Searches the window anew at each call and skips hidden widgets, so it does not return a row
    // that has been replaced but is still waiting to be deleted, provided that row is hidden.
    const auto named = [&](const QString &name) -> QWidget * {
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    };
    WidgetConGroupDialogs shown(*store, window.get());
    auto edit = std::make_shared<TripConGroupEdit>(TripConGroupLinks{*store, *docs, *sys}, TripConGroupEdit::Kind::last, tripId);
    edit->start();
    // The dialog's task is started and not awaited, because it ends only when the dialog is
    // closed. The test goes on beside it and waits for the first button to appear.
    auto result = start(shown.editDialog(edit));
    ASSERT_TRUE(waitFor([&] { return named(u"vm.conGroup.add"_s) != nullptr; }));
    auto *save = dynamic_cast<vw::AppButton *>(named(u"vm.conGroup.save"_s));
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->toolTip().contains(u"Без изменений."_s));
    QTest::mouseClick(named(u"vm.conGroup.add"_s), Qt::LeftButton);
    settle();
    ASSERT_TRUE(named(u"vm.conGroup.row0"_s));
    std::vector<vw::AppTextFieldContent *> counts;
    for (QWidget *w : named(u"vm.conGroup.row0"_s)->findChildren<QWidget *>())
        if (auto *f = dynamic_cast<vw::AppTextFieldContent *>(w))
            counts.push_back(f);
    // The row has exactly one text field, so the one found must be the count.
    ASSERT_EQ(counts.size(), 1u);
    // The keys go through the line edit itself, so its filter is tested too: the letter in 12a34
    // is dropped and 1234 reaches the row.
    QTest::keyClicks(counts[0]->field()->lineEdit(), u"12a34"_s);
    EXPECT_EQ(edit->rows()[0].count, 1234) << "digits only, at most four";
    // The count alone is not enough. Saving stays off, and its tooltip now names the missing type
    // in place of the message about no changes.
    EXPECT_FALSE(save->isActive());
    EXPECT_TRUE(save->toolTip().contains(u"Тип тары "_s));
    // The type is set on the model and not in the drop-down; the button must follow the model for
    // the next line to hold.
    edit->onPackageTypeChanged(findById(store->packageTypeList.value(), qint64(5)), 0);
    ASSERT_TRUE(save->isActive());
    // Both presses come before the event loop runs again, so the dialog has had no turn to
    // disappear. The one stored group below shows that the second press wrote nothing.
    save->press();
    save->press();
    ASSERT_TRUE(waitFor([&] { return result->done; }));
    EXPECT_EQ(result->value, true);
    EXPECT_EQ(repo->getDocHreestrConGroupListFromReis(tripId).size(), 1);
    // The window goes first and `settle` lets deferred deletions run while the kit still has its
    // timer factory. `timers` dies with the fixture, so the kit must not keep a pointer to it.
    window.reset();
    settle();
    vw::setMainWindow(nullptr);
    vw::setTimerFactory(nullptr);
}

using TripConGroupSectionTest = ShownWindowTest<TripConGroupListsTest, 768>;

// Only the last list holds a group. That gives the two buttons different texts, an invitation to
// fill in and one to edit, so a mix-up of the lists would show as well.
TEST_F(TripConGroupSectionTest, theListButtonsStandAboveTheTablesInANarrowWindowAndInTheTitlesInAWideOne)
{
    addGroup(std::nullopt, 5, 2);
    showSection(window.get());
    struct Case {
        int width;
        bool above;
        QString lastLabel;
    };
    // 1024 and 800 put the buttons above the tables, 1400 and 1900 into the titles. At 1400 the
    // last list's button has no text at all, and at 1900 it has it again. 800 comes after the wide
    // sizes so that the way back is tried too.
    for (const Case &c : {Case{1024, true, u"Редактировать"_s}, Case{1400, false, QString()},
                          Case{1900, false, u"Редактировать"_s}, Case{800, true, u"Редактировать"_s}}) {
        window->resize(c.width, 768);
        settle();
        // The buttons are looked up after each resize, since a change of width can put them under
        // another parent.
        auto *first = named<vw::AppButton>(u"vm.tripConGroups.firstAction"_s);
        auto *last = named<vw::AppButton>(u"vm.tripConGroups.lastAction"_s);
        ASSERT_TRUE(first && last) << c.width;
        // The comparison works both ways: the button has to be in the row above the table in a
        // narrow window and must not be there in a wide one.
        EXPECT_EQ(first->parentWidget()->objectName() == u"vm.tripConGroups.firstAbove"_s, c.above) << c.width;
        EXPECT_EQ(last->parentWidget()->objectName() == u"vm.tripConGroups.lastAbove"_s, c.above) << c.width;
        EXPECT_EQ(first->text(), u"Заполнить"_s) << "the first list is empty: " << c.width;
        EXPECT_EQ(last->text(), c.lastLabel) << c.width;
    }
}

TEST_F(TripConGroupSectionTest, bothTablesShowTheGroupsOfEachNewReadOfTheLists)
{
    addGroup(70, 5, 2, 8);
    addGroup(std::nullopt, 5, 2);
    TripConGroupLists &l = showSection(window.get());
    window->resize(1280, 768);
    settle();
    // Each list's table, by the card that holds it.
    const auto tableOf = [&](const QString &above) -> vw::AppTable * {
        // Climbs from each table to its nearest ancestor that contains the wanted row of buttons.
        // If that ancestor contains the other list's row as well, it encloses both cards and the
        // table belongs to the other one, so the climb stops and the next table is tried.
        for (QWidget *w : window->findChildren<QWidget *>())
            if (auto *table = dynamic_cast<vw::AppTable *>(w))
                for (QWidget *up = table->parentWidget(); up; up = up->parentWidget())
                    if (up->findChild<QWidget *>(above)) {
                        if (!up->findChild<QWidget *>(above == u"vm.tripConGroups.firstAbove"_s
                                                           ? u"vm.tripConGroups.lastAbove"_s
                                                           : u"vm.tripConGroups.firstAbove"_s))
                            return table;
                        break;
                    }
        return nullptr;
    };
    vw::AppTable *first = tableOf(u"vm.tripConGroups.firstAbove"_s), *last = tableOf(u"vm.tripConGroups.lastAbove"_s);
    ASSERT_TRUE(first && last);
    ASSERT_NE(first, last);
    EXPECT_EQ(first->controller().rows().size(), 1u);
    EXPECT_EQ(last->controller().rows().size(), 1u);
    // One more group goes to the first list and two to the last, so the sizes go from 1 and 1 to 2
    // and 3. Different numbers would give away tables that were swapped.
    addGroup(70, 5, 3, 8);
    addGroup(std::nullopt, 5, 1);
    addGroup(std::nullopt, 5, 4);
    // The table pointers were taken before this load and are used after it: the tables must take
    // the new rows and not be replaced by new ones.
    finish(l.load(true));
    settle();
    EXPECT_EQ(first->controller().rows().size(), 2u) << "loaded in the field";
    EXPECT_EQ(last->controller().rows().size(), 3u) << "left at the exit";
}

// From the window's smallest size up both lists' cards, their titles and
// buttons stay inside the window and no one-line text is cut; only the first
// list's wide table may scroll sideways.
TEST_F(TripConGroupSectionTest, bothCardsFitTheSmallestWindowWithTheirTextsWhole)
{
    addGroup(70, 5, 2, 8);
    addGroup(std::nullopt, 5, 2);
    showSection(window.get(), QMargins(16, 16, 16, 16));
    for (const QSize size : {QSize(640, 480), QSize(800, 600), QSize(1280, 720)}) {
        window->resize(size);
        settle();
        // A layout that needs more room than the smallest window widens the window past it.
        ASSERT_EQ(window->size(), size);
        const QRect inside = window->rect();
        int checked = 0;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->width() == 0)
                continue;
            bool scrolled = false;
            // A widget inside a scroll area may rightly lie outside the window, so it is left out
            // at whatever depth it stands. The walk starts at the parent, which means that the
            // viewport itself and the area around it are still checked.
            for (QWidget *up = w->parentWidget(); up && up != window.get(); up = up->parentWidget())
                if (auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget()); area && area->viewport() == up)
                    scrolled = true;
            if (scrolled)
                continue;
            // Positions are relative to the parent, so the corner is mapped to the window before
            // it is compared with the window's rectangle.
            const QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(inside.contains(r)) << size.width() << " " << w->metaObject()->className() << " "
                                            << w->objectName().toStdString() << " ends at " << r.right();
            // A label narrower than its size hint cuts its text. Labels that wrap are exempt, as
            // they can grow in height instead.
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap() && !label->text().isEmpty()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << size.width() << " " << label->text().toStdString();
            }
            ++checked;
        }
        // Guards the loop itself: if the section were hidden or empty, all the checks above would
        // be skipped and the test would pass for nothing.
        EXPECT_GT(checked, 10) << size.width();
        // The second list has two columns: it is shown whole, its own scroll bar
        // in view, while the first list's five columns may scroll sideways.
        auto *lastAbove = named(u"vm.tripConGroups.lastAbove"_s);
        ASSERT_TRUE(lastAbove) << size.width();
        auto *lastScroll = lastAbove->parentWidget()->findChild<QScrollArea *>(u"vw.tableHorizontalScroll"_s);
        ASSERT_TRUE(lastScroll) << size.width();
        // A maximum of 0 means that the content is no wider than its viewport, so there is nothing
        // to scroll to.
        EXPECT_EQ(lastScroll->horizontalScrollBar()->maximum(), 0) << size.width();
    }
}

// The read-only card of a group: what it shows of the group and its
// references, the refusals of its pending records and the administrator's
// withdrawal of a refused deletion.
class TripConGroupCardTest : public TripConGroupListsTest {
protected:
    void SetUp() override
    {
        TripConGroupListsTest::SetUp();
        // The plan of field 74 has no department and variety 82 points to crop 4, which is not
        // added. Both are gaps that the tests below expect the card to show as unknown.
        repo->addHarvPlans({HarvPlanModel{.id = 4, .fieldId = 74, .fieldNum = u"F10"_s}});
        repo->addHarvLots({HarvLotModel{.id = 12, .sortId = 81, .fieldId = 70, .number = 5, .description = u"Северный"_s}});
        repo->addMaterialSortList({MaterialSortModel{.id = 81, .name = u"Алексеич"_s, .cropId = 3},
                                   MaterialSortModel{.id = 82, .name = u"Бирюза"_s, .cropId = 4}});
        repo->addCrops({CropModel{.id = 3, .name = u"Пшеница"_s}});
        // The base has already read the stores once, so the rows added here need a second reading.
        // The user is set after it, as a weigher and not an administrator.
        store->reloadAll();
        setAdmin(false);
    }
    void setAdmin(bool admin)
    {
        PersonModel user = store->currentUser.value().value_or(PersonModel{.id = 1, .userId = 1001});
        user.signAdmin = admin;
        store->currentUser.set(user);
    }
    qint64 storeGroup(HreestrConGroupModel g)
    {
        g.status = DocStatuses::closed;
        g.parentLocalId = tripId;
        const qint64 id = repo->addDocHreestrConGroup(g);
        // The group is read back and written a second time, so that the weights, and the creation
        // time if one is given, are the test's own whatever the insert stored. An empty weight is
        // written as empty.
        HreestrConGroupModel stored = *repo->getDocHreestrConGroup(id);
        stored.brutto = g.brutto;
        stored.netto = g.netto;
        if (g.createTimestamp)
            stored.createTimestamp = g.createTimestamp;
        repo->updateDocHreestrConGroup(stored, false);
        return id;
    }
    std::shared_ptr<OpenConGroupDialog> card(qint64 id, bool fromChLog = false)
    {
        // Opens the card by id, as the lists do, so the id may also be one that is not stored.
        // `start` has to run before the card is asked for its contents.
        auto c = std::make_shared<OpenConGroupDialog>(TripConGroupLinks{*store, *docs, *sys}, id, fromChLog);
        c->start();
        return c;
    }
    // A group of the last list whose deletion the server refused.
    qint64 refusedDeletion()
    {
        HreestrConGroupModel g;
        g.typeId = 5;
        g.count = 3;
        g.brutto = 10.5;
        // Without a server id there would be nothing for a server to refuse: it is what keeps the
        // removed group in the database with a pending deletion beside it.
        g.serverId = 9001;
        const qint64 id = storeGroup(g);
        repo->removeDocHreestrConGroupList(QList<qint64>{id});
        auto deletion = repo->getModDocDeleteFromDoc(id, IDocumentType::hreestrConGroup);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the id.
        EXPECT_TRUE(deletion);
        deletion->error = u"Группа закрыта"_s;
        repo->updateModDocDelete(*deletion);
        return id;
    }
    // "title label value", one entry per value, and "!" before the red ones.
    static QStringList flat(const std::vector<ConGroupCardSection> &sections)
    {
        QStringList out;
        for (const ConGroupCardSection &section : sections)
            for (const ConGroupCardLine &line : section)
                for (const ConGroupCardValue &v : line.values)
                    out << (v.missing ? u"!"_s : QString()) + line.title + v.label + v.value;
        return out;
    }
};

// Follows the references from the group: field 70 to its plan, lot 12 to its number and
// description, variety 81 to crop 3, and type 5 to its package. The expected list fixes the order
// of the lines too.
TEST_F(TripConGroupCardTest, aFirstListGroupShowsItsPartyFieldCellVarietyCropAndPackage)
{
    HreestrConGroupModel g;
    g.fieldId = 70;
    g.harvLotId = 12;
    g.sortId = 81;
    g.typeId = 5;
    g.count = 12;
    g.brutto = 42;
    g.netto = 1234.5;
    g.purtNumber = 777;
    g.createTimestamp = DateTime::fromParts(2026, 9, 1, 8, 30, 15);
    const auto c = card(storeGroup(g));
    EXPECT_EQ(c->title(), u"Группа контейнеров\r\n(Первое взвешивание)"_s);
    const std::vector<ConGroupCardSection> sections = c->sections();
    EXPECT_EQ(sections.size(), 9u) << "four of the field, five of every group, each above a divider";
    // The count stays a whole number, while weights and sizes have at least one decimal. The
    // package's width and length were never set and read 0.0, not unknown, and the time is shown
    // down to the milliseconds.
    EXPECT_EQ(flat(sections), (QStringList{u"Партия: 777"_s,
                                           u"Поле: ID: 70"_s, u"Поле: Номер: F7"_s, u"Поле: Департамент: Отд 1"_s,
                                           u"Фрагмент поля: ID: 12"_s, u"Фрагмент поля: Номер: 5"_s,
                                           u"Фрагмент поля: Описание: Северный"_s,
                                           u"Сорт: ID: 81"_s, u"Сорт: Название: Алексеич"_s,
                                           u"Культура: ID: 3"_s, u"Культура: Название: Пшеница"_s,
                                           u"Упаковка: ID: 5"_s, u"Упаковка: Код: Конт"_s, u"Упаковка: Ширина: 0.0"_s,
                                           u"Упаковка: Высота: 1.0"_s, u"Упаковка: Длина: 0.0"_s, u"Упаковка: Вес: 3.5"_s,
                                           u"Число элементов в группе: 12"_s, u"Вес БРУТТО: 42.0"_s,
                                           u"Вес НЕТТО: 1234.5"_s, u"Время создания: 01.09.2026 08:30:15.000"_s}));
    EXPECT_TRUE(c->errorLines().empty());
    EXPECT_EQ(c->idsText(), std::nullopt) << "no ids for a weigher";
}

TEST_F(TripConGroupCardTest, whatIsNotFoundReadsUnknownAndOnlyMissingReferencesAreRed)
{
    // `red` holds the marked values alone, so a value that is unknown but not marked may not turn
    // up in it.
    struct Case {
        const char *name;
        std::optional<qint64> fieldId, lot, sort;
        qint64 type;
        std::optional<double> brutto;
        QStringList red;
        QString title;
    };
    const QString first = u"Группа контейнеров\r\n(Первое взвешивание)"_s;
    const QStringList package{u"!Упаковка: ID: 99"_s, u"!Упаковка: Код: Неизвестно"_s, u"!Упаковка: Ширина: Неизвестно"_s,
                              u"!Упаковка: Высота: Неизвестно"_s, u"!Упаковка: Длина: Неизвестно"_s,
                              u"!Упаковка: Вес: Неизвестно"_s};
    // In the first case variety 82 is found and only its crop is not, so the crop is red and the
    // variety is not. The lot's missing description is not marked. With no variety at all the
    // variety is red, but the crop that depends on it is not.
    const std::vector<Case> cases{
        {"nothing known", 73, 99, 82, 99, std::nullopt,
         QStringList{u"!Поле: ID: 73"_s, u"!Поле: Номер: Неизвестно"_s, u"!Поле: Департамент: Неизвестно"_s,
                     u"!Фрагмент поля: ID: 99"_s, u"!Фрагмент поля: Номер: Неизвестно"_s, u"!Культура: ID: 4"_s,
                     u"!Культура: Название: Неизвестно"_s}
             + package + QStringList{u"!Вес БРУТТО: Неизвестно"_s, u"!Вес НЕТТО: Неизвестно"_s},
         first},
        {"a plan without department", 74, 12, 81, 5, 1.0,
         QStringList{u"!Поле: Департамент: Неизвестно"_s, u"!Вес НЕТТО: Неизвестно"_s}, first},
        {"no lot, no variety", 70, std::nullopt, std::nullopt, 5, 1.0,
         QStringList{u"!Фрагмент поля: ID: Неизвестно"_s, u"!Фрагмент поля: Номер: Неизвестно"_s,
                     u"!Сорт: ID: Неизвестно"_s, u"!Сорт: Название: Неизвестно"_s, u"!Вес НЕТТО: Неизвестно"_s},
         first},
        {"a package without height", -1, std::nullopt, std::nullopt, 7, 20.0, QStringList{u"!Вес НЕТТО: Неизвестно"_s},
         first},
        {"the second weighing", std::nullopt, std::nullopt, std::nullopt, 99, 3.0,
         package + QStringList{u"!Вес НЕТТО: Неизвестно"_s}, u"Группа контейнеров\r\n(Второе взвешивание)"_s},
    };
    for (const Case &k : cases) {
        HreestrConGroupModel g;
        g.fieldId = k.fieldId;
        g.harvLotId = k.lot;
        g.sortId = k.sort;
        g.typeId = k.type;
        g.count = 2;
        g.brutto = k.brutto;
        const auto c = card(storeGroup(g));
        QStringList red;
        for (const QString &v : flat(c->sections()))
            if (v.startsWith(u'!'))
                red << v;
        EXPECT_EQ(red, k.red) << k.name;
        EXPECT_EQ(c->title(), k.title) << k.name;
        // Both a null field and -1 leave the card without its field part, so those cards have 5
        // sections and not 9. The title still tells them apart: -1 belongs to the first weighing
        // and null to the second.
        const bool withField = k.fieldId && *k.fieldId >= 0;
        EXPECT_EQ(c->sections().size(), withField ? 9u : 5u) << k.name;
        if (withField) {
            // The text has no leading «!», so a party that is not known is written out as unknown
            // but not marked red.
            EXPECT_EQ(flat(c->sections()).first(), u"Партия: Неизвестно"_s) << "no party is no fault: " << k.name;
        }
    }
}

TEST_F(TripConGroupCardTest, aGroupThatIsGoneShowsNoDataEvenToAnAdministrator)
{
    setAdmin(true);
    // No group has the id 4242. The title then names no weighing, as there is no field to tell it
    // by.
    const auto c = card(4242);
    EXPECT_EQ(c->group(), std::nullopt);
    EXPECT_EQ(c->title(), u"Группа контейнеров"_s);
    EXPECT_TRUE(c->sections().empty());
    EXPECT_EQ(c->idsText(), std::nullopt);
    // With no group there is no deletion to take back: the call must do nothing and must not
    // report success.
    c->adminClearModDel();
    EXPECT_FALSE(c->isModDeleteCleared());
}

TEST_F(TripConGroupCardTest, anAdministratorSeesTheIdsAndTakesBackARefusedDeletionOnce)
{
    const qint64 id = refusedDeletion();
    const QString refusal = u"Ошибка удаления документа: Группа закрыта"_s;
    // The second member of an error line tells whether its withdrawal is offered. It is false here
    // and becomes true for the same refusal once the user is an administrator.
    EXPECT_EQ(card(id)->errorLines(), (std::vector<ConGroupErrorLine>{{refusal, false}})) << "a weigher cannot take it back";

    setAdmin(true);
    // A card opened from the change log does not offer the way back to it, not even to an
    // administrator.
    EXPECT_FALSE(card(id, true)->showsHistory()) << "opened from the change log";
    const auto c = card(id);
    EXPECT_EQ(c->idsText(), u"Srv: 9001 Local: "_s + QString::number(id));
    EXPECT_TRUE(c->showsHistory());
    EXPECT_EQ(c->errorLines(), (std::vector<ConGroupErrorLine>{{refusal, true}}));
    std::vector<std::tuple<IDocumentType, std::optional<qint64>, qint64>> opened;
    c->openChangeLog = [&](IDocumentType kind, std::optional<qint64> serverId, qint64 localId) {
        opened.emplace_back(kind, serverId, localId);
    };
    c->onHistoryTap();
    EXPECT_EQ(opened, (decltype(opened){{IDocumentType::hreestrConGroup, 9001, id}}));

    // The refused deletion left the group marked as deleted. The withdrawal has to undo two
    // things, the mark on the group and the pending record, and both are checked.
    ASSERT_TRUE(repo->getDocHreestrConGroup(id)->signDel);
    c->adminClearModDel();
    EXPECT_TRUE(c->isModDeleteCleared());
    EXPECT_FALSE(repo->getModDocDeleteFromDoc(id, IDocumentType::hreestrConGroup).has_value());
    EXPECT_FALSE(repo->getDocHreestrConGroup(id)->signDel);
    // The open card keeps the lines it has already read; the card opened on the next line reads
    // the records again and finds none.
    EXPECT_EQ(c->errorLines().size(), 1u) << "the refusal stays until the card is opened again";
    EXPECT_TRUE(card(id)->errorLines().empty());
}

TEST_F(TripConGroupCardTest, aRowTapShowsTheStoredGroupThenReadsBothListsAgain)
{
    HreestrConGroupModel g;
    g.typeId = 5;
    g.count = 2;
    g.brutto = 7;
    g.serverId = 9200;
    const qint64 id = storeGroup(g);
    // This update leaves a pending record for the group, into which the refusal is then written.
    // Here it is an update that is refused, not a deletion.
    docs->updateDocHreestrConGroup(*repo->getDocHreestrConGroup(id), true, 1001, u"test"_s);
    auto update = repo->getModDocUpdateFromDoc(id, IDocumentType::hreestrConGroup);
    ASSERT_TRUE(update);
    update->error = u"Клетка закрыта"_s;
    repo->updateModDocUpdate(*update);
    TripConGroupLists &l = makeLists();
    finish(l.load(true));
    ASSERT_EQ(l.lastRows().size(), 1u);
    ASSERT_EQ(l.lastRows()[0].group.error, u"."_s);
    // The group is added while the card is open. The first list was read before that, so it can
    // show the group only if it is read again after the card closes.
    opener.onCard = [&](OpenConGroupDialog &) { addGroup(70, 5, 1, 8); };
    finish(l.onRowTap(l.lastRows()[0].group));
    ASSERT_EQ(opener.cards.size(), 1u);
    EXPECT_EQ(opener.cards[0]->conGroupId(), id);
    // The row carries a dot as its error, but the card reads the group by its id from the store,
    // where there is no such mark. The refusal itself comes through `errorLines`.
    EXPECT_EQ(opener.cards[0]->group()->error, std::nullopt) << "the row's mark is not the group's";
    EXPECT_EQ(opener.cards[0]->errorLines().size(), 1u);
    EXPECT_EQ(l.firstRows().size(), 1u) << "the lists are read again after the card";
    EXPECT_EQ(nettoReloads, 2) << "once per list, the card's reloads are not initial";
}

TEST_F(TripConGroupCardTest, conGroupRealsKeepOneDecimalAtLeast)
{
    const std::vector<std::pair<double, QString>> cases{
        {12, u"12.0"_s}, {3.5, u"3.5"_s}, {1234.05, u"1234.05"_s}, {0, u"0.0"_s}, {1e6, u"1000000.0"_s}, {-2.25, u"-2.25"_s}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(conGroupCardReal(value), text) << value;
}

using TripConGroupCardViewTest = ShownWindowTest<TripConGroupCardTest, 768>;

TEST_F(TripConGroupCardViewTest, theAdministratorsWithdrawalDisablesItsButtonAndTheHistoryOpensTheLog)
{
    const qint64 id = refusedDeletion();
    // The rights are set before the card is made, for the withdrawal button is offered to an
    // administrator only.
    setAdmin(true);
    WidgetConGroupDialogs shown(*store, window.get());
    const auto c = card(id);
    int logs = 0;
    c->openChangeLog = [&](IDocumentType, std::optional<qint64>, qint64) { ++logs; };
    auto result = startVoid(shown.groupDialog(c));
    ASSERT_TRUE(waitFor([&] { return named(u"vm.conGroupCard.withdraw"_s) != nullptr; }));
    auto *withdraw = named<vw::AppButton>(u"vm.conGroupCard.withdraw"_s);
    ASSERT_TRUE(withdraw && withdraw->isActive());
    QTest::mouseClick(withdraw, Qt::LeftButton);
    settle();
    // The same button is looked at before and after the click, so it has to stay in the dialog and
    // turn inactive, not vanish.
    EXPECT_FALSE(withdraw->isActive()) << "a second withdrawal is impossible";
    EXPECT_FALSE(repo->getModDocDeleteFromDoc(id, IDocumentType::hreestrConGroup).has_value());
    auto *history = named<vw::AppButton>(u"vm.conGroupCard.history"_s);
    ASSERT_TRUE(history);
    QTest::mouseClick(history, Qt::LeftButton);
    settle();
    EXPECT_EQ(logs, 1);
    // The group has no field, so the party, field, lot and variety are absent and section 0 is the
    // package. The label for no data may not be there beside it.
    auto *package = named<QLabel>(u"vm.conGroupCard.section0"_s);
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->text().contains(u"Упаковка: "_s)) << "a second-weighing group shows its package first";
    EXPECT_EQ(named(u"vm.conGroupCard.none"_s), nullptr);
    // The dialog's task must end with the click, and the card must know that it is closed.
    QTest::mouseClick(named(u"vm.conGroupCard.cancel"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result->done; }));
    EXPECT_TRUE(c->closed());
}

// Uses an id that is not stored, since that card shows the one label for no data and a title
// without a weighing, which are quick to compare in both languages.
TEST_F(TripConGroupCardViewTest, theCardSpeaksTheInterfaceLanguage)
{
    struct Case {
        const char *locale;
        QString title, none;
    };
    const std::vector<Case> cases{{"ru_RU", u"Группа контейнеров"_s, u"НЕТ ДАННЫХ"_s},
                                  {"en_US", u"Container group"_s, u"NO DATA"_s}};
    for (const Case &k : cases) {
        // Set before the dialog and the card are made, so both take their texts in the language of
        // this round.
        QLocale::setDefault(QLocale(QString::fromLatin1(k.locale)));
        WidgetConGroupDialogs shown(*store, window.get());
        const auto c = card(4242);
        EXPECT_EQ(c->title(), k.title) << k.locale;
        auto result = startVoid(shown.groupDialog(c));
        ASSERT_TRUE(waitFor([&] { return named(u"vm.conGroupCard.none"_s) != nullptr; })) << k.locale;
        EXPECT_EQ(named<QLabel>(u"vm.conGroupCard.none"_s)->text(), k.none) << k.locale;
        // Closed through the card and not by a click. The task has to finish before the next
        // round, or the search for the label could find the one in the previous language.
        c->cancel();
        ASSERT_TRUE(waitFor([&] { return result->done; }));
        settle();
    }
}

} // namespace
} // namespace vm::test
