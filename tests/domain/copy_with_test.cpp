// The copy operation of every model, field by field: a field left out keeps
// its value, a given value replaces it and nothing else, an empty argument
// clears an optional field and keeps any other. Which fields are fixed (no
// argument at all) stays a compile-time check in each model's own test.

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/mod/mod_doc_delete_model.h"
#include "domain/model/mod/mod_doc_update_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/mod/mod_repaid_vsd_model.h"
#include "domain/model/mod/mod_set_dreestr_models.h"
#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/model/registry/outcome_task_model.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace vm::test {
namespace {

// A value other than the one given, of every field type the models use.
qint64 otherValue(qint64 v) { return v + 7; }
double otherValue(double v) { return v + 1.5; }
bool otherValue(bool v) { return !v; }
QString otherValue(const QString &v) { return v + QStringLiteral("+"); }
DateTime otherValue(const DateTime &v) { return v.addSeconds(3601); }
template <class E>
    requires std::is_base_of_v<CodedEnum<E>, E>
E otherValue(const E &v)
{
    for (const E &m : E::values()) {
        if (!(m == v))
            return m;
    }
    return v;
}
DreestrTypes otherValue(DreestrTypes v) { return v == DreestrTypes::inmove ? DreestrTypes::harvest : DreestrTypes::inmove; }
template <class T>
std::optional<T> otherValue(const std::optional<T> &v)
{
    return otherValue(v.value_or(T{}));
}

template <class Field> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// Every field of the model set, each to a value other than its default.
template <class Model>
Model filled()
{
    Model m;
    Model::forEachCopyField([&](const char *, auto field, auto, auto flag) {
        if constexpr (!std::is_same_v<decltype(flag), fields::Flag_fixed>)
            m.*field = otherValue(m.*field);
    });
    return m;
}

template <class Model>
class CopyWith : public ::testing::Test {};

using CopiedModels =
    ::testing::Types<OutcomeModel, ProdIncomeModel, ProdincomeBoxModel, InmoveModel, InmoveBoxModel, HreestrModel,
                     HreestrReisModel, HreestrTicketModel, HreestrConGroupModel, HreestrBoxModel, DreestrModel,
                     IreestrModel, OutcomeTaskModel, TaraModel, NewDriverModel, NewPartyModel, FgisMercuryModel,
                     ModIntroduceModel, ModDocDeleteModel, ModDocUpdateModel, ModInmoveSetDreestrModel,
                     ModProdIncomeSetDreestrModel, HreestrReisModDreestrModel, ModRepaidVsdModel>;
TYPED_TEST_SUITE(CopyWith, CopiedModels);

TYPED_TEST(CopyWith, omittedKeepsGivenReplacesEmptyClearsOnlyOptionalFields)
{
    using Model = TypeParam;
    const Model base = filled<Model>();
    EXPECT_TRUE(base.copyWith() == base);
    EXPECT_TRUE(base.copyWith({}) == base);
    int copied = 0;
    Model::forEachCopyField([&](const char *name, auto field, auto arg, auto flag) {
        if constexpr (!std::is_same_v<decltype(flag), fields::Flag_fixed>) {
            SCOPED_TRACE(name);
            ++copied;
            typename Model::Patch given{};
            given.*arg = otherValue(base.*field);
            Model replaced = base;
            replaced.*field = otherValue(base.*field);
            EXPECT_TRUE(base.copyWith(given) == replaced);

            typename Model::Patch empty{};
            empty.*arg = std::nullopt;
            Model emptied = base;
            if constexpr (IsOptional<std::remove_cvref_t<decltype(base.*field)>>::value)
                emptied.*field = std::nullopt;
            EXPECT_TRUE(base.copyWith(empty) == emptied);
        }
    });
    EXPECT_GT(copied, 0);
}

} // namespace
} // namespace vm::test
