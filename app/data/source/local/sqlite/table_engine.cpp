/*
 * Turns table descriptions into SQL and moves rows between SQLite results, typed cells and
 * change-set slots. Reading runs from selectSql through readRow, which converts stored values
 * column by column and throws RowReadError on one that does not fit. Writing runs from slots or
 * named values through runInsert, through replaceColumns, or through an InsertBatch that reuses
 * its prepared statements. Cells, slots and bound values all follow the order of the table's
 * column list, and that shared order is what lets a position stand for a column. Verification is a
 * separate step: insertColumns, insertSlots and insertLater write what they are given, while
 * InsertBatch::insert checks each row as it binds it.
 */
#include "data/source/local/sqlite/table_engine.h"

#include "data/source/local/sqlite/sqlite_connection.h"
#include "utils/json.h"
#include "utils/number_text.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace vm::db {
namespace {

// Far enough for any calendar date, near enough that seconds * 10^6 fits 64 bits.
constexpr qint64 kMaxSeconds = 8640000000000;

// Mixes h into a value that depends on the seed so far, so the same parts in another order
// generally give another result. The hashes of rows and slots rely on this to tell swapped columns
// apart.
std::size_t combine(std::size_t seed, std::size_t h)
{
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The variant's alternative picks the hash. NULL has a fixed value of its own, and a date-time
// mixes in its UTC flag, so the same instant held as UTC and as local time normally hashes
// differently.
std::size_t hashValue(const DbValue &v)
{
    return std::visit(
        [](const auto &x) -> std::size_t {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0x51ed;
            else if constexpr (std::is_same_v<T, qint64>)
                return std::hash<qint64>{}(x);
            else if constexpr (std::is_same_v<T, double>)
                return std::hash<double>{}(x);
            else if constexpr (std::is_same_v<T, QString>)
                return qHash(x);
            else
                return combine(std::hash<qint64>{}(x.microsecondsSinceEpoch()), x.isUtc() ? 1 : 0);
        },
        v);
}

// The name goes between the quotes unchanged, so it must hold no double quote itself. Quoting lets
// a name that is also an SQL keyword stand as an identifier.
void appendQuoted(QString &out, std::string_view name)
{
    out += QLatin1Char('"');
    out += qstr(name);
    out += QLatin1Char('"');
}

void appendQuoted(std::string &out, std::string_view name)
{
    out += '"';
    out += name;
    out += '"';
}

[[noreturn]] void readFail(const TableDecl &table, const ColumnDecl &column, const QString &why)
{
    // The three-argument form of arg fills all the places in one pass, so a percent sign inside
    // the stored text quoted by the reason is not taken for another place. The column's SQL name
    // travels separately for callers that want it without parsing the message.
    throw RowReadError(QStringLiteral("Cannot read %1.%2: %3").arg(qstr(table.sqlName), qstr(column.sqlName), why),
                       std::string(column.sqlName));
}

// SQLite may hold a value of another type than the column declares, so each case takes the natural
// type first and then the conversions that lose nothing essential. NULL must be dealt with before
// the call, as readRow does; here it ends in a RowReadError whatever the column.
DbValue convertStored(const TableDecl &table, const ColumnDecl &column, const DbValue &stored)
{
    switch (column.type) {
    case ValueType::Int:
        if (std::holds_alternative<qint64>(stored))
            return stored;
        if (const auto *s = std::get_if<QString>(&stored)) {
            if (const auto n = parseInt(*s))
                return *n;
            readFail(table, column, QStringLiteral("the text \"%1\" is not an integer").arg(*s));
        }
        if (const auto *d = std::get_if<double>(&stored)) {
            // Accepts 3.0 as 3 and refuses 3.5. NaN fails the first comparison since it equals
            // nothing, and infinity fails the second. The bound lies just under 2^63, about
            // 9.22e18, so the cast below cannot overflow.
            if (std::trunc(*d) == *d && std::fabs(*d) < 9.2e18)
                return qint64(*d);
            readFail(table, column, QStringLiteral("the real %1 is not an integer").arg(realToText(*d)));
        }
        break;
    case ValueType::Real:
        if (std::holds_alternative<double>(stored))
            return stored;
        if (const auto *i = std::get_if<qint64>(&stored))
            return double(*i);
        readFail(table, column, QStringLiteral("a text is not a real number"));
    case ValueType::Text:
        if (std::holds_alternative<QString>(stored))
            return stored;
        if (const auto *i = std::get_if<qint64>(&stored))
            return QString::number(*i);
        if (const auto *d = std::get_if<double>(&stored))
            return realToText(*d);
        break;
    case ValueType::DateTime: {
        std::optional<qint64> seconds;
        if (const auto *i = std::get_if<qint64>(&stored))
            seconds = *i;
        else if (const auto *s = std::get_if<QString>(&stored))
            seconds = parseInt(*s);
        if (!seconds)
            readFail(table, column, QStringLiteral("the stored value is not a number of seconds"));
        // Must come before the multiplication by a million: at the limit the product is 8.64e18,
        // still under the 64-bit maximum, and beyond it signed overflow could follow. A stored
        // 1700000000 becomes 1700000000000000 microseconds.
        if (*seconds > kMaxSeconds || *seconds < -kMaxSeconds)
            readFail(table, column, QStringLiteral("%1 seconds is out of the date-time range").arg(*seconds));
        return DateTime::fromMicrosecondsSinceEpoch(*seconds * 1000000, false);
    }
    }
    // Reached by the breaks above, for a value no branch of its case accepted. readFail does not
    // return, which is why no value is returned here.
    readFail(table, column, QStringLiteral("unexpected stored value"));
}

} // namespace

// The text is kept as UTF-8, and message() decodes it as UTF-8 again, so characters outside ASCII
// survive the trip through std::runtime_error.
InvalidDataException::InvalidDataException(const QString &message) : std::runtime_error(message.toStdString()) {}

QString InvalidDataException::toString() const { return QStringLiteral("InvalidDataException: ") + message(); }

RowReadError::RowReadError(const QString &message, std::string column)
    : std::runtime_error(message.toStdString()), m_column(std::move(column))
{
}

// The size is passed along because a string_view need not end in a null byte. Each byte becomes
// one character, so this suits ASCII names and not UTF-8 text.
QString qstr(std::string_view ascii) { return QString::fromLatin1(ascii.data(), qsizetype(ascii.size())); }

QString columnDefinitionSql(const ColumnDecl &column)
{
    QString out;
    appendQuoted(out, column.sqlName);
    out += QLatin1Char(' ');
    out += qstr(sqlTypeName(column.type));
    if (!column.constraint.empty()) {
        out += QLatin1Char(' ');
        out += qstr(column.constraint);
    }
    return out;
}

QString createTableSql(const TableDecl &table)
{
    QString out = QStringLiteral("CREATE TABLE IF NOT EXISTS ");
    appendQuoted(out, table.sqlName);
    out += QStringLiteral(" (");
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            out += QStringLiteral(", ");
        out += columnDefinitionSql(table.columns[i]);
    }
    out += QStringLiteral(");");
    return out;
}

// Reads the DEFAULT clause's text by the column's type. An empty result means NULL, both for a
// column without a default and for an explicit DEFAULT NULL in either letter case. An expression
// that does not parse as the column's number type falls through to the text handling at the end.
DbValue defaultValue(const ColumnDecl &column)
{
    const ColumnTraits t = column.traits();
    if (!t.hasDefault)
        return {};
    const QString expr = qstr(t.defaultSql);
    if (expr.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    switch (column.type) {
    case ValueType::Int:
        if (const auto n = parseInt(expr))
            return *n;
        break;
    case ValueType::DateTime:
        if (const auto n = parseInt(expr))
            return DateTime::fromMicrosecondsSinceEpoch(*n * 1000000);
        break;
    case ValueType::Real:
        if (const auto d = parseReal(expr))
            return *d;
        break;
    case ValueType::Text:
        break;
    }
    // Strips the quotes of an SQL string literal and undoes its doubled quotes: 'it''s' gives
    // it's, and '' gives an empty string. The size test keeps a lone quote from counting as both
    // the opening and the closing one.
    if (expr.size() >= 2 && expr.startsWith(QLatin1Char('\'')) && expr.endsWith(QLatin1Char('\'')))
        return expr.mid(1, expr.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return expr;
}

SlotCells rowToVerifiable(const TableDecl &table, const RowCells &cells)
{
    // Slots start absent and only non-NULL cells fill them. A NULL in a required column is
    // therefore reported by verify() as missing, not as a NULL that is not allowed.
    SlotCells out(cells.size());
    for (std::size_t i = 0; i < cells.size() && i < table.columns.size(); ++i)
        if (!isNull(cells[i]))
            out[i] = cells[i];
    return out;
}

// Collects every failing column instead of stopping at the first, so the message can list them
// all. Slots beyond the end of a short change-set count as absent. An absent column fails only if
// an insert requires it; a present NULL fails only if the column is not nullable.
VerificationResult verify(const TableDecl &table, const SlotCells &values)
{
    VerificationResult failures;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDecl &c = table.columns[i];
        const bool present = i < values.size() && values[i].has_value();
        // The traits are read only where they decide something: a valid write,
        // every value present and not NULL, never derives them.
        if (present) {
            if (isNull(*values[i]) && !c.nullable())
                failures.push_back({qstr(c.fieldName), kReasonNotNullable});
        } else if (c.requiredOnInsert()) {
            failures.push_back({qstr(c.fieldName), kReasonRequired});
        }
    }
    return failures;
}

QString invalidDataText(const QString &objectText, const VerificationResult &failures)
{
    QString out = QStringLiteral("Sorry, ") + objectText + QStringLiteral(" cannot be used for that because: \n");
    for (const auto &f : failures)
        out += QStringLiteral("• ") + f.field + QStringLiteral(": ") + f.reason + QLatin1Char('\n');
    return out;
}

void verifyOrThrow(const TableDecl &table, const SlotCells &values, const QString &objectText)
{
    const VerificationResult failures = verify(table, values);
    if (!failures.empty())
        throw InvalidDataException(invalidDataText(objectText, failures));
}

// Each column is looked up by name together with its position, which matches the order selectSql
// lists. The result has exactly one cell a column: a nullable column that is NULL or not in the
// result at all becomes an empty cell, so later positions do not shift.
RowCells readRow(const TableDecl &table, const ResultRow &row)
{
    RowCells cells;
    cells.reserve(table.columns.size());
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDecl &c = table.columns[i];
        const DbValue *stored = row.find(c.sqlName, int(i));
        if (!stored || isNull(*stored)) {
            if (!c.nullable())
                readFail(table, c, stored ? QStringLiteral("NULL in a NOT NULL column")
                                          : QStringLiteral("the result has no such column"));
            cells.emplace_back();
            continue;
        }
        cells.push_back(convertStored(table, c, *stored));
    }
    return cells;
}

ColumnValues rowColumns(const TableDecl &table, const RowCells &cells, bool nullToAbsent)
{
    ColumnValues out;
    out.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size() && i < table.columns.size(); ++i) {
        // Dropping the NULL leaves the column out of the insert, so SQLite applies its default.
        // With nullToAbsent false, the NULL is passed on and written explicitly.
        if (nullToAbsent && isNull(cells[i]))
            continue;
        out.push_back({table.columns[i].sqlName, cells[i]});
    }
    return out;
}

ColumnValues slotColumns(const TableDecl &table, const SlotCells &slots)
{
    ColumnValues out;
    out.reserve(slots.size());
    for (std::size_t i = 0; i < slots.size() && i < table.columns.size(); ++i)
        if (slots[i])
            out.push_back({table.columns[i].sqlName, *slots[i]});
    return out;
}

// The visitor assigns by the held type, so an integer stays a JSON number and NULL becomes a JSON
// null under its key instead of being left out.
Json rowJson(const TableDecl &table, const RowCells &cells)
{
    Json out = Json::object();
    for (std::size_t i = 0; i < cells.size() && i < table.columns.size(); ++i) {
        const std::string key(table.columns[i].sqlName);
        std::visit(
            [&](const auto &x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    out[key] = nullptr;
                else if constexpr (std::is_same_v<T, DateTime>)
                    out[key] = x.millisecondsSinceEpoch();
                else
                    out[key] = x;
            },
            cells[i]);
    }
    return out;
}

QString valueText(const DbValue &value)
{
    return std::visit(
        [](const auto &x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("null");
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(x);
            else if constexpr (std::is_same_v<T, double>)
                return realToText(x);
            else if constexpr (std::is_same_v<T, QString>)
                return x;
            else
                return x.toString();
        },
        value);
}

QString rowText(const TableDecl &table, const RowCells &cells)
{
    QString out = qstr(table.rowClass) + QLatin1Char('(');
    for (std::size_t i = 0; i < cells.size() && i < table.columns.size(); ++i) {
        if (i)
            out += QStringLiteral(", ");
        out += qstr(table.columns[i].fieldName) + QStringLiteral(": ") + valueText(cells[i]);
    }
    return out + QLatin1Char(')');
}

QString slotText(const TableDecl &table, const SlotCells &slots)
{
    QString out = qstr(table.companionClass) + QLatin1Char('(');
    for (std::size_t i = 0; i < slots.size() && i < table.columns.size(); ++i) {
        if (i)
            out += QStringLiteral(", ");
        out += qstr(table.columns[i].fieldName) + QStringLiteral(": ");
        // Keeps a present NULL, shown as Value(null), apart from a column that is not given at
        // all, because the two are written differently.
        out += slots[i] ? QStringLiteral("Value(") + valueText(*slots[i]) + QLatin1Char(')')
                        : QStringLiteral("Value.absent()");
    }
    return out + QLatin1Char(')');
}

std::size_t hashCells(const RowCells &cells, std::size_t seed)
{
    for (const auto &c : cells)
        seed = combine(seed, hashValue(c));
    return seed;
}

std::size_t hashSlots(const SlotCells &slots, std::size_t seed)
{
    // An absent slot mixes in a constant other than the one for NULL, so leaving a column out and
    // setting it to NULL normally hash differently.
    for (const auto &s : slots)
        seed = combine(seed, s ? hashValue(*s) : 0xab5e);
    return seed;
}

// Only the SQL name enters the hash, so two descriptors of the same name hash alike whatever their
// columns.
std::size_t hashTable(const TableDecl &table, std::size_t seed)
{
    const std::size_t h = std::hash<std::string_view>{}(table.sqlName);
    return combine(combine(seed, h), h);
}

// Columns are named one by one instead of using a star, so result positions follow the declaration
// even if the stored table has its columns in another order. The tail is added as it stands and
// must be valid SQL after the table name, such as a WHERE clause.
std::string selectSql(const TableDecl &table, std::string_view tail)
{
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            sql += ", ";
        appendQuoted(sql, table.columns[i].sqlName);
    }
    sql += " FROM ";
    appendQuoted(sql, table.sqlName);
    if (!tail.empty()) {
        sql += ' ';
        sql += tail;
    }
    return sql;
}

namespace {

// The text of an insert depends only on the table, the mode and which columns
// are given, so it is built once per such set and kept: a batch of a thousand
// rows builds it once. Tables have at most 64 columns; a wider one is not cached.
struct InsertShape {
    // A table is known by where its name and columns live, not by the address
    // of its descriptor, which a caller may build on the stack.
    const char *name;
    std::size_t nameSize;
    const ColumnDecl *columns;
    std::size_t columnCount;
    std::uint64_t given;
    InsertMode mode;
    bool operator==(const InsertShape &) const = default;
};

struct InsertShapeHash {
    std::size_t operator()(const InsertShape &k) const
    {
        // Hashes the name by address and not by its characters, in line with the equality above,
        // which compares pointers.
        std::size_t h = combine(std::hash<const void *>{}(k.name), std::hash<const void *>{}(k.columns));
        h = combine(h, std::hash<std::uint64_t>{}(k.given));
        return combine(h, std::size_t(k.mode) + k.nameSize * 131 + k.columnCount);
    }
};

// `rows` rows of values; DEFAULT VALUES (no column given) writes one.
std::string buildInsertSql(const TableDecl &table, const std::vector<bool> &given, InsertMode mode,
                           std::size_t rows = 1)
{
    std::string sql = mode == InsertMode::InsertOrReplace ? "INSERT OR REPLACE INTO "
                      : mode == InsertMode::InsertOrIgnore ? "INSERT OR IGNORE INTO "
                                                          : "INSERT INTO ";
    appendQuoted(sql, table.sqlName);
    std::string names, marks;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (!given[i])
            continue;
        // Tests the text built so far and not the index, because the first given column need not
        // be column 0.
        if (!marks.empty()) {
            names += ", ";
            marks += ", ";
        }
        appendQuoted(names, table.columns[i].sqlName);
        marks += '?';
    }
    if (marks.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        sql += " (" + names + ") VALUES (" + marks + ")";
        // Repeats the marks for each further row: two columns and three rows give (?, ?), (?, ?),
        // (?, ?). The values must then be bound row after row, each in column order.
        for (std::size_t r = 1; r < rows; ++r)
            sql += ", (" + marks + ")";
    }
    return sql;
}

} // namespace

namespace {

qint64 runInsert(SqliteConnection &conn, const TableDecl &table, const std::vector<bool> &given,
                 std::span<const DbValue> binds, InsertMode mode)
{
    const std::size_t n = table.columns.size();
    // The mask below has one bit a column, and shifting a 64-bit value by 64 or more is undefined,
    // so wider tables build their text each time.
    if (n > 64) {
        conn.exec(buildInsertSql(table, given, mode), binds);
        return conn.lastInsertRowId();
    }
    // Bit i stands for column i: with columns 0 and 2 given the mask is 1 + 4 = 5.
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (given[i])
            mask |= std::uint64_t(1) << i;
    // One cache a thread, so no lock is needed. Entries are not removed, and the keys hold
    // addresses, so a table's name and column list must stay in place and unchanged for as long as
    // the thread may insert.
    thread_local std::unordered_map<InsertShape, std::string, InsertShapeHash> shapes;
    const InsertShape shape{table.sqlName.data(), table.sqlName.size(), table.columns.data(), table.columns.size(),
                            mask, mode};
    auto it = shapes.find(shape);
    if (it == shapes.end())
        it = shapes.emplace(shape, buildInsertSql(table, given, mode)).first;
    conn.exec(it->second, binds);
    return conn.lastInsertRowId();
}

} // namespace

qint64 insertColumns(SqliteConnection &conn, const TableDecl &table, const ColumnValues &values, InsertMode mode)
{
    const std::size_t n = table.columns.size();
    // Which value each column gets; the first value named after a column wins
    // and values naming no column are ignored. Values come in column order, so
    // the search usually finds each at the next column.
    std::vector<const DbValue *> byColumn(n, nullptr);
    std::size_t next = 0;
    for (const ColumnValue &v : values) {
        std::size_t i = next;
        while (i < n && table.columns[i].sqlName != v.name)
            ++i;
        // Not found from the expected column on, so search again from the start. This also serves
        // when the previous value named the last column and next equals n.
        if (i == n) {
            i = 0;
            while (i < n && table.columns[i].sqlName != v.name)
                ++i;
            if (i == n)
                continue;
        }
        if (!byColumn[i])
            byColumn[i] = &v.value;
        next = i + 1;
    }
    // Binds are gathered by walking the columns, not the values, because the question marks stand
    // in column order. Values given as c, a are bound as a, c.
    std::vector<DbValue> binds;
    binds.reserve(values.size());
    std::vector<bool> given(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (!byColumn[i])
            continue;
        given[i] = true;
        binds.push_back(*byColumn[i]);
    }
    return runInsert(conn, table, given, binds, mode);
}

qint64 insertSlots(SqliteConnection &conn, const TableDecl &table, SlotCells slots, InsertMode mode)
{
    const std::size_t n = std::min(table.columns.size(), slots.size());
    std::vector<DbValue> binds;
    binds.reserve(n);
    std::vector<bool> given(table.columns.size(), false);
    for (std::size_t i = 0; i < n; ++i) {
        if (!slots[i])
            continue;
        // A present slot holding NULL is marked as given too, so NULL is written and the column's
        // default is not used.
        given[i] = true;
        binds.push_back(std::move(*slots[i]));
    }
    return runInsert(conn, table, given, binds, mode);
}

namespace {

// Rows a statement of queued rows writes: many enough that a statement's own
// work is spread thin, few enough to stay within SQLite's smallest limit of
// bound values (999).
constexpr std::size_t kRowsPerStatement = 64;
constexpr std::size_t kMostBoundValues = 999;

} // namespace

// Keeps references to the connection and the table, so both must outlive the batch. A short list
// of given flags is padded with false, and a longer one is cut to the table's columns.
InsertBatch::InsertBatch(SqliteConnection &conn, const TableDecl &table, std::vector<bool> given, InsertMode mode)
    : m_conn(conn), m_table(table), m_given(std::move(given)), m_mode(mode)
{
    m_given.resize(table.columns.size(), false);
    m_width = std::size_t(std::count(m_given.begin(), m_given.end(), true));
    // As many rows as fit under the limit of bound values, at most 64: 10 columns give min(64, 99)
    // = 64 rows, 20 columns give min(64, 49) = 49. More than 999 columns would give 0, which is
    // raised to 1. The zero width is handled first to avoid dividing by it.
    m_perStatement = m_width == 0 ? 1 : std::max<std::size_t>(1, std::min(kRowsPerStatement, kMostBoundValues / m_width));
    m_roles.reserve(table.columns.size());
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        m_roles.push_back(m_given[i]                               ? Role::written
                          : table.columns[i].traits().requiredOnInsert ? Role::required
                                                                        : Role::leftOut);
}

Query &InsertBatch::statement()
{
    if (!m_statement)
        m_statement.emplace(m_conn.prepare(buildInsertSql(m_table, m_given, m_mode)));
    return *m_statement;
}

// Needs the statement prepared and its parameters bound, which insert() does before calling. It
// does not flush, so change-sets still queued by insertLater reach the table after this row.
qint64 InsertBatch::run()
{
    m_statement->execute();
    return m_conn.lastInsertRowId();
}

void InsertBatch::insertLater(SlotCells slots)
{
    // Compares which slots are present with the batch's columns. A shorter change-set has its
    // missing slots count as absent, while a longer one is always treated as having other columns.
    bool sameColumns = slots.size() <= m_given.size();
    for (std::size_t i = 0; i < m_given.size() && sameColumns; ++i)
        sameColumns = (i < slots.size() && slots[i].has_value()) == m_given[i];
    // A row without columns would add no values to the queue and so could not be counted there; it
    // is written directly instead. Flushing first keeps the rows in the order they were handed in.
    if (!sameColumns || m_width == 0) {
        flush();
        insertSlots(m_conn, m_table, std::move(slots), m_mode);
        return;
    }
    for (std::size_t i = 0; i < m_given.size(); ++i) {
        if (m_given[i])
            m_queued.push_back(std::move(*slots[i]));
    }
    // A statement's worth is written at once: the queue stays small and warm.
    if (m_queued.size() >= m_perStatement * m_width)
        flush();
}

// Splits the queue into statements of m_perStatement rows and one smaller statement for the rest.
// With 49 rows a statement and 10 rows waiting, a single statement of 10 rows is prepared and
// dropped afterwards. An empty queue prepares and writes nothing.
void InsertBatch::flush()
{
    if (m_width == 0)
        return;   // nothing queued: a row of no columns is written at once
    // The queue is one flat list, so dividing by the width gives the number of rows; insertLater
    // adds whole rows only.
    const std::size_t rows = m_queued.size() / m_width;
    const std::size_t perStatement = m_perStatement;
    std::size_t done = 0;
    while (done < rows) {
        const std::size_t n = std::min(perStatement, rows - done);
        std::optional<Query> tail;
        Query *q = nullptr;
        // Only the full size recurs, so only that statement is kept for later flushes. The size of
        // the remainder varies, so its statement lives in this pass of the loop and is still alive
        // when executed below.
        if (n == perStatement) {
            if (!m_manyRows)
                m_manyRows.emplace(m_conn.prepare(buildInsertSql(m_table, m_given, m_mode, n)));
            q = &*m_manyRows;
        } else {
            tail.emplace(m_conn.prepare(buildInsertSql(m_table, m_given, m_mode, n)));
            q = &*tail;
        }
        // Skips the rows already written. SQLite numbers parameters from 1, hence the added one in
        // the bind below.
        const DbValue *values = m_queued.data() + done * m_width;
        for (std::size_t i = 0; i < n * m_width; ++i)
            q->bind(int(i) + 1, values[i]);
        q->execute();
        done += n;
    }
    m_queued.clear();
}

// Counts the column on every call, written or not, so bindTo must make exactly one call for each
// column and none beyond the last. A missing required column is noted, not thrown, so that
// insert() can report all of them before anything is executed.
bool RowBinder::nextGiven()
{
    const std::size_t column = m_column++;
    const InsertBatch::Role role = m_batch.m_roles[column];
    if (role == InsertBatch::Role::written)
        return true;
    if (role == InsertBatch::Role::required)
        m_failures.push_back({qstr(m_batch.m_table.columns[column].fieldName), kReasonRequired});
    return false;
}

// Parameters are counted apart from columns, since left-out columns have no question mark. With
// columns 0 and 2 given, the third call binds parameter 2.
void RowBinder::bind(qint64 value)
{
    if (nextGiven())
        m_statement.bind(++m_parameter, value);
}

void RowBinder::bind(double value)
{
    if (nextGiven())
        m_statement.bind(++m_parameter, value);
}

void RowBinder::bind(const QString &value)
{
    if (nextGiven())
        m_statement.bind(++m_parameter, value);
}

void RowBinder::bind(const DateTime &value)
{
    if (nextGiven())
        m_statement.bind(++m_parameter, value);
}

// Only a nullable column's field can be empty: a column that takes no NULL
// has a plain field.
void RowBinder::bindNull()
{
    if (nextGiven())
        m_statement.bindNull(++m_parameter);
}

// Builds one UPDATE whose SET list and binds grow together. For a key a, a plain column b and a
// column c with a default, the values a = 7 and b = 1 give SET "b" = ?, "c" = ? WHERE "a" = ?,
// bound as 1, c's default, 7.
bool replaceColumns(SqliteConnection &conn, const TableDecl &table, const ColumnValues &values)
{
    const int key = table.primaryKeyIndex();
    const ColumnValue *id = nullptr;
    // A table without a primary key has a negative index, so no id is found and the call throws
    // below. If a name occurs twice the last value counts, here and in the loop over the columns,
    // unlike in insertColumns.
    for (const ColumnValue &v : values)
        if (key >= 0 && v.name == table.columns[std::size_t(key)].sqlName)
            id = &v;
    if (!id || isNull(id->value))
        throw InvalidDataException(QStringLiteral("A row of %1 cannot be replaced without its id").arg(qstr(table.sqlName)));

    std::string sql = "UPDATE ";
    appendQuoted(sql, table.sqlName);
    sql += " SET ";
    std::vector<DbValue> binds;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (int(i) == key)
            continue;
        const ColumnDecl &c = table.columns[i];
        const ColumnValue *given = nullptr;
        for (const ColumnValue &v : values)
            if (v.name == c.sqlName)
                given = &v;
        // A given NULL still counts as given and is written; only a column not named among the
        // values falls back to its default or is left alone.
        if (!given && !c.traits().hasDefault)
            continue;
        if (!binds.empty())
            sql += ", ";
        appendQuoted(sql, c.sqlName);
        sql += " = ?";
        binds.push_back(given ? given->value : defaultValue(c));
    }
    // An UPDATE with an empty SET list is not valid SQL, so this case needs a query of its own.
    if (binds.empty()) {
        // Nothing to write but the key: report whether the row is there.
        std::string probe = "SELECT 1 FROM ";
        appendQuoted(probe, table.sqlName);
        probe += " WHERE ";
        appendQuoted(probe, table.columns[std::size_t(key)].sqlName);
        probe += " = ?";
        // The probe selects the constant 1, so a result that is not NULL can only come from a
        // matching row.
        return !isNull(conn.scalar(probe, {id->value}));
    }
    sql += " WHERE ";
    appendQuoted(sql, table.columns[std::size_t(key)].sqlName);
    sql += " = ?";
    // The key is bound last because its question mark stands in the WHERE clause, after those of
    // the SET list.
    binds.push_back(id->value);
    return conn.exec(sql, binds) > 0;
}

} // namespace vm::db
