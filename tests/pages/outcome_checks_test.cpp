// The shipment page's checks by target status: the groups each status
// reaches, the rows in both languages and the certificate's hold on closing.

#include "ui/page/docs_concrete_outcome/outcome_checks.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

using S = DocStatuses;

// Builds a shipment that passes the checks for each target status, and the tests then spoil or add
// single fields to see which targets are refused. The same document goes through validateFor,
// which judges one target and can list the failures as rows, and through saveValidation, which
// turns those verdicts into the panel's disabled statuses. The offered statuses and the axle check
// are tested on plain arguments without a document. Row texts depend on the default locale, which
// the fixture sets and restores.
outcome::CheckDoc completeShipment()
{
    outcome::CheckDoc d;
    d.number = u"12"_s;
    d.brutto = 52000;
    d.tara = 15000;
    // The weights agree with each other: 52000 gross less 15000 tare is 37000 net.
    d.netto = 37000;
    d.vehicle = d.driver = d.store = d.fond = d.partyAgn = d.agnTo = d.stoper = d.faceacc = true;
    d.cargoPointFrom = d.cargoPointTo = true;
    d.materialName = u"Пшеница"_s;
    d.status = S::inWork;
    return d;
}

// Flattens each row into "status:text" so that a whole list can be compared at once, order
// included, as in "3:Вес нетто НЕ ЗАПОЛНЕН!". Each row must have at least two text parts, which
// are joined without a separator.
QStringList rowTexts(const StatusTooltips &rows)
{
    QStringList out;
    for (const StatusButtonTooltip &row : rows)
        out << QString::number(row.statusNum) + u':' + row.row.at(0).text + row.row.at(1).text;
    return out;
}

// The language of the rows follows the default locale, which is global to the process, so it is
// put back after each test, including one that switches to English halfway.
class OutcomeChecksTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(u"ru_RU"_s)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Checks add up along the statuses: what refuses one target refuses the later ones as well. That
// is why the expected lists are the full list or one of its tails.
TEST_F(OutcomeChecksTest, eachTargetPassesOnlyTheChecksOfTheStatusesBeforeItAndItsOwn)
{
    struct Case {
        const char *name;
        std::function<void(outcome::CheckDoc &)> change;
        QList<DocStatuses> failing;   // the targets refused, of draft, in work, laboratory, closed, certificate
    };
    // The certificate status stands last here although it is not the final step in a document's
    // life; the order serves to make the tails below readable.
    const QList<DocStatuses> all = {S::draft, S::inWork, S::laboratory, S::closed, S::receivingVSD};
    const QList<DocStatuses> fromWork = {S::inWork, S::laboratory, S::closed, S::receivingVSD};
    const QList<DocStatuses> fromLab = {S::laboratory, S::closed, S::receivingVSD};
    const std::vector<Case> cases = {
        {"complete", [](auto &) {}, {}},
        {"no number", [](auto &d) { d.number.clear(); }, all},
        {"zero gross, nothing else weighed",
         [](auto &d) {
             // A gross weight of zero is refused even for a draft, unlike a weight that is simply
             // missing. Tare and net are cleared so that zero is the one weight present.
             d.brutto = 0;
             d.tara.reset();
             d.netto.reset();
         },
         all},
        {"no vehicle", [](auto &d) { d.vehicle = false; }, fromWork},
        {"no axles, axle counts unused", [](auto &d) { d.overloadOn = false; }, {}},
        {"no vehicle axles", [](auto &d) { d.overloadOn = true; }, fromWork},
        {"no trailer axles",
         [](auto &d) {
             d.overloadOn = true;
             // The vehicle's own axles are given, so the missing trailer count is the only thing
             // left to fail.
             d.vehicleAxes = 3;
             d.trailer = true;
         },
         fromWork},
        {"no material", [](auto &d) { d.materialName.reset(); }, fromWork},
        {"incoming without material",
         [](auto &d) {
             // An incoming document may be in work without a material and without a receiver, but
             // not go further. A missing material stops an outgoing one already at in work.
             d.incoming = true;
             d.materialName.reset();
             d.agnTo = false;
         },
         fromLab},
        {"cells kept, none chosen", [](auto &d) { d.storeKeepsCells = true; }, fromWork},
        {"manual weight without comment", [](auto &d) { d.weightCommentRequired = true; }, fromLab},
        {"empty order list", [](auto &d) { d.prodOrderListPresent = true; }, fromLab},
        {"not weighed", [](auto &d) { d.netto.reset(); }, fromLab},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        outcome::CheckDoc doc = completeShipment();
        c.change(doc);
        QList<DocStatuses> failing;
        // Every target is tried, not just the first refused, so a check that wrongly let a later
        // status through would show up.
        for (const DocStatuses &target : all) {
            if (!outcome::validateFor(doc, target))
                failing.append(target);
        }
        EXPECT_EQ(failing, c.failing);
    }
}

TEST_F(OutcomeChecksTest, theRowsNameEveryFailureInTheInterfaceLanguage)
{
    // Starts from an empty document instead of the complete one, to collect as many rows as
    // possible in a single call.
    outcome::CheckDoc doc;
    doc.brutto = 0;
    doc.overloadOn = true;
    // With a vehicle chosen but no axle count, the row about axles appears in place of the one
    // about a missing vehicle.
    doc.vehicle = true;
    doc.prodOrderListPresent = true;
    StatusTooltips rows;
    EXPECT_FALSE(outcome::validateFor(doc, S::closed, &rows));
    // The number before the colon is the status whose checks produced the row. Asking for closed
    // also lists the failures of the earlier statuses, in this exact order.
    const QStringList ru = {
        u"0:Номер документа НЕ НАЙДЕН!"_s,          u"1:Вес брутто ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!"_s,
        u"1:Число осей транспорта НЕ ЗАПОЛНЕНО!"_s, u"1:Водитель НЕ ЗАПОЛНЕН!"_s,
        u"1:Номенклатура НЕ ЗАПОЛНЕНА!"_s,          u"1:Склад НЕ ЗАПОЛНЕН!"_s,
        u"1:Фонд партии НЕ ЗАПОЛНЕН!"_s,            u"1:Принадлежность партии НЕ ЗАПОЛНЕНА!"_s,
        u"1:Контрагент получатель НЕ ЗАПОЛНЕН!"_s,  u"1:Складская операция НЕ ЗАПОЛНЕНА!"_s,
        u"1:Лицевой счёт НЕ ЗАПОЛНЕН!"_s,           u"1:Грузоотправитель НЕ ЗАПОЛНЕН!"_s,
        u"1:Грузополучатель НЕ ЗАПОЛНЕН!"_s,        u"3:Производственный заказ НЕ ЗАПОЛНЕН!"_s,
        u"3:Вес тары НЕ ЗАПОЛНЕН!"_s,               u"3:Вес нетто НЕ ЗАПОЛНЕН!"_s,
    };
    EXPECT_EQ(rowTexts(rows), ru);

    QLocale::setDefault(QLocale(u"en_US"_s));
    doc = completeShipment();
    doc.number.clear();
    doc.trailer = true;
    doc.overloadOn = true;
    doc.vehicleAxes = 2;
    doc.weightCommentRequired = true;
    // A missing gross weight is reported under status 3 as not filled, while the zero in the first
    // half was reported under status 1 as having to be above 0.
    doc.brutto.reset();
    rows.clear();
    EXPECT_FALSE(outcome::validateFor(doc, S::closed, &rows));
    EXPECT_EQ(rowTexts(rows), (QStringList{u"0:Document number NOT FOUND!"_s,
                                           u"1:Number of trailer axles is NOT FILLED!"_s,
                                           u"1:Manual weight entry comment NOT FILLED!"_s,
                                           u"3:Gross weight NOT FILLED!"_s}));
    rows.clear();
    // The row list is optional; without it the call gives just the verdict.
    EXPECT_FALSE(outcome::validateFor(doc, S::closed));
    EXPECT_TRUE(rows.empty());
}

TEST_F(OutcomeChecksTest, thePanelDisablesByChecksAndLockAndNeverDisablesLaboratory)
{
    outcome::CheckDoc doc = completeShipment();
    DocValidation v = outcome::saveValidation(doc, false);
    EXPECT_TRUE(v.disabled.isEmpty());
    EXPECT_TRUE(v.statusValid);
    EXPECT_TRUE(v.rows.empty());

    // The second argument is the lock. It disables the certificate status and closed even though
    // the document passes every check.
    v = outcome::saveValidation(doc, true);
    EXPECT_EQ(v.disabled, (QList<DocStatuses>{S::receivingVSD, S::closed}));

    // The missing net weight would refuse laboratory too in validateFor, yet the panel does not
    // list laboratory as disabled. The document's own status, in work, needs no net weight and so
    // stays valid.
    doc.netto.reset();
    v = outcome::saveValidation(doc, false);
    EXPECT_EQ(v.disabled, (QList<DocStatuses>{S::receivingVSD, S::closed}));
    EXPECT_TRUE(v.statusValid);
    EXPECT_EQ(rowTexts(v.rows), QStringList{u"3:Вес нетто НЕ ЗАПОЛНЕН!"_s});

    // The same missing weight now concerns the status the document already has, which makes that
    // status invalid.
    doc.status = S::closed;
    EXPECT_FALSE(outcome::saveValidation(doc, false).statusValid);

    doc.number.clear();
    v = outcome::saveValidation(doc, false);
    // Without a number even draft is refused, and laboratory is still absent from the list.
    EXPECT_EQ(v.disabled, (QList<DocStatuses>{S::draft, S::inWork, S::receivingVSD, S::closed}));
}

// A certified shipment waiting for its certificate may move on when the certificate has a UUID and
// regionalization 1 or 2, or when the certificate server cannot be reached. The later cases each
// remove one condition that makes the hold apply, and the shipment then closes without a
// certificate.
TEST_F(OutcomeChecksTest, certifiedGoodsLeaveTheCertificateStatusOnlyWithAnIssuedCertificateOrAnUnreachableServer)
{
    struct Case {
        const char *name;
        std::function<void(outcome::CheckDoc &)> change;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"no record yet", [](auto &) {}, false},
        {"record without UUID", [](auto &d) { d.certificateRecord = true; }, false},
        {"issued, regionalization 1",
         [](auto &d) {
             d.certificateRecord = d.certificateUuid = true;
             d.regionalization = 1;
         },
         true},
        {"issued, regionalization 2",
         [](auto &d) {
             // 1 and 2 both let the shipment go; 3 or no value at all keeps it held even though
             // the certificate has its UUID.
             d.certificateRecord = d.certificateUuid = true;
             d.regionalization = 2;
         },
         true},
        {"issued, regionalization 3",
         [](auto &d) {
             d.certificateRecord = d.certificateUuid = true;
             d.regionalization = 3;
         },
         false},
        {"issued, no regionalization",
         [](auto &d) { d.certificateRecord = d.certificateUuid = true; },
         false},
        {"server unreachable", [](auto &d) { d.vsdServerUnavailable = true; }, true},
        // An unreachable server must not let through what failed before.
        {"server unreachable, not weighed",
         [](auto &d) {
             d.vsdServerUnavailable = true;
             d.netto.reset();
         },
         false},
        {"goods not certified", [](auto &d) { d.materialName = u"Пшеница"_s; }, true},
        {"certificates unused", [](auto &d) { d.mercury = false; }, true},
        {"incoming", [](auto &d) { d.incoming = true; }, true},
        {"external receipt", [](auto &d) { d.externalIncome = true; }, true},
        {"not in the certificate status", [](auto &d) { d.status = S::inWork; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        outcome::CheckDoc doc = completeShipment();
        doc.mercury = true;
        doc.status = S::receivingVSD;
        doc.materialName = u"ГП Мука"_s;
        // Applied last, so that a case can override the certificate status, the material or the
        // mercury flag set just above.
        c.change(doc);
        EXPECT_EQ(outcome::validateFor(doc, S::closed), c.closes);
        // The hold covers laboratory in the same way as closed.
        EXPECT_EQ(outcome::validateFor(doc, S::laboratory), c.closes);
        // Staying in the certificate status is not held back by the certificate itself; among
        // these cases just the two net weights decide, present or missing.
        EXPECT_EQ(outcome::validateFor(doc, S::receivingVSD), doc.netto.has_value());
    }
}

TEST_F(OutcomeChecksTest, thePanelOffersTheStatusesOfTheDocumentsKind)
{
    const std::optional<QString> certified = u"ГП Мука"_s;
    const std::optional<QString> grain = u"Пшеница"_s;
    struct Case {
        DocStatuses status;
        bool incoming, external, mercury;
        std::optional<QString> material;
        QList<DocStatuses> offered;
    };
    // The certificate status is offered in one combination: an outgoing document that is not
    // external, with mercury on and a certified material. A missing material counts as not
    // certified. Incoming documents get no draft, and a closed document offers nothing but closed.
    const std::vector<Case> cases = {
        {S::draft, false, false, true, certified, {S::draft, S::inWork, S::receivingVSD, S::closed}},
        {S::inWork, false, false, true, grain, {S::draft, S::inWork, S::closed}},
        {S::inWork, false, false, false, certified, {S::draft, S::inWork, S::closed}},
        {S::draft, false, false, true, std::nullopt, {S::draft, S::inWork, S::closed}},
        {S::inWork, false, true, true, certified, {S::draft, S::inWork, S::closed}},
        {S::inWork, true, false, true, certified, {S::inWork, S::closed}},
        {S::closed, false, false, true, certified, {S::closed}},
        {S::closed, true, false, false, grain, {S::closed}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outcome::offeredStatuses(c.status, c.incoming, c.external, c.mercury, c.material), c.offered);
}

// The arguments are whether there is a vehicle, whether axle counts are used, and the count. With
// no vehicle there is nothing to flag, so the last call is true although the count is missing.
TEST_F(OutcomeChecksTest, aVehicleWithoutAxlesIsFlaggedOnlyWhileAxleCountsAreUsed)
{
    EXPECT_FALSE(outcome::transportAxlesKnown(true, true, std::nullopt));
    EXPECT_TRUE(outcome::transportAxlesKnown(true, true, 2));
    EXPECT_TRUE(outcome::transportAxlesKnown(true, false, std::nullopt));
    EXPECT_TRUE(outcome::transportAxlesKnown(false, true, std::nullopt));
}

} // namespace
} // namespace vm::test
