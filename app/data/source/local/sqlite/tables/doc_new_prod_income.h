/*
 * Declares the production income table from one column list, which VM_DECLARE_TABLE takes here and
 * VM_DEFINE_TABLE takes again in the .cpp, so both halves see the same names, types and order. A
 * document has two identities: id is numbered locally by SQLite, and server_id may stay null while
 * no server id is known. Weights, vehicle, driver and registry links may be null as well, so a
 * document can be stored while its weighing is incomplete. Columns marked NOT NULL without a
 * default, apart from id, have to be filled by the insert.
 */
#pragma once
// Production income documents. doc_mod_prod_income_set_dreestr references
// the local id with a delete cascade.

#include "data/source/local/sqlite/table_macros.h"

// Each COL entry gives the C++ member, the SQL column name, the value type and the constraints.
// SQLite lets a UNIQUE column hold many nulls, so documents without a server_id can coexist, while
// a second row with server_id 500 is refused. AUTOINCREMENT keeps the id of a deleted row from
// being given out again. sign_del and switch_to_box fall back to 0. Both timestamps fall back to
// one fixed number, not to the moment of the insert, so a writer that needs the real time has to
// supply it.
#define VM_COLUMNS_DOC_NEW_PROD_INCOME(COL)                                           \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                          \
    COL(serverId, "server_id", Int, "UNIQUE")                                         \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")                          \
    COL(status, "status", Int, "NOT NULL")                                            \
    COL(docType, "doc_type", Int, "NOT NULL")                                         \
    COL(docDate, "doc_date", DateTime, "NOT NULL")                                    \
    COL(docPref, "doc_pref", Text, "NOT NULL")                                        \
    COL(docNum, "doc_num", Int, "NOT NULL")                                           \
    COL(techlist, "techlist", Int, "")                                                \
    COL(material, "material", Int, "")                                                \
    COL(dicmount, "dicmount", Int, "")                                                \
    COL(pStore, "p_store", Int, "")                                                   \
    COL(hStore, "h_store", Int, "")                                                   \
    COL(hCell, "h_cell", Int, "")                                                     \
    COL(pStoperIn, "p_stoper_in", Int, "")                                            \
    COL(pStoperOut, "p_stoper_out", Int, "")                                          \
    COL(hStoperIn, "h_stoper_in", Int, "")                                            \
    COL(jurperson, "jurperson", Int, "NOT NULL")                                      \
    COL(zsk, "zsk", Int, "NOT NULL")                                                  \
    COL(transport, "transport", Int, "")                                              \
    COL(transportInputType, "transport_input_type", Int, "")                          \
    COL(trailer, "trailer", Int, "")                                                  \
    COL(trailerInputType, "trailer_input_type", Int, "")                              \
    COL(driver, "driver", Int, "")                                                    \
    COL(driverInputType, "driver_input_type", Int, "")                                \
    COL(driverLocal, "driver_local", Int, "")                                         \
    COL(brutto, "brutto", Real, "")                                                   \
    COL(bruttoInputType, "brutto_input_type", Int, "")                                \
    COL(tara, "tara", Real, "")                                                       \
    COL(taraInputType, "tara_input_type", Int, "")                                    \
    COL(taraJrn, "tara_jrn", Int, "")                                                 \
    COL(taraJrnLocal, "tara_jrn_local", Int, "")                                      \
    COL(netto, "netto", Real, "")                                                     \
    COL(bruttoDate, "brutto_date", DateTime, "")                                      \
    COL(taraDate, "tara_date", DateTime, "")                                          \
    COL(techoper, "techoper", Int, "")                                                \
    COL(party, "party", Int, "")                                                      \
    COL(partyLocal, "party_local", Int, "")                                           \
    COL(workShift, "work_shift", Int, "NOT NULL")                                     \
    COL(userId, "user_id", Int, "NOT NULL")                                           \
    COL(prodOrderId, "prod_order_id", Int, "")                                        \
    COL(prodOrderInId, "prod_order_in_id", Int, "")                                   \
    COL(dreestrLocalId, "dreestr_local_id", Int, "")                                  \
    COL(ireestrLocalId, "ireestr_local_id", Int, "")                                  \
    COL(error, "error", Text, "")                                                     \
    COL(lockDate, "lock_date", DateTime, "")                                          \
    COL(signDel, "sign_del", Int, "NOT NULL DEFAULT 0")                               \
    COL(switchToBox, "switch_to_box", Int, "NOT NULL DEFAULT 0")                      \
    COL(weightComment, "weight_comment", Text, "")                                    \
    COL(chUserWeightCommentId, "ch_user_weight_comment_id", Int, "")                  \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL DEFAULT 1657007850") \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL DEFAULT 1657007850")

namespace vm {

// The quoted name is the table's name in the database, so changing it here alone would leave
// stored documents under the old name. InsertId::Optional is the mode for inserts that may carry
// an id of their own; the tables with InsertId::None leave the numbering to SQLite.
VM_DECLARE_TABLE(DocNewProdIncome, DocNewProdIncomeData, "doc_new_prod_income", InsertId::Optional, VM_COLUMNS_DOC_NEW_PROD_INCOME)

} // namespace vm
