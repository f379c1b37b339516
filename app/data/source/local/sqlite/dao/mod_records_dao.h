#pragma once

#include "data/source/local/sqlite/dao/sending_queue_dao.h"
#include "domain/enums/i_document_type.h"
#include "domain/model/mod/mod_doc_delete_model.h"
#include "domain/model/mod/mod_doc_update_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/mod/mod_repaid_vsd_model.h"

#include <QList>

#include <optional>

namespace vm {

class DaoCore;

// Queries of the modification records: posting, deletion, update and repaid
// certificate of documents the server knows. An add stores the record and
// queues it (the queue entry names the record's own id); everything an add
// does runs in one savepoint, so a failure leaves the older records, the new
// one and the queue exactly as they were.
class ModRecordsDao {
public:
    explicit ModRecordsDao(const DaoCore &core) : m_core(core), m_queues(core) {}

    // See ModRecordsRepository::addModIntroduce. Throws NotImplementedError
    // for a kind other than trip, production receipt, internal movement or
    // shipment, before anything is read.
    qint64 addModIntroduce(const ModIntroduceModel &model, bool isCleanInsert = false) const;
    std::optional<ModIntroduceModel> getModIntroduce(qint64 id) const;
    std::optional<ModIntroduceModel> getModIntroduceFromDoc(qint64 docLocalId, IDocumentType docType) const;
    // Throws RangeError when a row holds no known kind.
    QList<ModIntroduceModel> getModIntroduceList() const;
    void updateModIntroduce(const ModIntroduceModel &model) const;
    void removeModIntroduceList(const QList<qint64> &ids) const;

    // Called by the document removals: several delete records of one document
    // may wait side by side. Returns the new record's id.
    qint64 _addModDocDelete(const ModDocDeleteModel &model) const;
    std::optional<ModDocDeleteModel> getModDocDelete(qint64 id) const;
    std::optional<ModDocDeleteModel> getModDocDeleteFromDoc(qint64 docLocalId, IDocumentType docType) const;
    void updateModDocDelete(const ModDocDeleteModel &model) const;
    void removeModDocDeleteList(const QList<qint64> &ids) const;

    // Called by the document updates: replaces the document's older update
    // record; the record keeps the caller's creation time.
    qint64 _addModDocUpdate(const ModDocUpdateModel &model) const;
    std::optional<ModDocUpdateModel> getModDocUpdate(qint64 id) const;
    std::optional<ModDocUpdateModel> getModDocUpdateFromDoc(qint64 docLocalId, IDocumentType docType) const;
    QList<ModDocUpdateModel> getModDocUpdateList() const;
    void updateModDocUpdate(const ModDocUpdateModel &model) const;
    void removeModDocUpdateList(const QList<qint64> &ids) const;

    // Replaces the shipment's older record; created now.
    qint64 addModRepaidVsd(const ModRepaidVsdModel &model) const;
    std::optional<ModRepaidVsdModel> getModRepaidVsd(qint64 id) const;
    std::optional<ModRepaidVsdModel> getModRepaidVsdFromDoc(qint64 docLocalId) const;
    void updateModRepaidVsd(const ModRepaidVsdModel &model) const;
    void removeModRepaidVsdList(const QList<qint64> &ids) const;

private:
    const DaoCore &m_core;
    SendingQueueDao m_queues;
};

} // namespace vm
