#pragma once
// Vehicles, trailers and machines. The flags sort the rows into vehicles,
// trailers and field machines. "prodName" is camel case in the file too.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_TECH_LIST(COL)                     \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")              \
    COL(classname, "classname", Text, "NOT NULL")           \
    COL(regnumb, "regnumb", Text, "NOT NULL")               \
    COL(techModelName, "tech_model_name", Text, "NOT NULL") \
    COL(prodName, "prodName", Text, "")                     \
    COL(rfid, "rfid", Text, "")                             \
    COL(invNumb, "inv_numb", Text, "")                      \
    COL(sdeptName, "sdept_name", Text, "")                  \
    COL(formUnit, "form_unit", Int, "NOT NULL")             \
    COL(isFieldWork, "is_field_work", Int, "NOT NULL")      \
    COL(isTransport, "is_transport", Int, "NOT NULL")       \
    COL(harvbunkVol, "harvbunk_vol", Real, "")              \
    COL(axesCount, "axes_count", Int, "")                   \
    COL(agnId, "agn_id", Int, "")

namespace vm {

VM_DECLARE_TABLE(CollsTechList, CollsTechListData, "colls_tech_list", InsertId::Optional, VM_COLUMNS_COLLS_TECH_LIST)

} // namespace vm
