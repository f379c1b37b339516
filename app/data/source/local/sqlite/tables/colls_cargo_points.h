/*
 * Declares an eight-column table with an optional insert id and two timestamps kept as whole
 * seconds.
 */
#pragma once
// Cargo points: the places a shipment is loaded at or goes to.

#include "data/source/local/sqlite/table_macros.h"

// Neither timestamp has a default, so an insert must supply both, along with address and code;
// name, agnId and zskId may be NULL.
#define VM_COLUMNS_COLLS_CARGO_POINTS(COL)                         \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")                     \
    COL(name, "name", Text, "")                                    \
    COL(address, "address", Text, "NOT NULL")                      \
    COL(code, "code", Text, "NOT NULL")                            \
    COL(agnId, "agn_id", Int, "")                                  \
    COL(zskId, "zsk_id", Int, "")                                  \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL") \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsCargoPoints, CollsCargoPoint, "colls_cargo_points", InsertId::Optional, VM_COLUMNS_COLLS_CARGO_POINTS)

} // namespace vm
