#pragma once

#include "data/source/local/sqlite/dao/sending_queue_dao.h"
#include "domain/enums/i_document_type.h"
#include "domain/model/mod/mod_doc_delete_model.h"
#include "domain/model/mod/mod_doc_update_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/mod/mod_repaid_vsd_model.h"
#include "domain/repository/mod_records_repository.h"

#include <QList>

#include <optional>

namespace vm {

class DaoCore;

// Queries of the modification records: posting, deletion, update and repaid
// certificate of documents the server knows. An add stores the record and
// queues it (the queue entry names the record's own id); everything an add
// does runs in one savepoint, so a failure leaves the older records, the new
// one and the queue exactly as they were. A document's posting record is its
// latest one; an older one stands only where a withdrawal set aside a sent
// posting asked for again (addModIntroduce), unqueued, until the next add.
class ModRecordsDao {
public:
    explicit ModRecordsDao(const DaoCore &core) : m_core(core), m_queues(core) {}

    // The repository's operations (ModRecordsRepository). addModIntroduce
    // throws NotImplementedError for a kind other than trip, production
    // receipt, internal movement or shipment before anything is read;
    // getModIntroduceList throws RangeError when a row holds no known kind;
    // addModRepaidVsd's record is created now.
    VM_MOD_RECORDS_OPERATIONS(VM_CONST_OPERATION)

    // Called by the document removals: several delete records of one document
    // may wait side by side. Returns the new record's id.
    qint64 _addModDocDelete(const ModDocDeleteModel &model) const;
    // Called by the document updates: replaces the document's older update
    // record; the record keeps the caller's creation time.
    qint64 _addModDocUpdate(const ModDocUpdateModel &model) const;
    void removeModRepaidVsdList(const QList<qint64> &ids) const;

private:
    // Whether the introduce record has an entry in either queue; its entries leave both.
    bool isQueued(qint64 introduceId) const;
    void unqueue(qint64 introduceId) const;

    const DaoCore &m_core;
    SendingQueueDao m_queues;
};

} // namespace vm
