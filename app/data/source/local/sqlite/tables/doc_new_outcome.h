/*
 * Declares the SQLite table and row type for shipments. Most columns may be null, so a shipment
 * can be stored early and completed by later updates, while its type, date, number, status and
 * jurperson_from have to be known at the first insert. Links to other local rows, such as
 * task_local_id, prod_income_local_id and overload_local_id, have no REFERENCES clause. The
 * database therefore does not check that the target exists and does not clear the value when the
 * target is deleted.
 */
#pragma once
// Shipment (outcome) documents. doc_fgis_mercury references the local id
// with a delete cascade.

#include "data/source/local/sqlite/table_macros.h"

// is_overloaded may be null and has no default, so it has three states: null, 0 and another value.
// A test for is_overloaded = 0 misses the null rows. material_is_gost and sign_del are NOT NULL
// with default 0, so a plain comparison is enough for them. Both driver and driver_local may be
// null, and the schema neither requires one of them nor forbids setting both. Unlike trips and
// internal movements, a shipment has a change_timestamp but no create_timestamp, so code that
// sorts documents by creation time cannot read that column here.
#define VM_COLUMNS_DOC_NEW_OUTCOME(COL)                                               \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                          \
    COL(serverId, "server_id", Int, "UNIQUE")                                         \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")                          \
    COL(status, "status", Int, "NOT NULL")                                            \
    COL(docType, "doc_type", Int, "NOT NULL")                                         \
    COL(docDate, "doc_date", DateTime, "NOT NULL")                                    \
    COL(docPref, "doc_pref", Text, "NOT NULL")                                        \
    COL(docNum, "doc_num", Int, "NOT NULL")                                           \
    COL(barcode, "barcode", Text, "")                                                 \
    COL(ttnNumber, "ttn_number", Text, "")                                            \
    COL(material, "material", Int, "")                                                \
    COL(materialIsGost, "material_is_gost", Int, "NOT NULL DEFAULT 0")                \
    COL(dicmount, "dicmount", Int, "")                                                \
    COL(stFrom, "st_from", Int, "")                                                   \
    COL(stoper, "stoper", Int, "")                                                    \
    COL(agnFrom, "agn_from", Int, "")                                                 \
    COL(agnTo, "agn_to", Int, "")                                                     \
    COL(jurpersonFrom, "jurperson_from", Int, "NOT NULL")                             \
    COL(zskFrom, "zsk_from", Int, "")                                                 \
    COL(zskTo, "zsk_to", Int, "")                                                     \
    COL(cargoPointFromId, "cargo_point_from_id", Int, "")                             \
    COL(cargoPointToId, "cargo_point_to_id", Int, "")                                 \
    COL(cellFrom, "cell_from", Int, "")                                               \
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
    COL(faceacc, "faceacc", Int, "")                                                  \
    COL(payerId, "payer_id", Int, "")                                                 \
    COL(wshiftId, "wshift_id", Int, "")                                               \
    COL(parentId, "parent_id", Int, "")                                               \
    COL(taskLocalId, "task_local_id", Int, "")                                        \
    COL(wUserId, "w_user_id", Int, "")                                                \
    COL(declarationNumb, "declaration_numb", Text, "")                                \
    COL(prodIncomeLocalId, "prod_income_local_id", Int, "")                           \
    COL(overloadLocalId, "overload_local_id", Int, "")                                \
    COL(isOverloaded, "is_overloaded", Int, "")                                       \
    COL(personalStorageFaceaccId, "personal_storage_faceacc_id", Int, "")             \
    COL(prodOrderId, "prod_order_id", Int, "")                                        \
    COL(error, "error", Text, "")                                                     \
    COL(weightComment, "weight_comment", Text, "")                                    \
    COL(chUserWeightCommentId, "ch_user_weight_comment_id", Int, "")                  \
    COL(lockDate, "lock_date", DateTime, "")                                          \
    COL(signDel, "sign_del", Int, "NOT NULL DEFAULT 0")                               \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL DEFAULT 1657007850")

namespace vm {

// Deleting a shipment cascades only where a foreign key is declared. Rows of doc_mod_repaid_vsd
// hold the shipment's local id in a plain column and stay: after shipment 5 is deleted, a row with
// doc_local_id 5 remains and its lookup finds nothing. As AUTOINCREMENT does not give out 5 again,
// that row cannot come to point at a newer shipment. A new NOT NULL column needs a non-null
// default if it is added to an existing table with ALTER TABLE, because SQLite refuses it
// otherwise.
VM_DECLARE_TABLE(DocNewOutcome, DocNewOutcomeData, "doc_new_outcome", InsertId::Optional, VM_COLUMNS_DOC_NEW_OUTCOME)

} // namespace vm
