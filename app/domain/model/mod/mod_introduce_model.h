#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/model_fields.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

// A record created with `sendingTimestamp` already set is never sent: it only
// remembers a posting state the server already has (or that the user chose
// not to apply there). A sent posting asked for again stays as it is and is
// queued once more: the server holds it posted while it waits.
#define VM_MOD_INTRODUCE_FIELDS(X)                                                                                     \
    X(qint64, id, -1, copy)                                                                                            \
    X(vm::IDocumentType, docType, {}, copy)                                                                            \
    X(qint64, docLocalId, {}, copy)                                                                                    \
    X(bool, introduceDirection, false, copy)                                                                           \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, sendingTimestamp, {}, copy)                                                         \
    X(vm::DateTime, createTimestamp, {}, copy)

namespace vm {

// The words every stored text of a wait for the server holds: a document or
// change whose request's answer was lost, until a download tells whether the
// server took it.
inline QString waitsForServerWords()
{
    return QString::fromUtf8("ожидает проверки на сервере");
}
// Whether a change's stored failure is such a wait, not a failure.
inline bool changeWaitsForServer(const QString &failure)
{
    return failure.contains(waitsForServerWords());
}

// Posting (`introduceDirection` true) or unposting of a document the server knows.
struct ModIntroduceModel final {
    VM_FIELDS(VM_MOD_INTRODUCE_FIELDS)
    VM_COPY_WITH(ModIntroduceModel, VM_MOD_INTRODUCE_FIELDS)
    bool operator==(const ModIntroduceModel &) const = default;
};

// What a journal shows of a document's posting record: read for every
// document of a kind at once, where a whole record each would cost a long
// journal more than its own documents' decoration.
struct ModIntroduceMark final {
    qint64 docLocalId = 0;
    bool introduceDirection = false;
    bool sent = false;
    // Failed: a stored failure that is not a wait for the server (its
    // answer lost, a download is to tell whether the server took it).
    bool failed = false;

    static ModIntroduceMark of(const ModIntroduceModel &m)
    {
        return {m.docLocalId, m.introduceDirection, m.sendingTimestamp.has_value(),
                m.error.has_value() && !changeWaitsForServer(*m.error)};
    }
    bool operator==(const ModIntroduceMark &) const = default;
};

} // namespace vm
