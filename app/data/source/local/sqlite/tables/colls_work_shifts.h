#pragma once
// Work shifts of the sites. timefrom and timeto hold a time of day as text,
// hours without a leading zero: "8:00:00.000000".

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_WORK_SHIFTS(COL)         \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")    \
    COL(zskId, "zsk_id", Int, "NOT NULL")         \
    COL(shiftNumb, "shift_numb", Int, "NOT NULL") \
    COL(timefrom, "timefrom", Text, "NOT NULL")   \
    COL(timeto, "timeto", Text, "NOT NULL")       \
    COL(signNight, "sign_night", Int, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsWorkShifts, CollsWorkShift, "colls_work_shifts", InsertId::Optional, VM_COLUMNS_COLLS_WORK_SHIFTS)

} // namespace vm
