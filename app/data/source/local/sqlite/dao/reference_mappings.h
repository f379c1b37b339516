#pragma once
// How each reference collection (domain/repository/reference_data_repository.h)
// is kept in its table: the table, the read order and the conversions both
// ways. One generic read and one generic write path serve every collection
// (reference_data_dao.cpp); this file says only what differs.
//
// A column is converted to the model field of its own name by the field
// types alone (reference_mappings.cpp): flags read true for any value above
// 0 and are written as 1 or 0; a NULL read into a field that cannot be empty
// leaves the model's own default (an empty text, -1 for a missing operation);
// an empty optional is written as NULL. Every column is written, so column
// defaults never apply. The few rules of one collection are written beside
// it in the .cpp.

#include "data/source/local/sqlite/tables/colls_agnlist.h"
#include "data/source/local/sqlite/tables/colls_boxes.h"
#include "data/source/local/sqlite/tables/colls_cargo_points.h"
#include "data/source/local/sqlite/tables/colls_crops.h"
#include "data/source/local/sqlite/tables/colls_dicmounts.h"
#include "data/source/local/sqlite/tables/colls_docs.h"
#include "data/source/local/sqlite/tables/colls_driver_tiket_series.h"
#include "data/source/local/sqlite/tables/colls_drivers.h"
#include "data/source/local/sqlite/tables/colls_equipment.h"
#include "data/source/local/sqlite/tables/colls_faceacc.h"
#include "data/source/local/sqlite/tables/colls_fonds.h"
#include "data/source/local/sqlite/tables/colls_harv_lots.h"
#include "data/source/local/sqlite/tables/colls_harv_plans.h"
#include "data/source/local/sqlite/tables/colls_mat_groups.h"
#include "data/source/local/sqlite/tables/colls_material_sort_list.h"
#include "data/source/local/sqlite/tables/colls_materials.h"
#include "data/source/local/sqlite/tables/colls_max_vehile_weight.h"
#include "data/source/local/sqlite/tables/colls_package_types.h"
#include "data/source/local/sqlite/tables/colls_parties.h"
#include "data/source/local/sqlite/tables/colls_personal_storage_faceacc.h"
#include "data/source/local/sqlite/tables/colls_stock_remainders.h"
#include "data/source/local/sqlite/tables/colls_store_oper.h"
#include "data/source/local/sqlite/tables/colls_storeplaces.h"
#include "data/source/local/sqlite/tables/colls_stores.h"
#include "data/source/local/sqlite/tables/colls_tech_list.h"
#include "data/source/local/sqlite/tables/colls_tech_oper.h"
#include "data/source/local/sqlite/tables/colls_w_points.h"
#include "data/source/local/sqlite/tables/colls_work_shifts.h"
#include "domain/repository/reference_data_repository.h"

#include <QString>

#include <chrono>
#include <string_view>

namespace vm {
class DaoCore;
}

// X(Collection, Table, COLUMNS, read order): the collection's key as in
// VM_REFERENCE_COLLECTIONS, its table, the table's column list and the tail
// of its read (constant SQL; "" reads in no promised order).
// clang-format off
#define VM_REFERENCE_TABLES(X)                                                                        \
    X(Agnlist, CollsAgnlist, VM_COLUMNS_COLLS_AGNLIST, "ORDER BY agn_name")                          \
    X(Boxes, CollsBoxes, VM_COLUMNS_COLLS_BOXES, "")                                                 \
    X(CargoPoints, CollsCargoPoints, VM_COLUMNS_COLLS_CARGO_POINTS, "")                              \
    X(Crops, CollsCrops, VM_COLUMNS_COLLS_CROPS, "")                                                 \
    X(Dicmounts, CollsDicmounts, VM_COLUMNS_COLLS_DICMOUNTS, "")                                     \
    X(Docs, CollsDocs, VM_COLUMNS_COLLS_DOCS, "ORDER BY doctype")                                    \
    X(DriverTiketSeries, CollsDriverTiketSeries, VM_COLUMNS_COLLS_DRIVER_TIKET_SERIES,               \
      "ORDER BY issued_date")                                                                         \
    X(Drivers, CollsDrivers, VM_COLUMNS_COLLS_DRIVERS, "ORDER BY driverfio")                         \
    X(Equipment, CollsEquipment, VM_COLUMNS_COLLS_EQUIPMENT, "")                                     \
    X(Faceacc, CollsFaceacc, VM_COLUMNS_COLLS_FACEACC, "")                                           \
    X(Fonds, CollsFonds, VM_COLUMNS_COLLS_FONDS, "ORDER BY fnd_name, fnd_num")                       \
    X(FullBoxList, CollsFullBoxList, VM_COLUMNS_COLLS_BOXES, "")                                     \
    X(HarvLots, CollsHarvLots, VM_COLUMNS_COLLS_HARV_LOTS, "")                                       \
    X(HarvPlans, CollsHarvPlans, VM_COLUMNS_COLLS_HARV_PLANS, "")                                    \
    X(MatGroups, CollsMatGroups, VM_COLUMNS_COLLS_MAT_GROUPS, "")                                    \
    X(MaterialSortList, CollsMaterialSortList, VM_COLUMNS_COLLS_MATERIAL_SORT_LIST, "")              \
    X(Materials, CollsMaterials, VM_COLUMNS_COLLS_MATERIALS, "")                                     \
    X(MaxVehileWeight, CollsMaxVehileWeight, VM_COLUMNS_COLLS_MAX_VEHILE_WEIGHT, "")                 \
    X(PackageTypes, CollsPackageTypes, VM_COLUMNS_COLLS_PACKAGE_TYPES, "")                           \
    X(Parties, CollsParties, VM_COLUMNS_COLLS_PARTIES, "ORDER BY numb")                              \
    X(PersonalStorageFaceacc, CollsPersonalStorageFaceacc, VM_COLUMNS_COLLS_PERSONAL_STORAGE_FACEACC, \
      "")                                                                                             \
    X(StockRemainders, CollsStockRemainders, VM_COLUMNS_COLLS_STOCK_REMAINDERS,                      \
      "ORDER BY store_id, cell_id")                                                                   \
    X(StoreOper, CollsStoreOper, VM_COLUMNS_COLLS_STORE_OPER, "ORDER BY opername")                   \
    X(Storeplaces, CollsStoreplaces, VM_COLUMNS_COLLS_STOREPLACES, "ORDER BY num")                   \
    X(Stores, CollsStores, VM_COLUMNS_COLLS_STORES, "ORDER BY st_num")                               \
    X(TechList, CollsTechList, VM_COLUMNS_COLLS_TECH_LIST,                                           \
      "ORDER BY classname DESC, sdept_name, regnumb")                                                 \
    X(TechOper, CollsTechOper, VM_COLUMNS_COLLS_TECH_OPER, "ORDER BY opername")                      \
    X(WPoints, CollsWPoints, VM_COLUMNS_COLLS_W_POINTS, "")                                          \
    X(WorkShifts, CollsWorkShifts, VM_COLUMNS_COLLS_WORK_SHIFTS, "")
// clang-format on

namespace vm::refdata {

// The collection keys, each naming its model.
#define VM_REFERENCE_KEY(Collection, Model_, get, add, remove, refresh) \
    struct Collection {                                                 \
        using Model = ::vm::Model_;                                     \
    };
VM_REFERENCE_COLLECTIONS(VM_REFERENCE_KEY)
#undef VM_REFERENCE_KEY

// What the generic path needs of a collection. `toCompanion` gives a change
// set with every column the add writes; `core` is the clock of the rows that
// take the time of the add. Both conversions throw what their rules name.
template <class Collection>
struct Mapping;

#define VM_REFERENCE_MAPPING(Collection, Table_, COLUMNS, readOrder)                \
    template <>                                                                     \
    struct Mapping<Collection> {                                                    \
        using Table = Table_;                                                       \
        using Model = Collection::Model;                                            \
        static constexpr std::string_view kReadOrder = readOrder;                  \
        static Model toModel(const Table::Row &row);                                \
        static Table::Companion toCompanion(const Model &model, const DaoCore &core); \
    };
VM_REFERENCE_TABLES(VM_REFERENCE_MAPPING)
#undef VM_REFERENCE_MAPPING

// A work shift's time of day as its table keeps it: hours (no leading zeros,
// no upper limit), then minutes, seconds and microseconds, "8:00:00.000000";
// a negative duration is its absolute value after a minus sign.
QString shiftTimeText(std::chrono::microseconds time);
// The reverse: "H:MM:SS.f" with one to six fraction digits, padded on the
// right ("8:00:00.5" is half a second past eight), and an optional leading
// minus for the whole duration. Anything else throws FormatException
// "Invalid time format".
std::chrono::microseconds parseShiftTimeText(const QString &text);

} // namespace vm::refdata
