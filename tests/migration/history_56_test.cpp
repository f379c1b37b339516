// The step to 56: a driver registry's id is never given twice, also in a file
// of any earlier version, whose removed registries left no counter behind.

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "upgrade_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vm::test {
namespace {

using db::DbValue;
using db::SqliteConnection;

using Holder = RegistryIdHolder;
constexpr auto &kHolders = kRegistryIdHolders;

class History56Test : public UpgradeTest {
protected:
    void SetUp() override
    {
        UpgradeTest::SetUp();
        const QString fresh = path(QStringLiteral("new.sqlite"));
        db::Database(fresh).connection();
        m_required = notNullColumns(readShape(fresh));
    }

    // A file of `version` with three rows in every table (registries 10, 20
    // and 40) in which nothing names a registry.
    QString seededFile(int version, const QString &name)
    {
        const QString file = path(name);
        createSchemaFile(file, version);
        seedRows(file, {}, m_required);
        auto conn = SqliteConnection::open(file);
        for (const Holder &h : kHolders) {
            if (!has(*conn, h))
                continue;
            if (h.ofKind)
                conn->exec("UPDATE \"" + std::string(h.table) + "\" SET doc_type = 0");
            else
                conn->exec("UPDATE \"" + std::string(h.table) + "\" SET \"" + h.column + "\" = NULL");
        }
        return file;
    }

    static bool has(SqliteConnection &conn, const Holder &h)
    {
        return db::SchemaMigrator(conn).columnNames(h.table).contains(QString::fromLatin1(h.column));
    }

    // Makes the file's first row of `h` name registry `id`.
    static void name(SqliteConnection &conn, const Holder &h, qint64 id)
    {
        const std::string table = "\"" + std::string(h.table) + "\"";
        const std::string first = " WHERE id = (SELECT min(id) FROM " + table + ")";
        conn.exec("UPDATE " + table + " SET \"" + h.column + "\" = ?" + (h.ofKind ? ", doc_type = 6" : "") + first,
                  {id});
    }

    // A new registry as the program adds one (no id given); returns its id.
    static qint64 addRegistry(SqliteConnection &conn)
    {
        conn.exec("INSERT INTO doc_new_dreestr (status, zsk_id, jurperson, doc_type, doc_date, doc_pref, doc_num, "
                  "doc_status) VALUES (1, 1, 1, 6, 1715335200, 'ВР', 1, 0)");
        return conn.lastInsertRowId();
    }

    // The upgraded file's next registries: the highest removed, then a new
    // one, which must take an id past `past`, and once more after that one is
    // removed in its turn.
    static void expectNewIdsPast(const QString &file, qint64 past)
    {
        db::Database database(file);
        SqliteConnection &conn = database.connection();
        EXPECT_EQ(conn.userVersion(), db::Database::kSchemaVersion);
        conn.exec("DELETE FROM doc_new_dreestr WHERE id = (SELECT max(id) FROM doc_new_dreestr)");
        const qint64 first = addRegistry(conn);
        EXPECT_EQ(first, past + 1);
        conn.exec("DELETE FROM doc_new_dreestr WHERE id = ?", {first});
        EXPECT_EQ(addRegistry(conn), past + 2);
    }

    ColumnSet m_required;
};

// Files of every earlier version: a movement still naming a removed registry
// 55, a queue entry of a registry 57, a change-log entry of a registry 58,
// where the version has them. The registries 10, 20 and 40 are kept.
TEST_F(History56Test, fileOfEachEarlierVersion_givesANewRegistryAnIdNoneOfItsRowsNamed)
{
    std::vector<int> versions = {13};
    // The versions before the registries' step (a file of 56 or later has its counter).
    for (int v = 20; v < 56; ++v)
        versions.push_back(v);
    const std::pair<Holder, qint64> named[] = {{kHolders[0], 55}, {kHolders[4], 57}, {kHolders[7], 58}};
    for (int from : versions) {
        SCOPED_TRACE(from);
        const QString file = seededFile(from, QStringLiteral("v%1.sqlite").arg(from));
        qint64 highest = 40;
        {
            auto conn = SqliteConnection::open(file);
            for (const auto &[holder, id] : named)
                if (has(*conn, holder)) {
                    name(*conn, holder, id);
                    highest = std::max(highest, id);
                }
        }
        expectNewIdsPast(file, highest);
        auto conn = SqliteConnection::open(file);
        EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT count(*) FROM doc_new_dreestr WHERE id IN (10, 20)")), 2);
    }
    for (const LogCapture::Entry &e : m_log.entries())
        EXPECT_TRUE(e.type != QtCriticalMsg && e.type != QtWarningMsg) << e.message;
}

// The files of versions 13 to 15 as a site kept them: no id a registry or a
// document's link holds is given again (their links name ids up to 3,6xx).
TEST_F(History56Test, storedFilesOfVersions13To15_giveANewRegistryAnIdPastEveryOneTheyName)
{
    for (int from : {13, 14, 15}) {
        SCOPED_TRACE(from);
        const QString file = path(QStringLiteral("stored_%1.sqlite").arg(from));
        loadStoredFile(file, from);
        qint64 highest = 0;
        {
            auto conn = SqliteConnection::open(file);
            highest = std::get<qint64>(conn->scalar("SELECT max(id) FROM doc_new_dreestr"));
            for (const Holder &h : kHolders)
                if (has(*conn, h) && !h.ofKind)
                    highest = std::max(highest, std::get<qint64>(conn->scalar(
                                                    "SELECT max(" + std::string(h.column) + ") FROM " + h.table)));
        }
        ASSERT_GT(highest, 40);
        expectNewIdsPast(file, highest);
    }
}

// Each place alone that names a registry above every registry left sets the
// counter past it; an entry of another kind naming that id does not.
TEST_F(History56Test, eachPlaceThatNamesARemovedRegistry_setsTheCounterPastIt)
{
    const int from = 55;   // the version before the registries' step
    for (const Holder &h : kHolders) {
        SCOPED_TRACE(h.table);
        const QString file = seededFile(from, QStringLiteral("%1.sqlite").arg(QLatin1String(h.table)));
        name(*SqliteConnection::open(file), h, 70);
        expectNewIdsPast(file, 70);
        if (!h.ofKind)
            continue;
        const QString other = seededFile(from, QStringLiteral("other_%1.sqlite").arg(QLatin1String(h.table)));
        {
            auto conn = SqliteConnection::open(other);
            name(*conn, h, 70);
            conn->exec("UPDATE \"" + std::string(h.table) + "\" SET doc_type = 4");
        }
        expectNewIdsPast(other, 40);
    }
}

TEST_F(History56Test, registriesKey_becomesAutoincrementAtVersion56)
{
    EXPECT_FALSE(db::materialiseSchema(55).table("doc_new_dreestr").column("id").autoincrement());
    EXPECT_TRUE(db::materialiseSchema(56).table("doc_new_dreestr").column("id").autoincrement());
    const QString file = fileAt(55);
    upgrade(file, 56);
    EXPECT_TRUE(readShape(file).tables.at(QStringLiteral("doc_new_dreestr")).autoincrement);
}

} // namespace
} // namespace vm::test
