#pragma once
// Maximum gross weight by axle count, with or without a trailer. The server's
// ids are not kept: the database numbers the rows, so the insert form takes no id.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_MAX_VEHILE_WEIGHT(COL)       \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")        \
    COL(axesCount, "axes_count", Int, "NOT NULL")     \
    COL(signTrailer, "sign_trailer", Int, "NOT NULL") \
    COL(value, "value", Real, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsMaxVehileWeight, CollsMaxVehileWeightData, "colls_max_vehile_weight", InsertId::None, VM_COLUMNS_COLLS_MAX_VEHILE_WEIGHT)

} // namespace vm
