#pragma once

#include "domain/model/sys/docnum_models.h"

#include <QList>

namespace vm {

class DaoCore;

// Queries of the numbering cursors and the reserved number ranges.
class DocnumDao {
public:
    explicit DocnumDao(const DaoCore &core) : m_core(core) {}

    // In the database's order.
    QList<DocnumCursorModel> getDocnumCursorList() const;
    // An id below 1 makes a new row; otherwise the row with that id is
    // replaced as a whole, or made with that id.
    void addOrReplaceDocnumCursor(const DocnumCursorModel &cursor) const;
    void removeDocnumCursorList(const QList<qint64> &ids) const;
    // Ordered by the first number.
    QList<DocnumReserveModel> getDocnumReserveList() const;
    // Always a new row; the model's id is not used.
    void addDocnumReserve(const DocnumReserveModel &reserve) const;
    void removeDocnumReserveList(const QList<qint64> &ids) const;

    QList<GlobalDocnumCursorModel> getGlobalDocnumCursorList() const;
    void addOrReplaceGlobalDocnumCursor(const GlobalDocnumCursorModel &cursor) const;
    void removeGlobalDocnumCursorList(const QList<qint64> &ids) const;
    QList<GlobalDocnumReserveModel> getGlobalDocnumReserveList() const;
    void addGlobalDocnumReserve(const GlobalDocnumReserveModel &reserve) const;
    void removeGlobalDocnumReserveList(const QList<qint64> &ids) const;

private:
    const DaoCore &m_core;
};

} // namespace vm
