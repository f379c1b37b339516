#pragma once

#include "domain/repository/documents/fgis_mercury_members.h"

namespace vm {

class Dao;

// Queries of the veterinary certificate records of shipments.
class FgisMercuryDao {
public:
    explicit FgisMercuryDao(const Dao &dao) : m_dao(dao) {}
    VM_FGIS_MERCURY_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

} // namespace vm
