#pragma once

#include "domain/repository/documents/inmove_members.h"

namespace vm {

class Dao;

// Queries of internal movements (kind 4).
class InmoveDao {
public:
    explicit InmoveDao(const Dao &dao) : m_dao(dao) {}
    VM_INMOVE_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

// Queries of the boxes of internal movements (kind 24).
class InmoveBoxDao {
public:
    explicit InmoveBoxDao(const Dao &dao) : m_dao(dao) {}
    VM_INMOVE_BOX_MEMBERS(VM_DOC_CONST_DECL)

    // The removal of the boxes of removed movements (isParentDelete) collects
    // the deletions and runs them together, then writes the delete records.
    void _removeDocInmoveBoxList(const std::optional<QList<qint64>> &ids, bool fromBase, bool isParentDelete) const;

private:
    const Dao &m_dao;
};

} // namespace vm
