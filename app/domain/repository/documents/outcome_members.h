#pragma once
// Shipments (doc_new_outcome, kind 13). See document_members.h for the list form.

#include "domain/model/docs/outcome_model.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <optional>

// A new unsent shipment is queued when it is closed or getting its
// certificate; once the server knows it, a sent save writes an update record
// and a removal marks it deleted with a delete record. The download writes
// keep its introduce (posting) records in step with the server.
// clang-format off
#define VM_OUTCOME_MEMBERS(X)                                                                                    \
    X(qint64, addDocOutcome, (const OutcomeModel &model), (model), loggedAdd)                                    \
    X(void, updateDocOutcome,                                                                                    \
      (const OutcomeModel &model, bool send, OutcomeSaveOptions options VM_DEFAULT_ARG({})),                     \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocOutcomeList, (const QList<OutcomeModel> &models), (models), plain)                             \
    X(void, updateDocOutcomeList, (const QList<OutcomeModel> &models), (models), plain)                          \
    X(void, removeDocOutcomeList,                                                                                \
      (const std::optional<QList<qint64>> &ids, RemoveOptions options VM_DEFAULT_ARG({})), (ids, options), plain) \
    X(std::optional<OutcomeModel>, getDocOutcome, (qint64 id), (id), byId)                                       \
    X(QList<OutcomeModel>, getDocOutcomeList, (), (), plain)                                                     \
    X(std::optional<OutcomeModel>, getDocOutcomeFromServerId, (qint64 serverId), (serverId), plain)              \
    X(std::optional<OutcomeModel>, getDocOutcomeFromParent, (qint64 parentServerId), (parentServerId), plain)    \
    X(std::optional<OutcomeModel>, getDocOutcomeFromOverload, (qint64 overloadLocalId), (overloadLocalId), plain) \
    X(std::optional<OutcomeModel>, getDocOutcomeFromProdincome, (qint64 prodIncomeLocalId), (prodIncomeLocalId), \
      plain)                                                                                                     \
    X(QList<OutcomeModel>, getDocOutcomeListFromRno, (qint64 taskLocalId), (taskLocalId), plain)                 \
    X(qint64, getDocOutcomeCountFromRnoAndZskId, (qint64 taskLocalId, qint64 zskId), (taskLocalId, zskId), plain) \
    X(QList<OutcomeModel>, getDocOutcomeWrongIntroduceList, (qint64 limit, qint64 zskId), (limit, zskId), plain)
// clang-format on
