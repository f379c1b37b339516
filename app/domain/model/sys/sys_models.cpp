/*
 * Defines the JSON code of both log models from their field lists, turns text into a document
 * kind, and bounds a change entry's stack trace.
 */
#include "domain/model/sys/doc_change_model.h"
#include "domain/model/sys/sys_log_model.h"

#include "utils/json.h"
#include "utils/number_text.h"

namespace vm {

VM_DEFINE_JSON(SysLogModel, VM_SYS_LOG_FIELDS)
VM_DEFINE_JSON(DocChangeModel, VM_DOC_CHANGE_FIELDS)

IDocumentType DocChangeModel::docTypeParse(const QString &text)
{
    // The check is for a missing result, not for zero, so "0" goes on to the index lookup.
    const auto code = parseInt(text);
    if (!code)
        throw ModelJsonError("document kind is no number: " + text.toStdString());
    return IDocumentType::fromIndex(*code);
}

DocChangeModel DocChangeModel::normalize() const
{
    // Work on a copy: the caller's entry keeps its full trace, and an absent or short one passes
    // unchanged.
    DocChangeModel copy = *this;
    if (copy.stackTrace && copy.stackTrace->size() > kStackTraceLimit)
        copy.stackTrace = copy.stackTrace->left(kStackTraceLimit);
    return copy;
}

} // namespace vm
