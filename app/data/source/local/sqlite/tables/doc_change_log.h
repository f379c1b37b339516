#pragma once
// The document change log: one row per logged single-document add or update,
// with the document's JSON before and after.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_DOC_CHANGE_LOG(COL)                           \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")     \
    COL(buildNumber, "build_number", Int, "NOT NULL")            \
    COL(userId, "user_id", Int, "NOT NULL")                      \
    COL(description, "description", Text, "NOT NULL")            \
    COL(docId, "doc_id", Int, "NOT NULL")                        \
    COL(docServerId, "doc_server_id", Int, "")                   \
    COL(docType, "doc_type", Int, "NOT NULL")                    \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL") \
    COL(prevDocJson, "prev_doc_json", Text, "NOT NULL")          \
    COL(newDocJson, "new_doc_json", Text, "NOT NULL")            \
    COL(stackTrace, "stack_trace", Text, "")

namespace vm {

VM_DECLARE_TABLE(DocChangeLog, DocChangeLogData, "doc_change_log", InsertId::None, VM_COLUMNS_DOC_CHANGE_LOG)

} // namespace vm
