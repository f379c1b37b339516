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
#include <string>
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
    explicit RowReadError(const QString &message, std::string column = {});
    // The SQL name of the column that could not be read; empty when not known.
    const std::string &column() const { return m_column; }

private:
    std::string m_column;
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
class InsertBatch;

// Binds a row's fields straight to an insert statement, one call a column in
// column order (each table's Row::bindTo, generated from its column list),
// and verifies them as verify() would: a required column the batch leaves
// out. (A column that takes no NULL has a plain field, never empty.)
class RowBinder final {
public:
    void bind(qint64 value);
    void bind(double value);
    void bind(const QString &value);
    void bind(const DateTime &value);
    void bindNull();
    template <typename T>
    void bind(const std::optional<T> &value)
    {
        if (value)
            bind(*value);
        else
            bindNull();
    }

private:
    friend class InsertBatch;
    RowBinder(Query &statement, const InsertBatch &batch) : m_statement(statement), m_batch(batch) {}
    // Moves on to the next column; true when the batch writes it.
    bool nextGiven();

    Query &m_statement;
    const InsertBatch &m_batch;
    std::size_t m_column = 0;
    int m_parameter = 0;
    VerificationResult m_failures;
};

// Many inserts of the same columns into one table: a download's thousands of
// rows. The columns' traits are read once and the statements prepared once.
// A row is bound straight from its fields and written at once (its new id is
// needed next); change-sets queued by insertLater() are written many to a
// statement, in the order queued, as soon as a statement's worth waits and
// the rest by flush(): a table's own work
// per statement (its AUTOINCREMENT counter, above all) is then done once for
// many rows, and what is stored is the same as one insert each.
class InsertBatch final {
public:
    InsertBatch(SqliteConnection &conn, const TableDecl &table, std::vector<bool> given,
                InsertMode mode = InsertMode::Insert);
    InsertBatch(const InsertBatch &) = delete;
    InsertBatch &operator=(const InsertBatch &) = delete;

    // Writes the batch's columns of a row; returns the rowid. Throws
    // InvalidDataException (the text validateIntegrity's failures give) when
    // the row does not verify, and writes nothing then.
    template <typename Row>
    qint64 insert(const Row &row)
    {
        RowBinder binder(statement(), *this);
        row.bindTo(binder);
        if (!binder.m_failures.empty())
            throw InvalidDataException(invalidDataText(row.toString(), binder.m_failures));
        return run();
    }
    // Queues a change-set's present slots, verified by the caller. One of
    // other columns than the batch's is written at once the single way
    // (insertSlots), after what is queued.
    void insertLater(SlotCells slots);
    // Writes what is still queued. Call it before the transaction commits;
    // what a batch still holds when it is destroyed is dropped.
    void flush();

private:
    friend class RowBinder;
    Query &statement();
    qint64 run();

    SqliteConnection &m_conn;
    const TableDecl &m_table;
    std::vector<bool> m_given;
    std::size_t m_width = 0;          // the given columns
    std::size_t m_perStatement = 1;   // queued rows a statement writes
    InsertMode m_mode;
    // What a row's column is to the batch, from its traits read once.
    enum class Role : unsigned char { written, leftOut, required };
    std::vector<Role> m_roles;
    std::optional<Query> m_statement;   // one row, prepared at the first insert
    std::optional<Query> m_manyRows;    // kRowsPerStatement rows, at the first flush that fills it
    std::vector<DbValue> m_queued;      // m_width values a queued row
};

// Whole-row replacement of the row whose id is among the values: every given
// column but the key is written, an absent column with a default gets its
// default, other absent columns keep their stored value. Throws
// InvalidDataException when the values hold no id; returns whether a row matched.
bool replaceColumns(SqliteConnection &conn, const TableDecl &table, const ColumnValues &values);

// "SELECT "a", "b", ... FROM "table"" followed by a blank and `tail` when not empty.
std::string selectSql(const TableDecl &table, std::string_view tail);

} // namespace vm::db
