/*
 * Runs SQL on one SQLite database through prepared statements that are kept and reused by their
 * text. The connection lends a cached statement to a Query; the caller binds values, steps and
 * reads columns, and the Query's destructor resets the statement and returns it. Failed calls
 * surface as SqliteError, whose code selects a Russian sentence for display. Transaction opens a
 * top-level transaction or a nested savepoint and undoes it on destruction unless commit
 * succeeded. Queries and transactions point at the connection without owning it, so they must be
 * gone before it is.
 */
#include "data/source/local/sqlite/sqlite_connection.h"

#include "utils/number_text.h"

#include <sqlite3.h>

#include <QStringDecoder>

#include <cstring>


namespace vm::db {

// Held by pointer in the cache, so its address stays valid for a borrowing Query when the map
// grows. Finalizing a null stmt does nothing, which covers a failed prepare.
struct Query::Entry {
    sqlite3_stmt *stmt = nullptr;
    std::vector<QByteArray> names;   // column names, read once per prepare
    bool inUse = false;
    ~Entry() { sqlite3_finalize(stmt); }
};

SqliteError::SqliteError(int code, const QString &message)
    : std::runtime_error(message.toStdString()), m_code(code)
{
}

QString sqliteReason(int code)
{
    // The low byte of an extended code is its primary code: 2067 (a UNIQUE violation) & 0xff = 19,
    // SQLITE_CONSTRAINT.
    switch (code & 0xff) {
    case SQLITE_FULL: return QStringLiteral("Диск заполнен: документ не сохранён. Освободите место и повторите.");
    case SQLITE_CORRUPT: return QStringLiteral("База данных повреждена");
    case SQLITE_NOTADB: return QStringLiteral("Файл не является базой данных программы или повреждён");
    case SQLITE_IOERR: return QStringLiteral("Ошибка чтения или записи диска: данные не сохранены");
    case SQLITE_CANTOPEN: return QStringLiteral("Файл базы данных не открывается: нет папки, доступа или места");
    case SQLITE_READONLY: return QStringLiteral("База данных открыта только для чтения: изменения не сохранены");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("Нет доступа к базе данных");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("База данных занята другой программой: повторите позже");
    case SQLITE_NOMEM: return QStringLiteral("Недостаточно памяти");
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT: return QStringLiteral("Операция с базой данных прервана: изменения не сохранены");
    case SQLITE_CONSTRAINT: return QStringLiteral("Запись отклонена базой данных: нарушена целостность данных");
    case SQLITE_TOOBIG: return QStringLiteral("Данные слишком велики для базы данных");
    case SQLITE_PROTOCOL: return QStringLiteral("Ошибка блокировки файла базы данных");
    case SQLITE_SCHEMA: return QStringLiteral("Структура базы данных изменилась: повторите");
    case SQLITE_MISMATCH: return QStringLiteral("Несоответствие типа данных в базе данных");
    case SQLITE_NOLFS: return QStringLiteral("Файл базы данных слишком велик для системы");
    default: break;
    }
    return QStringLiteral("Ошибка базы данных");
}

QString SqliteError::reason() const
{
    return sqliteReason(m_code);
}

bool SqliteError::ofTheStoreItself() const
{
    // SQLITE_RANGE is also what query() throws for a wrong number of values. Codes not listed here
    // count as failures of the store.
    switch (m_code & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE: return false;
    default: return true;
    }
}

bool SqliteError::isReadFailure() const
{
    // Compares the whole code without a mask, so it relies on primary codes, as fail() stores
    // them.
    return m_code == SQLITE_CORRUPT || m_code == SQLITE_NOTADB || m_code == SQLITE_IOERR || m_code == SQLITE_CANTOPEN;
}

std::string_view ResultRow::nameAt(int i) const
{
    const QByteArray &n = (*m_names)[std::size_t(i)];
    return std::string_view(n.constData(), std::size_t(n.size()));
}

const DbValue *ResultRow::find(std::string_view name, int hint) const
{
    // A wrong hint costs only the scan below. Names are compared byte for byte, so case matters,
    // unlike in SQL itself.
    if (hint >= 0 && hint < size() && nameAt(hint) == name)
        return &m_values[std::size_t(hint)];
    // When two columns share a name, the scan finds the leftmost.
    for (int i = 0; i < size(); ++i)
        if (nameAt(i) == name)
            return &m_values[std::size_t(i)];
    return nullptr;
}

namespace {

void check(int rc, int index)
{
    if (rc != SQLITE_OK)
        throw SqliteError(rc, QStringLiteral("Cannot bind parameter %1").arg(index));
}

void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is destroyed on return, while the
    // statement is stepped later. A null QString is stored as empty text, not as NULL.
    check(sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                              SQLITE_UTF8),
          index);
}

// Whole seconds; C++ division cuts towards zero, so -1.5 s is stored as -1.
qint64 storedSeconds(const DateTime &t) { return t.microsecondsSinceEpoch() / 1000000; }

void bindValue(sqlite3_stmt *stmt, int index, const DbValue &value)
{
    // A DateTime goes in as an integer and so comes back from Query::value as qint64. The last
    // branch takes the empty variant.
    if (const auto *i = std::get_if<qint64>(&value))
        check(sqlite3_bind_int64(stmt, index, *i), index);
    else if (const auto *d = std::get_if<double>(&value))
        check(sqlite3_bind_double(stmt, index, *d), index);
    else if (const auto *s = std::get_if<QString>(&value))
        bindText(stmt, index, *s);
    else if (const auto *t = std::get_if<DateTime>(&value))
        check(sqlite3_bind_int64(stmt, index, storedSeconds(*t)), index);
    else
        check(sqlite3_bind_null(stmt, index), index);
}

} // namespace

// ---- Query

Query::Query(SqliteConnection *conn, Entry *entry, bool owned) : m_conn(conn), m_entry(entry), m_owned(owned) {}

Query::Query(Query &&other) noexcept : m_conn(other.m_conn), m_entry(other.m_entry), m_owned(other.m_owned)
{
    // The moved-from Query must not give the entry back, or the statement would be reset under its
    // new holder.
    other.m_entry = nullptr;
}

Query::~Query()
{
    if (m_entry)
        m_conn->giveBack(m_entry, m_owned);
}

bool Query::next()
{
    // After false, the caller must not step again without a reset: SQLite would start the
    // statement over.
    const int rc = sqlite3_step(m_entry->stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement's own error text; sqlite3_reset repeats the code.
    sqlite3_reset(m_entry->stmt);
    // fail() is declared noreturn, so this path needs no return value.
    m_conn->fail(rc);
}

void Query::bind(int index, const DbValue &value) { bindValue(m_entry->stmt, index, value); }
void Query::bind(int index, qint64 value) { check(sqlite3_bind_int64(m_entry->stmt, index, value), index); }
void Query::bind(int index, double value) { check(sqlite3_bind_double(m_entry->stmt, index, value), index); }
void Query::bind(int index, const QString &value) { bindText(m_entry->stmt, index, value); }
void Query::bind(int index, const DateTime &value)
{
    check(sqlite3_bind_int64(m_entry->stmt, index, storedSeconds(value)), index);
}
void Query::bindNull(int index) { check(sqlite3_bind_null(m_entry->stmt, index), index); }

int Query::execute()
{
    while (next()) {
    }
    // Read before any other statement can change the connection's counter.
    const int changed = sqlite3_changes(m_conn->m_db);
    // SQLite refuses to bind to a statement that is still mid-run. A reset keeps the bound values,
    // so a parameter not bound again repeats its value from the previous run.
    sqlite3_reset(m_entry->stmt);
    return changed;
}

int Query::columnCount() const { return sqlite3_column_count(m_entry->stmt); }
bool Query::isNull(int column) const { return sqlite3_column_type(m_entry->stmt, column) == SQLITE_NULL; }
// Valid only while the last next() returned true. NULL reads as 0, so isNull is needed to tell it
// from a stored 0.
qint64 Query::int64(int column) const { return sqlite3_column_int64(m_entry->stmt, column); }
double Query::real(int column) const { return sqlite3_column_double(m_entry->stmt, column); }

QString Query::text(int column) const
{
    // The text must be fetched before the size: the first call may convert the value to UTF-8, and
    // the second then counts the bytes of that form.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_entry->stmt, column));
    const int size = sqlite3_column_bytes(m_entry->stmt, column);
    if (!data)
        return QString();
    // Qt's UTF-8 reader drops a leading byte-order mark; a stored text that
    // begins with one (pasted with a name) reads back as it was written.
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    if (size >= 3 && std::memcmp(data, kBom, 3) == 0) {
        // With this flag the mark is kept as U+FEFF: the bytes EF BB BF 41 give two characters
        // instead of one.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(data, size));
    }
    return QString::fromUtf8(data, size);
}

DbValue Query::value(int column) const
{
    // The type is asked before the value is read, because SQLite leaves it undefined after a
    // conversion.
    switch (sqlite3_column_type(m_entry->stmt, column)) {
    case SQLITE_INTEGER: return int64(column);
    case SQLITE_FLOAT: return real(column);
    case SQLITE_NULL: return std::monostate{};
    default: return text(column);   // text, and blobs read as UTF-8 text (the schema has none)
    }
}

ResultRow Query::row() const
{
    const int n = columnCount();
    std::vector<DbValue> values;
    values.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        values.push_back(value(i));
    // The values are copies, but the names stay in the entry. A row from a cached statement can
    // outlive its Query, up to the life of the connection; one from an owned entry cannot.
    return ResultRow(&m_entry->names, std::move(values));
}

// ---- SqliteConnection

SqliteConnection::SqliteConnection(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {}

SqliteConnection::~SqliteConnection()
{
    m_cache.clear();   // statements first: sqlite3_close refuses while any is alive
    sqlite3_close(m_db);
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    // NOMUTEX drops SQLite's per-connection lock, so two threads must not use one connection at
    // the same time.
    const int rc = sqlite3_open_v2(file.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the message, so the text is
        // copied before the close. Without a handle only the generic text for the code is left.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw SqliteError(rc, message + QStringLiteral(" (") + path + QLatin1Char(')'));
    }
    sqlite3_extended_result_codes(db, 1);
    // Ownership passes here, so a throw from setForeignKeys closes the handle.
    std::unique_ptr<SqliteConnection> conn(new SqliteConnection(db, path));
    conn->setForeignKeys(true);
    return conn;
}

void SqliteConnection::fail(int code) const
{
    // sqlite3_errmsg describes the latest call on the connection, so nothing may run between the
    // failure and this line.
    throw SqliteError(code & 0xff, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

namespace {

// A semicolon or a comment in the tail counts as more text: "SELECT 1; " passes, "SELECT 1;;" does
// not.
bool onlyBlanks(const char *tail)
{
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != '\n' && *tail != '\r' && *tail != '\t')
            return false;
    return true;
}


} // namespace

Query SqliteConnection::query(std::string_view sql, std::span<const DbValue> values)
{
    Query q = prepare(sql);
    // SQLite would treat an unbound parameter as NULL without complaint, hence the exact match. If
    // this or a bind throws, q's destructor returns the statement.
    const int expected = sqlite3_bind_parameter_count(q.m_entry->stmt);
    if (expected != int(values.size()))
        throw SqliteError(SQLITE_RANGE, QStringLiteral("The statement takes %1 values, %2 given")
                                            .arg(expected)
                                            .arg(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        bindValue(q.m_entry->stmt, int(i) + 1, values[i]);
    return q;
}

Query SqliteConnection::prepare(std::string_view sql)
{
    Query::Entry *entry = nullptr;
    bool owned = false;
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->second->inUse) {
        entry = it->second.get();
    } else {
        auto fresh = std::make_unique<Query::Entry>();
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, sql.data(), int(sql.size()), &fresh->stmt, &tail);
        if (rc != SQLITE_OK)
            fail(rc);
        // Blank or comment-only SQL prepares successfully but yields no statement.
        if (!fresh->stmt)
            throw SqliteError(SQLITE_MISUSE, QStringLiteral("Empty SQL statement"));
        const std::size_t used = std::size_t(tail - sql.data());
        // A string_view need not end in a zero byte, which onlyBlanks relies on, so the tail is
        // copied into a string.
        if (!onlyBlanks(std::string(sql.substr(used)).c_str()))
            throw SqliteError(SQLITE_MISUSE, QStringLiteral("Only one SQL statement may be prepared at a time"));
        const int n = sqlite3_column_count(fresh->stmt);
        for (int i = 0; i < n; ++i)
            fresh->names.emplace_back(sqlite3_column_name(fresh->stmt, i));
        if (it == m_cache.end()) {
            entry = fresh.get();
            m_cache.emplace(std::string(sql), std::move(fresh));
        } else {
            // The cached copy is busy (a query inside a loop over the same query).
            entry = fresh.release();
            // This extra statement never enters the cache; giveBack deletes it.
            owned = true;
        }
    }
    entry->inUse = true;
    return Query(this, entry, owned);
}

void SqliteConnection::giveBack(Query::Entry *entry, bool owned)
{
    if (owned) {
        delete entry;
        return;
    }
    // The reset also ends a read left unfinished, as after scalar(). Its result repeats an error
    // next() has already thrown. Clearing the bindings keeps old values from the next borrower.
    sqlite3_reset(entry->stmt);
    sqlite3_clear_bindings(entry->stmt);
    entry->inUse = false;
}

int SqliteConnection::exec(std::string_view sql, std::span<const DbValue> values)
{
    Query q = query(sql, values);
    while (q.next()) {
    }
    // Meaningful after INSERT, UPDATE or DELETE; a SELECT run after an UPDATE of 3 rows still
    // returns 3.
    return sqlite3_changes(m_db);
}

DbValue SqliteConnection::scalar(std::string_view sql, std::initializer_list<DbValue> values)
{
    Query q = query(sql, values);
    // No row and a stored NULL look the same to the caller.
    return q.next() ? q.value(0) : DbValue{};
}

qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

int SqliteConnection::userVersion()
{
    const DbValue v = scalar("PRAGMA user_version");
    return int(std::get<qint64>(v));
}

// The number is part of the open transaction, so a rollback restores the old one along with the
// schema.
void SqliteConnection::setUserVersion(int version)
{
    // A pragma takes no parameter; the number is ours, not outside text.
    exec("PRAGMA user_version = " + std::to_string(version));
}

void SqliteConnection::setForeignKeys(bool on)
{
    // SQLite ignores this pragma inside a transaction; say so rather than fail silently.
    if (inTransaction())
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("Foreign keys cannot be switched inside a transaction"));
    exec(on ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF");
}

// ---- Transaction

Transaction::Transaction(SqliteConnection &conn) : m_conn(conn)
{
    if (conn.inTransaction()) {
        // Named by depth, so the few statements stay in the cache.
        m_savepoint = "vm_sp_" + std::to_string(++conn.m_savepointDepth);
        conn.exec("SAVEPOINT " + m_savepoint);
    } else {
        // A plain BEGIN takes no lock yet, so a busy database shows up at a later statement.
        conn.exec("BEGIN");
    }
}

Transaction::~Transaction()
{
    // Runs after commit and rollback alike, so nested transactions must end in reverse order of
    // opening for the names to match.
    if (!m_savepoint.empty())
        --m_conn.m_savepointDepth;
    if (m_done)
        return;
    try {
        if (m_savepoint.empty()) {
            // SQLite may already have rolled back by itself, for instance on a full disk, and
            // ROLLBACK would then be an error.
            if (m_conn.inTransaction())
                m_conn.exec("ROLLBACK");
        } else {
            m_conn.exec("ROLLBACK TO " + m_savepoint);
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
            m_conn.exec("RELEASE " + m_savepoint);
        }
    } catch (const SqliteError &) {
        // A failed rollback leaves SQLite's own state; nothing more can be done here.
    }
}

void Transaction::commit()
{
    // Releasing a savepoint only merges its changes into the enclosing transaction, whose rollback
    // still undoes them. If this throws, m_done stays false and the destructor rolls back.
    m_conn.exec(m_savepoint.empty() ? std::string("COMMIT") : "RELEASE " + m_savepoint);
    m_done = true;
}

} // namespace vm::db
