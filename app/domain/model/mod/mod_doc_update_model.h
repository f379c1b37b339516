#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/model_fields.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

#define VM_MOD_DOC_UPDATE_FIELDS(X)                                                                                    \
    X(qint64, id, -1, copy)                                                                                            \
    X(vm::IDocumentType, docType, {}, copy)                                                                            \
    X(qint64, docLocalId, {}, copy)                                                                                    \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(vm::DateTime, createTimestamp, {}, copy)                                                                         \
    X(std::optional<QString>, changedFields, {}, copy)

namespace vm {

// A document the server knows was changed here and must be sent again. A
// record made at or before the site's lock date is not sent. `changedFields`
// holds the fields changed here since the record last taken from or sent to
// the server (changed_fields.h); none for a record of an older build.
struct ModDocUpdateModel final {
    VM_FIELDS(VM_MOD_DOC_UPDATE_FIELDS)
    VM_COPY_WITH(ModDocUpdateModel, VM_MOD_DOC_UPDATE_FIELDS)
    bool operator==(const ModDocUpdateModel &) const = default;
};

} // namespace vm
