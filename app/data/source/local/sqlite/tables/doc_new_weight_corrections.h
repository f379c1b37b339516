#pragma once
// Weight corrections: a saved weight that differs from the scale's value.
// Rows are only inserted, never read or sent; nothing supplies an id.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_DOC_NEW_WEIGHT_CORRECTIONS(COL)             \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")   \
    COL(serverId, "server_id", Int, "UNIQUE")                  \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")   \
    COL(status, "status", Int, "NOT NULL")                     \
    COL(tWeight, "t_weight", Real, "NOT NULL")                 \
    COL(chWeight, "ch_weight", Real, "NOT NULL")               \
    COL(saveTimestamp, "save_timestamp", DateTime, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(DocNewWeightCorrections, DocNewWeightCorrection, "doc_new_weight_corrections", InsertId::None, VM_COLUMNS_DOC_NEW_WEIGHT_CORRECTIONS)

} // namespace vm
