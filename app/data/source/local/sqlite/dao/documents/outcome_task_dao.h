#pragma once

#include "domain/repository/documents/outcome_task_members.h"

namespace vm {

class Dao;

// Queries of shipment orders (kind 20).
class OutcomeTaskDao {
public:
    explicit OutcomeTaskDao(const Dao &dao) : m_dao(dao) {}
    VM_OUTCOME_TASK_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

} // namespace vm
