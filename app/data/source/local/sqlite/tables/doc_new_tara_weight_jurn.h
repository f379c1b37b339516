#pragma once
// The tare journal: one tare weighing of an empty vehicle (with its trailer and
// driver). Entries are never deleted, only hidden; copyWith(hide) gives the
// hidden copy that a whole-row replacement writes back.

#include "data/source/local/sqlite/table_macros.h"

// The row carries one operation of its own: the same entry with another hide value.
#define VM_ROW_EXTRA_DOC_NEW_TARA_WEIGHT_JURN(Row_) Row_ copyWith(qint64 hide) const;

#define VM_COLUMNS_DOC_NEW_TARA_WEIGHT_JURN(COL)             \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
    COL(serverId, "server_id", Int, "UNIQUE")                \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "") \
    COL(status, "status", Int, "NOT NULL")                   \
    COL(zskId, "zsk_id", Int, "NOT NULL")                    \
    COL(wshift, "wshift", Int, "NOT NULL")                   \
    COL(userid, "userid", Int, "NOT NULL")                   \
    COL(transport, "transport", Int, "NOT NULL")             \
    COL(transportInputType, "transport_input_type", Int, "") \
    COL(trailer, "trailer", Int, "")                         \
    COL(trailerInputType, "trailer_input_type", Int, "")     \
    COL(driver, "driver", Int, "")                           \
    COL(driverInputType, "driver_input_type", Int, "")       \
    COL(driverLocal, "driver_local", Int, "")                \
    COL(wdate, "wdate", DateTime, "NOT NULL")                \
    COL(wval, "wval", Real, "NOT NULL")                      \
    COL(weightInputType, "weight_input_type", Int, "")       \
    COL(whiftDate, "whift_date", DateTime, "")               \
    COL(scomment, "scomment", Text, "")                      \
    COL(hide, "hide", Int, "NOT NULL DEFAULT 0")

namespace vm {

VM_DECLARE_TABLE_WITH(DocNewTaraWeightJurn, DocNewTaraWeightJurnData, "doc_new_tara_weight_jurn", InsertId::Optional, VM_COLUMNS_DOC_NEW_TARA_WEIGHT_JURN,
                      VM_ROW_EXTRA_DOC_NEW_TARA_WEIGHT_JURN)

} // namespace vm
