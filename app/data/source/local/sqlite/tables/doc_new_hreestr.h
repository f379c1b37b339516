/*
 * Declares the SQLite table and row type for harvest registries. The column list is the single
 * source for the declaration here and the definition in the .cpp.
 */
#pragma once
// Harvest registries: the shift journals under which harvest trips are weighed.

#include "data/source/local/sqlite/table_macros.h"

// The spelling whift_date is the real column name, so SQL has to use it as it stands, and renaming
// it would break queries on databases that already exist. The document type, prefix and number may
// be null here, although a driver registry requires them. The locked column has no default, so a
// row inserted without it holds null, and a test for locked = 0 does not match that row.
#define VM_COLUMNS_DOC_NEW_HREESTR(COL)                                               \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                          \
    COL(serverId, "server_id", Int, "UNIQUE")                                         \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")                          \
    COL(status, "status", Int, "NOT NULL")                                            \
    COL(zskId, "zsk_id", Int, "NOT NULL")                                             \
    COL(wshift, "wshift", Int, "NOT NULL")                                            \
    COL(docType, "doc_type", Int, "")                                                 \
    COL(docPref, "doc_pref", Text, "")                                                \
    COL(docNum, "doc_num", Int, "")                                                   \
    COL(whiftDate, "whift_date", DateTime, "NOT NULL")                                \
    COL(weightUser, "weight_user", Int, "NOT NULL")                                   \
    COL(stoper, "stoper", Int, "NOT NULL")                                            \
    COL(locked, "locked", Int, "")                                                    \
    COL(error, "error", Text, "")                                                     \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL DEFAULT 1657007850")

namespace vm {

VM_DECLARE_TABLE(DocNewHreestr, DocNewHreestrData, "doc_new_hreestr", InsertId::Optional, VM_COLUMNS_DOC_NEW_HREESTR)

} // namespace vm
