/*
 * Declares the SQLite table and row type for the tickets of harvest trips. The link to the trip is
 * a nullable column without a REFERENCES clause, so the database accepts a ticket with no trip and
 * keeps tickets when their trip is deleted.
 */
#pragma once
// Combine operators' tickets of the harvest trips (pid_local is the trip's
// local id).

#include "data/source/local/sqlite/table_macros.h"

// The ticket number has two columns of different types. talon_numb is an integer and cannot keep
// leading zeros, so 007 becomes 7, while talon_numb_new is text and keeps it as written. Neither
// is unique, so the database does not stop two tickets from having the same number. The driver is
// required here, although a trip may be stored without one.
#define VM_COLUMNS_DOC_NEW_HREESTR_TICKET(COL)                                        \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                          \
    COL(serverId, "server_id", Int, "UNIQUE")                                         \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")                          \
    COL(status, "status", Int, "NOT NULL")                                            \
    COL(zskId, "zsk_id", Int, "NOT NULL")                                             \
    COL(jurperson, "jurperson", Int, "NOT NULL")                                      \
    COL(pidLocal, "pid_local", Int, "")                                               \
    COL(fieldId, "field_id", Int, "")                                                 \
    COL(techId, "tech_id", Int, "")                                                   \
    COL(driver, "driver", Int, "NOT NULL")                                            \
    COL(bunkerFill, "bunker_fill", Real, "")                                          \
    COL(culcWeight, "culc_weight", Real, "")                                          \
    COL(talonNumb, "talon_numb", Int, "")                                             \
    COL(talonNumbNew, "talon_numb_new", Text, "")                                     \
    COL(unloadDate, "unload_date", DateTime, "")                                      \
    COL(snote, "snote", Text, "")                                                     \
    COL(bDriver, "b_driver", Int, "")                                                 \
    COL(error, "error", Text, "")                                                     \
    COL(lockDate, "lock_date", DateTime, "")                                          \
    COL(signDel, "sign_del", Int, "NOT NULL DEFAULT 0")                               \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL DEFAULT 1657007850")

namespace vm {

VM_DECLARE_TABLE(DocNewHreestrTicket, DocNewHreestrTicketData, "doc_new_hreestr_ticket", InsertId::Optional, VM_COLUMNS_DOC_NEW_HREESTR_TICKET)

} // namespace vm
