#pragma once
// Fixture of the document query tests: the facade on a real file, with
// readers of what the writes leave in the queues and the record tables.

#include "../data_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vm::test {

// One sending-queue entry: the kind and the local id it names.
struct QueueEntry {
    qint64 kind;
    qint64 localId;
    bool operator==(const QueueEntry &) const = default;
};

inline void PrintTo(const QueueEntry &e, std::ostream *os) { *os << "(kind " << e.kind << ", id " << e.localId << ")"; }

class DocumentsTest : public RepositoryTest {
protected:
    std::vector<QueueEntry> queue(const char *table)
    {
        std::vector<QueueEntry> out;
        db::Query q = raw().query(std::string("SELECT doc_type, doc_local_id FROM ") + table + " ORDER BY id");
        while (q.next())
            out.push_back({q.int64(0), q.int64(1)});
        return out;
    }
    std::vector<QueueEntry> shortQueue() { return queue("sys_sending_short_queue"); }
    std::vector<QueueEntry> longQueue() { return queue("sys_sending_queue"); }
    void clearQueues()
    {
        raw().exec("DELETE FROM sys_sending_short_queue");
        raw().exec("DELETE FROM sys_sending_queue");
    }
    void addLong(qint64 kind, qint64 localId)
    {
        raw().exec("INSERT INTO sys_sending_queue (doc_type, doc_local_id, create_timestamp) VALUES (?, ?, 0)",
                   {kind, localId});
    }
    void addShort(qint64 kind, qint64 localId)
    {
        raw().exec("INSERT INTO sys_sending_short_queue (doc_type, doc_local_id, create_timestamp) VALUES (?, ?, 0)",
                   {kind, localId});
    }
    qint64 rows(const std::string &table, const std::string &where = "1",
                std::initializer_list<db::DbValue> values = {})
    {
        return std::get<qint64>(raw().scalar("SELECT count(*) FROM " + table + " WHERE " + where, values));
    }
    // Update and delete records of one document.
    qint64 updateRecords(qint64 kind, qint64 localId)
    {
        return rows("doc_mod_doc_update", "doc_type = ? AND doc_local_id = ?", {kind, localId});
    }
    qint64 deleteRecords(qint64 kind, qint64 localId)
    {
        return rows("doc_mod_doc_delete", "doc_type = ? AND doc_local_id = ?", {kind, localId});
    }
    qint64 introduceRecords(qint64 kind, qint64 localId)
    {
        return rows("doc_mod_introduce", "doc_type = ? AND doc_local_id = ?", {kind, localId});
    }
    // Makes a stored document one the server knows.
    void giveServerId(const std::string &table, qint64 localId, qint64 serverId)
    {
        raw().exec("UPDATE " + table + " SET server_id = ?, sending_timestamp = 1700000000 WHERE id = ?",
                   {serverId, localId});
    }
    // Makes the next write to `table` fail, as a full disk or a broken file
    // would, after the statements before it ran.
    void failWritesTo(const std::string &table)
    {
        raw().exec("CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table +
                   " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    }
    void failUpdatesOf(const std::string &table)
    {
        raw().exec("CREATE TRIGGER fail_update_" + table + " BEFORE UPDATE ON " + table +
                   " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    }
};

} // namespace vm::test
