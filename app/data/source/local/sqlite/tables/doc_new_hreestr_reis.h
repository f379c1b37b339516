/*
 * Declares the SQLite table and row type for harvest trips. A trip can be stored before it is
 * complete, since the transport, driver, weights and material may all be null and be filled in by
 * later updates. The trip also carries its own dreestr_id and dreestr_local_id, the same pair as
 * in the link table, but without a REFERENCES clause: deleting a registry cascades to the link
 * rows and leaves these two values as they were.
 */
#pragma once
// Harvest trips. doc_mod_hreestrreis_set_dreestr references the local id
// with a delete cascade; tickets, container groups and boxes point to it by
// plain columns.

#include "data/source/local/sqlite/table_macros.h"

// The schema does not derive netto from brutto and tara. With brutto 30, tara 12 and netto 18,
// changing tara to 13 leaves netto at 18 until it is written too. A null weight means no value and
// differs from 0: in SQL, brutto - tara is null when either one is. The columns that are NOT NULL
// without a default, such as status, dicmount, sign_auto_ststus and sign_night, must be given on
// insert. The timestamp defaults apply only when the column is left out, and an explicit null is
// still refused.
#define VM_COLUMNS_DOC_NEW_HREESTR_REIS(COL)                                          \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                          \
    COL(serverId, "server_id", Int, "UNIQUE")                                         \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")                          \
    COL(status, "status", Int, "NOT NULL")                                            \
    COL(barcode, "barcode", Text, "")                                                 \
    COL(zskId, "zsk_id", Int, "NOT NULL")                                             \
    COL(jurperson, "jurperson", Int, "NOT NULL")                                      \
    COL(pid, "pid", Int, "")                                                          \
    COL(pidLocal, "pid_local", Int, "")                                               \
    COL(fond, "fond", Int, "")                                                        \
    COL(agn, "agn", Int, "")                                                          \
    COL(transport, "transport", Int, "")                                              \
    COL(transportInputType, "transport_input_type", Int, "")                          \
    COL(trailer, "trailer", Int, "")                                                  \
    COL(trailerInputType, "trailer_input_type", Int, "")                              \
    COL(driver, "driver", Int, "")                                                    \
    COL(driverInputType, "driver_input_type", Int, "")                                \
    COL(driverLocal, "driver_local", Int, "")                                         \
    COL(storage, "storage", Int, "")                                                  \
    COL(brutto, "brutto", Real, "")                                                   \
    COL(bruttoInputType, "brutto_input_type", Int, "")                                \
    COL(bruttoDate, "brutto_date", DateTime, "")                                      \
    COL(taraLocalId, "tara_local_id", Int, "")                                        \
    COL(tara, "tara", Real, "")                                                       \
    COL(taraInputType, "tara_input_type", Int, "")                                    \
    COL(taraDate, "tara_date", DateTime, "")                                          \
    COL(netto, "netto", Real, "")                                                     \
    COL(material, "material", Int, "")                                                \
    COL(harvLotId, "harv_lot_id", Int, "")                                            \
    COL(dicmount, "dicmount", Int, "NOT NULL")                                        \
    COL(signAutoStstus, "sign_auto_ststus", Int, "NOT NULL")                          \
    COL(dreestrId, "dreestr_id", Int, "")                                             \
    COL(dreestrLocalId, "dreestr_local_id", Int, "")                                  \
    COL(signNight, "sign_night", Int, "NOT NULL")                                     \
    COL(prodOrderId, "prod_order_id", Int, "")                                        \
    COL(error, "error", Text, "")                                                     \
    COL(lockDate, "lock_date", DateTime, "")                                          \
    COL(signDel, "sign_del", Int, "NOT NULL DEFAULT 0")                               \
    COL(wpId, "wp_id", Int, "")                                                       \
    COL(switchToBox, "switch_to_box", Int, "NOT NULL DEFAULT 0")                      \
    COL(weightComment, "weight_comment", Text, "")                                    \
    COL(chUserWeightCommentId, "ch_user_weight_comment_id", Int, "")                  \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL DEFAULT 1657007850") \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL DEFAULT 1657007850")

namespace vm {

// Changing sign_del is an update, so it does not fire the delete cascade, and the pending registry
// links of the trip stay. Only deleting the row removes them.
VM_DECLARE_TABLE(DocNewHreestrReis, DocNewHreestrRei, "doc_new_hreestr_reis", InsertId::Optional, VM_COLUMNS_DOC_NEW_HREESTR_REIS)

} // namespace vm
