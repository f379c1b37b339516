#pragma once
// Harvest registries (doc_new_hreestr, kind 5). See document_members.h for
// the list form.

#include "domain/model/registry/hreestr_model.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <optional>

// A registry is queued once, when it is inserted, whatever its status; once
// the server knows it a sent save writes an update record. Never marked
// deleted: a removal (the download's) deletes the rows, its trips keep
// their link.
// clang-format off
#define VM_HREESTR_MEMBERS(X)                                                                                    \
    X(qint64, addDocHreestr, (const HreestrModel &model), (model), loggedAdd)                                    \
    X(void, updateDocHreestr, (const HreestrModel &model, bool send, StampOptions options VM_DEFAULT_ARG({})),   \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocHreestrList, (const QList<HreestrModel> &models), (models), plain)                             \
    X(void, updateDocHreestrList, (const QList<HreestrModel> &models), (models), plain)                          \
    X(void, removeDocHreestrList, (const std::optional<QList<qint64>> &ids), (ids), plain)                       \
    X(std::optional<HreestrModel>, getDocHreestr, (qint64 id), (id), byId)                                       \
    X(QList<HreestrModel>, getDocHreestrList, (), (), plain)
// clang-format on
