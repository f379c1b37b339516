#pragma once
// Veterinary certificate records of shipments (doc_fgis_mercury). Plain
// table operations: never queued, no server id, no modification records; a
// shipment deleted outright takes its records with it. See
// document_members.h for the list form.

#include "domain/model/docs/small_records.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <optional>

// clang-format off
#define VM_FGIS_MERCURY_MEMBERS(X)                                                                               \
    X(qint64, addDocFgisMercury, (const FgisMercuryModel &model), (model), plain)                                \
    X(void, updateDocFgisMercury, (const FgisMercuryModel &model), (model), plain)                               \
    X(void, removeDocFgisMercury, (const QList<qint64> &ids), (ids), plain)                                      \
    X(std::optional<FgisMercuryModel>, getDocFgisMercury, (qint64 id), (id), plain)                              \
    X(std::optional<FgisMercuryModel>, getDocFgisMercuryFromOutcome, (qint64 outcomeLocalId), (outcomeLocalId),  \
      plain)                                                                                                     \
    X(QList<FgisMercuryModel>, getDocFgisMercuryList, (), (), plain)
// clang-format on
