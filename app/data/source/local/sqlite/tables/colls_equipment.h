/*
 * Declares table colls_equipment from a single column list.
 */
#pragma once
// Equipment of vehicles and machines.

#include "data/source/local/sqlite/table_macros.h"

// tech_id is required, so a row cannot stand without it; the note may be null.
#define VM_COLUMNS_COLLS_EQUIPMENT(COL)        \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY") \
    COL(techId, "tech_id", Int, "NOT NULL")    \
    COL(equipNote, "equip_note", Text, "")

namespace vm {

VM_DECLARE_TABLE(CollsEquipment, CollsEquipmentData, "colls_equipment", InsertId::Optional, VM_COLUMNS_COLLS_EQUIPMENT)

} // namespace vm
