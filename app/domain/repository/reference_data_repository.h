#pragma once
// The reference data the server hands out, one local table per collection.
// Every collection has the same four operations, so they are listed once:
//
//   X(Collection, Model, get, add, remove, refresh)
//
//   get      the whole collection, in the collection's read order
//   add      stores the models as new rows in one transaction: all or none;
//            a model whose id is already stored fails the whole add
//   remove   deletes every row of the collection
//   refresh  replaces the collection by the models in one transaction: the
//            old rows go and the new ones come together, or, when any model
//            cannot be stored, nothing changes. A download that replaces a
//            collection uses this rather than remove followed by add, which
//            would leave the table empty after a failing list.
//
// `Collection` names the collection; the data layer keys its table and
// conversion by it. The boxes of the site and the full box list are two
// collections of one model.

#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/box_model.h"
#include "domain/model/reference/cargo_point_model.h"
#include "domain/model/reference/doc_model.h"
#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/faceacc_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/party_model.h"
#include "domain/model/reference/stock_remainder_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/reference/tech_model.h"
#include "domain/model/reference/weight_zone_model.h"
#include "domain/model/reference/work_shift_model.h"

#include <QList>

// clang-format off
#define VM_REFERENCE_COLLECTIONS(X)                                                                  \
    X(Agnlist, AgnlistModel, getAgnlist, addAgnlist, removeAgnList, refreshAgnlist)                  \
    X(Boxes, BoxModel, getBoxes, addBoxes, removeBoxesList, refreshBoxes)                            \
    X(CargoPoints, CargoPointModel, getCargoPoints, addCargoPoints, removeCargoPointsList,           \
      refreshCargoPoints)                                                                            \
    X(Crops, CropModel, getCrops, addCrops, removeCropList, refreshCrops)                            \
    X(Dicmounts, DicmountModel, getDicmounts, addDicmounts, removeDicmountList, refreshDicmounts)    \
    X(Docs, collections::DocModel, getDocs, addDocs, removeDocList, refreshDocs)                     \
    X(DriverTiketSeries, DriverTiketSeriesModel, getDriverTiketSeries, addDriverTiketSeries,         \
      removeDriverTiketSeriesList, refreshDriverTiketSeries)                                         \
    X(Drivers, DriverModel, getDrivers, addDrivers, removeDriverList, refreshDrivers)                \
    X(Equipment, EquipmentModel, getEquipments, addEquipments, removeEquipmentList,                  \
      refreshEquipments)                                                                             \
    X(Faceacc, FaceaccModel, getFaceaccList, addFaceaccList, removeFaceaccList, refreshFaceaccList)  \
    X(Fonds, FondModel, getFonds, addFonds, removeFondList, refreshFonds)                            \
    X(FullBoxList, BoxModel, getFullBoxList, addFullBoxesList, removeFullBoxesList,                  \
      refreshFullBoxList)                                                                            \
    X(HarvLots, HarvLotModel, getHarvLots, addHarvLots, removeHarvLotsList, refreshHarvLots)         \
    X(HarvPlans, HarvPlanModel, getHarvPlans, addHarvPlans, removeHarvPlanList, refreshHarvPlans)    \
    X(MatGroups, MatGroupModel, getMatGroups, addMatGroups, removeMatGroupList, refreshMatGroups)    \
    X(MaterialSortList, MaterialSortModel, getMaterialSortList, addMaterialSortList,                 \
      removeMaterialSortList, refreshMaterialSortList)                                               \
    X(Materials, MaterialModel, getMaterials, addMaterials, removeMaterialList, refreshMaterials)    \
    X(MaxVehileWeight, MaxVehileWeightModel, getMaxVehileWeights, addMaxVehileWeights,               \
      removeMaxVehileWeightList, refreshMaxVehileWeights)                                            \
    X(PackageTypes, PackageTypeModel, getPackageTypes, addPackageTypes, removePackageTypesList,      \
      refreshPackageTypes)                                                                           \
    X(Parties, PartyModel, getParties, addParties, removePartiesList, refreshParties)                \
    X(PersonalStorageFaceacc, PersonalStorageFaceaccModel, getPersonalStorageFaceaccList,            \
      addPersonalStorageFaceaccList, removePersonalStorageFaceaccList,                               \
      refreshPersonalStorageFaceaccList)                                                             \
    X(StockRemainders, StockRemainderModel, getStockRemainders, addStockRemainders,                  \
      removeStockRemainderList, refreshStockRemainders)                                              \
    X(StoreOper, StoreoperModel, getStoreopers, addStoreopers, removeStoreoperList,                  \
      refreshStoreopers)                                                                             \
    X(Storeplaces, StoreplaceModel, getStoreplaces, addStoreplaces, removeStoreplaceList,            \
      refreshStoreplaces)                                                                            \
    X(Stores, StoreModel, getStores, addStores, removeStoreList, refreshStores)                      \
    X(TechList, TechModel, getTechlist, addTechlist, removeTechList, refreshTechlist)                \
    X(TechOper, TechoperModel, getTechopers, addTechopers, removeTechoperList, refreshTechopers)     \
    X(WPoints, WeightZoneModel, getWPoints, addWPoints, removeWPointList, refreshWPoints)            \
    X(WorkShifts, WorkShiftModel, getWorkShifts, addWorkShifts, removeWorkShiftsList,                \
      refreshWorkShifts)
// clang-format on

namespace vm {

// Read orders (ascending unless said): agents by name; document kinds by
// kind; ticket series by issue date; drivers by name; fonds by name, then
// number; parties by number; stock balances by store, then cell (balances
// without a cell first); store operations by name; store cells by number;
// stores by number text; vehicles by class descending, then department
// (none first), then registration number; technological operations by name.
// The other collections come in no promised order.
//
// Reads fail on stored values their model cannot hold: a fond type other
// than 1, 2, 3 (RangeError), a work shift time that is no time text
// (FormatException "Invalid time format").
class ReferenceDataRepository {
public:
    virtual ~ReferenceDataRepository() = default;

#define VM_REFERENCE_OPERATIONS(Collection, Model, get, add, remove, refresh) \
    virtual QList<Model> get() = 0;                                        \
    virtual void add(const QList<Model> &models) = 0;                      \
    virtual void remove() = 0;                                             \
    virtual void refresh(const QList<Model> &models) = 0;
    VM_REFERENCE_COLLECTIONS(VM_REFERENCE_OPERATIONS)
#undef VM_REFERENCE_OPERATIONS
};

} // namespace vm
