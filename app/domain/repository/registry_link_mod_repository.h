#pragma once

#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/mod/mod_set_dreestr_models.h"

#include <QList>
#include <QtGlobal>

#include <optional>

namespace vm {

// Pending links of internal movements, production receipts and harvest trips
// to driver registries. An add replaces the document's older link, queues
// the new record and, for movements and receipts, writes the registry into
// the document at once.
class RegistryLinkModRepository {
public:
    virtual ~RegistryLinkModRepository() = default;

    virtual qint64 addModInmoveSetDreestr(const ModInmoveSetDreestrModel &model) = 0;
    virtual std::optional<ModInmoveSetDreestrModel> getModInmoveSetDreestr(qint64 id) = 0;
    virtual std::optional<ModInmoveSetDreestrModel> getModInmoveSetDreestrFromDoc(qint64 inmoveLocalId) = 0;
    virtual QList<ModInmoveSetDreestrModel> getModInmoveSetDreestrList() = 0;
    virtual QList<ModInmoveSetDreestrModel> getModInmoveSetDreestrListFromDreestr(qint64 dreestrLocalId) = 0;
    virtual void updateModInmoveSetDreestr(const ModInmoveSetDreestrModel &model) = 0;
    virtual void removeModInmoveSetDreestrList(const QList<qint64> &ids) = 0;

    virtual qint64 addModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model) = 0;
    virtual std::optional<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestr(qint64 id) = 0;
    virtual std::optional<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestrFromDoc(qint64 prodIncomeLocalId) = 0;
    virtual QList<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestrList() = 0;
    virtual QList<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestrListFromDreestr(qint64 dreestrLocalId) = 0;
    virtual void updateModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model) = 0;
    virtual void removeModProdIncomeSetDreestrList(const QList<qint64> &ids) = 0;

    virtual qint64 addModHreestrReisModDreestr(const HreestrReisModDreestrModel &model) = 0;
    virtual std::optional<HreestrReisModDreestrModel> getModHreestrReisModDreestr(qint64 id) = 0;
    // The trip's latest record.
    virtual std::optional<HreestrReisModDreestrModel> getModHreestrReisModDreestrFromPpu(qint64 hreestrReisLocalId) = 0;
    virtual QList<HreestrReisModDreestrModel> getModHreestrReisModDreestrList() = 0;
    virtual QList<HreestrReisModDreestrModel> getModHreestrReisModDreestrListFromDreestr(qint64 dreestrLocalId) = 0;
    // Also stamps the record with the current time.
    virtual void updateModHreestrReisModDreestr(const HreestrReisModDreestrModel &model) = 0;
    virtual void removeModHreestrReisModDreestrList(const QList<qint64> &ids) = 0;
};

} // namespace vm
