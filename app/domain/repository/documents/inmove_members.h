#pragma once
// Internal movements (doc_new_inmove, kind 4) and their boxes
// (doc_inmove_boxes, kind 24). See document_members.h for the list form.

#include "domain/model/docs/inmove_model.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <optional>

// A movement is queued only when closed; closing it with send on moves its
// boxes still waiting in a queue behind it. A removal of a movement deleted
// outright removes its boxes too (fromBaseBox decides how). The read by
// internal-movement registry takes an empty id for the movements of none;
// the read by driver registry shows each movement with the registry its
// pending set-registry record names.
// clang-format off
#define VM_INMOVE_MEMBERS(X)                                                                                     \
    X(qint64, addDocInmove, (const InmoveModel &model), (model), loggedAdd)                                      \
    X(void, updateDocInmove, (const InmoveModel &model, bool send), (model, send), loggedUpdate)                 \
    X(void, addDocInmoveList, (const QList<InmoveModel> &models), (models), plain)                               \
    X(void, updateDocInmoveList, (const QList<InmoveModel> &models), (models), plain)                            \
    X(void, removeDocInmoveList,                                                                                 \
      (const std::optional<QList<qint64>> &ids, RemoveWithBoxesOptions options VM_DEFAULT_ARG({})),              \
      (ids, options), plain)                                                                                     \
    X(std::optional<InmoveModel>, getDocInmove, (qint64 id), (id), byId)                                         \
    X(QList<InmoveModel>, getDocInmoveList, (), (), plain)                                                       \
    X(QList<InmoveModel>, getDocInmoveWrongIntroduceList, (), (), plain)                                         \
    X(QList<InmoveModel>, getDocInmoveListFromIreestr, (std::optional<qint64> ireestrLocalId), (ireestrLocalId), \
      plain)                                                                                                     \
    X(QList<InmoveModel>, getDocInmoveListFromDreestrAsMod, (qint64 dreestrLocalId), (dreestrLocalId), plain)

// Boxes carry no weight. Every added box is queued; an update only writes the
// row (a changed box reaches the server when its movement is closed).
#define VM_INMOVE_BOX_MEMBERS(X)                                                                                 \
    X(qint64, addDocInmoveBox, (const InmoveBoxModel &model), (model), loggedAdd)                                \
    X(void, updateDocInmoveBox, (const InmoveBoxModel &model), (model), loggedUpdate)                            \
    X(void, addDocInmoveBoxList, (const QList<InmoveBoxModel> &models), (models), plain)                         \
    X(void, updateDocInmoveBoxList, (const QList<InmoveBoxModel> &models), (models), plain)                      \
    X(void, removeDocInmoveBoxList,                                                                              \
      (const std::optional<QList<qint64>> &ids, RemoveOptions options VM_DEFAULT_ARG({})), (ids, options), plain) \
    X(std::optional<InmoveBoxModel>, getDocInmoveBox, (qint64 id), (id), byId)                                   \
    X(QList<InmoveBoxModel>, getDocInmoveBoxList, (), (), plain)                                                 \
    X(QList<InmoveBoxModel>, getDocInmoveBoxListFromReis, (qint64 inmoveLocalId), (inmoveLocalId), plain)
// clang-format on
