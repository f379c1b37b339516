#pragma once
// What the forms read: documents by local id, and the reference lists and
// current work point of the session. The print service reaches the data only
// through these two interfaces; tests put in-memory fakes in their place.

#include "domain/enums/dreestr_types.h"
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/box_model.h"
#include "domain/model/reference/cargo_point_model.h"
#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/faceacc_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/person_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/reference/tech_model.h"
#include "domain/model/reference/weight_zone_model.h"
#include "domain/model/reference/work_shift_model.h"
#include "domain/model/reference/zsk_model.h"
#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "domain/model/registry/outcome_task_model.h"

#include <QList>

#include <memory>
#include <optional>

namespace vm {

// Documents as the repository stores them. Reads fail with the database's
// error; a document that does not exist is nothing, not an error. Lists come
// in storage order unless said, deleted rows included.
//
// The weighing documents (shipments, tasks, receipts, certificate records)
// and the registry documents (harvest registries, trips and their parts,
// driver registries) are the repository facade's two families.
class PrintWeighingDocuments {
public:
    virtual ~PrintWeighingDocuments() = default;

    virtual std::optional<ProdIncomeModel> getDocProdIncome(qint64 id) = 0;
    virtual QList<ProdincomeBoxModel> getDocProdincomeBoxListFromReis(qint64 prodIncomeId) = 0;
    virtual std::optional<OutcomeModel> getDocOutcome(qint64 id) = 0;
    virtual QList<OutcomeModel> getDocOutcomeList() = 0;
    virtual std::optional<OutcomeModel> getDocOutcomeFromServerId(qint64 serverId) = 0;
    // Every shipment of an outcome task, whatever its status.
    virtual QList<OutcomeModel> getDocOutcomeListFromRno(qint64 outcomeTaskId) = 0;
    virtual std::optional<OutcomeTaskModel> getDocOutcomeTask(qint64 id) = 0;
    virtual std::optional<FgisMercuryModel> getDocFgisMercury(qint64 id) = 0;
    // The last stored record attaching the trip to a driver registry.
    virtual std::optional<HreestrReisModDreestrModel> getModHreestrReisModDreestrFromPpu(qint64 reisId) = 0;
};

class PrintRegistryDocuments {
public:
    virtual ~PrintRegistryDocuments() = default;

    virtual std::optional<HreestrModel> getDocHreestr(qint64 id) = 0;
    virtual std::optional<HreestrReisModel> getDocHreestrReis(qint64 id) = 0;
    // The trips of a harvest registry by gross weighing time, each with the
    // driver-registry link of its latest attach record in place of its own.
    virtual QList<HreestrReisModel> getDocHreestrReisListFromReestrAsMod(qint64 hreestrId) = 0;
    // With no trip id: the tickets that have no trip.
    virtual QList<HreestrTicketModel> getDocHreestrTicketListFromReis(std::optional<qint64> reisId) = 0;
    virtual QList<HreestrConGroupModel> getDocHreestrConGroupListFromReis(qint64 reisId) = 0;
    virtual QList<HreestrBoxModel> getDocHreestrBoxListFromReis(qint64 reisId) = 0;
    virtual std::optional<DreestrModel> getDocDreestr(qint64 id) = 0;
    // The driver registries of a kind, earliest document date first.
    virtual QList<DreestrModel> getDocDreestrList(DreestrTypes type = DreestrTypes::harvest) = 0;
    // The movements and receipts of a driver registry once their pending
    // attach records are applied, by gross weighing time.
    virtual QList<InmoveModel> getDocInmoveListFromDreestrAsMod(qint64 dreestrId) = 0;
    virtual QList<ProdIncomeModel> getDocProdIncomeListFromDreestrAsMod(qint64 dreestrId) = 0;
};

class PrintDocuments : public PrintWeighingDocuments, public PrintRegistryDocuments {};

// The reference lists of the session, each in its list order; a form takes
// the first entry that matches.
#define VM_PRINT_REFERENCE_LISTS(X)                                                                                    \
    X(WeightZoneModel, wpList)                                                                                         \
    X(ZskModel, zskList)                                                                                               \
    X(AgnlistModel, agnList)                                                                                           \
    X(DriverModel, driverList)                                                                                         \
    X(DriverModel, unsentNewDriverList)                                                                                \
    X(TechModel, allTechList)                                                                                          \
    X(TechModel, transportList)                                                                                        \
    X(TechModel, trailerList)                                                                                          \
    X(MaterialModel, materialList)                                                                                     \
    X(MaterialSortModel, materialSortList)                                                                             \
    X(FondModel, fondList)                                                                                             \
    X(HarvPlanModel, harvPlanList)                                                                                     \
    X(HarvLotModel, harvLotList)                                                                                       \
    X(PackageTypeModel, packageTypeList)                                                                               \
    X(WorkShiftModel, workShiftList)                                                                                   \
    X(DicmountModel, dicmountList)                                                                                     \
    X(StoreModel, storeList)                                                                                           \
    X(StoreplaceModel, storeplaceList)                                                                                 \
    X(FaceaccModel, faceaccList)                                                                                       \
    X(PersonalStorageFaceaccModel, personalStorageFaceaccList)                                                         \
    X(CargoPointModel, cargoPointList)                                                                                 \
    X(PersonModel, personList)

class PrintReferences {
public:
    virtual ~PrintReferences() = default;

#define VM_PRINT_REFERENCE_GETTER(Model, name) virtual QList<Model> name() = 0;
    VM_PRINT_REFERENCE_LISTS(VM_PRINT_REFERENCE_GETTER)
#undef VM_PRINT_REFERENCE_GETTER

    // The session's work point; nothing before one is chosen.
    virtual std::optional<WeightZoneModel> currentWp() = 0;
    // The settings read at the moment of printing: the work point of this
    // installation and its site (-1 when none), and whether harvest
    // registries print per department.
    virtual qint64 wpId() = 0;
    virtual qint64 zskId() = 0;
    virtual bool hreestrPrintByDept() = 0;
};

struct PrintDataSource {
    std::shared_ptr<PrintDocuments> documents;
    std::shared_ptr<PrintReferences> references;
};

// The first element of a list that passes the test, or nothing.
template <typename T, typename Test>
std::optional<T> firstWhere(const QList<T> &list, Test test)
{
    for (const T &item : list)
        if (test(item))
            return item;
    return std::nullopt;
}

// The first element whose id equals the key; nothing for an absent key.
template <typename T>
std::optional<T> firstById(const QList<T> &list, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    return firstWhere(list, [&](const T &item) { return item.id == *id; });
}

} // namespace vm
