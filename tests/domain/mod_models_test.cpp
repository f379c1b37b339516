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

static_assert(ModIntroduceModel::kFieldCount == 7);

TEST(ModDocDeleteModel, goneDocument_namesTheServerIdOnly)
{
    // A deletion whose document is already gone locally still names what to delete.
    const ModDocDeleteModel gone{.docType = IDocumentType::hreestrBox, .docServerId = 7};
    EXPECT_EQ(gone.id, -1);
    EXPECT_FALSE(gone.docLocalId.has_value());
    EXPECT_EQ(gone.docServerId, 7);
}

// HreestrReisModDreestrModel: fields that are no copy argument.
static_assert(!TakesTimestamp<HreestrReisModDreestrModel::Patch>);
static_assert(TakesError<HreestrReisModDreestrModel::Patch>);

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
