#pragma once

#include "domain/model/sys/doc_change_model.h"

#include <QList>

namespace vm {

class DaoCore;

// Queries of the document change log.
class ChangeLogDao {
public:
    explicit ChangeLogDao(const DaoCore &core) : m_core(core) {}

    // Stores the normalised entry; the database assigns the id.
    qint64 addDocChange(const DocChangeModel &change) const;
    // Oldest first. Throws RangeError for a row of no known kind.
    QList<DocChangeModel> getDocChangeList() const;
    void removeDocChangeList(const QList<qint64> &ids) const;

private:
    const DaoCore &m_core;
};

} // namespace vm
