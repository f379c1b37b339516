#pragma once
// Records every statement a connection runs, for tests that check the exact
// SQL a component issues.

#include "data/source/local/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace vm::test {

// Every statement the connection runs, as written (the bound values left out).
class StatementTrace final {
public:
    explicit StatementTrace(db::SqliteConnection &conn) : m_db(conn.handle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementTrace::onStatement, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    const std::vector<std::string> &statements() const { return m_statements; }
    void clear() { m_statements.clear(); }

private:
    static int onStatement(unsigned, void *self, void *stmt, void *)
    {
        static_cast<StatementTrace *>(self)->m_statements.emplace_back(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)));
        return 0;
    }
    sqlite3 *m_db;
    std::vector<std::string> m_statements;
};

} // namespace vm::test
