#pragma once
// Drivers (doc_new_drivers, kind 0) and parties (doc_new_parties, kind 1)
// created at the weighing point, and the weight corrections
// (doc_new_weight_corrections). See document_members.h for the list form.

#include "domain/model/docs/small_records.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <optional>

// A new driver or party is queued when closed (always); a save rewrites the
// row and keeps the server id it got. getNewDrivers gives those the server
// does not know yet; getNewParties all.
// clang-format off
#define VM_NEW_RECORDS_MEMBERS(X)                                                                                \
    X(qint64, addNewDriver, (const NewDriverModel &model), (model), plain)                                       \
    X(void, updateNewDriver, (const NewDriverModel &model), (model), plain)                                      \
    X(std::optional<NewDriverModel>, getNewDriver, (qint64 id), (id), plain)                                     \
    X(QList<NewDriverModel>, getNewDrivers, (), (), plain)                                                       \
    X(void, removeNewDriverList, (const QList<qint64> &ids), (ids), plain)                                       \
    X(qint64, addNewParty, (const NewPartyModel &model), (model), plain)                                         \
    X(void, updateNewParty, (const NewPartyModel &model), (model), plain)                                        \
    X(std::optional<NewPartyModel>, getNewParty, (qint64 id), (id), plain)                                       \
    X(QList<NewPartyModel>, getNewParties, (), (), plain)                                                        \
    X(void, removeNewPartyList, (const QList<qint64> &ids), (ids), plain)                                        \
    X(void, addNewWeightCorrection, (const WeightCorrectionModel &model), (model), plain)
// clang-format on
