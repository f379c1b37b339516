/*
 * Declares the outcome task table from one column list, used by VM_DECLARE_TABLE here and by
 * VM_DEFINE_TABLE in the .cpp. An order can be stored before it has a server id, because id is
 * local and server_id may be null. The material and both party columns are required, while
 * doc_pref, doc_num and the from and to columns may be null.
 */
#pragma once
// Shipment orders (outcome tasks).

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_DOC_OUTCOME_TASK(COL)                                              \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                          \
    COL(serverId, "server_id", Int, "UNIQUE")                                         \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")                          \
    COL(status, "status", Int, "NOT NULL")                                            \
    COL(docType, "doc_type", Int, "")                                                 \
    COL(docDate, "doc_date", DateTime, "NOT NULL")                                    \
    COL(docPref, "doc_pref", Text, "")                                                \
    COL(docNum, "doc_num", Int, "")                                                   \
    COL(materialId, "material_id", Int, "NOT NULL")                                   \
    COL(partyFondId, "party_fond_id", Int, "NOT NULL")                                \
    COL(partyAgnId, "party_agn_id", Int, "NOT NULL")                                  \
    COL(zskFromId, "zsk_from_id", Int, "")                                            \
    COL(agnToId, "agn_to_id", Int, "")                                                \
    COL(zskToId, "zsk_to_id", Int, "")                                                \
    COL(cargoPointFromId, "cargo_point_from_id", Int, "")                             \
    COL(cargoPointToId, "cargo_point_to_id", Int, "")                                 \
    COL(faceaccId, "faceacc_id", Int, "")                                             \
    COL(payerId, "payer_id", Int, "")                                                 \
    COL(prodOrderId, "prod_order_id", Int, "")                                        \
    COL(declarationNumb, "declaration_numb", Text, "")                                \
    COL(locked, "locked", Int, "NOT NULL")                                            \
    COL(lockDate, "lock_date", DateTime, "")                                          \
    COL(error, "error", Text, "")                                                     \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL DEFAULT 1657007850")

namespace vm {

VM_DECLARE_TABLE(DocOutcomeTask, DocOutcomeTaskData, "doc_outcome_task", InsertId::Optional, VM_COLUMNS_DOC_OUTCOME_TASK)

} // namespace vm
