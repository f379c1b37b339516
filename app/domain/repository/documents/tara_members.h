#pragma once
// The tare journal (doc_new_tara_weight_jurn, kind 2). For one vehicle,
// trailer and driver only the newest entry not older than the maximum age
// (the documents setting taraMaxAge) stays visible; the others are hidden,
// never deleted. See document_members.h for the list form.

#include "domain/model/docs/small_records.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <chrono>
#include <optional>

// clang-format off
#define VM_TARA_MEMBERS(X)                                                                                       \
    X(qint64, addDocTara, (const TaraModel &model, std::chrono::microseconds maxAge), (model, maxAge), plain)    \
    X(void, updateDocTara, (const TaraModel &model), (model), plain)                                             \
    X(std::optional<TaraModel>, getDocTara, (qint64 id), (id), plain)                                            \
    X(QList<TaraModel>, getDocTaraAllList, (), (), plain)                                                        \
    X(QList<TaraModel>, getDocTaraList, (std::chrono::microseconds maxAge), (maxAge), plain)                     \
    X(std::optional<TaraModel>, getDocTaraFromParams,                                                            \
      (qint64 transportId, std::optional<qint64> trailerId, qint64 driverId,                    \
       std::chrono::microseconds maxAge),                                                                        \
      (transportId, trailerId, driverId, maxAge), plain)
// clang-format on
