#pragma once
// Shipment orders (doc_outcome_task, kind 20). See document_members.h for the
// list form.

#include "domain/model/registry/outcome_task_model.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <optional>

// Queued at once whatever their status; never marked deleted; no introduce
// records. Shipments point to an order by their task_local_id.
// clang-format off
#define VM_OUTCOME_TASK_MEMBERS(X)                                                                               \
    X(qint64, addDocOutcomeTask, (const OutcomeTaskModel &model), (model), loggedAdd)                            \
    X(void, updateDocOutcomeTask,                                                                                \
      (const OutcomeTaskModel &model, bool send, StampOptions options VM_DEFAULT_ARG({})),                       \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocOutcomeTaskList, (const QList<OutcomeTaskModel> &models), (models), plain)                     \
    X(void, updateDocOutcomeTaskList, (const QList<OutcomeTaskModel> &models), (models), plain)                  \
    X(void, removeDocOutcomeTaskList, (const std::optional<QList<qint64>> &ids), (ids), plain)                   \
    X(std::optional<OutcomeTaskModel>, getDocOutcomeTask, (qint64 id), (id), byId)                               \
    X(QList<OutcomeTaskModel>, getDocOutcomeTaskList, (), (), plain)
// clang-format on
