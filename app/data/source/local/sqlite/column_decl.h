#pragma once
// Column and table descriptors of the local database, as plain constexpr data.
// They describe the tables of the current schema (tables/, with typed row and
// change-set structs, see table_macros.h) and the frozen tables of every older
// schema version kept under migration/ml_NN/ (descriptors only). Everything a
// column needs beyond its four declared items (nullable, required on insert,
// default, key, autoincrement) is derived from its constraint text by
// deriveColumnTraits(), so a column is declared exactly once.

#include <span>
#include <string_view>

namespace vm::db {

// The four value types of a column. A date-time is stored as INTEGER whole
// seconds since the epoch (fraction cut towards zero) and read back as local time.
enum class ValueType { Int, Real, Text, DateTime };

constexpr std::string_view sqlTypeName(ValueType t)
{
    switch (t) {
    case ValueType::Int: return "INTEGER";
    case ValueType::Real: return "REAL";
    case ValueType::Text: return "TEXT";
    case ValueType::DateTime: return "INTEGER";
    }
    return "INTEGER";
}

// What a constraint text implies about its column.
struct ColumnTraits {
    bool nullable = true;          // no "NOT NULL" in the constraint text
    bool primaryKey = false;       // "PRIMARY KEY"
    bool autoincrement = false;    // "PRIMARY KEY AUTOINCREMENT"
    bool hasDefault = false;       // a DEFAULT clause
    std::string_view defaultSql;   // its literal without parentheses: "1657007850", "0", "-1"
    bool requiredOnInsert = false; // not nullable, no default, not the key
};

constexpr ColumnTraits deriveColumnTraits(std::string_view constraint)
{
    constexpr auto npos = std::string_view::npos;
    ColumnTraits t;
    t.nullable = constraint.find("NOT NULL") == npos;
    t.primaryKey = constraint.find("PRIMARY KEY") != npos;
    t.autoincrement = t.primaryKey && constraint.find("AUTOINCREMENT") != npos;
    constexpr std::string_view kDefault = "DEFAULT ";
    if (const auto at = constraint.find(kDefault); at != npos) {
        std::string_view expr = constraint.substr(at + kDefault.size());
        if (const auto end = expr.find(' '); end != npos)
            expr = expr.substr(0, end);
        // "(-1)" is written in parentheses only because SQLite wants them around a sign.
        while (expr.size() >= 2 && expr.front() == '(' && expr.back() == ')')
            expr = expr.substr(1, expr.size() - 2);
        t.hasDefault = true;
        t.defaultSql = expr;
    }
    t.requiredOnInsert = !t.nullable && !t.hasDefault && !t.primaryKey;
    return t;
}

// One column: SQL name, field name (lower camel case), value type and the
// constraint text exactly as it follows the type in CREATE TABLE (may be empty).
struct ColumnDecl {
    std::string_view sqlName;
    std::string_view fieldName;
    ValueType type = ValueType::Int;
    std::string_view constraint;

    constexpr ColumnTraits traits() const { return deriveColumnTraits(constraint); }
    constexpr bool nullable() const { return traits().nullable; }
    constexpr bool requiredOnInsert() const { return traits().requiredOnInsert; }
    constexpr bool isPrimaryKey() const { return traits().primaryKey; }
    constexpr bool autoincrement() const { return traits().autoincrement; }
};

// One table: its SQL name (the program never aliases a table, so this is also
// the name used in queries) and its columns in CREATE TABLE order. The class
// names are only used by the text forms; frozen schemas leave them empty.
struct TableDecl {
    std::string_view sqlName;
    std::span<const ColumnDecl> columns;
    std::string_view rowClass;
    std::string_view companionClass;

    // Every table keys on its column "id"; -1 if a frozen table lacks it.
    constexpr int primaryKeyIndex() const
    {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].sqlName == "id")
                return int(i);
        return -1;
    }
    constexpr int indexOf(std::string_view sqlName_) const
    {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].sqlName == sqlName_)
                return int(i);
        return -1;
    }
};

/* The frozen schemas of versions 22 to 50 are plain ColumnDecl arrays told as
   changes from version to version (migration/schema_history.h). A single
   frozen table can also be declared from the column list format of the
   current tables (see table_macros.h), without typed structs:

     #define VM_COLUMNS_V30_SYS_DOCNUM_CURSOR(COL) \
         COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
         COL(doctype, "doctype", Int, "NOT NULL")
     VM_SCHEMA_TABLE(kV30SysDocnumCursor, "sys_docnum_cursor", VM_COLUMNS_V30_SYS_DOCNUM_CURSOR)

   which defines `inline constexpr vm::db::TableDecl kV30SysDocnumCursor`. */
#define VM_DB_COLUMN_DECL(field, sql, type, constraint) \
    ::vm::db::ColumnDecl{sql, #field, ::vm::db::ValueType::type, constraint},
#define VM_SCHEMA_TABLE(var, sqlName, COLUMNS)                                       \
    inline constexpr ::vm::db::ColumnDecl var##Columns[] = {COLUMNS(VM_DB_COLUMN_DECL)}; \
    inline constexpr ::vm::db::TableDecl var{sqlName, var##Columns, {}, {}};

} // namespace vm::db
