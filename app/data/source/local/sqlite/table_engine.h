#pragma once
// The one generic engine behind every table: it works on a TableDecl and the
// values of a row or change-set in column order, so the typed structs of
// table_macros.h only convert their fields to and from cells.

#include "data/source/local/sqlite/column_decl.h"
#include "data/source/local/sqlite/db_value.h"
#include "utils/json_fwd.h"

#include "data/source/local/sqlite/sqlite_connection.h"

#include <QString>

#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace vm::db {

class ResultRow;
class SqliteConnection;

// One failing column of a verification: the field name and the reason.
struct VerificationFailure {
    QString field;
    QString reason;
    bool operator==(const VerificationFailure &) const = default;
};
using VerificationResult = std::vector<VerificationFailure>;

inline const QString kReasonNotNullable = QStringLiteral(
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
inline const QString kReasonRequired = QStringLiteral("This value was required, but isn't present");

// Refusal of a write whose values do not verify.
class InvalidDataException : public std::runtime_error {
public:
    explicit InvalidDataException(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
    // "InvalidDataException: " + message
    QString toString() const;
};

// A stored value that its column cannot take (NULL in a NOT NULL column,
// a text in a number column, a date-time out of range).
class RowReadError : public std::runtime_error {
public:
    explicit RowReadError(const QString &message);
};

QString qstr(std::string_view ascii);

// "CREATE TABLE IF NOT EXISTS "name" (...);"
QString createTableSql(const TableDecl &table);
// A column's definition as it stands inside CREATE TABLE: "name" TYPE[ constraint]
QString columnDefinitionSql(const ColumnDecl &column);

// The value SQLite would give an absent column with a DEFAULT clause.
DbValue defaultValue(const ColumnDecl &column);

// Row cells -> change-set slots with null-to-absent applied: what verification looks at.
SlotCells rowToVerifiable(const TableDecl &table, const RowCells &cells);
VerificationResult verify(const TableDecl &table, const SlotCells &valuesNullToAbsent);
// "Sorry, <object> cannot be used for that because: \n• field: reason\n..."
QString invalidDataText(const QString &objectText, const VerificationResult &failures);
// Verifies and throws InvalidDataException with the text above.
void verifyOrThrow(const TableDecl &table, const SlotCells &valuesNullToAbsent, const QString &objectText);

// Converts each column by its value type; throws RowReadError.
RowCells readRow(const TableDecl &table, const ResultRow &row);

ColumnValues rowColumns(const TableDecl &table, const RowCells &cells, bool nullToAbsent);
ColumnValues slotColumns(const TableDecl &table, const SlotCells &slots);

// JSON form: SQL names as keys, date-times as milliseconds since the epoch.
Json rowJson(const TableDecl &table, const RowCells &cells);
// "RowClass(field: value, ...)" and "Companion(field: Value(v), other: Value.absent(), ...)"
QString rowText(const TableDecl &table, const RowCells &cells);
QString slotText(const TableDecl &table, const SlotCells &slots);
// The plain text of one value: decimal, shortest real, raw text, "null", local date-time.
QString valueText(const DbValue &value);

std::size_t hashCells(const RowCells &cells, std::size_t seed = 0);
std::size_t hashSlots(const SlotCells &slots, std::size_t seed = 0);
std::size_t hashTable(const TableDecl &table, std::size_t seed = 0);

// ---- Writes (the values have been verified by the caller)

enum class InsertMode { Insert, InsertOrReplace, InsertOrIgnore };

// Inserts the given columns only; with none, default values. Returns the rowid.
qint64 insertColumns(SqliteConnection &conn, const TableDecl &table, const ColumnValues &values,
                     InsertMode mode = InsertMode::Insert);
// The same for a change-set's slots in column order: the present ones are
// written, a present NULL as NULL. The slots are consumed.
qint64 insertSlots(SqliteConnection &conn, const TableDecl &table, SlotCells slots,
                   InsertMode mode = InsertMode::Insert);
// Many inserts of the same columns into one table through one prepared
// statement, looked up once, and verified by the columns' traits read once:
// a download's thousands of rows. A row gives its values in column order,
// the table's full width; the columns not given are left to SQLite.
class InsertBatch final {
public:
    InsertBatch(SqliteConnection &conn, const TableDecl &table, std::vector<bool> given,
                InsertMode mode = InsertMode::Insert);
    // What verify() says of the row this batch would write.
    VerificationResult verify(std::span<const DbValue> cells) const;
    // Writes the given columns of a row; returns the rowid.
    qint64 insert(std::span<const DbValue> cells);
    // Writes a change-set's present slots; a change-set of other columns than
    // the batch's goes the single way (insertSlots). Returns the rowid.
    qint64 insert(SlotCells slots);

private:
    SqliteConnection &m_conn;
    const TableDecl &m_table;
    std::vector<bool> m_given;
    InsertMode m_mode;
    std::vector<ColumnTraits> m_traits;
    std::optional<Query> m_statement;   // prepared at the first insert
};

// Whole-row replacement of the row whose id is among the values: every given
// column but the key is written, an absent column with a default gets its
// default, other absent columns keep their stored value. Throws
// InvalidDataException when the values hold no id; returns whether a row matched.
bool replaceColumns(SqliteConnection &conn, const TableDecl &table, const ColumnValues &values);

// "SELECT "a", "b", ... FROM "table"" followed by a blank and `tail` when not empty.
std::string selectSql(const TableDecl &table, std::string_view tail);

} // namespace vm::db
