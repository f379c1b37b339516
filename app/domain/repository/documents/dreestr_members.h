#pragma once
// Driver registries (doc_new_dreestr, kind 6) and internal-movement
// registries (doc_ireestr, kind 21). See document_members.h for the list
// form.

#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <optional>

// A driver registry is queued when it is closed: by its insert, or by the
// save that closes one the server does not know yet. The type (harvest trips, or movements and receipts)
// filters the list: without an argument the harvest registries, with an
// empty type all of them. A registry's local id is never given again, once
// the registry is removed.
// clang-format off
#define VM_DREESTR_MEMBERS(X)                                                                                    \
    X(qint64, addDocDreestr, (const DreestrModel &model), (model), loggedAdd)                                    \
    X(void, updateDocDreestr, (const DreestrModel &model), (model), loggedUpdate)                                \
    X(void, addDocDreestrList, (const QList<DreestrModel> &models), (models), plain)                             \
    X(void, updateDocDreestrList, (const QList<DreestrModel> &models), (models), plain)                          \
    X(void, removeDocDreestrList, (const std::optional<QList<qint64>> &ids), (ids), plain)                       \
    X(std::optional<DreestrModel>, getDocDreestr, (qint64 id), (id), byId)                                       \
    X(QList<DreestrModel>, getDocDreestrList,                                                                    \
      (std::optional<DreestrTypes> type VM_DEFAULT_ARG(DreestrTypes::harvest)), (type), plain)

// An internal-movement registry is queued at once whatever its status; once
// the server knows it a sent save writes an update record.
#define VM_IREESTR_MEMBERS(X)                                                                                    \
    X(qint64, addDocIreestr, (const IreestrModel &model), (model), loggedAdd)                                    \
    X(void, updateDocIreestr, (const IreestrModel &model, bool send, StampOptions options VM_DEFAULT_ARG({})),   \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocIreestrList, (const QList<IreestrModel> &models), (models), plain)                             \
    X(void, updateDocIreestrList, (const QList<IreestrModel> &models), (models), plain)                          \
    X(void, removeDocIreestrList, (const std::optional<QList<qint64>> &ids), (ids), plain)                       \
    X(std::optional<IreestrModel>, getDocIreestr, (qint64 id), (id), byId)                                       \
    X(QList<IreestrModel>, getDocIreestrList, (), (), plain)
// clang-format on
