#pragma once

#include <QString>

namespace vm::test {

class CentralServerStandIn;

// The operations a stand-in answers from its store, one registration per
// method (replace any with CentralServerStandIn::on):
//   document lists     the store's records of the list's name ("docs", or
//                      "inmove_box" for the movement boxes); every record
//                      whatever the since-time, or with the store's
//                      listsSinceStartDate those changed after "start_date"
//                      when "signfull" is 0
//   sends              an update replaces the record with the body's server
//                      id, a create stores one under a new id ("ids": [id]);
//                      the record is built from the body, so a send followed
//                      by the list's download gives the document back; a
//                      create of a kind the server numbers itself (harvest
//                      registries, shipment orders) gets the kind's type,
//                      prefix and next number, after every number its list
//                      holds
//   "auth"             the store's "users" [{"login", "pin", "user_id"}]; a
//                      match answers a new token, which the stand-in then
//                      accepts; otherwise 403 with the authorisation code
//   reads              "get_time" (store "server_time"), "get_crew" and
//                      "get_inmove_stat" and "get_vsd" (records of that
//                      name), "get_adm_wp" (store "get_adm_wp" as "wp_list"),
//                      "get_parties_from_storage" and "get_store_harv_party"
//                      (store "parties" / "storage" as {"id"} lists),
//                      "repaid_vsd" ({"result": 1}), links, "introduce_doc" and
//                      "delete_doc" ({"id": [the document]}; the last two kept
//                      under their names; a deletion marks the record "D"
//                      and leaves its change time, so only a whole list
//                      shows it); a posting of a shipment, receipt,
//                      movement or trip the store does not hold is refused
//                      (500, errorCode kNoSuchDocumentCode)
//   any other "get_..."  the store's records of that name under "docs", when
//                      the store has that name (reference collections)
//   reserves           "get_docnum_reserve" hands out the next "count"
//                      numbers of the body's "doc_type" and "doc_pref";
//                      "get_global_docnum_reserve" the same for box numbers
void installDefaultOperations(CentralServerStandIn &server);

// The record list a send of `method` lands in, empty when it lands in none.
QString recordListOfSend(const QString &method);

}   // namespace vm::test
