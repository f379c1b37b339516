// The boxes an internal movement carries: the barcode field, the box list
// page, removal, box editing of a closed movement, the error panel's driver
// registry repair, and the template a new movement copies; over real stores
// on a temporary database file, fake time and the stand-in server; the view's
// box card offscreen.

#include "domain/repository/rfid_repository.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "page_doubles.h"
#include "quiet_scale.h"
#include "stores/stores_test_support.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/docs_concrete_inmove/inmove_page.h"
#include "ui/page/docs_concrete_inmove/inmove_page_controller.h"
#include "ui/ui_test_support.h"
#include "ui/widget/app_weighing_form.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Answers at once with no data, so the RFID store works but brings in no box. The numbers in these
// tests come from the barcode field, the box list page or the database.
class InmoveBoxesRfid final : public RfidRepository {
public:
    QCoro::Task<std::optional<RfidLastData>> getLastData() override { co_return std::nullopt; }
    QCoro::Task<> realoadSettings() override { co_return; }
};

// The values that the stored movement and its fitting boxes share. A box is refused, or offered
// with a warning, when it departs from one of them.
constexpr qint64 kSender = 85, kReceiver = 86, kLot = 1, kAgn = 41, kFond = 42;

// Fixture for the controller tests. SetUp fills both the database and the in-memory lists,
// stored() writes a movement with its boxes, and open() starts a page on it. Dialogs, timers,
// clipboard, printing and page openings are doubles, so a test decides the answers and when time
// passes.
class InmoveBoxesTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        // Runs first because the stores built below take the collections, the settings and the
        // signed-in user that the base class prepares.
        SignedInStoresTest::SetUp();
        // Fixes "now" at noon on 10 May 2024, after the stock boxes of 8 May and the stored
        // movements of 9 May.
        clock.set(DateTime::fromParts(2024, 5, 10, 12));
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        journal = std::make_shared<WpDocsInmoveStore>(collections(), store, sys, settingsStore);
        rfid = std::make_shared<RfidStore>(store, std::make_shared<InmoveBoxesRfid>());

        // The user is an observable value: it is copied, changed and set back whole. The tests
        // that need an administrator repeat this pattern.
        PersonModel me = *store->currentUser.value();
        me.signDocs = true;
        store->currentUser.set(me);
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = 3;
        wp.useLots = true;   // boxes, always
        store->currentWp.set(wp);
        store->transportList.assign({TechModel{.id = 11, .regnumb = u"А123ВС"_s, .isTransport = true}});
        store->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр"_s}});
        store->storeoperList.assign({StoreoperModel{.id = 2420, .opername = u"Расход"_s},
                                     StoreoperModel{.id = 2421, .opername = u"Приход"_s, .signInc = true}});
        store->storeList.assign({StoreModel{.id = kSender, .stNum = u"Склад 1"_s},
                                 StoreModel{.id = kReceiver, .stNum = u"Склад 2"_s}});
        store->materialList.assign({MaterialModel{.id = 91, .matname = u"Пшеница 3 кл"_s, .cropId = 5}});
        store->agnList.assign({AgnlistModel{.id = kAgn, .agnName = u"Хозяйство"_s},
                               AgnlistModel{.id = 44, .agnName = u"Сосед"_s}});
        store->fondList.assign({FondModel{.id = kFond, .fndName = u"Семенной"_s},
                                FondModel{.id = 43, .fndName = u"Продовольственный"_s}});
        // The second lot is a copy that differs in id and number only, so a refusal for "another
        // lot" cannot come from the material or the field.
        HarvLotModel lot;
        lot.id = kLot;
        lot.number = 12;
        lot.materialId = 91;
        lot.fieldId = 7;
        lot.description = u"Участок у реки"_s;
        HarvLotModel otherLot = lot;
        otherLot.id = 2;
        otherLot.number = 13;
        store->harvLotList.assign({lot, otherLot});
        // Gives field 7 its readable number. The box table's third column shows it for a box whose
        // lot lies on that field.
        store->harvPlanList.assign({HarvPlanModel{.fieldId = 7, .fieldNum = u"П-7"_s}});
        // One box of this type adds 40 to the tare. A box with 500 of grain therefore weighs 540
        // gross, the figure the weight tests expect.
        const std::vector<PackageTypeModel> types{PackageTypeModel{.id = 2, .shortName = u"Ящик 40"_s, .weight = 40}};
        // Types and boxes go both into the database and into the store's lists, and the two must
        // stay alike: a box present in one place only would be known to some lookups and unknown
        // to others.
        repo->addPackageTypes(QList<PackageTypeModel>(types.begin(), types.end()));
        store->packageTypeList.assign(types);
        // 70001 and 70002 fit the stored movement. Each of the others departs from it in one
        // respect: 70003 in lot, 70004 in store, 70005 in owner and 70006 in fund. The message
        // tests depend on this, so a new box should also differ in a single value.
        const std::vector<BoxModel> boxes{
            stockBox(70001, kSender, kLot, kAgn, kFond, 500), stockBox(70002, kSender, kLot, kAgn, kFond, 480),
            stockBox(70003, kSender, 2, kAgn, kFond, 500),    stockBox(70004, kReceiver, kLot, kAgn, kFond, 500),
            stockBox(70005, kSender, kLot, 44, kFond, 500),   stockBox(70006, kSender, kLot, kAgn, 43, 500)};
        repo->addBoxes(QList<BoxModel>(boxes.begin(), boxes.end()));
        store->boxList.assign(boxes);
        IreestrModel shiftJournal;
        shiftJournal.zskId = 3;
        shiftJournal.wshiftId = 1;
        shiftJournal.docDate = clock.now();
        // stored() writes this id into its movements, so the journal has to exist before any of
        // them is created.
        journalId = repo->addDocIreestr(shiftJournal);
        // A closed movement is attached to a driver registry, which takes a number.
        collections::DocModel registryKind;
        registryKind.id = 4;
        registryKind.doctype = 81;
        registryKind.docpref = u"Р"_s;
        registryKind.unitName = numbering_kind::dreestr();
        repo->addDocs({registryKind});
        repo->addDocnumReserve({.doctype = 81, .docpref = registryKind.docpref, .min = 500, .max = 900});
        // The system store was created before these rows were written, so it is told to read them
        // now.
        sys->reload();
        routes.stand(pages, {u"/box_list"_s, u"/docs_concrete_new_party"_s});
    }

    static BoxModel stockBox(qint64 number, qint64 storage, qint64 lot, qint64 agn, qint64 fond, double weight)
    {
        // The id follows from the number, so 70003 gets id 3. The weight is the grain alone; the
        // box's own 40 comes from type 2.
        return BoxModel{.id = number - 70000, .zskId = 3, .number = number, .typeId = 2, .weight = weight,
                        .bruttoDate = DateTime::fromParts(2024, 5, 8), .storageId = storage, .materialId = 91,
                        .harvLotId = lot, .agnId = agn, .fondId = fond};
    }

    MovePageLinks links()
    {
        // The page receives references into this fixture, and the lambda captures it, so a page
        // must be destroyed before the fixture is. The tests ensure this by keeping the page in a
        // local variable.
        return MovePageLinks{*store, *docs, *sys, *journal, *settingsStore, rfid.get(),
                             PageSeams{*dialogs, print, clipboard, clock, *timers}, navigator, [this] {
                                 IntroduceLinks l;
                                 l.docs = docs;
                                 l.currentUser = &store->currentUser;
                                 l.clock = sharedClock();
                                 return l;
                             }};
    }

    // A stored movement of lot 1 from store 85, owner 41, fund 42, with boxes.
    InmoveModel stored(DocStatuses status, std::vector<qint64> boxNumbers = {},
                       std::optional<DateTime> lockDate = std::nullopt)
    {
        InmoveModel d;
        // -1 stands for a movement not stored yet. The real id comes back from the repository
        // further down and is put into the model before the boxes are written, because they refer
        // to it as their parent.
        d.id = -1;
        d.status = status;
        d.docNum = 310;
        d.docDate = DateTime::fromParts(2024, 5, 9);
        d.transportId = 11;
        d.driverId = 31;
        d.wshiftId = 1;
        d.userId = 1001;
        d.materialId = 91;
        d.harvLotId = kLot;
        d.stFromId = kSender;
        d.stToId = kReceiver;
        d.partyAgnId = kAgn;
        d.partyFondId = kFond;
        d.stoperFromId = 2420;
        d.stoperToId = 2421;
        d.ireestrLocalId = journalId;
        d.lockDate = lockDate;
        // Puts the movement in box mode. While it is in work, its weights then follow from its
        // boxes, so no weights are set here.
        d.switchToBox = true;
        d.id = repo->addDocInmove(d);
        // The boxes are written directly to the database, bypassing the page's checks. A test can
        // therefore start from a list that the barcode field might have refused.
        for (const qint64 number : boxNumbers) {
            InmoveBoxModel b;
            b.id = -1;
            b.status = DocStatuses::closed;
            b.parentLocalId = d.id;
            b.boxNumber = number;
            repo->addDocInmoveBox(b);
        }
        return d;
    }

    std::unique_ptr<DocsConcreteInmovePageController> open(const InmoveModel &doc, QVariantMap args = {})
    {
        // The movement travels by value as a route argument, beside anything the caller adds, such
        // as "readonly".
        args.insert(u"inmoveDoc"_s, QVariant::fromValue(doc));
        auto page = std::make_unique<DocsConcreteInmovePageController>(links(), RouteArgs(std::move(args)));
        page->start();
        // Lets the loading that start() sets off finish, so a test can read the rows and weights
        // as soon as it has the page.
        settle();
        return page;
    }

    QList<qint64> storedNumbers(qint64 docId) const
    {
        // Reads the database instead of the page, so an expectation on this list proves that a
        // change was stored and not merely displayed.
        QList<qint64> out;
        for (const InmoveBoxModel &b : repo->getDocInmoveBoxListFromReis(docId))
            out << b.boxNumber;
        return out;
    }

    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpDocsInmoveStore> journal;
    std::shared_ptr<RfidStore> rfid;
    // Records each dialog and answers it from a prepared list, which lets a test check the text as
    // well as the effect of the answer.
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    RecordingPrint print;
    FakeClipboard clipboard;
    // Time passes for these timers only through advanceMs, which makes the reading delay testable
    // to the millisecond without real waiting.
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    RecordingRoutes routes;
    // Must stay below services and pages: members are initialised in the order of declaration, and
    // the navigator is built from references to both.
    Navigator navigator{services, pages};
    qint64 journalId = -1;
};

// A new movement copies the template the journal passes: a movement's lot,
// owner, load and box switch; a receipt's owner through its order (none when
// the order is unknown), never its stores while more than one is offered.
TEST_F(InmoveBoxesTest, aNewMovementCopiesItsTemplate)
{
    // The owner and the fund of a receipt's template can be found through this order only, because
    // the receipt itself names neither.
    const ProdOrderModel order{.id = 61, .agnId = kAgn, .fondId = kFond};
    store->prodOrderList.assign({order});
    // Owner 44 and fund 43 differ on purpose from the order's 41 and 42, so a value taken from the
    // wrong source would show.
    const InmoveModel movement{.materialId = 91,
                               .transportId = 11,
                               .driverId = 31,
                               .partyFondId = 43,
                               .partyAgnId = 44,
                               .harvLotId = kLot,
                               .switchToBox = true};
    const ProdIncomeModel receipt{.materialId = 91, .transportId = 11, .prodOrderId = order.id};
    // Order 62 is not in the list, so the lookup fails. Owner and fund must then stay empty while
    // the transport and the material are still copied.
    const ProdIncomeModel receiptOfUnknownOrder{.materialId = 91, .transportId = 11, .prodOrderId = 62};
    struct Case {
        const char *name;
        QVariantMap args;
        std::optional<qint64> transport, driver, lot, material, agn, fond;
        bool switchToBox;
    };
    const Case cases[] = {
        {"a movement's template", {{u"inmoveDocTemplate"_s, QVariant::fromValue(movement)}}, 11, 31, kLot, 91, 44, 43,
         true},
        {"a receipt's template", {{u"prodIncomeDocTemplate"_s, QVariant::fromValue(receipt)}}, 11, std::nullopt,
         std::nullopt, 91, kAgn, kFond, false},
        {"a receipt's template of an unknown order",
         {{u"prodIncomeDocTemplate"_s, QVariant::fromValue(receiptOfUnknownOrder)}}, 11, std::nullopt, std::nullopt, 91,
         std::nullopt, std::nullopt, false},
    };
    // Reduces a choice to its id, with an empty choice becoming an empty optional, so one
    // comparison covers both "chosen" and "not chosen".
    const auto idOf = [](const auto &item) { return item ? std::optional<qint64>(item->id) : std::nullopt; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap args = c.args;
        args.insert(u"parentId"_s, journalId);
        // Built by hand because open() passes a stored movement as "inmoveDoc", whereas a new one
        // starts from its parent journal and a template.
        auto page = std::make_unique<DocsConcreteInmovePageController>(links(), RouteArgs(std::move(args)));
        page->start();
        settle();
        EXPECT_TRUE(page->isTemplate);
        EXPECT_EQ(idOf(page->vehicles.transport.value()), c.transport);
        EXPECT_EQ(idOf(page->vehicles.driver.value()), c.driver);
        EXPECT_EQ(idOf(page->selectedHarvLot.value()), c.lot);
        EXPECT_EQ(idOf(page->selectedMaterial.value()), c.material);
        EXPECT_EQ(idOf(page->selectedAgn.value()), c.agn);
        EXPECT_EQ(idOf(page->selectedFond.value()), c.fond);
        EXPECT_EQ(page->switchToBox.value(), c.switchToBox);
        // Both sides stay empty: the store list holds two stores, so there is no single one to
        // fill in by itself.
        EXPECT_FALSE(page->selectedStoreFrom.value());
        EXPECT_FALSE(page->selectedStoreTo.value());
        page->close();
    }
}

// Each number typed: what the field says, whether "Всё равно добавить" is
// offered, and whether the reading delay adds the box by itself.
TEST_F(InmoveBoxesTest, theReadingDelayAddsOnlyABoxOfTheMovementsLotStoreOwnerAndFund)
{
    struct Case {
        const char *name;
        QString typed;
        QString message;
        bool forceAdd;
        bool added;
    };
    // Adding anyway is offered for an unknown number and for a wrong store, owner or fund, but not
    // for a duplicate, another lot or a number too large. The largest signed 64-bit value is
    // 9223372036854775807, and the "past 64 bits" case is one above it. It shares its message with
    // an unknown box, but without the offer.
    const Case cases[] = {
        {"a box that fits", u"70002"_s, QString(), false, true},
        {"already listed", u"70001"_s, u"Ящик с данным номером уже присутствует в списке!"_s, false, false},
        {"not in stock", u"99999"_s, u"Ящик с данным номером НЕ СУЩЕСТВУЕТ!"_s, true, false},
        {"another lot", u"70003"_s, u"Ящик принадлежит другому лоту!"_s, false, false},
        {"another store", u"70004"_s, u"Ящик расположен на другом складе!"_s, true, false},
        {"another owner", u"70005"_s, u"Принадлежность ящика не совпадает с выбранной!"_s, true, false},
        {"another fund", u"70006"_s, u"Фонд ящика не совпадает с выбранным!"_s, true, false},
        // Digits beyond what a box number can hold are no box at all: never a box "0".
        {"past 64 bits", u"9223372036854775808"_s, u"Ящик с данным номером НЕ СУЩЕСТВУЕТ!"_s, false, false},
        {"a long scan", u"12345678901234567890123456789012"_s, u"Ящик с данным номером НЕ СУЩЕСТВУЕТ!"_s, false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh movement for each case. On a shared one, a box added by an earlier case would
        // turn up as "already listed" in a later one.
        const InmoveModel doc = stored(DocStatuses::inWork, {70001});
        auto page = open(doc);
        ASSERT_EQ(page->boxRows.value().size(), 1u);
        page->onBoxBarcodeNumberChanged(c.typed);
        EXPECT_EQ(page->boxBarcodeError.value(), c.message);
        // The validator, asked directly, must give the same text as the error stored by the change
        // handler; otherwise the field could show one reason while the page acts on another.
        EXPECT_EQ(page->boxBarcodeNumberValidator(c.typed), c.message);
        EXPECT_EQ(page->boxBarcodeForceAdd.value(), c.forceAdd);
        EXPECT_EQ(page->boxBarcodeRejected.value(), !c.message.isEmpty());
        // 299 ms is the last moment before the delay ends. The single millisecond further down
        // completes 300, and only a box that fits is added by it.
        timers->advanceMs(299);
        settle();
        EXPECT_EQ(storedNumbers(doc.id).size(), 1) << "nothing before the delay has passed";
        timers->advanceMs(1);
        settle();
        EXPECT_EQ(storedNumbers(doc.id).size(), c.added ? 2 : 1);
        // A box that fits has already been added by the delay and the field is empty, so Enter
        // adds no second copy and the count stays 2. A box offered anyway joins now, and the
        // refused ones still do not.
        runVoid(page->onAddNotexistsBoxTap());   // Enter
        EXPECT_EQ(storedNumbers(doc.id).size(), c.added || c.forceAdd ? 2 : 1);
        if (c.added) {
            EXPECT_EQ(page->boxBarcodeText.value(), QString()) << "the field is emptied for the next scan";
            EXPECT_EQ(page->boxRows.value().size(), 2u);
        }
        // The page is closed before the next case opens its own, because they share the stores and
        // the fake timers.
        page->close();
    }
}

TEST_F(InmoveBoxesTest, theWeightsOfABoxMovementAreStoredAsAutomatic)
{
    const InmoveModel doc = stored(DocStatuses::inWork, {70001});
    auto page = open(doc);
    // 500 of grain plus the 40 of the box type. The movement was stored without weights, so this
    // figure can only come from the box.
    ASSERT_EQ(page->brutto.value(), 540.0);
    // Establishes that the scale supplied nothing, so the automatic input type checked below is
    // due to the box mode.
    ASSERT_FALSE(page->scaleBrutto.value()) << "no weight came from the scale";
    const auto applied = run(page->onApplyTap(u"AppButton.apply"_s));
    ASSERT_TRUE(valueOf(applied));
    // Reads the movement back from the database, because the input types matter as stored values.
    const auto saved = repo->getDocInmove(doc.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->brutto, 540.0);
    EXPECT_EQ(saved->bruttoInputType, InputType::automatic);
    EXPECT_EQ(saved->taraInputType, InputType::automatic);
    page->close();
}

TEST_F(InmoveBoxesTest, aBoxAddedAnywayWeighsNothingAndMarksTheWeightsUnknown)
{
    const InmoveModel doc = stored(DocStatuses::inWork, {70001});
    auto page = open(doc);
    // In work the boxes give the weights: 500 of grain in a 40 kg box.
    EXPECT_EQ(page->netto.value(), 500.0);
    EXPECT_EQ(page->tara.value(), 40.0);
    EXPECT_EQ(page->brutto.value(), 540.0);
    EXPECT_FALSE(page->hasUnknownBoxWeight.value());
    // Kept so that the later check can ask for growth instead of an exact count; how many
    // notifications one added box causes is left open.
    const int notified = page->boxListNotifier.value();

    // The timers are not advanced in this test, so the box joins through the explicit tap and not
    // through the reading delay.
    page->onBoxBarcodeNumberChanged(u"99999"_s);
    ASSERT_TRUE(page->boxBarcodeForceAdd.value());
    runVoid(page->onAddNotexistsBoxTap());
    // The unknown box is appended after the existing one, and the row indexes used below rely on
    // that order.
    EXPECT_EQ(storedNumbers(doc.id), (QList<qint64>{70001, 99999}));
    EXPECT_TRUE(page->hasUnknownBoxWeight.value());
    EXPECT_EQ(page->brutto.value(), 540.0) << "an unknown box adds nothing";
    EXPECT_GT(page->boxListNotifier.value(), notified);
    EXPECT_EQ(page->boxTable.rows().size(), 2u);
    // Box 99999 is not in stock, so no lot can be found for it and the column shows a placeholder.
    // The known box in row 0 reads its lot's number and description, and then its field.
    EXPECT_EQ(page->boxTable.rows()[1].textAt(1), u"??"_s);
    EXPECT_EQ(page->boxTable.rows()[0].textAt(1), u"12, Участок у реки"_s);
    EXPECT_EQ(page->boxTable.rows()[0].textAt(2), u"П-7"_s);

    // A box of another lot is never added, not even anyway.
    page->onBoxBarcodeNumberChanged(u"70003"_s);
    EXPECT_FALSE(page->boxBarcodeForceAdd.value());
    runVoid(page->onAddNotexistsBoxTap());
    EXPECT_EQ(storedNumbers(doc.id).size(), 2);
    page->close();
}

TEST_F(InmoveBoxesTest, theBoxListPageGetsTheFormAndTheListedNumbersAndItsChoiceJoins)
{
    const InmoveModel doc = stored(DocStatuses::inWork, {70001});
    // One page serves both cases. Cancelling changes nothing, so in the second case the excluded
    // numbers are still just 70001.
    auto page = open(doc);
    struct Case {
        const char *name;
        QVariant result;
        QList<qint64> after;
    };
    // 70006 belongs to another fund, yet it joins along with 70002: a choice made on the list page
    // goes through without the fund question that the barcode field raises.
    const Case cases[] = {
        {"cancelled", QVariant(), {70001}},
        {"two chosen", QVariant::fromValue(QList<qint64>{70002, 70006}), {70001, 70002, 70006}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that openings[0] is the opening of this case and not that of the previous
        // one.
        routes.openings.clear();
        routes.results = {c.result};
        runVoid(page->onAddBoxesTap());
        ASSERT_EQ(routes.names(), QStringList{u"/box_list"_s});
        const QVariantMap &args = routes.openings[0].args;
        // The list page is narrowed to the movement's own sender, owner, fund and lot, and it gets
        // the numbers already listed so that it can leave them out.
        EXPECT_EQ(args.value(u"storeIdFilter"_s).toLongLong(), kSender);
        EXPECT_EQ(args.value(u"partyAgnId"_s).toLongLong(), kAgn);
        EXPECT_EQ(args.value(u"partyFondId"_s).toLongLong(), kFond);
        EXPECT_EQ(args.value(u"lotId"_s).toLongLong(), kLot);
        EXPECT_EQ(args.value(u"excludeNumbers"_s).value<QList<qint64>>(), QList<qint64>{70001});
        EXPECT_EQ(storedNumbers(doc.id), c.after);
        EXPECT_EQ(page->boxRows.value().size(), std::size_t(c.after.size()));
    }
    page->close();
}

TEST_F(InmoveBoxesTest, aReloadAskedForWhileTheBoxListIsOpenRunsOnceItCloses)
{
    const InmoveModel doc = stored(DocStatuses::inWork, {70001});
    auto page = open(doc);
    auto adding = startVoid(page->onAddBoxesTap());   // the stand-in stays open
    settle();
    ASSERT_EQ(navigator.depth(), 1);
    // Another place adds a box meanwhile and the session says so.
    InmoveBoxModel elsewhere;
    elsewhere.id = -1;
    elsewhere.parentLocalId = doc.id;
    elsewhere.boxNumber = 70002;
    // Written straight to the database, so the page cannot know of the box until it reloads. That
    // is why the row count is still 1 in the check below.
    repo->addDocInmoveBox(elsewhere);
    auto reload = startVoid(page->reloadBoxList());
    settle();
    EXPECT_FALSE(reload->done) << "no reload while the list is open";
    EXPECT_EQ(page->boxRows.value().size(), 1u);
    // Closes the list page without a choice. This ends the adding call, and the reload that waited
    // behind it can run.
    navigator.pop();
    // Both must finish: the adding call returns from the closed page, and the postponed reload
    // completes instead of being dropped.
    EXPECT_TRUE(waitFor([&] { return adding->done && reload->done; }, 5000));
    EXPECT_EQ(page->boxRows.value().size(), 2u) << "the reload asked for meanwhile ran afterwards";
    page->close();
}

TEST_F(InmoveBoxesTest, theRowsRemoveActionFollowsTheStatusAndTheBoxEditing)
{
    struct Case {
        const char *name;
        DocStatuses status;
        bool admin, boxEdit, readonly;
        vw::Icon action;
    };
    // Deletion is offered in work, and in a closed movement while its boxes are being edited. A
    // draft, a closed movement outside editing and a read-only page each get the neutral icon.
    const Case cases[] = {
        {"in work", DocStatuses::inWork, false, false, false, vw::Icon::Delete},
        {"draft", DocStatuses::draft, false, false, false, vw::Icon::MoreVert},
        {"closed", DocStatuses::closed, true, false, false, vw::Icon::MoreVert},
        {"closed, boxes edited", DocStatuses::closed, true, true, false, vw::Icon::Delete},
        {"read-only in work", DocStatuses::inWork, false, false, true, vw::Icon::MoreVert},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every case, including to false, because the user lives in the shared store and an
        // administrator would otherwise carry over into the next case.
        PersonModel me = *store->currentUser.value();
        me.signAdmin = c.admin;
        store->currentUser.set(me);
        QVariantMap args;
        if (c.readonly)
            args.insert(u"readonly"_s, true);
        auto page = open(stored(c.status, {70001, 70002}), args);
        if (c.boxEdit)
            runVoid(page->onBoxEdit());
        ASSERT_EQ(page->boxTable.rows().size(), 2u);
        for (const vw::TableRow &row : page->boxTable.rows()) {
            EXPECT_EQ(row.actionIcon, c.action);
            // The icon and the handler go together: a row that shows the neutral icon has no
            // handler, so a tap on it can do nothing.
            EXPECT_EQ(bool(row.onActionTap), c.action == vw::Icon::Delete);
        }
        // Box editing is offered when three things hold: the movement is closed, the user is an
        // administrator and the page is not read-only.
        EXPECT_EQ(page->boxEditOffered(), c.status == DocStatuses::closed && c.admin && !c.readonly);
        page->close();
    }
}

TEST_F(InmoveBoxesTest, removingABoxAsksAndTheLastBoxOfAnEditedClosedMovementStays)
{
    // Administrator rights are needed for the second half, where the boxes of a closed movement
    // are edited.
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    const InmoveModel working = stored(DocStatuses::inWork, {70001, 70002});
    auto page = open(working);
    // The answers are used in order: the first removal is declined and the second one confirmed.
    dialogs->confirmAnswers = {false, true};
    page->boxTable.rows()[0].onActionTap();   // declined
    settle();
    // Still two in the database, so the row is not removed before the question has been answered.
    EXPECT_EQ(storedNumbers(working.id).size(), 2);
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].message.title, u"Удалить?"_s);
    EXPECT_EQ(dialogs->requests[0].message.text, u"Вы действительно хотите исключить коробку №70001 из перемещения?"_s);
    // Calls the handler directly and waits for it to finish, so no settling is needed before the
    // database is read.
    runVoid(page->onBoxRowRemoveTap(page->boxRows.value()[0]));
    EXPECT_EQ(storedNumbers(working.id), QList<qint64>{70002});
    // With 70001 gone, what remains is the 480 of box 70002.
    EXPECT_EQ(page->netto.value(), 480.0) << "the weights follow the boxes left";
    page->close();

    // A closed movement whose boxes are edited keeps its last box.
    dialogs->requests.clear();
    auto closed = open(stored(DocStatuses::closed, {70001}));
    runVoid(closed->onBoxEdit());
    ASSERT_TRUE(closed->isBoxEdit.value());
    EXPECT_FALSE(closed->lifecycle().isPolling()) << "no poll while the boxes are edited";
    runVoid(closed->onBoxRowRemoveTap(closed->boxRows.value()[0]));
    // A single plain message and no confirmation: with one box left, the removal is refused before
    // the question is even asked.
    ASSERT_EQ(dialogs->kinds(), QStringList{u"message"_s});
    EXPECT_EQ(dialogs->requests[0].message.text, u"Существование документа БЕЗ ящиков ЗАПРЕЩЕНО!"_s);
    EXPECT_EQ(closed->boxRows.value().size(), 1u);
    closed->close();
}

TEST_F(InmoveBoxesTest, boxEditingOfALockedMovementIsRefusedAndItsEndSavesAndPollsAgain)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    // The lock date alone distinguishes this movement from the editable one below. The refusal
    // prints it to the second, which is why the time has odd values.
    auto locked = open(stored(DocStatuses::closed, {70001}, DateTime::fromParts(2024, 5, 9, 18, 5, 7)));
    runVoid(locked->onBoxEdit());
    EXPECT_FALSE(locked->isBoxEdit.value());
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].message.text, u"Редактирование документа запрещено!\r\n(От 09.05.2024 18:05:07)!"_s);
    locked->close();

    const InmoveModel doc = stored(DocStatuses::closed, {70001});
    auto page = open(doc);
    runVoid(page->onBoxEdit());
    // The number goes in through the barcode field and joins after the full 300 ms delay, so box
    // editing opens the same path that a movement in work uses.
    page->onBoxBarcodeNumberChanged(u"70002"_s);
    timers->advanceMs(300);
    settle();
    // 500 from box 70001 plus 480 from box 70002.
    EXPECT_EQ(page->netto.value(), 980.0) << "while edited, the closed movement weighs its boxes";
    const auto closing = runVoid(page->onBoxEditClose());
    // Ending the edit also saves the movement. A failed save would appear here with its
    // description, before the checks below fail for a less obvious reason.
    EXPECT_FALSE(closing->failure) << qPrintable(errDescription(closing->failure));
    EXPECT_FALSE(page->isBoxEdit.value());
    EXPECT_TRUE(page->lifecycle().isPolling());
    const auto saved = repo->getDocInmove(doc.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->netto, 980.0);
    // Two boxes of 40 each. Before the edit the stored movement had no tare, so this value was
    // written when the editing ended.
    EXPECT_EQ(saved->tara, 80.0);
    page->close();
}

TEST_F(InmoveBoxesTest, aPartyMadeFromTheMovementIsChosen)
{
    auto page = open(stored(DocStatuses::draft));
    NewPartyModel party;
    party.id = -1;
    party.zskId = 3;
    party.agnId = kAgn;
    party.fondId = kFond;
    party.incomeDate = clock.now();
    const qint64 id = repo->addNewParty(party);
    struct Case {
        const char *name;
        QVariant result;
        bool chosen;
    };
    // The order matters: the empty result comes first, while no party has been chosen, and the
    // second case then makes the choice.
    const Case cases[] = {{"closed without a party", QVariant(), false}, {"a new party", QVariant(id), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        routes.results = {c.result};
        runVoid(page->onCreatePartyTap());
        EXPECT_EQ(page->selectedParty.value().has_value(), c.chosen);
        if (c.chosen) {
            EXPECT_EQ(page->selectedParty.value()->id, id);
        }
    }
    // Both taps opened the page, so the empty choice of the first case comes from its empty result
    // and not from a page that failed to open.
    EXPECT_EQ(routes.names(), (QStringList{u"/docs_concrete_new_party"_s, u"/docs_concrete_new_party"_s}));
    page->close();
}

TEST(InmoveErrorRows, theMissingDriverRegistryReadsAsItsLabelAndOffersTheRepairToEveryone)
{
    // The texts depend on the default locale. It applies to the whole process, so it is set back
    // to C before the test ends, and the last check uses that to read the English text.
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    // An ordinary error joins its label and its detail with a colon. The missing registry carries
    // a single space as its detail, so its row reads as the label with a trailing space and has no
    // colon.
    const std::vector<DocErrorRow> rows =
        errorRows({{DocErrorKind::driverRegistry, u"нет связи"_s}, {DocErrorKind::driverRegistryMissing, u" "_s}},
                  false, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, u"Ошибка привязки документа к реестру водителя: нет связи"_s);
    EXPECT_EQ(rows[0].action, DocErrorAction::none);
    EXPECT_EQ(rows[1].text, u"Документ не привязан к реестру водителя "_s);
    EXPECT_EQ(rows[1].action, DocErrorAction::linkDriverRegistry);
    EXPECT_EQ(rows[1].actionLabel, u"Привязать"_s);
    // An empty detail means there is no such error, so no row appears, whatever the two flags are.
    // The single space used above is therefore what switches the row on.
    EXPECT_TRUE(errorRows({{DocErrorKind::driverRegistryMissing, QString()}}, true, true).empty());
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(errorRows({{DocErrorKind::driverRegistryMissing, u" "_s}}, false, false).at(0).text,
              u"The document is not linked to the driver's register "_s);
}

// The view: the box card's add row, the header actions and the repair row.
class InmoveBoxesViewTest : public InmoveBoxesTest {
protected:
    void SetUp() override
    {
        // The base comes first: the stores and the timers that it creates are handed to the theme
        // and to the services below.
        InmoveBoxesTest::SetUp();
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        // The theme is one object for the whole process, so anything left by an earlier test is
        // cleared before the themes are set up again.
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        // The widgets now share the controller's fake timers, so one advanceMs call moves both.
        vw::setTimerFactory(timers.get());
        // The view looks up these stores through the services, so they must be registered before a
        // view is created.
        services.put<WpStore>(store);
        services.put<SettingsStore>(settingsStore);
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    }
    void TearDown() override
    {
        // The widget library was given a bare pointer to the fixture's timers, so it has to be
        // withdrawn before the fixture releases them.
        vw::setTimerFactory(nullptr);
        QLocale::setDefault(QLocale::c());
        InmoveBoxesTest::TearDown();
    }
};

TEST_F(InmoveBoxesViewTest, theBoxCardOffersItsAddRowOnlyWhileTheBoxesMayChange)
{
    struct Case {
        const char *name;
        DocStatuses status;
        bool admin, readonly;
        // add row drawn, weights typed, box edit shown, identity shown
        std::array<bool, 4> shown;
    };
    // The last case is an administrator on a read-only page: the identity is shown, but box
    // editing and the add row are not. Rights alone therefore do not make the boxes changeable.
    const Case cases[] = {
        {"in work", DocStatuses::inWork, false, false, {true, false, false, false}},
        {"draft", DocStatuses::draft, false, false, {false, false, false, false}},
        {"closed, administrator", DocStatuses::closed, true, false, {false, false, true, true}},
        {"read-only", DocStatuses::inWork, true, true, {false, false, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PersonModel me = *store->currentUser.value();
        me.signAdmin = c.admin;
        store->currentUser.set(me);
        QVariantMap args;
        if (c.readonly)
            args.insert(u"readonly"_s, true);
        auto page = open(stored(c.status, {70001}), args);
        // The view works on the page by reference. Declared after it, the view is destroyed first.
        DocsConcreteInmovePage view(*page, services, [] {});
        view.resize(1280, 900);
        // Needed for the checks below: Qt reports a child as not visible while its window has not
        // been shown.
        view.show();
        settle();
        const auto &f = view.fields();
        const std::array<bool, 4> got = {f.boxControls->isVisible(), f.bruttoField->isEnabled(),
                                         f.boxEdit->isVisible(), f.identity->isVisible()};
        // The four flags are compared as one array, in the order given in the Case comment, so
        // changing that order means changing this list too.
        EXPECT_EQ(got, c.shown);
        EXPECT_EQ(f.boxTitle->text(), u"Ящики (1)"_s);
        EXPECT_TRUE(f.tare->parentWidget()->isHidden()) << "box mode has no tare entry";
        page->close();
    }
}

// The gross and the tare of a box movement say " + ?" only while a box's
// weight is unknown.
TEST_F(InmoveBoxesViewTest, theWeightsSayTheyLackABoxOnlyWhileABoxWeightIsUnknown)
{
    auto page = open(stored(DocStatuses::inWork, {70001}));
    DocsConcreteInmovePage view(*page, services, [] {});
    view.resize(1280, 900);
    view.show();
    settle();
    // Reads the fields anew on each call, so the same lambda serves before and after the unknown
    // box is added. The casts rely on the weighing form using this text field type for both
    // entries.
    const auto texts = [&] {
        const AppWeighingForm *form = view.fields().weighing;
        return QStringList{static_cast<vw::AppTextField *>(form->bruttoField())->text(),
                           static_cast<vw::AppTextField *>(form->taraField())->text()};
    };
    for (const QString &text : texts()) {
        // An empty text would also pass the check for a missing " + ?", so the field must first
        // prove that it shows a weight.
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.endsWith(u" + ?"_s)) << text.toStdString();
    }
    page->onBoxBarcodeNumberChanged(u"99999"_s);
    // The forced add brings in a box without a known weight, and that is what switches the suffix
    // on in both fields.
    runVoid(page->onAddNotexistsBoxTap());
    settle();
    ASSERT_TRUE(page->hasUnknownBoxWeight.value());
    for (const QString &text : texts())
        EXPECT_TRUE(text.endsWith(u" + ?"_s)) << text.toStdString();
    page->close();
}

TEST_F(InmoveBoxesViewTest, typingANumberNotInStockOffersToAddItAnywayAndBoxEditingSwitchesTheButton)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    auto page = open(stored(DocStatuses::inWork, {70001}));
    DocsConcreteInmovePage view(*page, services, [] {});
    view.resize(1280, 900);
    view.show();
    settle();
    const auto &f = view.fields();
    EXPECT_FALSE(f.forceAdd->isVisible());
    // Focus first, then real key presses: the digits take the way of a scanner that types into the
    // field, and the check below proves that they reached the controller.
    f.barcode->lineEdit()->setFocus();
    QTest::keyClicks(f.barcode->lineEdit(), u"99999"_s);
    // Settling does not move the fake clock, so the reading delay has not passed and the number is
    // still in the field.
    settle();
    EXPECT_EQ(page->boxBarcodeText.value(), u"99999"_s);
    EXPECT_TRUE(f.forceAdd->isVisible());
    EXPECT_TRUE(f.barcodeClear->isVisible());
    EXPECT_EQ(f.barcode->errorText(), u"Ящик с данным номером НЕ СУЩЕСТВУЕТ!"_s);
    f.forceAdd->press();
    // The press only starts the adding, so the test waits for the second row before it looks at
    // the emptied field and at the count in the title.
    EXPECT_TRUE(waitFor([&] { return page->boxRows.value().size() == 2; }, 5000));
    EXPECT_EQ(f.barcode->text(), QString());
    EXPECT_EQ(f.boxTitle->text(), u"Ящики (2)"_s);

    // A refused scan stays in the field; the next scan replaces it and joins
    // once the reader has been still for the delay.
    QTest::keyClicks(f.barcode->lineEdit(), u"70003"_s);
    timers->advanceMs(300);
    settle();
    EXPECT_EQ(f.barcode->text(), u"70003"_s);
    EXPECT_EQ(page->boxRows.value().size(), 2u);
    // Typed without clearing the field. If the digits were appended, the field would hold
    // "7000370002" and be refused as unknown.
    QTest::keyClicks(f.barcode->lineEdit(), u"70002"_s);
    settle();
    EXPECT_EQ(f.barcode->text(), u"70002"_s);
    timers->advanceMs(300);
    // The third row is 70002, after 70001 and the unknown 99999. The refused 70003 left no trace.
    EXPECT_TRUE(waitFor([&] { return page->boxRows.value().size() == 3; }, 5000));
    page->close();
}

// Each lot of the «Лот» list reads its number, its field and department when
// a harvest plan names the field, " от " and its harvest date, and its
// material when the list holds it.
TEST_F(InmoveBoxesViewTest, theLotListReadsEachLotWithItsFieldHarvestDateAndMaterial)
{
    // The list is copied, given harvest dates and assigned back whole, since the value held by the
    // store is not edited in place.
    std::vector<HarvLotModel> lots = store->harvLotList.value();
    lots[0].harvDate = DateTime::fromParts(2024, 8, 20);
    lots[1].harvDate = DateTime::fromParts(2024, 8, 21);
    // Field 99 has no harvest plan and material 999 is not in the list, so the text shrinks to "14
    // от 01.09.2024", without bracket or comma.
    HarvLotModel unplanned{.id = 3, .materialId = 999, .fieldId = 99, .harvDate = DateTime::fromParts(2024, 9, 1),
                           .number = 14};
    lots.push_back(unplanned);
    store->harvLotList.assign(lots);
    store->harvPlanList.assign({HarvPlanModel{.fieldId = 7, .fieldNum = u"П-7"_s, .deptName = u"Отд. 2"_s}});
    auto page = open(stored(DocStatuses::inWork));
    DocsConcreteInmovePage view(*page, services, [] {});
    view.resize(1280, 900);
    view.show();
    settle();
    vw::DropdownLogic &logic = view.fields().lot->logic();
    QStringList shown;
    // An empty search text returns every lot, and labelOf turns each into the text the list would
    // show.
    for (const QVariant &lot : logic.defaultFind(QString()))
        shown << logic.labelOf(lot);
    EXPECT_EQ(shown, (QStringList{u"12 (П-7 «Отд. 2») от 20.08.2024, Пшеница 3 кл"_s,
                                  u"13 (П-7 «Отд. 2») от 21.08.2024, Пшеница 3 кл"_s, u"14 от 01.09.2024"_s}));
    page->close();
}

// A party chosen while an administrator corrects a closed movement brings its
// fund and its owner into their fields, and all three are stored with the
// movement.
TEST_F(InmoveBoxesViewTest, aPartyChosenWhileAnAdministratorCorrectsAClosedMovementIsStoredWithItsFundAndOwner)
{
    PersonModel me = *store->currentUser.value();
    me.signAdmin = true;
    store->currentUser.set(me);
    // Party 501 has owner 44 and fund 43, while the movement has 41 and 42, so taking over its
    // values is visible. Party 502 repeats the movement's own values and would prove nothing.
    store->partyList.assign({PartyModel{.id = 501, .jurperson = 5, .numb = 7, .agn = 44, .fond = 43},
                             PartyModel{.id = 502, .jurperson = 5, .numb = 8, .agn = kAgn, .fond = kFond}});
    // Both kept in the sending store, as the server says.
    server.store().seed(R"({"parties": [501, 502]})");
    InmoveModel doc = stored(DocStatuses::closed, {70001});
    // The weights agree with each other, 12500 - 12000 = 500, and are written back before the page
    // opens, so the correction starts from a complete closed movement.
    doc.brutto = 12500;
    doc.tara = 12000;
    doc.netto = 500;
    repo->updateDocInmove(doc, false);
    auto page = open(doc);
    DocsConcreteInmovePage view(*page, services, [] {});
    view.resize(1280, 900);
    view.show();
    settle();
    const auto &f = view.fields();
    // The pointer is tested before the visibility, because a view without this button would
    // otherwise crash the test instead of failing it.
    ASSERT_TRUE(f.adminEdit && f.adminEdit->isVisible());
    QTest::mouseClick(f.adminEdit, Qt::LeftButton, {}, f.adminEdit->rect().center());
    // The switch to correction mode does not finish within the click, so the test waits for it
    // before it touches the fields that the mode enables.
    ASSERT_TRUE(waitFor([&] { return page->isAdminEdit(); }, 5000));
    settle();
    // Opened with a click and «7» taken, as the administrator does.
    ASSERT_TRUE(f.party->isEnabled());
    QTest::mouseClick(f.party, Qt::LeftButton, {}, QPoint(10, f.party->height() / 2));
    // Open is not enough: the results arrive separately, and the line below dereferences them.
    ASSERT_TRUE(waitFor([&] { return f.party->logic().isOpen() && f.party->logic().results(); }, 5000));
    const std::vector<QVariant> &offered = *f.party->logic().results();
    // The entry is found by its label, the party number 7, and not by position, so the order in
    // which the parties are offered does not matter.
    const auto seven = std::ranges::find_if(offered, [&](const QVariant &v) { return f.party->logic().labelOf(v) == u"7"_s; });
    ASSERT_NE(seven, offered.end());
    // choose() takes a position in the offered results, hence the distance from their beginning.
    f.party->logic().choose(int(seven - offered.begin()));
    settle();
    // The second parameter is used for its type alone: it tells which model to take out of the
    // dropdown's value. An empty dropdown gives an empty id.
    const auto idOf = [](vw::AppDropdown *d, auto model) -> std::optional<qint64> {
        const auto m = modelOf<decltype(model)>(d->logic().value());
        return m ? std::optional(m->id) : std::nullopt;
    };
    EXPECT_EQ(idOf(f.party, PartyModel{}), 501);
    EXPECT_EQ(idOf(f.fond, FondModel{}), 43) << "the party's fund";
    EXPECT_EQ(idOf(f.agn, AgnlistModel{}), 44) << "the party's owner";
    ASSERT_TRUE(f.apply->isVisible());
    QTest::mouseClick(f.apply, Qt::LeftButton, {}, f.apply->rect().center());
    // Polls the database until the party has arrived there, since the save goes on after the click
    // returns.
    ASSERT_TRUE(waitFor([&] {
        const auto saved = repo->getDocInmove(doc.id);
        return saved && saved->partyId == 501;
    }, 5000));
    const auto saved = repo->getDocInmove(doc.id);
    EXPECT_EQ(saved->partyId, 501);
    // The party came from the shared list and has an ordinary id, so the field for a locally
    // created party must stay empty.
    EXPECT_FALSE(saved->partyLocalId);
    EXPECT_EQ(saved->partyFondId, 43);
    EXPECT_EQ(saved->partyAgnId, 44);
    // The correction changes the contents but must leave the movement closed.
    EXPECT_EQ(saved->status, DocStatuses::closed);
    page->close();
}

TEST_F(InmoveBoxesViewTest, theRepairRowOfAMissingDriverRegistryWorksOnce)
{
    // Closed and stored without a driver registry, which is what makes the page raise the mark
    // checked below.
    const InmoveModel doc = stored(DocStatuses::closed, {70001});
    auto page = open(doc);
    ASSERT_EQ(page->dreestrMissingMark.value(), u" "_s);
    DocsConcreteInmovePage view(*page, services, [] {});
    view.resize(1280, 900);
    view.show();
    settle();
    auto *line = view.fields().errors->findChild<QLabel *>(u"vm.docErrorLine"_s);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), u"Документ не привязан к реестру водителя "_s);
    // The lookup by object name returns a plain widget. The checked cast gives null if the action
    // is not this kind of button, and the assertion then stops the test.
    auto *repair = dynamic_cast<vw::AppButton *>(view.fields().errors->findChild<QWidget *>(u"vm.docErrorAction"_s));
    ASSERT_TRUE(repair);
    EXPECT_TRUE(repair->isActive());
    repair->press();
    EXPECT_TRUE(waitFor([&] { return page->dreestrLinkFixed.value(); }, 5000));
    settle();
    // Confirms the link in the database. The flag awaited above only says that the page considers
    // the repair done.
    EXPECT_TRUE(repo->getModInmoveSetDreestrFromDoc(doc.id)) << "the movement is linked to its driver's registry";
    // Looked up again instead of reusing the old pointer, since the panel may have rebuilt its
    // rows after the repair. The button is still there but inactive.
    repair = dynamic_cast<vw::AppButton *>(view.fields().errors->findChild<QWidget *>(u"vm.docErrorAction"_s));
    ASSERT_TRUE(repair);
    EXPECT_FALSE(repair->isActive()) << "one press only";
    page->close();
}

} // namespace
} // namespace vm::test
