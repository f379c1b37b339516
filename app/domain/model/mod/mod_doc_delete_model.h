#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/model_fields.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

// The server deletes by `docServerId`; the local id may already be gone.
#define VM_MOD_DOC_DELETE_FIELDS(X)                                                                                    \
    X(qint64, id, -1, copy)                                                                                            \
    X(vm::IDocumentType, docType, {}, copy)                                                                            \
    X(qint64, docServerId, {}, copy)                                                                                   \
    X(std::optional<qint64>, docLocalId, {}, copy)                                                                     \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(vm::DateTime, createTimestamp, {}, copy)

namespace vm {

// A document the server knows was deleted here; it stays flagged deleted
// locally until the server has deleted it.
struct ModDocDeleteModel final {
    VM_FIELDS(VM_MOD_DOC_DELETE_FIELDS)
    VM_COPY_WITH(ModDocDeleteModel, VM_MOD_DOC_DELETE_FIELDS)
    bool operator==(const ModDocDeleteModel &) const = default;
};

} // namespace vm
