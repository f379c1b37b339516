#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/mod/mod_doc_delete_model.h"
#include "domain/model/mod/mod_doc_update_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/mod/mod_repaid_vsd_model.h"
#include "domain/model/mod/mod_set_dreestr_models.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The records have no JSON form: nothing but the copy travels.
static_assert(!HasJson<ModIntroduceModel> && !HasJson<ModDocUpdateModel> && !HasJson<ModDocDeleteModel>
              && !HasJson<ModInmoveSetDreestrModel> && !HasJson<ModProdIncomeSetDreestrModel>
              && !HasJson<HreestrReisModDreestrModel> && !HasJson<ModRepaidVsdModel>);

// A field that is no copy argument cannot even be named in a copy.
template <class Patch>
concept TakesTimestamp = requires { Patch{.timestamp = DateTime()}; };
template <class Patch>
concept TakesError = requires { Patch{.error = QString()}; };

TEST(ModIntroduceModel, copyWith_keepsReplacesAndClears)
{
    const ModIntroduceModel base{.id = 5,
                                 .docType = IDocumentType::outcome,
                                 .docLocalId = 17,
                                 .introduceDirection = true,
                                 .error = QString::fromUtf8("Нет связи"),
                                 .sendingTimestamp = august2024(2, 9),
                                 .createTimestamp = august2024(1, 8)};
    EXPECT_EQ(ModIntroduceModel::kFieldCount, 7);
    expectCopyCases<ModIntroduceModel>(
        base, {
                  {"nothing given keeps everything", {}, [](ModIntroduceModel &) {}},
                  {"id alone", {.id = 6}, [](ModIntroduceModel &m) { m.id = 6; }},
                  {"empty id is refused", {.id = std::nullopt}, [](ModIntroduceModel &) {}},
                  {"kind and direction replaced", {.docType = IDocumentType::inmove, .introduceDirection = false},
                   [](ModIntroduceModel &m) {
                       m.docType = IDocumentType::inmove;
                       m.introduceDirection = false;
                   }},
                  {"empty kind, local id, direction and creation are refused",
                   {.docType = std::nullopt, .docLocalId = std::nullopt, .introduceDirection = std::nullopt,
                    .createTimestamp = std::nullopt},
                   [](ModIntroduceModel &) {}},
                  {"carried out: sending time set, error cleared",
                   {.error = std::nullopt, .sendingTimestamp = august2024(3, 10)},
                   [](ModIntroduceModel &m) {
                       m.error.reset();
                       m.sendingTimestamp = august2024(3, 10);
                   }},
                  {"sending time cleared", {.sendingTimestamp = std::nullopt},
                   [](ModIntroduceModel &m) { m.sendingTimestamp.reset(); }},
              });
}

TEST(ModDocUpdateModel, copyWith_keepsReplacesAndClears)
{
    const ModDocUpdateModel base{.id = -1, .docType = IDocumentType::hreestrReis, .docLocalId = 44,
                                 .createTimestamp = august2024(1, 8)};
    expectCopyCases<ModDocUpdateModel>(
        base, {
                  {"stored id", {.id = 12}, [](ModDocUpdateModel &m) { m.id = 12; }},
                  {"failure written", {.error = QString::fromUtf8("Ошибка 500")},
                   [](ModDocUpdateModel &m) { m.error = QString::fromUtf8("Ошибка 500"); }},
                  {"empty kind and creation refused", {.docType = std::nullopt, .createTimestamp = std::nullopt},
                   [](ModDocUpdateModel &) {}},
                  {"local id replaced", {.docLocalId = 45}, [](ModDocUpdateModel &m) { m.docLocalId = 45; }},
              });
}

TEST(ModDocDeleteModel, copyWith_mayLoseTheLocalIdButNeverTheServerId)
{
    const ModDocDeleteModel base{.id = 3, .docType = IDocumentType::hreestrTicket, .docServerId = 90001,
                                 .docLocalId = 15, .createTimestamp = august2024(1, 8)};
    expectCopyCases<ModDocDeleteModel>(
        base, {
                  {"local id gone, server id stays", {.docServerId = std::nullopt, .docLocalId = std::nullopt},
                   [](ModDocDeleteModel &m) { m.docLocalId.reset(); }},
                  {"server id replaced", {.docServerId = 90002},
                   [](ModDocDeleteModel &m) { m.docServerId = 90002; }},
                  {"failure written", {.error = QStringLiteral("x")},
                   [](ModDocDeleteModel &m) { m.error = QStringLiteral("x"); }},
              });
    // A deletion whose document is already gone locally still names what to delete.
    const ModDocDeleteModel gone{.docType = IDocumentType::hreestrBox, .docServerId = 7};
    EXPECT_EQ(gone.id, -1);
    EXPECT_FALSE(gone.docLocalId.has_value());
    EXPECT_EQ(gone.docServerId, 7);
}

TEST(ModInmoveSetDreestrModel, copyWith_emptyRegistryDetachesButEmptyDocumentKeeps)
{
    const ModInmoveSetDreestrModel base{.id = 8, .docLocalId = 31, .dreestrLocalId = 4,
                                        .createTimestamp = august2024(1, 8)};
    expectCopyCases<ModInmoveSetDreestrModel>(
        base, {
                  {"empty local id keeps the old one", {.docLocalId = std::nullopt},
                   [](ModInmoveSetDreestrModel &) {}},
                  {"empty registry detaches", {.dreestrLocalId = std::nullopt},
                   [](ModInmoveSetDreestrModel &m) { m.dreestrLocalId.reset(); }},
                  // The copy the sender sends carries server ids in both fields.
                  {"server ids for sending", {.docLocalId = 70031, .dreestrLocalId = 60004},
                   [](ModInmoveSetDreestrModel &m) {
                       m.docLocalId = 70031;
                       m.dreestrLocalId = 60004;
                   }},
              });
}

TEST(ModProdIncomeSetDreestrModel, copyWith_followsTheSameRulesAsForMovements)
{
    const ModProdIncomeSetDreestrModel base{.id = 2, .docLocalId = 9, .error = QStringLiteral("e"),
                                            .createTimestamp = august2024(1, 8)};
    expectCopyCases<ModProdIncomeSetDreestrModel>(
        base, {
                  {"attach", {.dreestrLocalId = 5}, [](ModProdIncomeSetDreestrModel &m) { m.dreestrLocalId = 5; }},
                  {"error cleared", {.error = std::nullopt}, [](ModProdIncomeSetDreestrModel &m) { m.error.reset(); }},
                  {"empty local id and creation kept", {.docLocalId = std::nullopt, .createTimestamp = std::nullopt},
                   [](ModProdIncomeSetDreestrModel &) {}},
              });
}

TEST(HreestrReisModDreestrModel, copyWith_neverChangesTheCreationTime)
{
    static_assert(!TakesTimestamp<HreestrReisModDreestrModel::Patch>);
    static_assert(TakesError<HreestrReisModDreestrModel::Patch>);
    const HreestrReisModDreestrModel base{.id = 4, .hreestrReisLocalId = 101, .dreestrLocalId = 14,
                                          .timestamp = august2024(1, 8)};
    expectCopyCases<HreestrReisModDreestrModel>(
        base, {
                  {"server ids for sending", {.hreestrReisId = 90101, .dreestrId = 60014},
                   [](HreestrReisModDreestrModel &m) {
                       m.hreestrReisId = 90101;
                       m.dreestrId = 60014;
                   }},
                  {"detached", {.dreestrLocalId = std::nullopt},
                   [](HreestrReisModDreestrModel &m) { m.dreestrLocalId.reset(); }},
                  {"trip cleared", {.hreestrReisLocalId = std::nullopt},
                   [](HreestrReisModDreestrModel &m) { m.hreestrReisLocalId.reset(); }},
                  {"id alone", {.id = 9}, [](HreestrReisModDreestrModel &m) { m.id = 9; }},
              });
}

TEST(ModRepaidVsdModel, copyWith_recordsTheServersAcceptance)
{
    const ModRepaidVsdModel base{.id = 1, .docLocalId = 12, .error = QStringLiteral("timeout"),
                                 .createTimestamp = august2024(1, 8)};
    expectCopyCases<ModRepaidVsdModel>(
        base, {
                  {"accepted", {.error = std::nullopt, .sendingTimestamp = august2024(1, 9)},
                   [](ModRepaidVsdModel &m) {
                       m.error.reset();
                       m.sendingTimestamp = august2024(1, 9);
                   }},
                  {"empty shipment id kept", {.docLocalId = std::nullopt}, [](ModRepaidVsdModel &) {}},
                  {"shipment replaced", {.docLocalId = 13}, [](ModRepaidVsdModel &m) { m.docLocalId = 13; }},
              });
}

TEST(ModRecords, newRecordsHaveNoLocalIdYet)
{
    EXPECT_EQ(ModIntroduceModel{}.id, -1);
    EXPECT_EQ(ModDocUpdateModel{}.id, -1);
    EXPECT_EQ(ModDocDeleteModel{}.id, -1);
    EXPECT_EQ(ModInmoveSetDreestrModel{}.id, -1);
    EXPECT_EQ(ModProdIncomeSetDreestrModel{}.id, -1);
    EXPECT_EQ(HreestrReisModDreestrModel{}.id, -1);
    EXPECT_EQ(ModRepaidVsdModel{}.id, -1);
}

} // namespace
} // namespace vm::test
