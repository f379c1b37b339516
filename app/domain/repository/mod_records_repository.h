#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/mod/mod_doc_delete_model.h"
#include "domain/model/mod/mod_doc_update_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/mod/mod_repaid_vsd_model.h"
#include "domain/repository/repository_operations.h"

#include <QList>
#include <QtGlobal>

#include <optional>
#include <stdexcept>

// Modification records: changes of documents the server knows, sent as
// operations of their own. Adding a record also queues it for sending, with
// the record's own id as the queue entry's local id.
// clang-format off
#define VM_MOD_RECORDS_OPERATIONS(X)                                                                    \
    /* Posting (direction true) or withdrawal of a trip, production receipt, internal movement or      \
       shipment; replaces the document's older records. Returns the new record's id, or -1 when        \
       nothing had to be stored. Throws NotImplementedError for any other kind. */                      \
    X(qint64, addModIntroduce, (const ModIntroduceModel &model, bool isCleanInsert VM_DEFAULT_ARG(false)), \
      (model, isCleanInsert))                                                                           \
    X(std::optional<ModIntroduceModel>, getModIntroduce, (qint64 id), (id))                             \
    X(std::optional<ModIntroduceModel>, getModIntroduceFromDoc, (qint64 docLocalId, IDocumentType docType), \
      (docLocalId, docType))                                                                            \
    X(QList<ModIntroduceModel>, getModIntroduceList, (), ())                                            \
    /* The posting records of one kind, in the order they were stored. */                               \
    X(QList<ModIntroduceMark>, getModIntroduceMarks, (IDocumentType docType), (docType))                \
    X(void, updateModIntroduce, (const ModIntroduceModel &model), (model))                              \
    X(void, removeModIntroduceList, (const QList<qint64> &ids), (ids))                                  \
    X(std::optional<ModDocDeleteModel>, getModDocDelete, (qint64 id), (id))                             \
    X(std::optional<ModDocDeleteModel>, getModDocDeleteFromDoc, (qint64 docLocalId, IDocumentType docType), \
      (docLocalId, docType))                                                                            \
    X(void, updateModDocDelete, (const ModDocDeleteModel &model), (model))                              \
    X(void, removeModDocDeleteList, (const QList<qint64> &ids), (ids))                                  \
    X(std::optional<ModDocUpdateModel>, getModDocUpdate, (qint64 id), (id))                             \
    X(std::optional<ModDocUpdateModel>, getModDocUpdateFromDoc, (qint64 docLocalId, IDocumentType docType), \
      (docLocalId, docType))                                                                            \
    X(QList<ModDocUpdateModel>, getModDocUpdateList, (), ())                                            \
    X(void, updateModDocUpdate, (const ModDocUpdateModel &model), (model))                              \
    X(void, removeModDocUpdateList, (const QList<qint64> &ids), (ids))                                  \
    /* Replaces the shipment's older record; returns the new record's id. */                            \
    X(qint64, addModRepaidVsd, (const ModRepaidVsdModel &model), (model))                               \
    X(std::optional<ModRepaidVsdModel>, getModRepaidVsd, (qint64 id), (id))                             \
    X(std::optional<ModRepaidVsdModel>, getModRepaidVsdFromDoc, (qint64 docLocalId), (docLocalId))      \
    X(void, updateModRepaidVsd, (const ModRepaidVsdModel &model), (model))
// clang-format on

namespace vm {

// An operation asked for a case it has no implementation for (a posting of a
// document kind that cannot be posted). It carries no message of its own.
class NotImplementedError final : public std::logic_error {
public:
    NotImplementedError() : std::logic_error("NotImplementedError") {}
};

class ModRecordsRepository {
public:
    virtual ~ModRecordsRepository() = default;
    VM_MOD_RECORDS_OPERATIONS(VM_REPOSITORY_OPERATION)
};

} // namespace vm
