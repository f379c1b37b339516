#pragma once

#include "domain/model/sys/docnum_models.h"
#include "domain/repository/docnum_repository.h"

#include <QList>

namespace vm {

class DaoCore;

// Queries of the numbering cursors and the reserved number ranges.
class DocnumDao {
public:
    explicit DocnumDao(const DaoCore &core) : m_core(core) {}

    // The repository's operations (DocnumRepository).
    VM_DOCNUM_OPERATIONS(VM_CONST_OPERATION)

private:
    const DaoCore &m_core;
};

} // namespace vm
