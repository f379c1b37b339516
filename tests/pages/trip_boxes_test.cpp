// The boxes of a harvest trip over real stores on a temporary database file:
// the rows of the box table, the removal and bulk creation rules, the box
// dialog's titles and writes, and the overlapping loads and double presses.

#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "indicator/coro_outcome.h"
#include "pages/page_doubles.h"
#include "pages/trip_list_doubles.h"
#include "stores/stores_test_support.h"
#include "ui/page/boxes/trip_box_dialog.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/boxes/trip_box_views.h"
#include "ui/router/page_life.h"
#include "ui/theme/app_themes.h"
#include "ui/ui_test_support.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QLabel>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {

namespace {

// Fixture that runs the box list against a real repo seeded with two lots, one field plan, one
// material, one package type and a short reserve of numbers. makeList builds the list from
// links(), which hands it the stores, recording doubles for dialogs and printing, and trip reads
// that can be held at a gate. Most of the trip's state reaches the list through callbacks into the
// fixture's fields, so a test can change a field between two steps and the same list sees it.
// Counters record what the list calls back.
class TripBoxesTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        // The default locale is global to the process, so TearDown has to put the C locale back or
        // later tests would format under the Russian one.
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        HarvLotModel lot;
        lot.id = 7;
        lot.number = 12;
        lot.description = u"Северный"_s;
        lot.fieldId = 70;
        lot.materialId = 701;
        lot.harvDate = DateTime::fromParts(2024, 9, 1);
        // This lot has no description, and neither a plan for field 71 nor a material 702 is
        // added, so the lookups that go through lot 8 find nothing.
        HarvLotModel bare;
        bare.id = 8;
        bare.number = 13;
        bare.fieldId = 71;
        bare.materialId = 702;
        repo->addHarvLots({lot, bare});
        repo->addHarvPlans({HarvPlanModel{.id = 1, .fieldId = 70, .fieldNum = u"F7"_s, .deptName = u"Отд"_s}});
        MaterialModel wheat;
        wheat.id = 701;
        wheat.matname = u"Пшеница"_s;
        repo->addMaterials({wheat});
        repo->addPackageTypes({PackageTypeModel{.id = 5, .shortName = u"Ящ"_s, .height = 30, .width = 40,
                                                .length = 50, .weight = 0.5}});
        // Just three numbers, 100 to 102, are in reserve. The expected numbers in the tests below
        // follow from this range, and a run of five boxes exhausts it.
        repo->addGlobalDocnumReserve({.min = 100, .max = 102});
        // The rows above went straight into the repo, so the store is reloaded before a test takes
        // its session lists.
        store->reloadAll();
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        sys->reload();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        realReads = std::make_unique<StoreTripPartReads>(*repo);
        // The gated reads keep hold of the real ones, so realReads has to live longer; the member
        // order destroys it after reads.
        reads = std::make_unique<GatedTripReads>(*realReads);
        tripId = repo->addDocHreestrReis(HreestrReisModel{});
        life = std::make_unique<PageLife>(timers);
    }
    void TearDown() override
    {
        // The list goes first because it was built on the page life and on references to the
        // fixture's members. Work still pending is then settled before the base class tears its
        // own part down.
        list.reset();
        life->end();
        settle();
        QLocale::setDefault(QLocale::c());
        SignedInStoresTest::TearDown();
    }

    TripBoxLinks links()
    {
        return TripBoxLinks{.session = SessionLists::of(*store),
                            .docs = *docs,
                            .sys = *sys,
                            .settings = *settingsStore,
                            .reads = *reads,
                            .dialogs = dialogs,
                            .print = print,
                            .opener = opener,
                            .shortSend = [this] { return sendOnce(); },
                            .openChangeLog = [this](IDocumentType, std::optional<qint64> serverId, qint64 id) {
                                changeLogs.push_back({serverId, id});
                            }};
    }
    // Replaces the list of an earlier call, so a reference from that call dangles afterwards.
    // isAdmin is copied here and must be set before the call; the values behind the lambdas are
    // read when the list asks. The parameter hides the member of the same name, hence the explicit
    // this.
    TripBoxList &makeList(DocStatuses status = DocStatuses::laboratory)
    {
        this->status = status;
        TripListContext context;
        context.tripId = [this] { return std::optional(tripId); };
        context.status = [this] { return this->status; };
        context.readonly = [this] { return readonly; };
        context.lockDate = [this] { return lockDate; };
        context.posted = [this] { return posted; };
        context.selectedLot = [this] { return selectedLot; };
        context.listChanged = [this] { ++changes; };
        context.stopPoll = [this] { ++pollStops; };
        context.resumePoll = [this] { ++pollResumes; };
        context.isAdmin = isAdmin;
        list = std::make_unique<TripBoxList>(links(), context, *life);
        return *list;
    }

    // The count goes up before the wait, so a held send is already counted. With holdSends off the
    // task ends without suspending.
    QCoro::Task<> sendOnce()
    {
        ++sends;
        if (holdSends) {
            vw::Completion<bool> gate;
            sendGates.push_back(gate);
            co_await gate;
        }
    }

    // Runs a task to its end and lets follow-up work settle before the caller checks anything. The
    // assertion leaves just this helper, so after a timeout the calling test goes on with the
    // failure recorded. An exception from the task is thrown again here, which makes the test
    // fail.
    template <typename T>
    void finish(QCoro::Task<T> task)
    {
        auto out = startVoid(std::move(task));
        ASSERT_TRUE(waitFor([&] { return out->done; })) << "the task did not finish";
        settle();
        if (out->failure)
            std::rethrow_exception(out->failure);
    }

    // Stores a box directly, past the dialogs and the numbering, and returns its local id. The
    // server id decides what a removal does: a box with one stays as a row flagged deleted, a box
    // without one disappears from the repo.
    qint64 addBox(qint64 number, std::optional<qint64> serverId = std::nullopt, qint64 lotId = 7)
    {
        HreestrBoxModel box;
        box.status = DocStatuses::closed;
        box.zskId = 3;
        box.parentLocalId = tripId;
        box.number = number;
        box.harvLotId = lotId;
        box.typeId = 5;
        box.serverId = serverId;
        return repo->addDocHreestrBox(box);
    }
    // Reads the repo and not the list's rows, so it shows what was stored whether or not the list
    // has reloaded. The order is the repo's, and the tests compare it too.
    QList<qint64> storedNumbers()
    {
        QList<qint64> out;
        for (const HreestrBoxModel &b : repo->getDocHreestrBoxListFromReis(tripId))
            out << b.number;
        return out;
    }
    // Takes the text of requests of whatever kind, so questions and failures appear next to plain
    // messages.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto &r : dialogs.requests)
            out << r.message.text;
        return out;
    }

    // Declared before life, which is built on it, and so destroyed after it.
    FakeTimerFactory timers;
    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<WpDocsStore> docs;
    std::unique_ptr<StoreTripPartReads> realReads;
    std::unique_ptr<GatedTripReads> reads;
    RecordingPageDialogs dialogs;
    RecordingPrint print;
    ScriptedTripDialogs opener;
    std::unique_ptr<PageLife> life;
    std::unique_ptr<TripBoxList> list;
    qint64 tripId = 0;
    DocStatuses status = DocStatuses::laboratory;
    bool readonly = false;
    // Once set, this date makes the list refuse box edit and name the date in its message.
    std::optional<DateTime> lockDate;
    bool posted = false;
    bool isAdmin = false;
    // The lot that the add dialog and the bulk form start with; empty means they start without
    // one.
    std::optional<HarvLotModel> selectedLot;
    int changes = 0, pollStops = 0, pollResumes = 0, sends = 0;
    bool holdSends = false;
    std::vector<vw::Completion<bool>> sendGates;
    std::vector<std::pair<std::optional<qint64>, qint64>> changeLogs;
};

TEST_F(TripBoxesTest, aRowShowsTheBoxItsLotFieldAndMaterial)
{
    const SessionLists session = SessionLists::of(*store);
    struct Case {
        const char *name;
        HreestrBoxModel box;
        QStringList cells;
    };
    // The cells are number, package, lot, field, material, percentage and weight. In the full case
    // lot 7 leads to field 70 and its plan F7, and to material 701, while 1234.6 rounds to 1235. A
    // missing percentage reads as 100%, but a missing weight stays blank and differs from a stored
    // 0. The lot cell keeps its comma when the description or the whole lot is missing.
    const Case cases[] = {
        {"full", HreestrBoxModel{.number = 101, .harvLotId = 7, .typeId = 5, .weight = 1234.6, .percent = 40},
         {u"101"_s, u"Ящ"_s, u"12, Северный"_s, u"F7"_s, u"Пшеница"_s, u"40%"_s, u"1235"_s}},
        {"no percentage, no weight",
         HreestrBoxModel{.number = 102, .harvLotId = 7, .typeId = 5},
         {u"102"_s, u"Ящ"_s, u"12, Северный"_s, u"F7"_s, u"Пшеница"_s, u"100%"_s, u""_s}},
        {"a lot without description, plan or material", HreestrBoxModel{.number = 3, .harvLotId = 8, .typeId = 9, .weight = 0},
         {u"3"_s, u""_s, u"13, "_s, u""_s, u""_s, u"100%"_s, u"0"_s}},
        {"no lot", HreestrBoxModel{.number = 4, .harvLotId = 99, .typeId = 5},
         {u"4"_s, u"Ящ"_s, u", "_s, u""_s, u""_s, u"100%"_s, u""_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tripBoxCells(c.box, session), c.cells) << c.name;
    TripBoxList &boxes = makeList();
    // The row's numeric values have no blank: a missing percentage becomes 100 and a missing
    // weight 0, although the weight cell for the same box is empty.
    const TripBoxRow row = boxes.rowOf(HreestrBoxModel{.number = 5, .harvLotId = 7}, 2);
    EXPECT_EQ(row.percentValue, 100);
    EXPECT_EQ(row.weightValue, 0);
    EXPECT_EQ(row.index, 2);
}

TEST_F(TripBoxesTest, refusedPendingChangesMarkTheirRowsAndTheDialogGetsTheBoxWithoutTheMark)
{
    const qint64 updated = addBox(101, 9001);
    const qint64 removed = addBox(102, 9002);
    addBox(103);
    auto updatedBox = *repo->getDocHreestrBox(updated);
    // Changing a box that has a server id leaves a pending update behind, which the next line
    // fetches. The refusal is then written on that pending record and not on the box.
    docs->updateDocHreestrBox(updatedBox, true, 1001, u"test"_s, false);
    auto update = repo->getModDocUpdateFromDoc(updated, IDocumentType::hreestrBox);
    ASSERT_TRUE(update);
    update->error = u"Нет партии"_s;
    repo->updateModDocUpdate(*update);
    // Removing a box with a server id records a pending deletion, which can be refused in the same
    // way.
    repo->removeDocHreestrBoxList(QList<qint64>{removed});
    auto deletion = repo->getModDocDeleteFromDoc(removed, IDocumentType::hreestrBox);
    ASSERT_TRUE(deletion);
    deletion->error = u"Ящик отгружен"_s;
    repo->updateModDocDelete(*deletion);

    TripBoxList &boxes = makeList();
    finish(boxes.load());
    const std::vector<TripBoxRow> rows = boxes.rows();
    ASSERT_EQ(rows.size(), 3u);
    // The load puts a bare dot in the error of the box it hands out, as a mark for the row. A
    // refused update gives a warning row, a refused deletion a deleted row that cannot be removed
    // again.
    EXPECT_EQ(rows[0].box.error, u"."_s);
    EXPECT_TRUE(rows[0].warning);
    EXPECT_EQ(rows[1].box.error, u"."_s);
    EXPECT_TRUE(rows[1].deleted);
    EXPECT_FALSE(rows[1].removable);
    EXPECT_FALSE(rows[2].warning);
    EXPECT_TRUE(rows[2].removable);
    EXPECT_EQ(repo->getDocHreestrBox(updated)->error, std::nullopt) << "the mark is never stored";
    EXPECT_EQ(changes, 1);

    finish(boxes.onRowTap(rows[0].box));
    ASSERT_EQ(opener.shown.size(), 1u);
    // The mark is taken off before the dialog gets the box, and the real refusal text travels
    // separately through updateError.
    EXPECT_EQ(opener.shown[0]->box()->error, std::nullopt);
    EXPECT_FALSE(opener.shown[0]->readOnly());
    EXPECT_EQ(opener.shown[0]->updateError(), u"Нет партии"_s);
}

TEST_F(TripBoxesTest, theLastLiveBoxIsRemovedOnlyInTheLaboratory)
{
    const qint64 gone = addBox(101, 9001);
    repo->removeDocHreestrBoxList(QList<qint64>{gone});   // flagged deleted: it does not count
    const qint64 last = addBox(102);
    struct Case {
        DocStatuses status;
        bool removed;
    };
    // Both rounds aim at the same box, so the closed one has to come first: it must leave the box
    // stored for the laboratory round to remove.
    for (const Case c : {Case{DocStatuses::closed, false}, Case{DocStatuses::laboratory, true}}) {
        dialogs.requests.clear();
        dialogs.confirmAnswers = {true};
        TripBoxList &boxes = makeList(c.status);
        // Box edit is switched on for the closed trip, so what refuses the removal is the rule
        // about the last box and not the viewing state.
        if (c.status == DocStatuses::closed)
            finish(boxes.onEditTap());
        finish(boxes.load());
        finish(boxes.onRemoveTap(*repo->getDocHreestrBox(last)));
        EXPECT_EQ(repo->getDocHreestrBox(last).has_value(), !c.removed) << (c.removed ? "laboratory" : "closed");
        if (!c.removed) {
            // A single message and no question: the rule is checked before the user is asked, so
            // the scripted answer is not used in this round.
            ASSERT_EQ(dialogs.kinds(), QStringList{u"message"_s});
            EXPECT_EQ(dialogs.requests[0].message.text, u"Существование документа БЕЗ ящиков ЗАПРЕЩЕНО!"_s);
            EXPECT_EQ(dialogs.requests[0].message.title, u"Внимание!"_s);
        } else {
            ASSERT_FALSE(dialogs.requests.empty());
            EXPECT_EQ(dialogs.requests[0].message.text, u"Вы действительно хотите удалить коробку 102?"_s);
            // The one row left is box 101, which is flagged deleted but still listed.
            EXPECT_EQ(boxes.rows().size(), 1u) << "reloaded at once";
            EXPECT_GE(sends, 1);
        }
    }
}

TEST_F(TripBoxesTest, aClosedPostedTripInBoxEditOpensRowsForEditingButRemovesNone)
{
    addBox(101);
    addBox(102);
    posted = true;
    TripBoxList &boxes = makeList(DocStatuses::closed);
    finish(boxes.load());
    // Outside box edit a closed trip's rows open for viewing.
    EXPECT_TRUE(boxes.rows()[0].opensReadOnly);
    EXPECT_FALSE(boxes.rows()[0].removable);
    finish(boxes.onEditTap());
    EXPECT_TRUE(boxes.isBoxEdit());
    // Box edit stops the poll on entry and resumes it on closing, so the two calls have to stay
    // paired.
    EXPECT_EQ(pollStops, 1);
    EXPECT_FALSE(boxes.rows()[0].opensReadOnly);
    // Box edit changes how a row opens but does not lift the ban on removal, which here holds for
    // the posted trip in both modes.
    EXPECT_FALSE(boxes.rows()[0].removable);
    boxes.onEditClose();
    EXPECT_EQ(pollResumes, 1);
    EXPECT_TRUE(boxes.rows()[0].opensReadOnly);

    // Noon on 10 May 2024 must appear in the message as 10.05.2024 12:00:00. That this is the sole
    // request also shows that the first edit tap raised none.
    lockDate = DateTime::fromParts(2024, 5, 10, 12);
    finish(boxes.onEditTap());
    EXPECT_FALSE(boxes.isBoxEdit());
    ASSERT_EQ(dialogs.kinds(), QStringList{u"message"_s});
    EXPECT_EQ(dialogs.requests[0].message.text, u"Редактирование документа запрещено!\r\n(От 10.05.2024 12:00:00)!"_s);
}

TEST_F(TripBoxesTest, theBulkFormAcceptsOnlyCountLotTypeAndAPercentageFromOneToAHundred)
{
    struct Case {
        QString count;
        bool lot, type;
        QString percent;
        bool accepted;
    };
    // The percentage may be left empty, but a typed one must lie from 1 to 100, so 1 and 100 pass
    // while 0 and 101 do not. Count, lot and package type are each required: dropping any one of
    // them refuses the form.
    const Case cases[] = {
        {u"2"_s, true, true, u""_s, true},     {u"2"_s, true, true, u"1"_s, true},
        {u"2"_s, true, true, u"100"_s, true},  {u"2"_s, true, true, u"0"_s, false},
        {u"2"_s, true, true, u"101"_s, false}, {u""_s, true, true, u""_s, false},
        {u"2"_s, false, true, u""_s, false},   {u"2"_s, true, false, u""_s, false},
        {u"0"_s, true, true, u"50"_s, true},
    };
    for (const Case &c : cases) {
        BulkBoxForm form;
        form.countText.set(c.count);
        if (c.lot)
            form.lot.set(HarvLotModel{.id = 7});
        if (c.type)
            form.packageType.set(PackageTypeModel{.id = 5});
        form.percentText.set(c.percent);
        EXPECT_EQ(form.canCreate(), c.accepted) << qPrintable(c.count + u" / " + c.percent);
    }
}

TEST_F(TripBoxesTest, twoNewBoxesTakeTheNextTwoFreeGlobalNumbers)
{
    HreestrBoxModel elsewhere;
    elsewhere.parentLocalId = repo->addDocHreestrReis(HreestrReisModel{});
    elsewhere.number = 100;   // held by a box of another trip: skipped
    repo->addDocHreestrBox(elsewhere);
    // The first lot is number 7 of the fixture, which the script below confirms in the form.
    selectedLot = *repo->getHarvLots().begin();
    TripBoxList &boxes = makeList();
    opener.onBulk = [](BulkBoxForm &form) {
        EXPECT_EQ(form.lot()->id, 7) << "the form starts at the trip's lot";
        form.countText.set(u"2"_s);
        form.packageType.set(PackageTypeModel{.id = 5});
        form.percentText.set(u""_s);
        // The script's result stands for the user's choice: true lets the creation go ahead.
        return form.canCreate();
    };
    finish(boxes.onGenerateTap());
    // The reserve starts at 100, but that number is taken in another trip, so the two boxes get
    // 101 and 102 and use the reserve up.
    EXPECT_EQ(storedNumbers(), (QList<qint64>{101, 102}));
    for (const HreestrBoxModel &b : repo->getDocHreestrBoxListFromReis(tripId)) {
        // An empty percentage is stored as no value, not as 100; the 100% appears when the row is
        // shown.
        EXPECT_EQ(b.percent, std::nullopt);
        EXPECT_EQ(b.harvLotId, 7);
        EXPECT_EQ(b.zskId, 3);
        EXPECT_EQ(b.status, DocStatuses::closed);
    }
    EXPECT_EQ(boxes.rows().size(), 2u);
    // One send covers the whole run, not one per box.
    EXPECT_EQ(sends, 1);
}

// A run the numbering stops keeps the boxes made before, shows the weigher
// why, and the list shows what was stored.
TEST_F(TripBoxesTest, aBulkRunStoppedByTheNumberingIsShownAndTheListStillReloads)
{
    TripBoxList &boxes = makeList();
    opener.onBulk = [](BulkBoxForm &form) {
        // Five boxes against a reserve of three: 100, 101 and 102 are stored and the fourth box
        // finds no number.
        form.countText.set(u"5"_s);
        form.lot.set(HarvLotModel{.id = 7});
        form.packageType.set(PackageTypeModel{.id = 5});
        return true;
    };
    finish(boxes.onGenerateTap());
    EXPECT_EQ(storedNumbers(), (QList<qint64>{100, 101, 102}));
    EXPECT_EQ(boxes.rows().size(), 3u);
    // The boxes made before the stop are still sent, in a single send.
    EXPECT_EQ(sends, 1);
    ASSERT_EQ(dialogs.kinds().count(u"failure"_s), 1);
    EXPECT_TRUE(messageTexts().join(u'|').contains(u"Не достаточно глобального резерва документов!"_s));
}

// A load that waited while a later one finished must not put back the older
// list it had read.
TEST_F(TripBoxesTest, aLoadOvertakenByALaterOneDropsWhatItRead)
{
    addBox(101);
    TripBoxList &boxes = makeList();
    // Holds just the next list read. The task runs at once up to its gate, so the gate exists as
    // soon as startVoid returns, and by then the read has seen box 101 alone.
    reads->holdNextList = true;
    auto first = startVoid(boxes.load());
    ASSERT_EQ(reads->gates.size(), 1u);
    addBox(102);
    // This later load is not held and finds both boxes. Releasing the gate afterwards lets the
    // first load finish with its one-box list, which must not replace the two rows.
    finish(boxes.load());
    ASSERT_EQ(boxes.rows().size(), 2u);
    reads->gates[0].complete(true);
    ASSERT_TRUE(waitFor([&] { return first->done; }));
    EXPECT_EQ(boxes.rows().size(), 2u) << "the older read came back last";
}

TEST_F(TripBoxesTest, aDoubleClickOnCreateStoresOneBoxAndClosesOnce)
{
    TripBoxList &boxes = makeList();
    int closings = 0;
    std::shared_ptr<Outcome<bool>> second;
    opener.onBox = [&](std::shared_ptr<TripBoxDialog> dialog) -> QCoro::Task<> {
        dialog->onClosed = [&](bool) { ++closings; };
        dialog->onPackageTypeChosen(PackageTypeModel{.id = 5});
        reads->holdNextList = true;   // the create's reload waits
        // The task starts on the call, so the box is stored and the reload is waiting when control
        // comes back. The second press therefore falls into the middle of the first.
        QCoro::Task<> press = dialog->onCreateTap();   // runs until the reload waits
        second = startVoid(dialog->onCreateTap());
        // The gate has to be opened before the first press is awaited, or the script would wait
        // for itself.
        reads->gates.back().complete(true);
        co_await std::move(press);
    };
    selectedLot = HarvLotModel{.id = 7};
    finish(boxes.onAddTap());
    EXPECT_EQ(storedNumbers(), QList<qint64>{100});
    EXPECT_EQ(closings, 1);
    // The second press ended by itself, without storing another box or closing the dialog again.
    ASSERT_TRUE(second && second->done);
    ASSERT_EQ(opener.shown.size(), 1u);
    EXPECT_EQ(opener.shown[0]->result(), true);
}

TEST_F(TripBoxesTest, theBoxDialogsTitlesAndWhatEnablesItsButton)
{
    // Set before makeList, which copies it into the context.
    isAdmin = true;
    TripBoxList &boxes = makeList();
    const HreestrBoxModel stored{.id = 4, .serverId = 901, .number = 15, .harvLotId = 7, .typeId = 5, .percent = 50};
    HreestrBoxModel deleted = stored;
    deleted.signDel = true;
    struct Case {
        std::optional<HreestrBoxModel> box;
        bool readOnly;
        QString title;
    };
    // No box gives the adding title. A box that is read-only or flagged deleted gets the plain
    // numbered title, even when the dialog was asked to open for editing; otherwise the title
    // speaks of editing.
    const Case cases[] = {{std::nullopt, false, u"Добавление ящика"_s},
                          {stored, true, u"Ящик №15"_s},
                          {deleted, false, u"Ящик №15"_s},
                          {stored, false, u"Редактирование ящика №15"_s}};
    for (const Case &c : cases)
        EXPECT_EQ(TripBoxDialog(boxes, {c.box, c.readOnly}).title(), c.title);

    TripBoxDialog edit(boxes, {stored, false});
    EXPECT_EQ(edit.idsText(), u"Srv: 901 Local: 4"_s);
    EXPECT_TRUE(edit.showsHistory());
    EXPECT_FALSE(edit.showsNumberField()) << "only for a box with an error";
    EXPECT_EQ(edit.percentText(), u"50"_s);
    EXPECT_TRUE(edit.saveEnabled());
    struct Typed {
        QString text;
        bool enabled;
        QString field;
    };
    // Out-of-range values stay in the field and switch saving off, so 0 and 101 remain visible.
    // Text longer than three digits is cut first: 1000 becomes 100, which is valid again.
    for (const Typed &t : {Typed{u"0"_s, false, u"0"_s}, Typed{u"101"_s, false, u"101"_s}, Typed{u""_s, true, u""_s},
                           Typed{u"1"_s, true, u"1"_s}, Typed{u"1000"_s, true, u"100"_s}}) {
        edit.onPercentTyped(t.text);
        EXPECT_EQ(edit.saveEnabled(), t.enabled) << qPrintable(t.text);
        EXPECT_EQ(edit.percentText(), t.field);
    }
    edit.onQuickPercent(25);
    EXPECT_EQ(edit.percentText(), u"25"_s);

    selectedLot = HarvLotModel{.id = 7};
    TripBoxDialog fresh(boxes, {std::nullopt, false});
    // A new box takes over the trip's selected lot, but it has no package type yet, so it cannot
    // be saved.
    EXPECT_EQ(fresh.lot()->id, 7);
    EXPECT_FALSE(fresh.packageType());
    EXPECT_FALSE(fresh.saveEnabled());
    EXPECT_EQ(fresh.idsText(), std::nullopt);

    // Lot 99 is not among the session's lots. The dialog then holds no lot, and saving stays off
    // although the package type is known.
    TripBoxDialog unknown(boxes, {HreestrBoxModel{.id = 5, .number = 16, .harvLotId = 99, .typeId = 5}, false});
    EXPECT_FALSE(unknown.lot());
    EXPECT_FALSE(unknown.saveEnabled());
}

TEST_F(TripBoxesTest, aSaveWritesTheChoicesAndCommitsANewNumberTakenInTheDialog)
{
    isAdmin = true;
    const qint64 id = addBox(50);
    HreestrBoxModel box = *repo->getDocHreestrBox(id);
    // The stored error is what makes the dialog show the number field.
    box.error = u"Дубль номера"_s;
    repo->updateDocHreestrBox(box, false);
    TripBoxList &boxes = makeList();
    dialogs.confirmAnswers = {true};
    opener.onBox = [](std::shared_ptr<TripBoxDialog> dialog) -> QCoro::Task<> {
        EXPECT_TRUE(dialog->showsNumberField());
        // Takes the first number of the reserve, 100, in place of 50. The choice of lot and
        // percentage follows, and the save writes all three together.
        co_await dialog->onNumberTap();
        EXPECT_EQ(dialog->numberText(), u"100"_s);
        dialog->onLotChosen(HarvLotModel{.id = 8});
        dialog->onPercentTyped(u"75"_s);
        co_await dialog->onSaveTap();
    };
    finish(boxes.onRowTap(*repo->getDocHreestrBox(id)));
    const HreestrBoxModel saved = *repo->getDocHreestrBox(id);
    EXPECT_EQ(saved.number, 100);
    EXPECT_EQ(saved.harvLotId, 8);
    EXPECT_EQ(saved.percent, 75);
    EXPECT_EQ(sys->getCheckedNextGlobalNum(), 101) << "the number was committed by the save";
    EXPECT_EQ(opener.shown[0]->result(), true);
    EXPECT_EQ(sends, 1);
}

TEST_F(TripBoxesTest, afterALoadAShortShareIsTheOnlyAlert)
{
    const qint64 a = addBox(101);
    const qint64 b = addBox(102);
    // Box a has a negative weight and box b none at all, so the conditions for both alerts hold at
    // once. The shortage is reported and the empty box is kept back.
    for (const auto &[id, weight] : {std::pair{a, -3.0}, std::pair{b, 0.0}}) {
        HreestrBoxModel box = *repo->getDocHreestrBox(id);
        box.weight = weight;
        repo->updateDocHreestrBox(box, false);
    }
    TripBoxList &boxes = makeList();
    finish(boxes.load(true));
    ASSERT_EQ(messageTexts(), QStringList{u"Не достаточно веса для распределения по ящикам!"_s});
    dialogs.requests.clear();
    HreestrBoxModel box = *repo->getDocHreestrBox(a);
    // With the negative weight gone, box b at 0 is the remaining reason, and now its alert
    // appears.
    box.weight = 10;
    repo->updateDocHreestrBox(box, false);
    finish(boxes.load(true));
    EXPECT_EQ(messageTexts(), QStringList{u"У вас создан пустой ящик. Рекомендуется удалить!"_s});
}

// The dialogs on screen, pressed with QTest.
class TripBoxViewTest : public ShownWindowTest<TripBoxesTest, 768> {
protected:
    void SetUp() override
    {
        // The base class has to run first, since the dialogs need its store and window.
        ShownWindowTest::SetUp();
        shown = std::make_unique<WidgetTripListDialogs>(SessionLists::of(*store), window.get());
        // Dialogs now open as real widgets, while the opener still records them, so tests can
        // reach both the widget and the object behind it.
        opener.forward = shown.get();
    }

    std::unique_ptr<WidgetTripListDialogs> shown;
};

TEST_F(TripBoxViewTest, theBoxDialogRefusesBadPercentagesTakesAQuickOneAndSavesOnceOnADoubleClick)
{
    const qint64 id = addBox(101);
    TripBoxList &boxes = makeList();
    finish(boxes.load());
    // Started without waiting for the end, because the task stays open as long as the dialog is on
    // screen.
    auto open = startVoid(boxes.onRowTap(boxes.rows()[0].box));
    ASSERT_TRUE(waitFor([&] { return named(u"vm.tripBox.percent"_s) != nullptr; }));
    auto *percent = named<vw::AppTextFieldContent>(u"vm.tripBox.percent"_s);
    auto *save = named<vw::AppButton>(u"vm.tripBox.save"_s);
    ASSERT_TRUE(percent && save);
    EXPECT_EQ(opener.shown[0]->title(), u"Редактирование ящика №101"_s);
    EXPECT_TRUE(save->isActive());
    // The stored box has no percentage, so typing starts in an empty field. The digits 101 are
    // taken and the 4 is refused, which leaves a value over 100 that blocks saving and shows the
    // reason.
    QTest::keyClicks(percent->field()->lineEdit(), u"1014"_s);
    EXPECT_EQ(percent->field()->text(), u"101"_s) << "a fourth digit is not taken";
    EXPECT_FALSE(save->isActive());
    QStringList shownTexts;
    for (const QLabel *label : percent->findChildren<QLabel *>())
        if (label->isVisible())
            shownTexts << label->text();
    EXPECT_TRUE(shownTexts.contains(u"Значение не может быть больше 100%"_s)) << qPrintable(shownTexts.join(u'|'));
    auto *suffix = named<QLabel>(u"vm.tripBox.percentSuffix"_s);
    ASSERT_TRUE(suffix) << "the field shows its \"%\" sign";
    EXPECT_EQ(suffix->text(), u"%"_s);
    // Both rectangles are mapped to the window, since the sign and the line edit may have
    // different parents and their own coordinates would not compare.
    const QRect sign(suffix->mapTo(window.get(), QPoint()), suffix->size());
    const QRect field(percent->field()->lineEdit()->mapTo(window.get(), QPoint()), percent->field()->lineEdit()->size());
    EXPECT_TRUE(field.contains(sign.center()) && sign.right() <= field.right() && sign.left() > field.center().x())
        << "inside the field, at its right edge";
    QTest::mouseClick(named<vw::AppButton>(u"vm.tripBox.percent25"_s), Qt::LeftButton);
    EXPECT_EQ(percent->field()->text(), u"25"_s);
    EXPECT_TRUE(save->isActive());
    // Two presses with no wait between them, as in a double click.
    save->press();
    save->press();
    ASSERT_TRUE(waitFor([&] { return open->done; }));
    settle();
    EXPECT_EQ(repo->getDocHreestrBox(id)->percent, 25);
    EXPECT_EQ(opener.shown[0]->result(), true);
    EXPECT_EQ(named(u"vm.tripBox.percent"_s), nullptr) << "the dialog closed";
    EXPECT_EQ(repo->getDocHreestrBoxListFromReis(tripId).size(), 1);
}

TEST_F(TripBoxViewTest, theBulkDialogCreatesOnlyWithAnAcceptedPercentage)
{
    // With the lot given, the form still lacks a count and a package type, so the button starts
    // inactive.
    selectedLot = HarvLotModel{.id = 7};
    TripBoxList &boxes = makeList();
    auto run = startVoid(boxes.onGenerateTap());
    ASSERT_TRUE(waitFor([&] { return named(u"vm.tripBulk.count"_s) != nullptr; }));
    auto *create = named<vw::AppButton>(u"vm.tripBulk.create"_s);
    ASSERT_TRUE(create);
    EXPECT_FALSE(create->isActive());
    QTest::keyClicks(named<vw::AppTextFieldContent>(u"vm.tripBulk.count"_s)->field()->lineEdit(), u"2"_s);
    // Sets the type on the recorded form and not through a picker; the button on screen has to
    // follow the form.
    opener.forms[0]->packageType.set(PackageTypeModel{.id = 5});
    EXPECT_TRUE(create->isActive()) << "an empty percentage is accepted";
    QTest::keyClicks(named<vw::AppTextFieldContent>(u"vm.tripBulk.percent"_s)->field()->lineEdit(), u"0"_s);
    EXPECT_FALSE(create->isActive());
    // The quick button replaces the refused 0 instead of adding to it, which makes the form
    // acceptable again.
    QTest::mouseClick(named<vw::AppButton>(u"vm.tripBox.percent50"_s), Qt::LeftButton);
    EXPECT_EQ(named<vw::AppTextFieldContent>(u"vm.tripBulk.percent"_s)->field()->text(), u"50"_s);
    ASSERT_TRUE(create->isActive());
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return run->done; }));
    settle();
    // No other box holds a number here, so the run starts at the bottom of the reserve.
    EXPECT_EQ(storedNumbers(), (QList<qint64>{100, 101}));
    for (const HreestrBoxModel &b : repo->getDocHreestrBoxListFromReis(tripId))
        EXPECT_EQ(b.percent, 50);
}

} // namespace
} // namespace vm::test
