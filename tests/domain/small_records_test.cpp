/*
 * Fixes what the small document records allow, partly at compile time and partly in running tests.
 * The static assertions settle which fields a copy may change and which records have a JSON form
 * or a copy at all, so a breach stops the build before a test runs. The tests then cover what
 * types can't express: a status that stays closed, clearing a field against leaving it alone, a
 * full JSON round trip, and the cases in which a weight correction is made.
 */
#include "domain/model/docs/small_records.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Fields set at construction only have no copy argument at all.
static_assert(std::is_same_v<decltype(TaraModel::Patch{}.zskId), fields::NoArg>);
// NoArg as the member type means the patch has a slot of that name but no usable value for it. A
// copy that tries to change the status or the zskId therefore doesn't compile.
static_assert(std::is_same_v<decltype(TaraModel::Patch{}.status), fields::NoArg>);
static_assert(std::is_same_v<decltype(NewDriverModel::Patch{}.zskId), fields::NoArg>);
static_assert(std::is_same_v<decltype(NewPartyModel::Patch{}.status), fields::NoArg>);
static_assert(std::is_same_v<decltype(FgisMercuryModel::Patch{}.vsdUuid), fields::NoArg>);
// Without this, a number could convert to NoArg, and the assertions above would hold while callers
// could still pass a value.
static_assert(!std::is_constructible_v<fields::NoArg, qint64>);
// The closed records take no status at construction either.
static_assert(!std::is_constructible_v<ClosedStatus, DocStatuses>);
// The weight correction counts as a document model although it has neither a JSON form nor a copy,
// so code written against DocumentModel can't take those two for granted.
static_assert(DocumentModel<TaraModel> && DocumentModel<WeightCorrectionModel>);
// Those the server is sent have a JSON form (what a request of one carried
// is kept in it); the others none, and the weight correction no copy either.
template <class Model>
concept HasCopy = requires(const Model &m) { m.copyWith(); };
// Giving one of the other records a JSON form, or the correction a copyWith, has to be matched by
// a change in these lines.
static_assert(HasJson<TaraModel> && HasJson<NewDriverModel> && HasJson<NewPartyModel>);
static_assert(!HasJson<FgisMercuryModel> && !HasJson<WeightCorrectionModel>);
static_assert(!HasCopy<WeightCorrectionModel>);

// serverId and driverLocalId are left unset, so the round-trip test can add them through copyWith
// and see them come back.
TaraModel tare()
{
    return TaraModel{.id = 4,
                     .zskId = 3,
                     .wshiftId = 27,
                     .userId = 28,
                     .transportId = 21,
                     .transportInputType = InputType::automatic,
                     .trailerId = 31,
                     .driverId = 22,
                     .driverInputType = InputType::manual,
                     .wDate = local(2024, 5, 10, 8),
                     .wVal = 12000.25,
                     .weightInputType = InputType::automatic,
                     .whiftDate = local(2024, 5, 10),
                     .scomment = QString::fromUtf8("из документа")};
}

TEST(TaraModel, statusIsAlwaysClosed_andCopiesFollowTheEmptyRules)
{
    const TaraModel base = tare();
    EXPECT_EQ(DocStatuses(base.status), DocStatuses::closed);
    // A patch tells "not given" from "given as empty": driverId is named with nullopt and gets
    // cleared, while zskId isn't named and stays 3. If both meant the same, a field could never be
    // emptied by a copy.
    const TaraModel copy = base.copyWith({.driverId = std::nullopt});
    EXPECT_FALSE(copy.driverId.has_value());
    EXPECT_EQ(copy.status.value(), 3);
    EXPECT_EQ(copy.zskId, 3);
}

TEST(NewDriverModel, withoutPatronymicHasNoneRatherThanEmptyText)
{
    const NewDriverModel driver{.zskId = 3,
                                .fio = QString::fromUtf8("Иванов И."),
                                .fname = QString::fromUtf8("Иван"),
                                .lname = QString::fromUtf8("Иванов"),
                                .agnId = 41,
                                .licSer = QStringLiteral("77AB"),
                                .licNumber = QStringLiteral("123456"),
                                .licDate = local(2015, 6, 1)};
    // No value and an empty text are different states; a default of "" would pass for a patronymic
    // that was entered.
    EXPECT_FALSE(driver.sname.has_value());
}

// The sending queue keeps what a request carried in the JSON form and reads
// it back to know the server's record by it: every field comes back.
TEST(SmallRecordsJson, sentRecordsReadBackAsTheyWere)
{
    // Adds a server id and a local driver id to the sample, so more of the optional fields hold
    // real values when the record goes through JSON.
    const TaraModel entry = tare().copyWith({.serverId = 7, .driverLocalId = 5});
    EXPECT_EQ(TaraModel::fromJson(entry.toJson()), entry);
    // The name parts are left out here, so defaults have to survive the round trip as well as set
    // values.
    const NewDriverModel driver{.id = 3,
                                .zskId = 3,
                                .fio = QString::fromUtf8("Иванов И."),
                                .agnId = 41,
                                .signFired = true,
                                .licSer = QStringLiteral("77AB"),
                                .licNumber = QStringLiteral("123456"),
                                .licDate = local(2015, 6, 1)};
    EXPECT_EQ(NewDriverModel::fromJson(driver.toJson()), driver);
    const NewPartyModel party{.id = 4, .zskId = 3, .jurpersonId = 5, .agnId = 6, .fondId = 7,
                              .incomeDate = local(2024, 5, 10)};
    EXPECT_EQ(NewPartyModel::fromJson(party.toJson()), party);
}

TEST(FgisMercuryModel, copyWithNewShipmentKeepsTheCertificate)
{
    const FgisMercuryModel record{.id = 2,
                                  .outcomeId = 12,
                                  .regionalizationStatus = FgisMercRStatuses::allowed,
                                  .vsdUuid = QStringLiteral("a1b2"),
                                  .vsdDocDate = local(2024, 5, 10),
                                  .vsdStatus = FgisMercVsdStatuses::accepted};
    // The shipment changes from 12 to 13 while the uuid comes from the source record; the patch
    // has no way to set it.
    const FgisMercuryModel copy = record.copyWith({.outcomeId = 13});
    EXPECT_EQ(copy.outcomeId, 13);
    EXPECT_EQ(copy.vsdUuid, QStringLiteral("a1b2"));
}

TEST(FgisMercuryModel, emptyRecordAndEmptyUuid)
{
    // The empty record carries the shipment id it was asked for but has id -1, and its status is
    // awaiting, not missing.
    const FgisMercuryModel none = FgisMercuryModel::emptyFor(12);
    EXPECT_EQ(none.id, -1);
    EXPECT_EQ(none.outcomeId, 12);
    EXPECT_EQ(none.regionalizationStatus, FgisMercRStatuses::awaiting);
    EXPECT_FALSE(none.vsdUuid || none.vsdDocDate || none.prodactionCargoPointId || none.prodactionDate
                 || none.materialArticulNumber || none.vsdStatus);
    EXPECT_FALSE(none.hasVsdUuid());
    // A uuid that is present but has no text counts as none, so callers should ask hasVsdUuid and
    // not test the optional. The "x" below shows that no uuid format is checked.
    EXPECT_FALSE(FgisMercuryModel{.vsdUuid = QString()}.hasVsdUuid());
    EXPECT_TRUE(FgisMercuryModel{.vsdUuid = QStringLiteral("x")}.hasVsdUuid());
}

TEST(WeightCorrectionModel, madeOnlyForADifferingSavedWeight)
{
    const DateTime at = local(2024, 5, 10, 9, 15);
    // Equal weights give no record, and neither does a missing weight on either side, as there is
    // nothing to compare.
    EXPECT_FALSE(WeightCorrectionModel::forSavedWeight(25340.0, 25340.0, at));
    EXPECT_FALSE(WeightCorrectionModel::forSavedWeight(std::nullopt, 25340.0, at));
    EXPECT_FALSE(WeightCorrectionModel::forSavedWeight(25340.0, std::nullopt, at));
    const auto record = WeightCorrectionModel::forSavedWeight(25340.0, 25300.0, at);
    // Has to stop the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, -1);
    EXPECT_FALSE(record->serverId || record->sendingTimestamp);
    EXPECT_EQ(record->status.value(), 3);
    // The argument order is fixed here: the first weight goes to tWeight and the second to
    // chWeight, 25340.0 and 25300.0.
    EXPECT_EQ(record->tWeight, 25340.0);
    EXPECT_EQ(record->chWeight, 25300.0);
    EXPECT_EQ(record->saveTimestamp, at);
}

} // namespace
} // namespace vm::test
