#include "data/repository/collections/service_tables_repository_sqlite.h"

#include "data/source/local/sqlite/dao/dao.h"

namespace vm {

// Out of the class, default arguments are not repeated.
#undef VM_DEFAULT_ARG
#define VM_DEFAULT_ARG(value)
#define VM_FORWARD_DEFINE(Result, name, params, args) \
    Result ServiceTablesRepositorySqlite::name params { return dao().name args; }
VM_SERVICE_TABLE_OPERATIONS(VM_FORWARD_DEFINE)
#undef VM_FORWARD_DEFINE
#undef VM_DEFAULT_ARG
#define VM_DEFAULT_ARG(value) = value

} // namespace vm
