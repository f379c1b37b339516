/*
 * Declares table colls_drivers; one column list feeds both the declaration here and the
 * definitions in the source file.
 */
#pragma once
// Drivers of the reference data.

#include "data/source/local/sqlite/table_macros.h"

// Besides the id, only the name and the two flags are required. An insert that leaves out
// dismissed stores 0, while sign_fired has no default and must be given.
#define VM_COLUMNS_COLLS_DRIVERS(COL)                      \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")             \
    COL(driverfio, "driverfio", Text, "NOT NULL")          \
    COL(drvTabnumb, "drv_tabnumb", Text, "")               \
    COL(keyNumb, "key_numb", Text, "")                     \
    COL(signFired, "sign_fired", Int, "NOT NULL")          \
    COL(lic, "lic", Text, "")                              \
    COL(licDate, "lic_date", DateTime, "")                 \
    COL(agnId, "agn_id", Int, "")                          \
    COL(shortBirthday, "short_birthday", Text, "")         \
    COL(dismissed, "dismissed", Int, "NOT NULL DEFAULT 0")

namespace vm {

VM_DECLARE_TABLE(CollsDrivers, CollsDriver, "colls_drivers", InsertId::Optional, VM_COLUMNS_COLLS_DRIVERS)

} // namespace vm
