#pragma once

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/box_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/person_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/reference/tech_model.h"
#include "domain/model/reference/weight_zone_model.h"
#include "utils/obs.h"

#include <algorithm>
#include <optional>

namespace vm {

class WpStore;

// The session store's lists that the application's controls read:
// X(Model, list).
// clang-format off
#define VM_SESSION_LISTS(X)                 \
    X(StoreModel, storeList)                \
    X(StoreplaceModel, storeplaceList)      \
    X(TechModel, allTechList)               \
    X(CropModel, cropList)                  \
    X(DicmountModel, dicmountList)          \
    X(BoxModel, boxList)                    \
    X(BoxModel, fullBoxList)                \
    X(FondModel, fondList)                  \
    X(MaterialModel, materialList)          \
    X(AgnlistModel, agnList)                \
    X(HarvLotModel, harvLotList)            \
    X(HarvPlanModel, harvPlanList)          \
    X(PackageTypeModel, packageTypeList)    \
    X(ProdOrderModel, prodOrderList)
// clang-format on

// What the application's controls read of the session: its reference lists,
// the signed-in user and the current weighing point. In the program they are
// the session store's own (`of`); screens and tests that have no session
// store hold lists of their own (`OwnedSessionLists`).
struct SessionLists {
#define VM_SESSION_LIST_POINTER(Model, list) ObsList<Model> *list = nullptr;
    VM_SESSION_LISTS(VM_SESSION_LIST_POINTER)
#undef VM_SESSION_LIST_POINTER
    Obs<std::optional<PersonModel>> *currentUser = nullptr;
    Obs<std::optional<WeightZoneModel>> *currentWp = nullptr;

    static SessionLists of(WpStore &store);
};

struct OwnedSessionLists {
#define VM_SESSION_LIST_OWNED(Model, list) ObsList<Model> list;
    VM_SESSION_LISTS(VM_SESSION_LIST_OWNED)
#undef VM_SESSION_LIST_OWNED
    Obs<std::optional<PersonModel>> currentUser;
    Obs<std::optional<WeightZoneModel>> currentWp;

    SessionLists view();
};

// The items of a list the caller may not have; none: empty.
template <typename Model>
const std::vector<Model> &itemsOf(const ObsList<Model> *list)
{
    static const std::vector<Model> none;
    return list ? list->value() : none;
}

// The first item that passes, or none.
template <typename Model, typename Pred>
std::optional<Model> findFirst(const std::vector<Model> &items, Pred pred)
{
    const auto it = std::find_if(items.begin(), items.end(), pred);
    return it == items.end() ? std::nullopt : std::optional<Model>(*it);
}

// The first item of a list with the given id, or none; none for no id.
template <typename Model, typename Id>
std::optional<Model> findById(const std::vector<Model> &items, const Id &id)
{
    if constexpr (requires { id.has_value(); }) {
        if (!id.has_value())
            return std::nullopt;
        return findById(items, *id);
    } else {
        const auto it = std::find_if(items.begin(), items.end(), [&](const Model &m) { return m.id == id; });
        return it == items.end() ? std::nullopt : std::optional<Model>(*it);
    }
}

} // namespace vm
