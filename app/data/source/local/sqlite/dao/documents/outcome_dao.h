#pragma once

#include "domain/repository/documents/outcome_members.h"

namespace vm {

class Dao;

// Queries of shipments (kind 13).
class OutcomeDao {
public:
    explicit OutcomeDao(const Dao &dao) : m_dao(dao) {}
    VM_OUTCOME_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

} // namespace vm
