#pragma once

#include "domain/model/sys/doc_change_model.h"
#include "domain/repository/doc_change_log_repository.h"

#include <QList>

namespace vm {

class DaoCore;

// Queries of the document change log.
class ChangeLogDao {
public:
    explicit ChangeLogDao(const DaoCore &core) : m_core(core) {}

    // The repository's operations (DocChangeLogRepository); an entry is
    // normalised before it is stored.
    VM_DOC_CHANGE_LOG_OPERATIONS(VM_CONST_OPERATION)

private:
    const DaoCore &m_core;
};

} // namespace vm
