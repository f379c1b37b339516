#pragma once

#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace vm {

class WpStore;

// The reference collections a load replaces as they come, with the server
// operation of each (work points, boxes and stock balances have steps of
// their own): X(Collection, method).
// clang-format off
#define VM_COLLS_DOWNLOADS(X)                                   \
    X(Agnlist, "get_agnlist")                                   \
    X(CargoPoints, "get_cargo_points")                          \
    X(Crops, "get_crops")                                       \
    X(Dicmounts, "get_dicmounts")                               \
    X(Docs, "get_docs")                                         \
    X(DriverTiketSeries, "get_driver_tiket_series")             \
    X(Drivers, "get_drivers")                                   \
    X(Equipment, "get_equipment")                               \
    X(Faceacc, "get_faceacc")                                   \
    X(Fonds, "get_fonds")                                       \
    X(FullBoxList, "get_full_box_list")                         \
    X(HarvLots, "get_harv_lots")                                \
    X(HarvPlans, "get_harv_plans")                              \
    X(MatGroups, "get_mat_groups")                              \
    X(MaterialSortList, "get_material_sort_list")               \
    X(Materials, "get_materials")                               \
    X(MaxVehileWeight, "get_max_vehile_weight")                 \
    X(PackageTypes, "get_package_types")                        \
    X(Parties, "get_parties")                                   \
    X(PersonalStorageFaceacc, "get_personal_storage_faceacc")   \
    X(StoreOper, "get_store_oper")                              \
    X(Storeplaces, "get_storeplaces")                           \
    X(Stores, "get_stores")                                     \
    X(TechList, "get_tech_list")                                \
    X(TechOper, "get_tech_oper")                                \
    X(WorkShifts, "get_work_shifts")
// clang-format on

// Downloads the reference data of the weighing point and replaces each
// collection in the local database as a whole (all or nothing per
// collection), then the session store's lists. Also the persons file, the
// number reserves, the site's status, and the separate box and stock-balance
// refreshes. Created and owned by the session store.
class WpCollsLoader final {
public:
    explicit WpCollsLoader(WpStore &store);
    WpCollsLoader(const WpCollsLoader &) = delete;
    WpCollsLoader &operator=(const WpCollsLoader &) = delete;

    // 100 when idle, 1 at the start of a load, the percent while it runs,
    // negative once a step of the load failed.
    Obs<int> collectionsSyncProgress{100};
    // The first failure of the last load that had one (or of the sign-in before it).
    Obs<std::exception_ptr> collectionsSyncException;
    // End of the last load that received a reference list; none before the
    // first and while a load runs.
    Obs<std::optional<DateTime>> collectionsSyncTimestamp;
    // The steps the last load did not receive, by their server operations
    // ("get_stores", ...), in the load's order; empty when all came.
    Obs<QStringList> collectionsSyncFailedSteps;
    // Above 0 while a load runs.
    Obs<int> loadCounter{0};

    Obs<bool> isBoxesSyncRunned{false};
    Obs<std::exception_ptr> boxesSyncException;
    Obs<std::optional<DateTime>> boxesSyncTimestamp;
    Obs<bool> isStockBalanceSyncRunned{false};
    Obs<std::exception_ptr> stockBalanceSyncException;
    Obs<std::optional<DateTime>> stockBalanceSyncTimestamp;

    // Whether a step of the load, by its server operation, brings reference
    // lists (the crew goes to the persons file; the number reserves and the
    // site's status are no lists).
    static bool bringsReferenceLists(const QString &step);

    // The whole reference-data load. A load asked for while one runs is
    // dropped (false). A failing step is recorded and the others still run;
    // the result is false when any failed.
    QCoro::Task<bool> load();

    // The persons of the site ("get_crew") replace the persons file.
    QCoro::Task<bool> updatePersonal();
    // The site's boxes; unless `silence`, their count goes to the administrators' log.
    QCoro::Task<bool> updateBoxes(bool silence = false);
    // The stock balances.
    QCoro::Task<bool> updateStockRemainders(bool silence = false);
    // New ranges for the numbered kinds that are running short, and for the box numbers.
    QCoro::Task<> updateDocnumReserves();
    // Re-reads the party lists of the session store.
    void reloadParties();

    // The numbers asked for at once, and how close to the end of its last
    // range a kind's cursor may come before more are asked for.
    static constexpr qint64 kReserveCount = 200;
    static constexpr qint64 kReserveMargin = 100;
    static constexpr qint64 kConGroupReserveCount = 1000;
    static constexpr qint64 kConGroupReserveMargin = 400;
    static constexpr qint64 kGlobalReserveCount = 1000;
    static constexpr qint64 kGlobalReserveMargin = 400;

private:
    template <typename Refresh>
    QCoro::Task<> runStep(const QString &name, Refresh refresh, bool &anySucceeded, int step, int steps);
    // Production orders and their materials; the counts for the log.
    QCoro::Task<QString> updateProdOrders();
    QCoro::Task<> updateWorkPoints();
    static std::optional<DateTime> fromSetting(const DateTime &value);

    WpStore &m_store;
};

} // namespace vm
