/*
 * Declares the production order table from one column list that the .cpp uses again. Unlike the
 * document tables it has no separate server_id, no status of its own sending and no sending time.
 */
#pragma once
// Production orders as the server lists them; id is the server's id.

#include "data/source/local/sqlite/table_macros.h"

// id has no AUTOINCREMENT, yet SQLite would still number a row inserted without one, and that
// number would belong to no server order, so an insert has to supply id.
#define VM_COLUMNS_DOC_PROD_ORDER(COL)               \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")       \
    COL(zskId, "zsk_id", Int, "NOT NULL")            \
    COL(techId, "tech_id", Int, "NOT NULL")          \
    COL(techOperId, "tech_oper_id", Int, "NOT NULL") \
    COL(dateFrom, "date_from", DateTime, "")         \
    COL(dateTo, "date_to", DateTime, "")             \
    COL(planVal, "plan_val", Int, "")                \
    COL(cropId, "crop_id", Int, "NOT NULL")          \
    COL(closeDate, "close_date", DateTime, "")       \
    COL(openDate, "open_date", DateTime, "")         \
    COL(orderNum, "order_num", Int, "NOT NULL")      \
    COL(orderStatus, "order_status", Int, "")        \
    COL(agnId, "agn_id", Int, "")                    \
    COL(fondId, "fond_id", Int, "")                  \
    COL(defProdStore, "def_prod_store", Int, "")     \
    COL(defOutStore, "def_out_store", Int, "")       \
    COL(drfStoper, "drf_stoper", Int, "")            \
    COL(deptId, "dept_id", Int, "")                  \
    COL(deptCode, "dept_code", Text, "")

namespace vm {

VM_DECLARE_TABLE(DocProdOrder, DocProdOrderData, "doc_prod_order", InsertId::Optional, VM_COLUMNS_DOC_PROD_ORDER)

} // namespace vm
