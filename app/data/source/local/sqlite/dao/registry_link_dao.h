#pragma once

#include "data/source/local/sqlite/dao/sending_queue_dao.h"
#include "data/source/local/sqlite/tables/doc_mod_set_dreestr.h"
#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/mod/mod_set_dreestr_models.h"

#include <QList>

#include <optional>

namespace vm {

class DaoCore;

// Queries of the pending links of internal movements, production receipts
// and harvest trips to driver registries. An add replaces the document's
// older links, stores and queues the new one and, for movements and
// receipts, writes the registry into the document, all in one savepoint: a
// refused link (a missing document or registry) leaves everything as it was.
class RegistryLinkDao {
public:
    explicit RegistryLinkDao(const DaoCore &core) : m_core(core), m_queues(core) {}

    qint64 addModInmoveSetDreestr(const ModInmoveSetDreestrModel &model) const;
    std::optional<ModInmoveSetDreestrModel> getModInmoveSetDreestr(qint64 id) const;
    std::optional<ModInmoveSetDreestrModel> getModInmoveSetDreestrFromDoc(qint64 inmoveLocalId) const;
    QList<ModInmoveSetDreestrModel> getModInmoveSetDreestrList() const;
    QList<ModInmoveSetDreestrModel> getModInmoveSetDreestrListFromDreestr(qint64 dreestrLocalId) const;
    void updateModInmoveSetDreestr(const ModInmoveSetDreestrModel &model) const;
    void removeModInmoveSetDreestrList(const QList<qint64> &ids) const;

    qint64 addModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model) const;
    std::optional<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestr(qint64 id) const;
    std::optional<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestrFromDoc(qint64 prodIncomeLocalId) const;
    QList<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestrList() const;
    QList<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestrListFromDreestr(qint64 dreestrLocalId) const;
    void updateModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model) const;
    void removeModProdIncomeSetDreestrList(const QList<qint64> &ids) const;

    // The trip row itself is not touched by a trip link.
    qint64 addModHreestrReisModDreestr(const HreestrReisModDreestrModel &model) const;
    std::optional<HreestrReisModDreestrModel> getModHreestrReisModDreestr(qint64 id) const;
    // The trip's latest record.
    std::optional<HreestrReisModDreestrModel> getModHreestrReisModDreestrFromPpu(qint64 hreestrReisLocalId) const;
    QList<HreestrReisModDreestrModel> getModHreestrReisModDreestrList() const;
    QList<HreestrReisModDreestrModel> getModHreestrReisModDreestrListFromDreestr(qint64 dreestrLocalId) const;
    // Rewrites the record and stamps it with the current time.
    void updateModHreestrReisModDreestr(const HreestrReisModDreestrModel &model) const;
    void removeModHreestrReisModDreestrList(const QList<qint64> &ids) const;

    // The trip's latest row as stored, for the registry-document reads.
    std::optional<DocModHreestrreisSetDreestrData> _getModHreestrReisModDreestrLast(qint64 hreestrReisLocalId) const;

private:
    const DaoCore &m_core;
    SendingQueueDao m_queues;
};

} // namespace vm
