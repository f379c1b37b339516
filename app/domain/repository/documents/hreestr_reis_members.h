#pragma once
// Harvest trips (doc_new_hreestr_reis, kind 7), with their unloading tickets
// (doc_new_hreestr_ticket, kind 8), container groups (doc_hreestr_con_groups,
// kind 26) and boxes (doc_hreestr_boxes, kind 23). See document_members.h for
// the list form.

#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <optional>

// A trip in the laboratory or closed is queued (as closed) or, once the
// server knows it, given an update record by a sent save, and its weights
// are spread again over its tickets, boxes and container groups. A trip
// deleted outright leaves its tickets without a trip and removes its boxes
// and groups. The AsMod reads show each trip with the driver registry its
// pending set-registry record names.
// clang-format off
#define VM_HREESTR_REIS_MEMBERS(X)                                                                               \
    X(qint64, addDocHreestrReis, (const HreestrReisModel &model), (model), loggedAdd)                            \
    X(void, updateDocHreestrReis,                                                                                \
      (const HreestrReisModel &model, bool send, UpdateOnlyOptions options VM_DEFAULT_ARG({})),                  \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocHreestrReisList, (const QList<HreestrReisModel> &models), (models), plain)                     \
    X(void, updateDocHreestrReisList, (const QList<HreestrReisModel> &models), (models), plain)                  \
    X(void, removeDocHreestrReisList,                                                                            \
      (const std::optional<QList<qint64>> &ids, RemoveTripOptions options VM_DEFAULT_ARG({})), (ids, options),   \
      plain)                                                                                                     \
    X(std::optional<HreestrReisModel>, getDocHreestrReis, (qint64 id), (id), byId)                               \
    X(QList<HreestrReisModel>, getDocHreestrReisList, (), (), plain)                                             \
    X(QList<HreestrReisModel>, getDocHreestrReisListFromReestrAsMod, (qint64 hreestrLocalId), (hreestrLocalId),  \
      plain)                                                                                                     \
    X(QList<HreestrReisModel>, getDocHreestrReisListFromDreestrAsMod, (qint64 dreestrLocalId), (dreestrLocalId), \
      plain)                                                                                                     \
    X(QList<HreestrReisModel>, getDocHreestrReisWrongIntroduceList, (), (), plain)

// A ticket is queued whatever its status; its computed weight is its share
// of the trip's net weight by bunker volume and fill. removeOld... is the
// user's and the sender's removal (marks server-known tickets deleted);
// removeDocHreestrTicketList the clean-up's purge.
#define VM_HREESTR_TICKET_MEMBERS(X)                                                                             \
    X(qint64, addOldDocHreestrTicket, (const HreestrTicketModel &model), (model), loggedAdd)                     \
    X(void, updateDocHreestrTicket,                                                                              \
      (const HreestrTicketModel &model, bool send, PartSaveOptions options VM_DEFAULT_ARG({})),                  \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocHreestrTicketList, (const QList<HreestrTicketModel> &models), (models), plain)                 \
    X(void, updateDocHreestrTicketList, (const QList<HreestrTicketModel> &models), (models), plain)              \
    X(void, removeDocHreestrTicketList, (const std::optional<QList<qint64>> &ids), (ids), plain)                 \
    X(void, removeOldDocHreestrTicketList, (const QList<qint64> &ids, RemoveOptions options VM_DEFAULT_ARG({})),  \
      (ids, options), plain)                                                                                     \
    X(std::optional<HreestrTicketModel>, getDocHreestrTicket, (qint64 id), (id), byId)                           \
    X(QList<HreestrTicketModel>, getDocHreestrTicketList, (), (), plain)                                         \
    X(QList<HreestrTicketModel>, getDocHreestrTicketListFromReis, (std::optional<qint64> tripLocalId),           \
      (tripLocalId), plain)

// Groups with a field take shares of the trip's gross weight less its tare;
// the others (containers still on the vehicle) lower the tare. Adding or
// removing a group spreads its trip again; a save does not.
#define VM_HREESTR_CON_GROUP_MEMBERS(X)                                                                          \
    X(qint64, addDocHreestrConGroup, (const HreestrConGroupModel &model), (model), loggedAdd)                    \
    X(void, updateDocHreestrConGroup,                                                                            \
      (const HreestrConGroupModel &model, bool send, UpdateOnlyOptions options VM_DEFAULT_ARG({})),              \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocHreestrConGroupList, (const QList<HreestrConGroupModel> &models), (models), plain)             \
    X(void, updateDocHreestrConGroupList, (const QList<HreestrConGroupModel> &models, bool recalculate),        \
      (models, recalculate), plain)                                                                              \
    X(void, removeDocHreestrConGroupList,                                                                        \
      (const std::optional<QList<qint64>> &ids, RemoveOptions options VM_DEFAULT_ARG({})), (ids, options), plain) \
    X(std::optional<HreestrConGroupModel>, getDocHreestrConGroup, (qint64 id), (id), byId)                       \
    X(QList<HreestrConGroupModel>, getDocHreestrConGroupList, (), (), plain)                                     \
    X(QList<HreestrConGroupModel>, getDocHreestrConGroupListFromReis, (qint64 tripLocalId), (tripLocalId), plain)

// As the boxes of a production receipt, over the trip's net weight.
#define VM_HREESTR_BOX_MEMBERS(X)                                                                                \
    X(qint64, addDocHreestrBox, (const HreestrBoxModel &model), (model), loggedAdd)                              \
    X(void, updateDocHreestrBox,                                                                                 \
      (const HreestrBoxModel &model, bool send, PartSaveOptions options VM_DEFAULT_ARG({})),                     \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocHreestrBoxList, (const QList<HreestrBoxModel> &models), (models), plain)                       \
    X(void, updateDocHreestrBoxList, (const QList<HreestrBoxModel> &models, bool recalculate),                  \
      (models, recalculate), plain)                                                                              \
    X(void, removeDocHreestrBoxList,                                                                             \
      (const std::optional<QList<qint64>> &ids, RemoveOptions options VM_DEFAULT_ARG({})), (ids, options), plain) \
    X(std::optional<HreestrBoxModel>, getDocHreestrBox, (qint64 id), (id), byId)                                 \
    X(QList<HreestrBoxModel>, getDocHreestrBoxList, (), (), plain)                                               \
    X(QList<HreestrBoxModel>, getDocHreestrBoxListFromReis, (qint64 tripLocalId), (tripLocalId), plain)
// clang-format on
