#pragma once

#include "domain/repository/documents/dreestr_members.h"

namespace vm {

class Dao;

// Queries of driver registries (kind 6).
class DreestrDao {
public:
    explicit DreestrDao(const Dao &dao) : m_dao(dao) {}
    VM_DREESTR_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

// Queries of internal-movement registries (kind 21).
class IreestrDao {
public:
    explicit IreestrDao(const Dao &dao) : m_dao(dao) {}
    VM_IREESTR_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

} // namespace vm
