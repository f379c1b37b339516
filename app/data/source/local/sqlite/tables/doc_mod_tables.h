/*
 * Declares the SQLite tables that queue operations on existing documents. Local ids are numbered
 * separately in each document table, so id 5 can be both a movement and a shipment; doc_type tells
 * them apart, and only the repaid certificate table does without it. No column here has a
 * REFERENCES clause, because a foreign key names a single parent table for the column, so rows
 * stay behind when their document is deleted until code removes them.
 */
#pragma once
// Modification records: changes to documents the server already knows, sent
// as operations of their own (update, deletion, posting, repaid certificate).

#include "data/source/local/sqlite/table_macros.h"

// Only id is unique, so the same document can have several pending updates: two rows with the same
// doc_type and doc_local_id 5 may stand under ids 10 and 11. Code that looks up a document here
// has to expect more than one row.
#define VM_COLUMNS_DOC_MOD_DOC_UPDATE(COL)                       \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")     \
    COL(docType, "doc_type", Int, "NOT NULL")                    \
    COL(docLocalId, "doc_local_id", Int, "NOT NULL")             \
    COL(error, "error", Text, "")                                \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL") \
    COL(changedFields, "changed_fields", Text, "")

// doc_local_id is null when the deleted document has no local row left.
#define VM_COLUMNS_DOC_MOD_DOC_DELETE(COL)                       \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")     \
    COL(docType, "doc_type", Int, "NOT NULL")                    \
    COL(docServerId, "doc_server_id", Int, "NOT NULL")           \
    COL(docLocalId, "doc_local_id", Int, "")                     \
    COL(error, "error", Text, "")                                \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL")

// introduce_direction: 1 posts the document, 0 withdraws its posting.
#define VM_COLUMNS_DOC_MOD_INTRODUCE(COL)                        \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")     \
    COL(docType, "doc_type", Int, "NOT NULL")                    \
    COL(docLocalId, "doc_local_id", Int, "NOT NULL")             \
    COL(introduceDirection, "introduce_direction", Int, "NOT NULL") \
    COL(error, "error", Text, "")                                \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")     \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL")

// Always an outcome's certificate: doc_local_id is the outcome's local id.
#define VM_COLUMNS_DOC_MOD_REPAID_VSD(COL)                       \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")     \
    COL(docLocalId, "doc_local_id", Int, "NOT NULL")             \
    COL(error, "error", Text, "")                                \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")     \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL")

namespace vm {

// An insert that leaves out id gets the next key from SQLite. An explicit id is stored as given
// and moves the counter forward if it is larger: after id 50 the next generated one is 51.
VM_DECLARE_TABLE(DocModDocUpdate, DocModDocUpdateData, "doc_mod_doc_update", InsertId::Optional,
                 VM_COLUMNS_DOC_MOD_DOC_UPDATE)
VM_DECLARE_TABLE(DocModDocDelete, DocModDocDeleteData, "doc_mod_doc_delete", InsertId::Optional,
                 VM_COLUMNS_DOC_MOD_DOC_DELETE)
VM_DECLARE_TABLE(DocModIntroduce, DocModIntroduceData, "doc_mod_introduce", InsertId::Optional,
                 VM_COLUMNS_DOC_MOD_INTRODUCE)
VM_DECLARE_TABLE(DocModRepaidVsd, DocModRepaidVsdData, "doc_mod_repaid_vsd", InsertId::Optional,
                 VM_COLUMNS_DOC_MOD_REPAID_VSD)

} // namespace vm
