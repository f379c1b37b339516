#pragma once

#include "domain/repository/documents/new_records_members.h"

namespace vm {

class Dao;

// Queries of new drivers (kind 0), new parties (kind 1) and weight corrections.
class NewRecordsDao {
public:
    explicit NewRecordsDao(const Dao &dao) : m_dao(dao) {}
    VM_NEW_RECORDS_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

} // namespace vm
