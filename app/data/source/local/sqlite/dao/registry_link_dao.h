#pragma once

#include "data/source/local/sqlite/dao/sending_queue_dao.h"
#include "data/source/local/sqlite/tables/doc_mod_set_dreestr.h"
#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/mod/mod_set_dreestr_models.h"
#include "domain/repository/registry_link_mod_repository.h"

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

    // The repository's operations (RegistryLinkModRepository), the three
    // kinds through one generic path (registry_link_dao.cpp). A trip link
    // does not touch the trip row itself.
    VM_REGISTRY_LINK_OPERATIONS(VM_CONST_OPERATION)

    // The trip's latest row as stored, for the registry-document reads.
    std::optional<DocModHreestrreisSetDreestrData> _getModHreestrReisModDreestrLast(qint64 hreestrReisLocalId) const;

private:
    const DaoCore &m_core;
    SendingQueueDao m_queues;
};

} // namespace vm
