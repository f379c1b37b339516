/*
 * Declares table colls_driver_tiket_series from one column list, which the source file expands
 * again.
 */
#pragma once
// Ticket number series issued to drivers.

#include "data/source/local/sqlite/table_macros.h"

// The driver, the issue date and both bounds are required, so a half-open series cannot be stored.
#define VM_COLUMNS_COLLS_DRIVER_TIKET_SERIES(COL)        \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")           \
    COL(driverId, "driver_id", Int, "NOT NULL")          \
    COL(issuedDate, "issued_date", DateTime, "NOT NULL") \
    COL(min, "min", Int, "NOT NULL")                     \
    COL(max, "max", Int, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsDriverTiketSeries, CollsDriverTiketSerie, "colls_driver_tiket_series", InsertId::Optional, VM_COLUMNS_COLLS_DRIVER_TIKET_SERIES)

} // namespace vm
