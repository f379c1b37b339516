/*
 * Declares table doc_inmove_boxes, whose lines belong to a movement through parent_local_id.
 */
#pragma once
// Box lines of an internal movement: a box named by its number, looked up in
// the box lists.

#include "data/source/local/sqlite/table_macros.h"

// box_number is required but not unique, so the same box may stand in several lines; party_id may
// be null. server_id may be null in many rows at once, yet a value can occur only once. sign_del
// has no default and must be set on insert.
#define VM_COLUMNS_DOC_INMOVE_BOXES(COL)                           \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")       \
    COL(serverId, "server_id", Int, "UNIQUE")                      \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")       \
    COL(status, "status", Int, "NOT NULL")                         \
    COL(parentLocalId, "parent_local_id", Int, "NOT NULL")         \
    COL(partyId, "party_id", Int, "")                              \
    COL(boxNumber, "box_number", Int, "NOT NULL")                  \
    COL(error, "error", Text, "")                                  \
    COL(signDel, "sign_del", Int, "NOT NULL")                      \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL") \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(DocInmoveBoxes, DocInmoveBoxe, "doc_inmove_boxes", InsertId::Optional, VM_COLUMNS_DOC_INMOVE_BOXES)

} // namespace vm
