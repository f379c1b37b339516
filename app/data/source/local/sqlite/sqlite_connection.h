#pragma once
// The thin binding over the SQLite C API: one connection, cached prepared
// statements, bound values only, one statement per prepare.

#include "data/source/local/sqlite/db_value.h"
#include "utils/exceptions.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vm::db {

// What an SQLite primary result code means for the person at the window, in
// Russian ("База данных повреждена"): the one reading of SQLite's failures
// wherever one is shown.
QString sqliteReason(int code);

// An error reported by SQLite (or by the binding's own checks), with SQLite's
// primary result code where there is one. what() is SQLite's own text;
// errDescription gives the reason before it ("Диск заполнен: документ не
// сохранён. Освободите место и повторите. (database or disk is full)").
class SqliteError : public std::runtime_error, public ReasonedFailure {
public:
    SqliteError(int code, const QString &message);
    int code() const { return m_code; }
    // The file could not be read: damaged, no database, or an input/output
    // failure of the disk.
    bool isReadFailure() const;
    QString message() const { return QString::fromUtf8(what()); }
    // sqliteReason of the code.
    QString reason() const override;
    // All but a record's own refusal (a constraint, a value of the wrong
    // type or size).
    bool ofTheStoreItself() const override;

private:
    int m_code;
};

// One result row: values under their bare column names. Values come in
// SQLite's own storage class: NULL, integer, real or text.
class ResultRow final {
public:
    ResultRow(const std::vector<QByteArray> *names, std::vector<DbValue> values)
        : m_names(names), m_values(std::move(values)) {}

    int size() const { return int(m_values.size()); }
    const DbValue &at(int i) const { return m_values[std::size_t(i)]; }
    std::string_view nameAt(int i) const;
    // The value under `name`, or nullptr when the row has no such column.
    // `hint` is where the column is expected; a select of a table's own
    // columns finds each at once.
    const DbValue *find(std::string_view name, int hint = -1) const;

private:
    const std::vector<QByteArray> *m_names;
    std::vector<DbValue> m_values;
};

class SqliteConnection;

// A prepared statement with its values bound, borrowed from the connection's
// cache; giving it back resets it.
class Query final {
public:
    Query(Query &&other) noexcept;
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    Query &operator=(Query &&) = delete;
    ~Query();

    // Advances to the next row; false when done. Throws SqliteError.
    bool next();
    // A statement run many times (a batch of inserts): its parameters are
    // bound one by one, 1-based, before each run; a run goes to the end and
    // leaves the statement reset for the next values. Returns the changed rows.
    void bind(int index, const DbValue &value);
    // The same for a value of a known type, stored as bind(DbValue) stores it.
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString &value);
    void bind(int index, const DateTime &value);
    void bindNull(int index);
    int execute();
    ResultRow row() const;
    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    DbValue value(int column) const;

private:
    friend class SqliteConnection;
    struct Entry;
    Query(SqliteConnection *conn, Entry *entry, bool owned);

    SqliteConnection *m_conn;
    Entry *m_entry;
    bool m_owned;
};

class SqliteConnection final {
public:
    // Opens (and creates when missing) the file at `path`; throws SqliteError.
    // Every connection starts with "PRAGMA foreign_keys = ON".
    static std::unique_ptr<SqliteConnection> open(const QString &path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Prepares (or takes from the cache) one statement and binds `values` to
    // its parameters 1..n. SQL holding more than one statement is refused.
    Query query(std::string_view sql, std::span<const DbValue> values = {});
    Query query(std::string_view sql, std::initializer_list<DbValue> values)
    {
        return query(sql, std::span<const DbValue>(values.begin(), values.size()));
    }
    // The same statement without values, for Query::bind and Query::execute.
    Query prepare(std::string_view sql);
    // Runs one statement to its end; returns the number of changed rows.
    int exec(std::string_view sql, std::span<const DbValue> values = {});
    int exec(std::string_view sql, std::initializer_list<DbValue> values)
    {
        return exec(sql, std::span<const DbValue>(values.begin(), values.size()));
    }
    // The first column of the first row, NULL when there is no row.
    DbValue scalar(std::string_view sql, std::initializer_list<DbValue> values = {});

    qint64 lastInsertRowId() const;
    bool inTransaction() const;
    int userVersion();
    void setUserVersion(int version);
    void setForeignKeys(bool on);

    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

private:
    friend class Query;
    friend class Transaction;
    explicit SqliteConnection(sqlite3 *db, QString path);
    void giveBack(Query::Entry *entry, bool owned);
    [[noreturn]] void fail(int code) const;

    sqlite3 *m_db;
    QString m_path;
    // Looked up by the caller's text without copying it: a cached statement
    // costs one hash per use.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<Query::Entry>, TextHash, std::equal_to<>> m_cache;
    int m_savepointDepth = 0;
};

// A transaction, or a savepoint when one is already open. Rolled back unless
// commit() was called; nesting is allowed.
class Transaction final {
public:
    explicit Transaction(SqliteConnection &conn);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    SqliteConnection &m_conn;
    std::string m_savepoint;   // empty for a top-level transaction
    bool m_done = false;
};

} // namespace vm::db
