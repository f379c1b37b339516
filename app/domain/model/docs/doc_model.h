#pragma once

#include "domain/enums/doc_statuses.h"
#include "domain/enums/input_type.h"
#include "domain/model/model_fields.h"
#include "utils/date_time.h"

#include <QString>

#include <concepts>
#include <optional>

// The four fields every document model starts with: the local id (-1 until
// the document is stored), the server id (empty until the server accepted
// it), the time of the last successful send, and the status.
#define VM_DOC_BASE_FIELDS(X)                                                                                          \
    X(qint64, id, -1, copy)                                                                                            \
    X(std::optional<qint64>, serverId, {}, copy)                                                                       \
    X(std::optional<vm::DateTime>, sendingTimestamp, {}, copy)                                                         \
    X(vm::DocStatuses, status, {}, copy)

// The base of the small records whose status is always closed: the status
// is neither a construction value nor a copy argument.
#define VM_DOC_BASE_FIELDS_CLOSED(X)                                                                                   \
    X(qint64, id, -1, copy)                                                                                            \
    X(std::optional<qint64>, serverId, {}, copy)                                                                       \
    X(std::optional<vm::DateTime>, sendingTimestamp, {}, copy)                                                         \
    X(vm::ClosedStatus, status, {}, fixed)

namespace vm {

// A status that is always `closed`. Nothing converts to it, so a record
// cannot be made with another status; it reads as a DocStatuses.
struct ClosedStatus final {
    constexpr operator DocStatuses() const { return DocStatuses::closed; }
    constexpr int value() const { return DocStatuses::closed.value(); }
    constexpr bool operator==(const ClosedStatus &) const = default;
};
// Its JSON form is that of closed; reading takes nothing from the text.
void put(Json &obj, const char *key, ClosedStatus v);
void get(const Json &obj, const char *key, ClosedStatus &v);

// The document base. The models are plain aggregates that open their field
// lists with VM_DOC_BASE_FIELDS, so generic code is written against the
// DocumentModel concept rather than a virtual base.
struct DocModel final {
    // "0" manual, "1" automatic, empty for an empty input type.
    static std::optional<QString> inputTypeToString(std::optional<InputType> type);
};

template <class M>
concept DocumentModel = requires(const M &m) {
    { m.id } -> std::convertible_to<qint64>;
    { m.serverId } -> std::convertible_to<std::optional<qint64>>;
    { m.sendingTimestamp } -> std::convertible_to<std::optional<DateTime>>;
    { m.status } -> std::convertible_to<DocStatuses>;
};

} // namespace vm
