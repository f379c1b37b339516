#pragma once
// Weighing points of the company, refilled whole from the server. The row
// whose id equals the weighing-point setting is this computer's own point;
// the sites are derived from the distinct zsk_id values.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_W_POINTS(COL)                     \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")             \
    COL(number, "number", Int, "NOT NULL DEFAULT (-1)")    \
    COL(name, "name", Text, "NOT NULL")                    \
    COL(description, "description", Text, "NOT NULL")      \
    COL(zskId, "zsk_id", Int, "NOT NULL")                  \
    COL(zskName, "zsk_name", Text, "NOT NULL")             \
    COL(jurpersonId, "jurperson_id", Int, "NOT NULL")      \
    COL(jurpersonCode, "jurperson_code", Text, "NOT NULL") \
    COL(jurpersonName, "jurperson_name", Text, "NOT NULL") \
    COL(dicmountId, "dicmount_id", Int, "")                \
    COL(deptCode, "dept_code", Text, "NOT NULL")           \
    COL(deptName, "dept_name", Text, "NOT NULL")           \
    COL(agnId, "agn_id", Int, "NOT NULL")                  \
    COL(zskLock, "zsk_lock", Int, "")                      \
    COL(useLots, "use_lots", Int, "NOT NULL DEFAULT 0")    \
    COL(address, "address", Text, "")

namespace vm {

VM_DECLARE_TABLE(CollsWPoints, CollsWPoint, "colls_w_points", InsertId::Optional, VM_COLUMNS_COLLS_W_POINTS)

} // namespace vm
