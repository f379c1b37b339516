#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/mod/mod_doc_delete_model.h"
#include "domain/model/mod/mod_doc_update_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/mod/mod_repaid_vsd_model.h"

#include <QList>
#include <QtGlobal>

#include <optional>
#include <stdexcept>

namespace vm {

// An operation asked for a case it has no implementation for (a posting of a
// document kind that cannot be posted). It carries no message of its own.
class NotImplementedError final : public std::logic_error {
public:
    NotImplementedError() : std::logic_error("NotImplementedError") {}
};

// Modification records: changes of documents the server knows, sent as
// operations of their own. Adding a record also queues it for sending, with
// the record's own id as the queue entry's local id.
class ModRecordsRepository {
public:
    virtual ~ModRecordsRepository() = default;

    // Posting (direction true) or withdrawal of a trip, production receipt,
    // internal movement or shipment; replaces the document's older records.
    // Returns the new record's id, or -1 when nothing had to be stored.
    // Throws NotImplementedError for any other kind.
    virtual qint64 addModIntroduce(const ModIntroduceModel &model, bool isCleanInsert = false) = 0;
    virtual std::optional<ModIntroduceModel> getModIntroduce(qint64 id) = 0;
    virtual std::optional<ModIntroduceModel> getModIntroduceFromDoc(qint64 docLocalId, IDocumentType docType) = 0;
    virtual QList<ModIntroduceModel> getModIntroduceList() = 0;
    virtual void updateModIntroduce(const ModIntroduceModel &model) = 0;
    virtual void removeModIntroduceList(const QList<qint64> &ids) = 0;

    virtual std::optional<ModDocDeleteModel> getModDocDelete(qint64 id) = 0;
    virtual std::optional<ModDocDeleteModel> getModDocDeleteFromDoc(qint64 docLocalId, IDocumentType docType) = 0;
    virtual void updateModDocDelete(const ModDocDeleteModel &model) = 0;
    virtual void removeModDocDeleteList(const QList<qint64> &ids) = 0;

    virtual std::optional<ModDocUpdateModel> getModDocUpdate(qint64 id) = 0;
    virtual std::optional<ModDocUpdateModel> getModDocUpdateFromDoc(qint64 docLocalId, IDocumentType docType) = 0;
    virtual QList<ModDocUpdateModel> getModDocUpdateList() = 0;
    virtual void updateModDocUpdate(const ModDocUpdateModel &model) = 0;
    virtual void removeModDocUpdateList(const QList<qint64> &ids) = 0;

    // Replaces the shipment's older record; returns the new record's id.
    virtual qint64 addModRepaidVsd(const ModRepaidVsdModel &model) = 0;
    virtual std::optional<ModRepaidVsdModel> getModRepaidVsd(qint64 id) = 0;
    virtual std::optional<ModRepaidVsdModel> getModRepaidVsdFromDoc(qint64 docLocalId) = 0;
    virtual void updateModRepaidVsd(const ModRepaidVsdModel &model) = 0;
};

} // namespace vm
