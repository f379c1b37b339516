// The shipment page's weight rules: the overload check and split, the split
// receipt of a receiving site and the repayment weight check.

#include "ui/page/docs_concrete_outcome/outcome_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

using outcome::OverloadVerdict;

// Builds the base input for the overload cases: 3 vehicle axles plus 2 trailer axles make the 5
// that the limit table is searched for. The function leaves the gross weight to the caller because
// it is what decides between no question, a question and a refusal.
outcome::OverloadInput truckWithTrailer(double brutto)
{
    outcome::OverloadInput input;
    input.target = DocStatuses::closed;
    input.overloadOn = true;
    input.vehicleAxes = 3;
    input.hasTrailer = true;
    input.trailerAxes = 2;
    // Both entries are for 5 axles and differ in the trailer flag and the maximum. Getting 40000
    // rather than 30000 therefore shows that the trailer flag takes part in the match, not just
    // the axle count.
    input.limits = {{1, 5, false, 30000}, {2, 5, true, 40000}};
    input.brutto = brutto;
    input.tara = 15000;
    return input;
}

TEST(OutcomeOverloadTest, theVerdictFollowsTheAxlesTrailerAndGross)
{
    // One row changes the base input through `change` and states the whole expected verdict. For
    // rows of kind `none` the text and description are placeholders that the loop never compares.
    struct Case {
        const char *name;
        std::function<void(outcome::OverloadInput &)> change;
        OverloadVerdict::Kind kind;
        QString text;
        std::optional<QString> description;
    };
    const QString ask = u"Указанный вес превышает допустимую норму при транспортировке. Продолжить?"_s;
    const QString more = u"Указанный вес требует создания более двух документов!"_s;
    const QString noEntry = u"Нет значений максимальной загрузки для указанного количества осей!"_s;
    // Every row starts at gross 52000. The excess over 40000 is 12000, which with the tare of
    // 15000 makes a second load of 27000, so one extra document is enough. At 70000 the second
    // load would be 30000 + 15000 = 45000, again above the maximum, hence the refusal. The highest
    // gross two documents can carry is 40000 + 40000 - 15000 = 65000, the figure quoted in the
    // message.
    const std::vector<Case> cases = {
        {"at the maximum", [](auto &in) { in.brutto = 40000; }, OverloadVerdict::Kind::none, {}, {}},
        {"above it", [](auto &) {}, OverloadVerdict::Kind::ask, ask, u"Будет создан дополнительный документ."_s},
        {"above it with certificates",
         [](auto &in) { in.mercury = true; },
         OverloadVerdict::Kind::ask,
         ask,
         u"Будет создан дополнительный документ.\r\nПо причине исопльзования ФГИС, новый документ будет создан на "
         u"статусе «В работе»."_s},
        {"for the certificate", [](auto &in) { in.target = DocStatuses::receivingVSD; }, OverloadVerdict::Kind::ask,
         ask, u"Будет создан дополнительный документ."_s},
        {"two documents too few",
         [](auto &in) { in.brutto = 70000; },
         OverloadVerdict::Kind::refused,
         more,
         u"Для продолжения укажите брутто не более 65000.0!"_s},
        {"no trailer never matches a trailer entry",
         [](auto &in) {
             // The vehicle alone now has the 5 axles of the single remaining entry, so the count
             // fits and the trailer flag is the reason for the refusal.
             in.hasTrailer = false;
             in.vehicleAxes = 5;
             in.limits = {{2, 5, true, 40000}};
         },
         OverloadVerdict::Kind::refused, noEntry, {}},
        {"no entry for the axles", [](auto &in) { in.trailerAxes = 3; }, OverloadVerdict::Kind::refused, noEntry, {}},
        {"incoming", [](auto &in) { in.incoming = true; }, OverloadVerdict::Kind::none, {}, {}},
        {"setting off", [](auto &in) { in.overloadOn = false; }, OverloadVerdict::Kind::none, {}, {}},
        {"in work", [](auto &in) { in.target = DocStatuses::inWork; }, OverloadVerdict::Kind::none, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh input for each row keeps one row's change from leaking into the next.
        outcome::OverloadInput input = truckWithTrailer(52000);
        c.change(input);
        const OverloadVerdict verdict = outcome::overloadVerdict(input);
        EXPECT_EQ(verdict.kind, c.kind);
        // Without an overload there is no message to show, so the kind is the whole result.
        if (c.kind == OverloadVerdict::Kind::none)
            continue;
        EXPECT_EQ(verdict.message.text, c.text);
        EXPECT_EQ(verdict.message.description, c.description);
        if (c.kind == OverloadVerdict::Kind::ask) {
            EXPECT_EQ(verdict.message.title, u"Внимание!"_s);
            // The maximum is checked only when the user is asked, since that is the answer after
            // which a split needs it. It must be the matched entry's 40000.
            EXPECT_EQ(verdict.maximum, 40000);
        } else {
            EXPECT_EQ(verdict.message.title, u"Ошибка!"_s);
        }
    }
}

// A closed shipment whose weights agree with each other: 52000 - 15000 = 37000. The split and
// receipt tests rely on that, and on the gross, tare and document times all being different, so
// that a mixed-up time shows.
OutcomeModel weighedShipment()
{
    OutcomeModel page;
    page.id = 7;
    page.status = DocStatuses::closed;
    page.barcode = u"11111111-2222-3333-4444-555555555555"_s;
    page.docDate = DateTime::fromParts(2024, 2, 1, 9, 0, 0);
    page.ttnNumber = u"ТТН-12"_s;
    page.brutto = 52000;
    page.tara = 15000;
    page.netto = 37000;
    page.bruttoDate = DateTime::fromParts(2024, 2, 1, 10, 0, 0);
    page.taraDate = DateTime::fromParts(2024, 2, 1, 9, 30, 0);
    page.transportId = 5;
    page.trailerId = 6;
    page.driverId = 900;
    page.partyId = 44;
    page.declarationNumb = u""_s;
    return page;
}

// A complete source from which a difference document can be made; tests break or change one part
// at a time. Its GUID differs from the page's, and its automatic gross equals the page's gross,
// which is what makes the input type automatic.
outcome::DifferenceSource splitSource()
{
    outcome::DifferenceSource source;
    source.page = weighedShipment();
    source.mainLocalId = 7;
    source.maximum = 40000;
    source.bruttoAuto = 52000;
    source.docType = 13;
    source.docPref = u"ОТ"_s;
    source.docNum = 31;
    source.barcode = u"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"_s;
    source.userId = 3;
    return source;
}

TEST(OutcomeOverloadTest, aSplitGivesTheMaximumToTheMainAndTheRestToTheDifference)
{
    // The main document is cut to the maximum and its net recomputed from the unchanged tare:
    // 40000 - 15000 = 25000.
    const OutcomeModel main = outcome::splitMain(weighedShipment(), 40000);
    EXPECT_EQ(main.brutto, 40000);
    EXPECT_EQ(main.netto, 25000);
    EXPECT_TRUE(main.isOverloaded);

    const outcome::DifferenceDoc made = outcome::differenceDoc(splitSource());
    // The document is dereferenced next, so the test has to stop here if it was not made; `lacks`
    // then tells which part was missing.
    ASSERT_TRUE(made.doc) << made.lacks.toStdString();
    const OutcomeModel &difference = *made.doc;
    // The remaining net of 37000 - 25000 = 12000 gets the full tare added again, giving 27000. The
    // two gross weights therefore add up to 67000, not 52000; only the nets add up to the
    // original.
    EXPECT_EQ(difference.brutto, 27000);
    EXPECT_EQ(difference.netto, 12000);
    EXPECT_EQ(*main.netto + *difference.netto, 37000);
    EXPECT_EQ(difference.ttnNumber, u"ТТН-12-П"_s);
    // All three times move by the same three hours, so the order of document, tare and gross is
    // kept: 9:00, 9:30, 10:00 become 12:00, 12:30, 13:00.
    EXPECT_EQ(difference.docDate, DateTime::fromParts(2024, 2, 1, 12, 0, 0));
    EXPECT_EQ(difference.bruttoDate, DateTime::fromParts(2024, 2, 1, 13, 0, 0));
    EXPECT_EQ(difference.taraDate, DateTime::fromParts(2024, 2, 1, 12, 30, 0));
    EXPECT_EQ(difference.status, DocStatuses::closed);
    // The link back to the main document comes from the local id given in the source. The overload
    // flag stays on the main document alone.
    EXPECT_EQ(difference.overloadLocalId, 7);
    EXPECT_EQ(difference.bruttoInputType, InputType::automatic);
    EXPECT_EQ(difference.docNum, 31);
    EXPECT_EQ(difference.driverId, 900);
    EXPECT_FALSE(difference.driverLocalId);
    EXPECT_FALSE(difference.declarationNumb);
    EXPECT_FALSE(difference.isOverloaded);
    EXPECT_NE(difference.barcode, weighedShipment().barcode);

    // Three independent changes in one source: certificates keep the new document in work instead
    // of closed, an unknown driver moves the id 900 from the server field to the local one, and an
    // automatic reading of 51990 against a gross of 52000 makes the weight count as manual.
    outcome::DifferenceSource withCertificates = splitSource();
    withCertificates.mercury = true;
    withCertificates.driverKnownToServer = false;
    withCertificates.bruttoAuto = 51990;
    const OutcomeModel inWork = *outcome::differenceDoc(withCertificates).doc;
    EXPECT_EQ(inWork.status, DocStatuses::inWork);
    EXPECT_EQ(inWork.driverLocalId, 900);
    EXPECT_FALSE(inWork.driverId);
    EXPECT_EQ(inWork.bruttoInputType, InputType::manual);
}

// Each row spoils one part of an otherwise complete source, so the refusal can only come from that
// part. A refusal must also give its reason in `lacks`, not just leave the document out.
TEST(OutcomeOverloadTest, aDifferenceDocumentLackingItsNumberWaybillTimesOrOwnGuidIsNotMade)
{
    const std::vector<std::pair<const char *, std::function<void(outcome::DifferenceSource &)>>> lacks = {
        {"no number", [](auto &s) { s.docNum = 0; }},
        {"no waybill", [](auto &s) { s.page.ttnNumber.reset(); }},
        {"empty waybill", [](auto &s) { s.page.ttnNumber = QString(); }},
        {"no gross time", [](auto &s) { s.page.bruttoDate.reset(); }},
        {"no tare time", [](auto &s) { s.page.taraDate.reset(); }},
        {"the main document's GUID", [](auto &s) { s.barcode = s.page.barcode; }},
        {"no GUID", [](auto &s) { s.barcode.clear(); }},
    };
    for (const auto &[name, change] : lacks) {
        SCOPED_TRACE(name);
        outcome::DifferenceSource source = splitSource();
        change(source);
        const outcome::DifferenceDoc made = outcome::differenceDoc(source);
        EXPECT_FALSE(made.doc);
        EXPECT_FALSE(made.lacks.isEmpty());
    }
}

TEST(OutcomeOverloadTest, theReceivingSiteSplitsByTheSendersSharesOnlyWithTheWholePair)
{
    OutcomeModel senderMain = weighedShipment();
    // Small figures on purpose: only the proportion 60 to 40 is taken from the sender, while the
    // actual weights come from the receiving site's own weighing.
    senderMain.brutto = 60;
    senderMain.netto = 60;
    OutcomeModel senderDifference = senderMain;
    senderDifference.brutto = 40;
    senderDifference.netto = 40;
    const OutcomeModel copy = weighedShipment();

    const std::optional<outcome::IncomingShares> shares =
        outcome::incomingShares(senderMain, senderDifference, copy, copy);
    ASSERT_TRUE(shares);
    // Main over the sum of both, 60 / (60 + 40), worked out separately for gross and net.
    EXPECT_DOUBLE_EQ(shares->brutto, 0.6);
    EXPECT_DOUBLE_EQ(shares->netto, 0.6);
    const outcome::IncomingSplit split = outcome::incomingSplit(52000, 15000, 37000, *shares);
    // The fields run main net, main gross, difference net, difference gross. The net is shared
    // first, 37000 * 0.6 = 22200 and 14800 for the rest, then the tare of 15000 is added to each,
    // giving 37200 and 29800.
    EXPECT_EQ(split, (outcome::IncomingSplit{22200, 37200, 14800, 29800}));

    // With no net the gross itself is shared and no tare is added: 52000 * 0.6 = 31200, leaving
    // 20800.
    const outcome::IncomingSplit grossOnly = outcome::incomingSplit(52000, 15000, std::nullopt, *shares);
    EXPECT_EQ(grossOnly.mainBrutto, 31200);
    EXPECT_EQ(grossOnly.differenceBrutto, 20800);

    // Leaving out the sender's difference document or either of the site's own copies gives no
    // shares at all.
    EXPECT_FALSE(outcome::incomingShares(senderMain, std::nullopt, copy, copy));
    EXPECT_FALSE(outcome::incomingShares(senderMain, senderDifference, copy, std::nullopt));
    EXPECT_FALSE(outcome::incomingShares(senderMain, senderDifference, std::nullopt, copy));
    // Absent and zero weights are mixed so that both sums come to zero. There is then no
    // proportion to take, and the result has to be empty rather than a share of zero.
    OutcomeModel emptyMain = senderMain;
    emptyMain.brutto.reset();
    emptyMain.netto = 0;
    OutcomeModel emptyDifference = senderDifference;
    emptyDifference.brutto = 0;
    emptyDifference.netto.reset();
    EXPECT_FALSE(outcome::incomingShares(emptyMain, emptyDifference, copy, copy));
}

TEST(OutcomeCertificateTest, repaymentAllowsFivePercentOfTheDeclaredNet)
{
    struct Case {
        bool mercury;
        std::optional<double> declared, netto;
        bool allowed;
    };
    // The limits are inclusive on both sides: 5% of 10000 is 500, so 9500 and 10500 pass while
    // 9499 and 10501 do not. A declared net of zero leaves no tolerance, so only zero passes.
    // Without certificates, or with either weight absent, nothing is compared and the repayment is
    // allowed.
    const std::vector<Case> cases = {
        {true, 10000, 10500, true}, {true, 10000, 10501, false}, {true, 10000, 9500, true},
        {true, 10000, 9499, false}, {true, 0, 1, false},         {true, 0, 0, true},
        {false, 10000, 20000, true}, {true, std::nullopt, 1, true}, {true, 10000, std::nullopt, true},
    };
    for (const Case &c : cases) {
        // In the trace -1 stands for an absent weight.
        SCOPED_TRACE(c.declared.value_or(-1));
        SCOPED_TRACE(c.netto.value_or(-1));
        EXPECT_EQ(outcome::repaymentWeightAllowed(c.mercury, c.declared, c.netto), c.allowed);
    }
}

TEST(OutcomeLoadingTest, theStoredDriverIsTheServersOneElseTheLocalOne)
{
    DriverModel ivanov;
    ivanov.id = 10;
    ivanov.driverfio = u"Иванов"_s;
    DriverModel petrov;
    petrov.id = 3;
    petrov.driverfio = u"Петров (новый)"_s;
    const QList<DriverModel> server = {ivanov};
    const QList<DriverModel> unsent = {petrov};
    // Reduces a lookup to the driver's name, with "-" for nobody found. The two ids belong to
    // different lists, so 10 is expected from the server's drivers and 3 from the unsent ones.
    const auto name = [&](std::optional<qint64> id, std::optional<qint64> localId) {
        const std::optional<DriverModel> d = outcome::documentDriver(id, localId, server, unsent);
        return d ? d->driverfio : u"-"_s;
    };
    EXPECT_EQ(name(10, std::nullopt), u"Иванов"_s);
    EXPECT_EQ(name(10, 3), u"Иванов"_s) << "the server's driver wins";
    EXPECT_EQ(name(std::nullopt, 3), u"Петров (новый)"_s);
    EXPECT_EQ(name(77, 3), u"Петров (новый)"_s) << "a server id not in the list keeps the local driver";
    EXPECT_EQ(name(77, std::nullopt), u"-"_s);
    EXPECT_EQ(name(std::nullopt, std::nullopt), u"-"_s);
}

TEST(OutcomePrintTest, theWaybillFormFollowsTheWorkPointsLots)
{
    EXPECT_EQ(outcome::waybillPrint(true, 5), (PrintRequest{PrintForm::sp340, {5}, {}, false}));
    EXPECT_EQ(outcome::waybillPrint(false, 5), (PrintRequest{PrintForm::sp311, {5}, {}, false}));
    // An unknown lots setting is treated like a work point without lots. In each case the document
    // id becomes the only entry in the request's list.
    EXPECT_EQ(outcome::waybillPrint(std::nullopt, 6), (PrintRequest{PrintForm::sp311, {6}, {}, false}));
}

TEST(OutcomeChoicesTest, productionOrdersAreOfferedOnlyForAReceivingShipmentIntoAProductionStore)
{
    const auto order = [](qint64 id, std::optional<qint64> agn, std::optional<qint64> fond,
                          std::optional<qint64> status) {
        ProdOrderModel o;
        o.id = id;
        o.orderNum = id * 10;
        o.agnId = agn;
        o.fondId = fond;
        o.orderStatus = status;
        return o;
    };
    // Order 1 is the reference and each other order differs from it in one property: status,
    // owner, fund, no owner, no fund. A wrong id in a result thus points at the condition that
    // failed.
    const std::vector<ProdOrderModel> orders = {order(1, 70, 51, 1), order(2, 70, 51, 2), order(3, 71, 51, 1),
                                                order(4, 70, 52, 1), order(5, std::nullopt, 51, 1),
                                                order(6, 70, std::nullopt, 1)};
    struct Case {
        const char *name;
        bool receiving;
        std::optional<qint64> storeType;
        bool closed;
        std::optional<qint64> agn, fond;
        // An empty list is a different answer from none: with neither owner nor fund chosen the
        // orders are offered but none fits.
        std::optional<std::vector<qint64>> ids;   // none: not offered
    };
    const std::vector<Case> cases = {
        {"an open receipt into a production store", true, 757, false, 70, 51, std::vector<qint64>{1}},
        {"a closed one also names orders no longer open", true, 117371, true, 70, 51, std::vector<qint64>{1, 2}},
        {"each production store type", true, 9432675, false, 70, 52, std::vector<qint64>{4}},
        {"the last production store type", true, 729674917, false, 71, 51, std::vector<qint64>{3}},
        {"no owner chosen: the order that names none", true, 757, false, std::nullopt, 51, std::vector<qint64>{5}},
        {"no fund chosen: the order that names none", true, 757, false, 70, std::nullopt, std::vector<qint64>{6}},
        {"neither chosen", true, 757, false, std::nullopt, std::nullopt, std::vector<qint64>{}},
        {"a store of another type", true, 596, false, 70, 51, std::nullopt},
        {"a store without a type", true, std::nullopt, false, 70, 51, std::nullopt},
        {"the sender's shipment", false, 757, false, 70, 51, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto offered = outcome::offeredProdOrders(orders, c.receiving, c.storeType, c.closed, c.agn, c.fond);
        // Stops the test before `c.ids` is dereferenced below, should only one side have a value.
        ASSERT_EQ(offered.has_value(), c.ids.has_value()) << c.name;
        if (!offered)
            continue;
        std::vector<qint64> ids;
        for (const ProdOrderModel &o : *offered)
            ids.push_back(o.id);
        EXPECT_EQ(ids, *c.ids) << c.name;
    }
}

TEST(OutcomeChoicesTest, theDepartmentIsOfferedForAFundOfTypeOneOrThreeAndKeptOnlyWhileItFits)
{
    const auto account = [](qint64 id, std::optional<qint64> dept, qint64 material) {
        PersonalStorageFaceaccModel a;
        a.id = id;
        a.agnId = 70;
        a.fondId = 51;
        a.materialId = material;
        a.deptId = dept;
        a.deptCode = u"Отд %1"_s.arg(id);
        return a;
    };
    // All share owner 70 and fund 51, so material and department tell them apart. Account 3 has no
    // department and must never be listed, though its material fits; account 4 is the only one for
    // material 42.
    const std::vector<PersonalStorageFaceaccModel> accounts = {account(1, 10, 41), account(2, 11, 41),
                                                               account(3, std::nullopt, 41), account(4, 12, 42)};
    const auto fund = [](std::optional<qint64> type) {
        FondModel f;
        f.id = 51;
        if (type)
            f.type = FondTypes::fromIndex(*type);
        return f;
    };
    struct Case {
        const char *name;
        std::optional<FondModel> fond;
        std::optional<qint64> material;
        std::optional<qint64> current;
        std::vector<qint64> list;
        bool enabled;
        std::optional<qint64> chosen;
    };
    // Being listed and being enabled are separate: a fund of type 2 or without type still yields
    // accounts 1 and 2, but the choice is disabled and cleared. When enabled, a sole match is
    // chosen by itself, whereas among several an existing choice survives only if it is listed.
    const std::vector<Case> cases = {
        {"several fit: a listed choice stays", fund(1), 41, 2, {1, 2}, true, 2},
        {"several fit: nothing chosen stays so", fund(3), 41, std::nullopt, {1, 2}, true, std::nullopt},
        {"several fit: a choice from elsewhere is cleared", fund(1), 41, 4, {1, 2}, true, std::nullopt},
        {"one fits: it is chosen", fund(1), 42, std::nullopt, {4}, true, 4},
        {"a fund of type 2: not offered, cleared", fund(2), 41, 1, {1, 2}, false, std::nullopt},
        {"a fund without type", fund(std::nullopt), 41, 1, {1, 2}, false, std::nullopt},
        {"no material chosen", fund(1), std::nullopt, 1, {}, false, std::nullopt},
        {"no fund chosen", std::nullopt, 41, 1, {}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        std::optional<PersonalStorageFaceaccModel> current;
        for (const auto &a : accounts) {
            // An empty `c.current` equals no id, so `current` stays empty for the rows where
            // nothing was chosen.
            if (c.current == a.id)
                current = a;
        }
        const auto choice = outcome::personalStorageChoice(accounts, c.fond, 70, c.material, current);
        std::vector<qint64> ids;
        for (const auto &a : choice.list)
            ids.push_back(a.id);
        EXPECT_EQ(ids, c.list) << c.name;
        EXPECT_EQ(choice.enabled, c.enabled) << c.name;
        EXPECT_EQ(choice.chosen ? std::optional(choice.chosen->id) : std::nullopt, c.chosen) << c.name;
    }
    // Same fund and material as a row that lists two accounts; only the counterparty changes from
    // 70 to 71, which must empty the list.
    EXPECT_TRUE(outcome::personalStorageChoice(accounts, fund(1), 71, 41, std::nullopt).list.empty())
        << "another sending counterparty";
}

} // namespace
} // namespace vm::test
