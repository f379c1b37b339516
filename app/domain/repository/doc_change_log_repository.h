#pragma once

#include "domain/model/sys/doc_change_model.h"

#include <QList>
#include <QtGlobal>

namespace vm {

// The document change log: who changed which document, when, and how it
// looked before and after.
class DocChangeLogRepository {
public:
    virtual ~DocChangeLogRepository() = default;

    // Stores the entry (stack trace cut to 1,000 characters); the entry's own
    // id is not used. Returns the new entry's id.
    virtual qint64 addDocChange(const DocChangeModel &change) = 0;
    // Every entry, oldest first. Throws RangeError for a row of no known kind.
    virtual QList<DocChangeModel> getDocChangeList() = 0;
    // Deletes the entries with these ids in one batch; unknown ids change nothing.
    virtual void removeDocChangeList(const QList<qint64> &ids) = 0;
};

} // namespace vm
