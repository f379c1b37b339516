#pragma once

#include "domain/repository/documents/hreestr_members.h"

namespace vm {

class Dao;

// Queries of harvest registries (kind 5).
class HreestrDao {
public:
    explicit HreestrDao(const Dao &dao) : m_dao(dao) {}
    VM_HREESTR_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

} // namespace vm
