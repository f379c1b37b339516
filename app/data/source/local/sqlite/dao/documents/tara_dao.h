#pragma once

#include "domain/repository/documents/tara_members.h"

namespace vm {

class Dao;

// Queries of the tare journal (kind 2).
class TaraDao {
public:
    explicit TaraDao(const Dao &dao) : m_dao(dao) {}
    VM_TARA_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

} // namespace vm
