#pragma once

#include "domain/model/sys/doc_change_model.h"
#include "domain/repository/repository_operations.h"

#include <QList>
#include <QtGlobal>

// The document change log: who changed which document, when, and how it
// looked before and after.
// clang-format off
#define VM_DOC_CHANGE_LOG_OPERATIONS(X)                                                                 \
    /* Stores the entry (stack trace cut to 1,000 characters); the entry's own id is not used.         \
       Returns the new entry's id. */                                                                   \
    X(qint64, addDocChange, (const DocChangeModel &change), (change))                                   \
    /* Every entry, oldest first. Throws RangeError for a row of no known kind. */                      \
    X(QList<DocChangeModel>, getDocChangeList, (), ())                                                  \
    /* Deletes the entries with these ids in one batch; unknown ids change nothing. */                  \
    X(void, removeDocChangeList, (const QList<qint64> &ids), (ids))
// clang-format on

namespace vm {

class DocChangeLogRepository {
public:
    virtual ~DocChangeLogRepository() = default;
    VM_DOC_CHANGE_LOG_OPERATIONS(VM_REPOSITORY_OPERATION)
};

} // namespace vm
