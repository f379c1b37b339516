#pragma once
// The harvest plan: one line per field with its crop, department and
// harvested material. The last two columns arrived with schema version 51.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_HARV_PLANS(COL)                        \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")                  \
    COL(fieldId, "field_id", Int, "NOT NULL")                   \
    COL(fieldNum, "field_num", Text, "NOT NULL")                \
    COL(cropZsk, "crop_zsk", Int, "")                           \
    COL(deptName, "dept_name", Text, "")                        \
    COL(deptId, "dept_id", Int, "")                             \
    COL(harvMaterial, "harv_material", Int, "")                 \
    COL(serialNumberCroprot, "serial_number_croprot", Text, "") \
    COL(harvMaterialNameKs, "harv_material_name_ks", Text, "")

namespace vm {

VM_DECLARE_TABLE(CollsHarvPlans, CollsHarvPlan, "colls_harv_plans", InsertId::Optional, VM_COLUMNS_COLLS_HARV_PLANS)

} // namespace vm
