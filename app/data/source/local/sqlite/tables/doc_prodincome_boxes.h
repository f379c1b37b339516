/*
 * Declares the production box table from one column list that the .cpp uses again. Each box needs
 * its parent, number, lot and type at once, while weight, percent and party may be null.
 */
#pragma once
// Boxes filled by a production income (parent_local_id is the document's
// local id). The trip boxes of doc_hreestr_boxes share this column list.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_DOC_PRODINCOME_BOXES(COL)                       \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")       \
    COL(serverId, "server_id", Int, "UNIQUE")                      \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")       \
    COL(status, "status", Int, "NOT NULL")                         \
    COL(zskId, "zsk_id", Int, "NOT NULL")                          \
    COL(jurpersonId, "jurperson_id", Int, "NOT NULL")              \
    COL(parentLocalId, "parent_local_id", Int, "NOT NULL")         \
    COL(number, "number", Int, "NOT NULL")                         \
    COL(harvLotId, "harv_lot_id", Int, "NOT NULL")                 \
    COL(typeId, "type_id", Int, "NOT NULL")                        \
    COL(weight, "weight", Real, "")                                \
    COL(percent, "percent", Int, "")                               \
    COL(partyId, "party_id", Int, "")                              \
    COL(error, "error", Text, "")                                  \
    COL(signDel, "sign_del", Int, "NOT NULL")                      \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL") \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(DocProdincomeBoxes, DocProdincomeBoxe, "doc_prodincome_boxes", InsertId::Optional, VM_COLUMNS_DOC_PRODINCOME_BOXES)

} // namespace vm
