// The rules shared by the production receipt and internal movement pages:
// the route arguments, the status checks of each kind, the lock, the weight
// comment, the box rules and the barcode entry on fake time.

#include "fake_time.h"
#include "indicator/coro_outcome.h"
#include "ui/page/move_core/move_boxes.h"
#include "ui/page/move_core/move_rules.h"
#include "ui/ui_test_support.h"
#include "vorn_widgets/core/completion.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

using S = DocStatuses;

// A receipt that passes every check of every status.
MoveDocState completeReceipt()
{
    // The weights agree with each other: 25340 gross less 10000 tare is 15340 net. Comment, box
    // and administrator flags stay at their defaults, so a table row that expects a refusal fails
    // only because of the one thing it changed.
    MoveDocState s;
    s.docNum = QStringLiteral("17");
    s.brutto = 25340;
    s.tara = 10000;
    s.netto = 15340;
    s.transport = s.driver = s.equipment = s.techoper = s.material = true;
    // Both stores are present but ask for neither a cell nor an order. The rows switch cellControl
    // or inType on through toStore-> and fromStore->, which needs these optionals to be filled
    // here.
    s.fromStore = MoveStore{};
    s.toStore = MoveStore{};
    return s;
}

// A movement that passes every check of every status.
MoveDocState completeMovement()
{
    // Starting from the receipt keeps the shared fields equal, so the two tables differ by policy
    // and not by data.
    MoveDocState s = completeReceipt();
    s.equipment = s.techoper = false;   // a movement has none; no check reads them
    // Each of these four has its own row in the movement table that clears it, which shows that a
    // movement needs all of them from the in-work status on.
    s.agn = s.fond = s.stoperFrom = s.stoperTo = true;
    return s;
}

// One row of a rule table: an edit made to a complete document, then whether the document may
// still stand in each status. In both tables the answers only tighten along draft, in work,
// closed: a row refused for one status is refused for the later ones too.
struct CheckCase {
    const char *name;
    std::function<void(MoveDocState &)> change;
    bool draft, inWork, closed;
};

// Runs a table against one policy. The checks are EXPECT and carry the row's name, so one wrong
// rule doesn't hide the results of the rows after it.
void expectChecks(const MovePolicy &policy, const MoveDocState &base, std::span<const CheckCase> cases)
{
    for (const CheckCase &c : cases) {
        // A fresh copy for each row keeps one row's edit from leaking into the next.
        MoveDocState s = base;
        c.change(s);
        EXPECT_EQ(validateFromStatus(policy, s, S::draft), c.draft) << c.name << " (draft)";
        EXPECT_EQ(validateFromStatus(policy, s, S::inWork), c.inWork) << c.name << " (in work)";
        EXPECT_EQ(validateFromStatus(policy, s, S::closed), c.closed) << c.name << " (closed)";
    }
}

// The receipt's rules fall into three groups. A missing number or a weight typed as zero or below
// refuses even a draft; missing people, goods, stores, cells or orders refuse from in work on; a
// gross not yet entered, a missing comment and bad boxes refuse only closing.
TEST(MoveRules, receiptChecksEachRuleForTheStatusesItReaches)
{
    // An absent gross and a gross of 0 are different states: the first is still to come and only
    // stops closing, the second is a wrong entry and stops everything. Box weights follow a
    // similar line: 0.0 passes, while -1.0 and a missing weight stop closing, as does an empty box
    // list.
    const CheckCase cases[] = {
        {"complete", [](MoveDocState &) {}, true, true, true},
        {"no number", [](MoveDocState &s) { s.docNum.clear(); }, false, false, false},
        {"gross 0 typed", [](MoveDocState &s) { s.brutto = 0; }, false, false, false},
        {"tare -5", [](MoveDocState &s) { s.tara = -5; }, false, false, false},
        {"net 0", [](MoveDocState &s) { s.netto = 0; }, false, false, false},
        {"no gross yet", [](MoveDocState &s) { s.brutto.reset(); }, true, true, false},
        {"no vehicle", [](MoveDocState &s) { s.transport = false; }, true, false, false},
        {"no driver", [](MoveDocState &s) { s.driver = false; }, true, false, false},
        {"no equipment", [](MoveDocState &s) { s.equipment = false; }, true, false, false},
        {"no operation", [](MoveDocState &s) { s.techoper = false; }, true, false, false},
        {"no material", [](MoveDocState &s) { s.material = false; }, true, false, false},
        {"no receiving store", [](MoveDocState &s) { s.toStore.reset(); }, true, false, false},
        {"cell asked, none", [](MoveDocState &s) { s.toStore->cellControl = true; }, true, false, false},
        {"cell asked, chosen", [](MoveDocState &s) { s.toStore->cellControl = s.toCell = true; }, true, true, true},
        {"no production store", [](MoveDocState &s) { s.fromStore.reset(); }, true, false, false},
        {"receiving store takes production, no order", [](MoveDocState &s) { s.toStore->inType = true; }, true,
         false, false},
        {"receiving store takes production, order", [](MoveDocState &s) { s.toStore->inType = s.orderIn = true; },
         true, true, true},
        {"comment wanted, none", [](MoveDocState &s) { s.commentRequired = true; }, true, true, false},
        {"comment wanted, written", [](MoveDocState &s) { s.commentRequired = s.comment = true; }, true, true, true},
        {"boxes, no rows", [](MoveDocState &s) { s.boxesInUse = true; }, true, true, false},
        {"boxes, an empty box", [](MoveDocState &s) { s.boxesInUse = true, s.boxWeights = {0.0, 10.0}; }, true, true,
         true},
        {"boxes, a box short of weight", [](MoveDocState &s) { s.boxesInUse = true, s.boxWeights = {-1.0, 10.0}; },
         true, true, false},
        {"boxes, a box not weighed", [](MoveDocState &s) { s.boxesInUse = true, s.boxWeights = {std::nullopt}; },
         true, true, false},
    };
    expectChecks(prodIncomeMovePolicy(), completeReceipt(), cases);
}

// A movement is laxer about weights than a receipt: a gross of 0 passes everywhere and a tare of
// -1 stops only closing. It is stricter about stores, since the giving side must also supply its
// cell and its production order when asked.
TEST(MoveRules, movementChecksEachRuleForTheStatusesItReaches)
{
    // The rows about empty box lists set harvLot as well. Without it the lot rule would already
    // refuse the in-work status, as the "boxes, no lot" row shows, and the list rule would not be
    // seen alone. With adminEdit set, the empty list no longer stops closing.
    const CheckCase cases[] = {
        {"complete", [](MoveDocState &) {}, true, true, true},
        {"no number", [](MoveDocState &s) { s.docNum.clear(); }, false, false, false},
        {"gross 0 passes", [](MoveDocState &s) { s.brutto = 0; }, true, true, true},
        {"no gross", [](MoveDocState &s) { s.brutto.reset(); }, true, true, false},
        {"negative tare", [](MoveDocState &s) { s.tara = -1; }, true, true, false},
        {"no net", [](MoveDocState &s) { s.netto.reset(); }, true, true, false},
        {"boxes, no lot", [](MoveDocState &s) { s.boxesInUse = true, s.boxWeights = {1.0}; }, true, false, false},
        {"giving store sends production, no order", [](MoveDocState &s) { s.fromStore->inType = true; }, true, false,
         false},
        {"receiving store takes production, no order", [](MoveDocState &s) { s.toStore->inType = true; }, true,
         false, false},
        {"no vehicle", [](MoveDocState &s) { s.transport = false; }, true, false, false},
        {"no driver", [](MoveDocState &s) { s.driver = false; }, true, false, false},
        {"no material", [](MoveDocState &s) { s.material = false; }, true, false, false},
        {"no giving store", [](MoveDocState &s) { s.fromStore.reset(); }, true, false, false},
        {"giving cell asked, none", [](MoveDocState &s) { s.fromStore->cellControl = true; }, true, false, false},
        {"no receiving store", [](MoveDocState &s) { s.toStore.reset(); }, true, false, false},
        {"receiving cell asked, none", [](MoveDocState &s) { s.toStore->cellControl = true; }, true, false, false},
        {"no fund", [](MoveDocState &s) { s.fond = false; }, true, false, false},
        {"no owner", [](MoveDocState &s) { s.agn = false; }, true, false, false},
        {"no outgoing operation", [](MoveDocState &s) { s.stoperFrom = false; }, true, false, false},
        {"no incoming operation", [](MoveDocState &s) { s.stoperTo = false; }, true, false, false},
        {"comment wanted, none", [](MoveDocState &s) { s.commentRequired = true; }, true, true, false},
        {"boxes, no rows", [](MoveDocState &s) { s.boxesInUse = s.harvLot = true; }, true, true, false},
        {"boxes, no rows, administrator editing",
         [](MoveDocState &s) { s.boxesInUse = s.harvLot = s.adminEdit = true; }, true, true, true},
    };
    expectChecks(inmoveMovePolicy(), completeMovement(), cases);
}

TEST(MoveRules, theLockDisablesClosingButNotTheCurrentStatusAndBoxesKeepAMovementOutOfDraft)
{
    // The receipt passes every check, so the lock given as the last argument is the only thing
    // that can disable closed. The current status, in work, stays valid under the lock.
    const DocValidation locked = moveValidation(prodIncomeMovePolicy(), completeReceipt(), S::inWork, true);
    EXPECT_EQ(locked.disabled, QList<DocStatuses>{S::closed});
    EXPECT_TRUE(locked.statusValid);
    EXPECT_TRUE(locked.rows.empty()) << "validation of these pages is silent";

    // One box of 12.0 and a lot satisfy the box rules, so closing stays open and the disabled
    // draft comes from the presence of boxes alone.
    MoveDocState boxes = completeMovement();
    boxes.boxesInUse = boxes.harvLot = true;
    boxes.boxWeights = {12.0};
    EXPECT_EQ(moveValidation(inmoveMovePolicy(), boxes, S::inWork, false).disabled, QList<DocStatuses>{S::draft});
    // The same box on a receipt disables nothing, because keeping boxes out of draft belongs to
    // the movement policy.
    MoveDocState receiptBoxes = completeReceipt();
    receiptBoxes.boxesInUse = true;
    receiptBoxes.boxWeights = {12.0};
    EXPECT_TRUE(moveValidation(prodIncomeMovePolicy(), receiptBoxes, S::inWork, false).disabled.isEmpty());
}

TEST(MoveRules, eachKindIsLockedToTheEndOfItsOwnLockDay)
{
    // The two lock dates are a day apart so that a policy reading the other kind's date would
    // fail: the receipt of 11 March 00:00 would come out locked, and the movement of 11 March
    // 23:59:59 would come out free.
    ZskModel site;
    // The time of day in a lock date doesn't count. A lock set at 9:30 still covers a receipt of
    // 23:59:59 that day, and lets go at the next midnight.
    site.prodIncomeLockDate = DateTime::fromParts(2024, 3, 10, 9, 30);
    // A lock date at midnight covers the day it begins, not just the days before it.
    site.inmoveLockDate = DateTime::fromParts(2024, 3, 11, 0, 0);
    const struct {
        const char *name;
        const MovePolicy &policy;
        DateTime docDate;
        bool locked;
    } cases[] = {
        {"receipt at 23:59:59 of the lock day", prodIncomeMovePolicy(), DateTime::fromParts(2024, 3, 10, 23, 59, 59), true},
        {"receipt at 00:00 the next day", prodIncomeMovePolicy(), DateTime::fromParts(2024, 3, 11, 0, 0), false},
        {"movement at 23:59:59 of its lock day", inmoveMovePolicy(), DateTime::fromParts(2024, 3, 11, 23, 59, 59), true},
        {"movement at 00:00 the day after", inmoveMovePolicy(), DateTime::fromParts(2024, 3, 12, 0, 0), false},
    };
    // The document's own lock date is left empty here, so the answer rests on the site's date
    // alone.
    for (const auto &c : cases)
        EXPECT_EQ(docLock(c.policy.doc, std::nullopt, c.docDate, site).locked, c.locked) << c.name;
    // The own lock date of 2020 lies ten years before the document's date and there is no site at
    // all, yet the document is locked. The presence of that date decides; it is not compared with
    // the document's date as a site's date is.
    EXPECT_TRUE(docLock(inmoveMovePolicy().doc, DateTime::fromParts(2020, 1, 1), DateTime::fromParts(2030, 1, 1),
                        std::nullopt)
                    .locked)
        << "a document's own lock date locks it whatever its site says";
}

TEST(MoveRules, receiptsLetAnyoneEditBoxesMovementsOnlyAdministrators)
{
    // The second argument says whether the user is an administrator. It makes no difference to a
    // receipt's refusal, because a receipt allows the edit even when it is false.
    EXPECT_TRUE(mayEditBoxes(prodIncomeMovePolicy(), false));
    EXPECT_FALSE(mayEditBoxes(inmoveMovePolicy(), false));
    EXPECT_TRUE(mayEditBoxes(inmoveMovePolicy(), true));
}

TEST(MoveRules, routeArgumentsCountOnlyExactTruthAndThePolicysTemplateWins)
{
    ProdIncomeModel receipt;
    receipt.id = 5;
    InmoveModel movement;
    movement.id = 7;
    // Both templates travel in one map, so the policy has to choose between them. The text "true"
    // and the number 1 are picked because QVariant::toBool() turns both into true; reading the
    // flags that way would make the page read-only by mistake.
    const QVariantMap both{{QStringLiteral("prodIncomeDocTemplate"), QVariant::fromValue(receipt)},
                           {QStringLiteral("inmoveDocTemplate"), QVariant::fromValue(movement)},
                           {QStringLiteral("readonly"), QStringLiteral("true")},
                           {QStringLiteral("fromChLog"), 1}};
    const MoveArgs forReceipt = readMoveArgs(prodIncomeMovePolicy(), RouteArgs(both));
    EXPECT_FALSE(forReceipt.readonly) << "a text \"true\" is not true";
    EXPECT_FALSE(forReceipt.fromChLog) << "a number 1 is not true";
    // The map has no parentId, and -1 stands for its absence.
    EXPECT_EQ(forReceipt.parentId, -1);
    ASSERT_TRUE(forReceipt.prodIncomeTemplate);
    EXPECT_FALSE(forReceipt.inmoveTemplate);
    // The same map read under the movement policy yields the movement template and leaves the
    // receipt's empty, so a page never holds both.
    const MoveArgs forMovement = readMoveArgs(inmoveMovePolicy(), RouteArgs(both));
    ASSERT_TRUE(forMovement.inmoveTemplate);
    EXPECT_FALSE(forMovement.prodIncomeTemplate);
    EXPECT_TRUE(forMovement.isTemplate());

    // Real booleans are accepted, and the only template offered is a receipt's. The movement
    // policy then falls back to it, which it did not do above while a movement template was at
    // hand.
    const MoveArgs exact = readMoveArgs(
        inmoveMovePolicy(), RouteArgs(QVariantMap{{QStringLiteral("readonly"), true},
                                              {QStringLiteral("fromChLog"), true},
                                              {QStringLiteral("parentId"), 12},
                                              {QStringLiteral("prodIncomeDocTemplate"), QVariant::fromValue(receipt)}}));
    EXPECT_TRUE(exact.readonly && exact.fromChLog);
    EXPECT_EQ(exact.parentId, 12);
    EXPECT_TRUE(exact.prodIncomeTemplate) << "with no movement template a movement copies the receipt";
}

TEST(MoveRules, aJournalIdOfMinusOneIsNoJournal)
{
    // Both -1 and an empty value come out as no journal, so later code has one case to test
    // instead of two.
    EXPECT_EQ(journalId(-1), std::nullopt);
    EXPECT_EQ(journalId(std::nullopt), std::nullopt);
    EXPECT_EQ(journalId(4), 4);
    EXPECT_EQ(dreestrMissingMark(S::closed, std::nullopt, -1), QString())
        << "a document kept in no journal misses no driver registry";
    // The mark appears only when three things hold together: the document is closed, it has no
    // registry and it is kept in a real journal. The two lines below and the one above each break
    // one of them. The mark is a single space, so it must be told from the empty string without
    // trimming.
    EXPECT_EQ(dreestrMissingMark(S::closed, std::nullopt, 4), QStringLiteral(" "));
    EXPECT_EQ(dreestrMissingMark(S::closed, 9, 4), QString());
    EXPECT_EQ(dreestrMissingMark(S::inWork, std::nullopt, 4), QString());
}

TEST(MoveRules, aTypedWeightAsksForACommentUnlessTheScaleGaveItOrTheBoxesDo)
{
    // The result has three states: true starts asking for a comment, false stops asking, and an
    // empty value leaves the present setting alone. The `required` input is that present setting,
    // which is why two rows with the same movement boxes differ: not required gives no change,
    // required gives false.
    const struct {
        const char *name;
        const MovePolicy &policy;
        WeightInputs in;
        std::optional<bool> out;
    } cases[] = {
        {"mechanical platform", prodIncomeMovePolicy(), {.mechanical = true, .brutto = 100}, std::nullopt},
        {"gross typed", prodIncomeMovePolicy(), {.brutto = 100, .scaleBrutto = 90}, true},
        {"gross without scale value", prodIncomeMovePolicy(), {.brutto = 100}, true},
        {"tare typed", prodIncomeMovePolicy(), {.brutto = 100, .scaleBrutto = 100, .tara = 5}, true},
        {"both from the scale", prodIncomeMovePolicy(),
         {.required = true, .brutto = 100, .scaleBrutto = 100, .tara = 5, .scaleTara = 5}, false},
        {"receipt boxes still ask", prodIncomeMovePolicy(), {.boxesInUse = true, .brutto = 100}, true},
        {"movement boxes keep no", inmoveMovePolicy(), {.boxesInUse = true, .brutto = 100}, std::nullopt},
        {"movement boxes clear a yes", inmoveMovePolicy(), {.boxesInUse = true, .required = true, .brutto = 100}, false},
    };
    // Traced for "gross typed": 100 against a scale value of 90 differs, so a comment is asked
    // for. In "both from the scale" 100 equals 100 and 5 equals 5, so the earlier demand is
    // withdrawn.
    for (const auto &c : cases)
        EXPECT_EQ(weightCommentRequired(c.policy, c.in), c.out) << c.name;
    // The weight is compared with what the scale gave: equal means automatic, a difference of 40
    // means manual, and with no weight there is no input type to record.
    EXPECT_EQ(weightInputType(25340, 25340), InputType::automatic);
    EXPECT_EQ(weightInputType(25340, 25300), InputType::manual);
    EXPECT_EQ(weightInputType(std::nullopt, 25340), std::nullopt);
}

// A box reduced to the two fields the share rules look at. An empty weight means not weighed,
// which is not the same as the weight 0 of an empty box.
ProdincomeBoxModel shareBox(std::optional<double> weight, bool deleted = false)
{
    ProdincomeBoxModel b;
    b.weight = weight;
    b.signDel = deleted;
    return b;
}

TEST(MoveRules, boxRulesRefuseTheLastBoxAndBadPercentagesAndAlertOnShortShares)
{
    // Taking away the last box is refused for a closed document and for a draft, but allowed in
    // work. With two boxes left the status no longer matters, even when closed.
    EXPECT_TRUE(boxRemovalRefused(1, S::closed));
    EXPECT_TRUE(boxRemovalRefused(1, S::draft));
    EXPECT_FALSE(boxRemovalRefused(1, S::inWork));
    EXPECT_FALSE(boxRemovalRefused(2, S::closed));

    // One share below zero is enough for the alert, wherever it stands in the list; here it is the
    // last of four.
    const std::vector<ProdincomeBoxModel> short4{shareBox(1), shareBox(1), shareBox(1), shareBox(-1)};
    const auto shortAlert = spreadAlert(short4);
    ASSERT_TRUE(shortAlert);
    EXPECT_EQ(shortAlert->text, QString::fromUtf16(kShortWeightText));
    EXPECT_TRUE(shortAlert->blocking);
    // A share of exactly 0 gets its own text, different from the one for a negative share.
    const std::vector<ProdincomeBoxModel> empty3{shareBox(1), shareBox(1), shareBox(0)};
    EXPECT_EQ(spreadAlert(empty3)->text, QString::fromUtf16(kEmptyBoxText));
    // The -1 and the 0 would each raise an alert if their boxes were live. The last box is live
    // but not weighed, and that raises none either.
    const std::vector<ProdincomeBoxModel> deletedOnly{shareBox(10), shareBox(-1, true), shareBox(0, true),
                                                      shareBox(std::nullopt)};
    EXPECT_FALSE(spreadAlert(deletedOnly)) << "a deleted box takes no share, so it alerts about none";

    // The accepted range is 1 to 100 with both ends included. An empty field is accepted without a
    // message, so clearing it is no error while 0 is.
    const struct {
        QString text;
        bool accepted;
        QString message;
    } percents[] = {
        {QString(), true, QString()},
        {QStringLiteral("1"), true, QString()},
        {QStringLiteral("100"), true, QString()},
        {QStringLiteral("0"), false, QStringLiteral("Значение не может равняться 0%")},
        {QStringLiteral("101"), false, QStringLiteral("Значение не может быть больше 100%")},
    };
    for (const auto &p : percents) {
        EXPECT_EQ(percentAccepted(percentFromText(p.text)), p.accepted) << p.text.toStdString();
        EXPECT_EQ(percentMessage(percentFromText(p.text)), p.message) << p.text.toStdString();
    }
}

// Lookup data shared by the box tests. The records are joined by id: a box of type 1 adds a
// package of 2.5, lot 3 carries number 41 and points to field 8, and a plan for field 8 gives the
// field's number. Tests fill stock and plans before calling ref().
struct Reference {
    std::vector<BoxModel> stock;
    std::vector<BoxModel> full;
    std::vector<PackageTypeModel> types{{.id = 1, .shortName = QStringLiteral("BX"), .weight = 2.5}};
    std::vector<HarvLotModel> lots{{.id = 3, .fieldId = 8, .number = 41, .description = QStringLiteral("ранний")}};
    std::vector<HarvPlanModel> plans;
    std::vector<MaterialModel> materials{{.id = 6, .matname = QStringLiteral("Пшеница")}};
    BoxReference ref() const { return {stock, full, types, lots, plans, materials}; }
};

BoxModel stockBox(qint64 number, double weight, qint64 typeId = 1)
{
    // The ids match the entries in Reference: type 1, material 6, lot 3. Store 11, owner 21 and
    // fund 31 match the barcode form below, so a box made here breaks no rule until a test changes
    // one of its ids. The weight is net, without the package.
    return BoxModel{.number = number, .typeId = typeId, .weight = weight, .bruttoDate = DateTime::fromParts(2024, 5, 2),
                    .storageId = 11, .materialId = 6, .harvLotId = 3, .agnId = 21, .fondId = 31};
}

// A movement's record knows only the box number and whether it was removed. Weight, lot, material
// and date are found in the stock by that number.
InmoveBoxModel record(qint64 number, bool deleted = false)
{
    InmoveBoxModel r;
    r.boxNumber = number;
    r.signDel = deleted;
    return r;
}

TEST(MoveRules, movementWeightsAreTheLiveBoxesAndTheirPackages)
{
    Reference data;
    // Boxes 100 and 101 give 500 + 300 = 800 net, and two packages of 2.5 give 5 tare, hence 805
    // gross. Box 102 has its record marked deleted, so neither its 50 nor its package counts.
    data.stock = {stockBox(100, 500), stockBox(101, 300), stockBox(102, 50)};
    // The plan has no link to the box itself. It is reached from the box through lot 3 to field 8,
    // and its number fills the third cell of the row below.
    HarvPlanModel plan;
    plan.fieldId = 8;
    plan.fieldNum = QStringLiteral("П-7");
    data.plans = {plan};
    const std::vector<InmoveBoxModel> records{record(100), record(101), record(102, true)};
    const BoxSums sums = boxSums(records, data.ref());
    EXPECT_DOUBLE_EQ(sums.netto, 800) << "the deleted box 102 left the movement";
    EXPECT_DOUBLE_EQ(sums.tara, 5);
    EXPECT_DOUBLE_EQ(sums.brutto, 805);
    EXPECT_FALSE(sums.unknown);
    EXPECT_EQ(boxWeightText(sums.brutto, sums.unknown), QStringLiteral("805.0"));

    // Box 999 is not in the stock. It adds nothing to the sums, 500 + 2.5 = 502.5, but raises the
    // unknown flag, and the text then says that the total is incomplete.
    const std::vector<InmoveBoxModel> withStranger{record(100), record(999)};
    const BoxSums unknown = boxSums(withStranger, data.ref());
    EXPECT_DOUBLE_EQ(unknown.brutto, 502.5);
    EXPECT_TRUE(unknown.unknown);
    EXPECT_EQ(boxWeightText(unknown.brutto, unknown.unknown), QStringLiteral("502.5 + ?"));

    // The cells run in the order number, lot with its description, field, material, net weight,
    // package weight, date. Weights here have two decimals, while the total above has one.
    EXPECT_EQ(inmoveBoxCells(record(100), data.ref()),
              (QStringList{u"100"_s, u"41, ранний"_s, u"П-7"_s, u"Пшеница"_s, u"500.00"_s, u"2.50"_s, u"02.05.2024"_s}));
    EXPECT_EQ(inmoveBoxCells(record(999), data.ref()), (QStringList{u"999"_s, u"??"_s, u"??"_s, u"??"_s, u"??"_s, u"??"_s, u"??"_s}));
}

TEST(MoveRules, theNoticeBeforeMovingOutOfRawOrWeedyGrain)
{
    // The question depends on the store's id alone. A store without a question and no store at all
    // both give an empty value, which is distinct from an empty text.
    EXPECT_EQ(senderStoreNotice(757), QStringLiteral("Вы уверены что хотите переместить из склада сырого зерна?"));
    EXPECT_EQ(senderStoreNotice(111371), QStringLiteral("Вы уверены что хотите переместить из склада сорного зерна?"));
    EXPECT_EQ(senderStoreNotice(5), std::nullopt);
    EXPECT_EQ(senderStoreNotice(std::nullopt), std::nullopt);
}

// A barcode field on fake time with a small stock. Box 100 fits the form in everything, boxes 101
// to 104 each differ in exactly one id, 42 is already listed, and 7 is nowhere, so each verdict
// has one cause.
class BarcodeTest : public ::testing::Test {
protected:
    BarcodeTest()
    {
        stock = {stockBox(100, 500), stockBox(101, 300), stockBox(102, 50), stockBox(103, 50), stockBox(104, 50)};
        stock[1].harvLotId = 4;     // 101: another lot
        stock[2].storageId = 12;    // 102: another store
        stock[3].agnId = 22;        // 103: another owner
        stock[4].fondId = 32;       // 104: another fund
    }
    // Built anew at each call from the current members, so a test that changes `listed` or `stock`
    // affects the next verdict. The numbers are the chosen lot, store, owner and fund.
    BarcodeForm form() const { return {listed, stock, 3, 11, 21, 31}; }

    FakeTimerFactory timers;
    std::vector<BoxModel> stock;
    std::vector<qint64> listed{42};
    std::vector<qint64> added;
    // Declared last because members are initialised in order and this one takes `timers`; it is
    // also destroyed first, while the timers still exist. The add callback empties the field
    // itself, and the tests rely on that when they expect no text after a box joins.
    BoxBarcodeEntry entry{{.timers = timers, .form = [this] { return form(); }, .add = [this](qint64 n) {
                               added.push_back(n);
                               entry.clear();
                           }}};
};

TEST_F(BarcodeTest, eachRuleGivesItsTextAndWhetherItMayBeForced)
{
    // The first flag of a verdict is whether the box may be forced in. A box already listed or of
    // another lot may not; an unknown box or one of another store, owner or fund may. Number 42 is
    // missing from the stock too, yet gets the "already listed" text, so the list is checked
    // before the stock.
    const struct {
        const char *text;
        BarcodeVerdict verdict;
    } cases[] = {
        {"42", {QStringLiteral("Ящик с данным номером уже присутствует в списке!"), false, true}},
        {"7", {QStringLiteral("Ящик с данным номером НЕ СУЩЕСТВУЕТ!"), true, true}},
        {"101", {QStringLiteral("Ящик принадлежит другому лоту!"), false, true}},
        {"102", {QStringLiteral("Ящик расположен на другом складе!"), true, true}},
        {"103", {QStringLiteral("Принадлежность ящика не совпадает с выбранной!"), true, true}},
        {"104", {QStringLiteral("Фонд ящика не совпадает с выбранным!"), true, true}},
        {"100", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(barcodeVerdict(QString::fromUtf8(c.text), form()), c.verdict) << c.text;
}

TEST_F(BarcodeTest, aScannedBoxJoinsWhenTheFieldHasBeenStillForTheReadingDelay)
{
    // The digits arrive at 0, 20 and 40 ms, and each restarts the wait. The box joins at 340 ms; a
    // delay counted from the first digit would already have added it at 300 ms, and the check at
    // 339 ms would fail.
    entry.type(QStringLiteral("1"));
    timers.advanceMs(20);
    entry.type(QStringLiteral("0"));
    timers.advanceMs(20);
    entry.type(QStringLiteral("0"));
    EXPECT_EQ(entry.text(), QStringLiteral("100"));
    timers.advanceMs(299);
    EXPECT_TRUE(added.empty()) << "299 ms after the last digit the scan may go on";
    timers.advanceMs(1);
    EXPECT_EQ(added, std::vector<qint64>{100});
    EXPECT_TRUE(entry.text().isEmpty());

    timers.advanceMs(1000);
    // The delay ends with a verdict against the box, so the number stays in the field with its
    // message, and it takes the explicit forceAdd() to let it in.
    entry.type(QStringLiteral("7"));
    timers.advanceMs(300);
    EXPECT_EQ(added.size(), 1u) << "an unknown box is never added by the delay";
    EXPECT_TRUE(entry.verdict().forceAdd);
    EXPECT_TRUE(entry.forceAdd());
    EXPECT_EQ(added, (std::vector<qint64>{100, 7}));
    // The verdict follows the text at once: forceAdd() refuses here without the reading delay
    // having passed.
    entry.type(QStringLiteral("101"));
    EXPECT_FALSE(entry.forceAdd()) << "a box of another lot cannot be forced in";
}

TEST_F(BarcodeTest, aNewScanReplacesTheLastNumberAndTheFieldHoldsDigitsOnly)
{
    // Box 7 is unknown, so its digit is still in the field after the delay. Had the next scan been
    // appended, the text would begin with 7.
    entry.type(QStringLiteral("7"));
    timers.advanceMs(300);
    // The letter and the dash are dropped and the digits around them join up, even when they come
    // in one call.
    entry.type(QStringLiteral("1x0-4"));
    EXPECT_EQ(entry.text(), QStringLiteral("104")) << "the scan after the delay starts a new number";
}

TEST_F(BarcodeTest, aScanOfMoreThanThirtyTwoDigitsIsRefusedAsNoSuchBox_andAddsNothing)
{
    // The text is the one for an unknown box, but the force flag is false. Otherwise a number too
    // long to be read could be forced in.
    const BarcodeVerdict refused{QStringLiteral("Ящик с данным номером НЕ СУЩЕСТВУЕТ!"), false, true};
    const auto zeros = [](int count) { return QString(count, QLatin1Char('0')); };
    // The long scans are built so that cutting them to 32 digits would give a plausible but wrong
    // box: 30 zeros and 4212 would read as 42, and 32 zeros and 4212 as 0. The 33-digit row has
    // the value 100, a box in stock, so length alone refuses it. The last row shows that 32 digits
    // still pass.
    const struct {
        const char *name;
        QString scan;
        std::optional<qint64> added;   // none: refused
    } cases[] = {
        {"34 digits whose first 32 read as a listed box", zeros(30) + u"4212"_s, std::nullopt},
        {"36 digits whose first 32 read as box 0", zeros(32) + u"4212"_s, std::nullopt},
        {"33 digits naming a box in stock", zeros(30) + u"100"_s, std::nullopt},
        {"40 nines", QString(40, QLatin1Char('9')), std::nullopt},
        {"32 digits naming a box in stock", zeros(29) + u"100"_s, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool wanted = c.added.has_value();
        // The scanner types digit by digit, and a paste sets the text whole.
        for (const bool typed : {true, false}) {
            // Each case runs twice on the same fixture, so what the last pass added is dropped,
            // and the pause lets its reading delay run out before new digits come.
            added.clear();
            listed = {42};
            timers.advanceMs(1000);
            if (typed) {
                // No time passes between the digits, so the delay can't end halfway and the field
                // sees one scan.
                for (const QChar digit : c.scan)
                    entry.type(QString(digit));
            } else {
                entry.setText(c.scan);
            }
            // Refusal is checked before the delay runs out: the field keeps all the digits, and
            // its verdict agrees with barcodeVerdict() and boxNumberOf() on the same text.
            if (!wanted) {
                EXPECT_EQ(entry.text(), c.scan) << "the field shows what was scanned";
                EXPECT_EQ(entry.verdict(), refused);
                EXPECT_EQ(barcodeVerdict(c.scan, form()), refused) << "the field's own message";
                EXPECT_EQ(boxNumberOf(c.scan), std::nullopt);
            }
            timers.advanceMs(kBarcodeReadingDelayMs);
            // This holds for both outcomes for different reasons: a refused scan may not be
            // forced, and an accepted one has already joined and left the field empty.
            EXPECT_FALSE(entry.forceAdd()) << "nothing to force in";
            EXPECT_EQ(added, wanted ? std::vector<qint64>{*c.added} : std::vector<qint64>{});
            // A refused scan is still in the field here and would otherwise be carried into the
            // next pass.
            entry.clear();
        }
    }
}

// A reload that waits for the test to let it finish.
struct HeldReload {
    int runs = 0;
    std::vector<std::shared_ptr<vw::Completion<bool>>> gates;
    QCoro::Task<> run()
    {
        // Counted before the wait, so `runs` tells how many reloads have started, not how many
        // have ended.
        ++runs;
        auto gate = std::make_shared<vw::Completion<bool>>();
        // The gate is shared between the list and the waiting coroutine. The index in `gates` is
        // the order of the runs, which is what finish() takes.
        gates.push_back(gate);
        co_await *gate;
    }
    void finish(int i)
    {
        gates.at(i)->complete(true);
        // The waiting coroutines go on here, so the test can check their results straight after
        // finish().
        settle();
    }
};

TEST(MoveRules, reloadsAskedForDuringAReloadRunOnceMoreAfterIt)
{
    HeldReload reload;
    // The gate calls the reload by reference, so `reload` has to be declared before it and outlive
    // it.
    ReloadGate gate([&] { return reload.run(); });
    // The first request starts a run at once. The second and third come while it is held and only
    // leave word that one more run is needed.
    auto first = startVoid(gate.request());
    auto second = startVoid(gate.request());
    auto third = startVoid(gate.request());
    EXPECT_EQ(reload.runs, 1);
    // Ending run 0 starts run 1 for both waiting requests. Run 0 can't answer them, since it may
    // have read the data before the change they were made for.
    reload.finish(0);
    EXPECT_EQ(reload.runs, 2) << "the box added meanwhile is read by one more run";
    EXPECT_FALSE(second->done) << "a caller waits for a run that started after its request";
    reload.finish(1);
    EXPECT_EQ(reload.runs, 2) << "two requests meanwhile make one run, not two";
    EXPECT_TRUE(first->done && second->done && third->done);
    EXPECT_FALSE(gate.running());

    // While held, a request neither runs nor finishes. release() then starts a single run that
    // serves both the held request and its own caller.
    gate.hold();
    auto held = startVoid(gate.request());
    EXPECT_EQ(reload.runs, 2) << "nothing reloads while the box list page is open";
    auto released = startVoid(gate.release());
    EXPECT_EQ(reload.runs, 3);
    EXPECT_FALSE(held->done);
    reload.finish(2);
    EXPECT_TRUE(released->done && held->done);
}

// The server's answers to the party questions, released by the test in any order.
struct HeldParties {
    // Questions are kept in the order they were asked, together with the store. answer() takes
    // that position, not the store's id.
    std::vector<std::pair<qint64, std::shared_ptr<vw::Completion<bool>>>> asked;
    QCoro::Task<QList<qint64>> fetch(qint64 store)
    {
        auto gate = std::make_shared<vw::Completion<bool>>();
        asked.emplace_back(store, gate);
        // The test's answer decides the outcome: false becomes an exception, as a lost connection
        // would, and true gives a list that depends on the store, so the applied list shows whose
        // answer it was.
        const bool ok = co_await *gate;
        if (!ok)
            throw std::runtime_error("no connection");
        co_return store == 1 ? QList<qint64>{10, 11} : QList<qint64>{20};
    }
    void answer(int i, bool ok = true)
    {
        asked.at(i).second->complete(ok);
        settle();
    }
};

TEST(MoveRules, aPartyAnswerForAStoreNoLongerChosenIsDropped)
{
    HeldParties server;
    // The lookup reads this through chosenStore, so changing the variable while a question is open
    // is the same as the user choosing another store.
    std::optional<qint64> chosen = 1;
    std::vector<std::optional<QList<qint64>>> applied;
    StorePartyLookup lookup({.fetch = [&](qint64 store) { return server.fetch(store); },
                             .chosenStore = [&] { return chosen; },
                             .apply = [&](std::optional<QList<qint64>> ids) { applied.push_back(std::move(ids)); }});
    // The lambda captures nothing and takes the lookup as a parameter. The lambda object is gone
    // at the end of this line while its coroutine still waits; captures would go with it, but
    // parameters live on in the coroutine.
    auto first = startVoid([](StorePartyLookup &l) -> QCoro::Task<> { co_await l.load(); }(lookup));
    chosen = 2;
    auto second = startVoid([](StorePartyLookup &l) -> QCoro::Task<> { co_await l.load(); }(lookup));
    // Position 1 is the question about store 2 and position 0 the one about store 1, so the
    // answers come back in reverse. Store 2's list is applied, and the late one is dropped because
    // store 1 is no longer chosen.
    server.answer(1);
    server.answer(0);
    ASSERT_TRUE(first->done && second->done);
    ASSERT_EQ(applied.size(), 1u) << "the late answer of store 1 is not applied over store 2's";
    EXPECT_EQ(applied[0], (QList<qint64>{20}));

    // The store is still 2, so this failure belongs to the current choice and is applied, as an
    // empty value rather than an empty list: an empty list would offer no party from the server.
    auto failed = startVoid([](StorePartyLookup &l) -> QCoro::Task<> { co_await l.load(); }(lookup));
    server.answer(2, false);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1], std::nullopt) << "a failed question offers every party";

    struct Party {
        qint64 id;
        bool operator==(const Party &) const = default;
    };
    const std::vector<Party> all{{20}, {10}, {30}};
    const std::vector<Party> unsent{{-5}};
    // The ids only filter. The result keeps the order of `all`, 20 before 10, although the ids say
    // 10 first, and the unsent party -5 is left out because its id is not among them.
    EXPECT_EQ(partiesOffered(all, unsent, QList<qint64>{10, 20}), (std::vector<Party>{{20}, {10}}));
    // With no filter nothing is left out, and the unsent parties follow the others.
    EXPECT_EQ(partiesOffered(all, unsent, std::nullopt), (std::vector<Party>{{20}, {10}, {30}, {-5}}));
}

} // namespace
} // namespace vm::test
