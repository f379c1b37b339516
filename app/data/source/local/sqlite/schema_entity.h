#pragma once
// One object of a schema: a table (by its descriptor) or an index (by its
// creation statement, executed exactly as written).

#include "data/source/local/sqlite/column_decl.h"

#include <string_view>

namespace vm::db {

struct SchemaEntity {
    enum class Kind { Table, Index };
    Kind kind = Kind::Table;
    std::string_view field;      // the database member that stands for it: "docChangeLog"
    std::string_view sqlName;    // "doc_change_log", "ix_doc_mod_update_doc"
    const TableDecl *table = nullptr;
    std::string_view indexSql;   // "CREATE INDEX IF NOT EXISTS ...", no semicolon
};

constexpr SchemaEntity tableEntity(std::string_view field, const TableDecl &table)
{
    return {SchemaEntity::Kind::Table, field, table.sqlName, &table, {}};
}

constexpr SchemaEntity indexEntity(std::string_view field, std::string_view name, std::string_view sql)
{
    return {SchemaEntity::Kind::Index, field, name, nullptr, sql};
}

} // namespace vm::db
