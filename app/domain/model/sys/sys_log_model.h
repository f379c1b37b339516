/*
 * Declares a log record through one table of rows, which the struct hands to VM_FIELDS, with
 * VM_JSON adding its JSON side. Level, time and message are plain values, while the error and HTTP
 * response details are optional, so a record without them differs from one holding empty texts.
 */
#pragma once

#include "domain/model/model_fields.h"

// One record of the application log; the log file keeps one JSON line per record.
#define VM_SYS_LOG_FIELDS(X)                                                                                           \
    X(QString, level, {}, copy)                                                                                        \
    X(vm::DateTime, createTimestamp, {}, copy)                                                                         \
    X(QString, message, {}, copy)                                                                                      \
    X(std::optional<qint64>, errorNumber, {}, copy)                                                                    \
    X(std::optional<QString>, errorDescription, {}, copy)                                                              \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<QString>, stackTrace, {}, copy)                                                                    \
    X(std::optional<QString>, httpResponseContentType, {}, copy)                                                       \
    X(std::optional<QString>, httpResponseBody, {}, copy)

namespace vm {

// Equality takes in the timestamp too: the same message logged at two different moments gives two
// unequal records.
struct SysLogModel final {
    VM_FIELDS(VM_SYS_LOG_FIELDS)
    VM_JSON(SysLogModel)
    bool operator==(const SysLogModel &) const = default;
};

} // namespace vm
