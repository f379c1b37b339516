#pragma once
// What every query family of the Dao shares: the database it is bound to and
// the clock that stamps the rows it writes. The Dao keeps no other state.

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_ops.h"
#include "utils/clock.h"

#include <QList>

namespace vm {

// The ids of rows read from one table, in their order.
template <typename Row>
QList<qint64> rowIds(const std::vector<Row> &rows)
{
    QList<qint64> ids;
    ids.reserve(qsizetype(rows.size()));
    for (const Row &r : rows)
        ids.append(r.id);
    return ids;
}

class DaoCore {
public:
    DaoCore(db::Database &database, const Clock &clock) : m_database(database), m_clock(clock) {}
    DaoCore(const DaoCore &) = delete;
    DaoCore &operator=(const DaoCore &) = delete;

    db::Database &database() const { return m_database; }
    // Opens the file at the first use (creating or upgrading its schema).
    db::SqliteConnection &connection() const { return m_database.connection(); }
    DateTime now() const { return m_clock.now(); }

    // One batch: a delete by id per element, in list order, all or nothing.
    template <typename T>
    void deleteByIds(const QList<qint64> &ids) const
    {
        db::SqliteConnection &conn = connection();
        db::Transaction tx(conn);
        for (qint64 id : ids)
            db::deleteWhere<T>(conn, "id = ?", {id});
        tx.commit();
    }

private:
    db::Database &m_database;
    const Clock &m_clock;
};

} // namespace vm
