#pragma once
// Package (box and container) types; their dimensions weigh boxes and
// container groups when a net weight is spread over them.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_PACKAGE_TYPES(COL)        \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")     \
    COL(shortName, "short_name", Text, "NOT NULL") \
    COL(height, "height", Real, "NOT NULL")        \
    COL(width, "width", Real, "NOT NULL")          \
    COL(length, "length", Real, "NOT NULL")        \
    COL(weight, "weight", Real, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsPackageTypes, CollsPackageType, "colls_package_types", InsertId::Optional, VM_COLUMNS_COLLS_PACKAGE_TYPES)

} // namespace vm
