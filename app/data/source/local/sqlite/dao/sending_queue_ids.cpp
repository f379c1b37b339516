/*
 * Works out the next id of a queue and records the id that was used, as two separate calls. The
 * first only reads, so calling it twice without an insert or a record between gives the same
 * number; the caller has to keep read, insert and record together.
 */
#include "data/source/local/sqlite/dao/sending_queue_ids.h"

#include "data/source/local/sqlite/sqlite_connection.h"

#include <QString>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vm::queue_ids {

namespace {

// The queue's own mark: a row of the numbering table under a name no table
// has, which no insert into the queue moves.
QString markName(std::string_view table)
{
    return QString::fromUtf8(table.data(), qsizetype(table.size())) + QStringLiteral(":given");
}

// An aggregate over no rows yields NULL, which counts as 0 here, so an empty queue without marks
// starts at id 1.
qint64 numberOr0(const db::DbValue &value)
{
    const qint64 *n = std::get_if<qint64>(&value);
    return n ? *n : 0;
}

} // namespace

qint64 next(db::SqliteConnection &conn, std::string_view table)
{
    const QString name = QString::fromUtf8(table.data(), qsizetype(table.size()));
    const qint64 held = numberOr0(conn.scalar(
        "SELECT max(id) FROM " + std::string(table) + " WHERE id BETWEEN 1 AND ?", {db::DbValue(kIdLimit)}));
    // Values outside the bound are filtered before max(), so a damaged one cannot hide a good
    // mark. With entries up to 7 and a mark of 9, the result is 10.
    const qint64 marked = numberOr0(conn.scalar("SELECT max(seq) FROM sqlite_sequence WHERE name IN (?, ?) AND "
                                                "typeof(seq) = 'integer' AND seq BETWEEN 0 AND ?",
                                                {name, markName(table), kIdLimit}));
    const qint64 last = std::max(held, marked);
    if (last >= kIdLimit)
        throw std::runtime_error(
            QString::fromUtf8("Изменение не поставлено в очередь на отправку: номера записей очереди %1 исчерпаны "
                              "(выдан последний, № %2). Обратитесь в службу поддержки")
                .arg(name)
                .arg(last)
                .toStdString());
    return last + 1;
}

void given(db::SqliteConnection &conn, std::string_view table, qint64 id)
{
    const QString name = QString::fromUtf8(table.data(), qsizetype(table.size()));
    for (const QString &mark : {name, markName(table)}) {
        // sqlite_sequence has no unique key on name, so an upsert is not possible; no updated row
        // means the mark must be inserted.
        if (conn.exec("UPDATE sqlite_sequence SET seq = ? WHERE name = ?", {id, mark}) == 0)
            conn.exec("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", {mark, id});
    }
}

} // namespace vm::queue_ids
