/*
 * Declares the SQLite table and row type for locally created drivers, with one column list feeding
 * both the declaration and the definition.
 */
#pragma once
// Drivers created at this weighing point that the server does not know yet;
// each row is a small document sent as kind 0.

#include "data/source/local/sqlite/table_macros.h"

// The UNIQUE on server_id ignores nulls, so many unsent drivers can wait with a null there, while
// a second row with server id 7 is refused. The full name in fio is required, but its separate
// parts may be null.
#define VM_COLUMNS_DOC_NEW_DRIVERS(COL)                      \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
    COL(serverId, "server_id", Int, "UNIQUE")                \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "") \
    COL(status, "status", Int, "NOT NULL")                   \
    COL(zskId, "zsk_id", Int, "")                            \
    COL(fio, "fio", Text, "NOT NULL")                        \
    COL(fname, "fname", Text, "")                            \
    COL(lname, "lname", Text, "")                            \
    COL(sname, "sname", Text, "")                            \
    COL(agnId, "agn_id", Int, "NOT NULL")                    \
    COL(licSer, "lic_ser", Text, "NOT NULL")                 \
    COL(licNumber, "lic_number", Text, "NOT NULL")           \
    COL(licDate, "lic_date", DateTime, "NOT NULL")           \
    COL(signFired, "sign_fired", Int, "NOT NULL")            \
    COL(keyNumb, "key_numb", Text, "")                       \
    COL(error, "error", Text, "")

namespace vm {

VM_DECLARE_TABLE(DocNewDrivers, DocNewDriver, "doc_new_drivers", InsertId::Optional, VM_COLUMNS_DOC_NEW_DRIVERS)

} // namespace vm
