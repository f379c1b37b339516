#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/model_fields.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

// A record created with `sendingTimestamp` already set is never sent: it only
// remembers a posting state the server already has (or that the user chose
// not to apply there).
#define VM_MOD_INTRODUCE_FIELDS(X)                                                                                     \
    X(qint64, id, -1, copy)                                                                                            \
    X(vm::IDocumentType, docType, {}, copy)                                                                            \
    X(qint64, docLocalId, {}, copy)                                                                                    \
    X(bool, introduceDirection, false, copy)                                                                           \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, sendingTimestamp, {}, copy)                                                         \
    X(vm::DateTime, createTimestamp, {}, copy)

namespace vm {

// Posting (`introduceDirection` true) or unposting of a document the server knows.
struct ModIntroduceModel final {
    VM_FIELDS(VM_MOD_INTRODUCE_FIELDS)
    VM_COPY_WITH(ModIntroduceModel, VM_MOD_INTRODUCE_FIELDS)
    bool operator==(const ModIntroduceModel &) const = default;
};

} // namespace vm
