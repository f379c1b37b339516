/*
 * Declares the SQLite table and row type for internal movements, with a source and a destination
 * side in each row. One column list serves both the declaration here and the definition in the
 * .cpp. A row can be saved before weighing, as the weights, their dates and their input types may
 * be null, and later updates complete it. Its dreestr_local_id is a plain column, separate from
 * the pending link row, so a change to one does not change the other.
 */
#pragma once
// Internal movement documents. doc_mod_inmove_set_dreestr references the
// local id with a delete cascade.

#include "data/source/local/sqlite/table_macros.h"

// Of the from and to pairs only zsk_from and zsk_to are required; the st, stoper and cell columns
// may be null on either side, and the schema does not ask for both ends of a pair. There is a
// single jurperson for the whole movement. The prefix and number are required but not unique, so
// two rows may share the same doc_pref and doc_num, and only id and server_id identify one row. As
// with trips, netto is stored by itself and has to be rewritten when brutto or tara changes.
#define VM_COLUMNS_DOC_NEW_INMOVE(COL)                                                \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                          \
    COL(serverId, "server_id", Int, "UNIQUE")                                         \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")                          \
    COL(status, "status", Int, "NOT NULL")                                            \
    COL(docType, "doc_type", Int, "NOT NULL")                                         \
    COL(docDate, "doc_date", DateTime, "NOT NULL")                                    \
    COL(docPref, "doc_pref", Text, "NOT NULL")                                        \
    COL(docNum, "doc_num", Int, "NOT NULL")                                           \
    COL(material, "material", Int, "")                                                \
    COL(dicmount, "dicmount", Int, "")                                                \
    COL(stFrom, "st_from", Int, "")                                                   \
    COL(stTo, "st_to", Int, "")                                                       \
    COL(stoperFrom, "stoper_from", Int, "")                                           \
    COL(stoperTo, "stoper_to", Int, "")                                               \
    COL(jurperson, "jurperson", Int, "NOT NULL")                                      \
    COL(zskFrom, "zsk_from", Int, "NOT NULL")                                         \
    COL(zskTo, "zsk_to", Int, "NOT NULL")                                             \
    COL(cellFrom, "cell_from", Int, "")                                               \
    COL(cellTo, "cell_to", Int, "")                                                   \
    COL(transport, "transport", Int, "")                                              \
    COL(transportInputType, "transport_input_type", Int, "")                          \
    COL(trailer, "trailer", Int, "")                                                  \
    COL(trailerInputType, "trailer_input_type", Int, "")                              \
    COL(driver, "driver", Int, "")                                                    \
    COL(driverInputType, "driver_input_type", Int, "")                                \
    COL(driverLocal, "driver_local", Int, "")                                         \
    COL(brutto, "brutto", Real, "")                                                   \
    COL(bruttoInputType, "brutto_input_type", Int, "")                                \
    COL(bruttoDate, "brutto_date", DateTime, "")                                      \
    COL(tara, "tara", Real, "")                                                       \
    COL(taraInputType, "tara_input_type", Int, "")                                    \
    COL(taraJrn, "tara_jrn", Int, "")                                                 \
    COL(taraJrnLocal, "tara_jrn_local", Int, "")                                      \
    COL(taraDate, "tara_date", DateTime, "")                                          \
    COL(netto, "netto", Real, "")                                                     \
    COL(partyFond, "party_fond", Int, "")                                             \
    COL(partyAgn, "party_agn", Int, "")                                               \
    COL(party, "party", Int, "")                                                      \
    COL(partyLocal, "party_local", Int, "")                                           \
    COL(workShift, "work_shift", Int, "NOT NULL")                                     \
    COL(userId, "user_id", Int, "NOT NULL")                                           \
    COL(dreestrLocalId, "dreestr_local_id", Int, "")                                  \
    COL(ireestrLocalId, "ireestr_local_id", Int, "")                                  \
    COL(prodOrderId, "prod_order_id", Int, "")                                        \
    COL(prodOrderOutId, "prod_order_out_id", Int, "")                                 \
    COL(harvLotId, "harv_lot_id", Int, "")                                            \
    COL(error, "error", Text, "")                                                     \
    COL(lockDate, "lock_date", DateTime, "")                                          \
    COL(weightComment, "weight_comment", Text, "")                                    \
    COL(chUserWeightCommentId, "ch_user_weight_comment_id", Int, "")                  \
    COL(signDel, "sign_del", Int, "NOT NULL DEFAULT 0")                               \
    COL(switchToBox, "switch_to_box", Int, "NOT NULL DEFAULT 0")                      \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL DEFAULT 1657007850") \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL DEFAULT 1657007850")

namespace vm {

// Use UPDATE to change a stored movement. INSERT OR REPLACE that collides on server_id deletes the
// old row first: if movement 5 has server id 70 and a new row arrives with server id 70 and no id,
// row 5 is gone, its pending registry links go with it through the cascade, and the replacement
// gets a new local id that other rows do not know.
VM_DECLARE_TABLE(DocNewInmove, DocNewInmoveData, "doc_new_inmove", InsertId::Optional, VM_COLUMNS_DOC_NEW_INMOVE)

} // namespace vm
