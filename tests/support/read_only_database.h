#pragma once
// A database the process may only read, as SQLite meets it: while a
// ReadOnlyDatabase lives, every connection the process opens refuses each
// write with SQLITE_READONLY ("attempt to write a readonly database"), the
// failure of a file that may not be written. A connection opened before it
// goes on writing: the facade's is opened again once it lives. Only test
// areas that link SQLite include it.

#include <sqlite3.h>

namespace vm::test {

class ReadOnlyDatabase final {
public:
    ReadOnlyDatabase() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&readOnly)); }
    ~ReadOnlyDatabase() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&readOnly)); }
    ReadOnlyDatabase(const ReadOnlyDatabase &) = delete;
    ReadOnlyDatabase &operator=(const ReadOnlyDatabase &) = delete;

private:
    static int readOnly(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        return sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    }
};

} // namespace vm::test
