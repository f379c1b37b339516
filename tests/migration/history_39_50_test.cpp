#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "file_bytes.h"
#include "upgrade_fixture.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using db::DbValue;
using db::SqliteConnection;

class History39To50Test : public UpgradeTest {
protected:
    static qint64 count(const QString &file, std::string_view sql)
    {
        return std::get<qint64>(SqliteConnection::open(file)->scalar(sql));
    }
    static void exec(const QString &file, std::string_view sql) { SqliteConnection::open(file)->exec(sql); }
    static void addTickets(const QString &file, bool withDrivers)
    {
        auto conn = SqliteConnection::open(file);
        for (qint64 id : {3, 5, 9})
            conn->exec("INSERT INTO doc_new_hreestr_ticket (id, status, zsk_id, jurperson, pid_local, field_id, "
                       "tech_id, driver, bunker_fill, culc_weight, talon_numb) "
                       "VALUES (?, 1, 2, 3, 4, 5, 6, ?, 1.5, 2.5, ?)",
                       {id, withDrivers || id != 5 ? DbValue(qint64(77)) : DbValue{}, id * 100});
        conn->exec("DELETE FROM doc_new_hreestr_ticket WHERE id = 9");
    }
};

// The Parts' step copied the tickets by hand: the index went with the old
// table and the counter restarted from the highest copied id.
TEST_F(History39To50Test, step41_keepsEveryTicketItsCounterAndItsIndex)
{
    const QString file = fileAt(40);
    addTickets(file, true);
    upgrade(file, 41);
    EXPECT_EQ(count(file, "SELECT count(*) FROM doc_new_hreestr_ticket"), 2);
    EXPECT_EQ(count(file, "SELECT talon_numb FROM doc_new_hreestr_ticket WHERE id = 5"), 500);
    EXPECT_EQ(count(file, "SELECT count(*) FROM doc_new_hreestr_ticket WHERE talon_numb_new IS NULL"), 2);
    EXPECT_EQ(count(file, "SELECT seq FROM sqlite_sequence WHERE name = 'doc_new_hreestr_ticket'"), 9);
    EXPECT_EQ(count(file, "SELECT count(*) FROM sqlite_master WHERE name = 'ix_doc_new_hreestr_ticket_pid_local'"), 1);
    EXPECT_EQ(count(file, "SELECT count(*) FROM pragma_table_info('doc_new_hreestr_ticket') "
                          "WHERE name IN ('pid', 'driver_local', 'b_driver_local')"),
              0);
    EXPECT_EQ(count(file, "SELECT count(*) FROM sqlite_master WHERE name = 'tmp_old_table' "
                          "OR name LIKE 'tmp_for_copy_%'"),
              0);
}

// The rule chosen for version 43, whose tickets must name their driver: a file
// with tickets that do not keeps its ticket table as it is, with every ticket,
// and says so; the upgrade goes on to the current version.
TEST_F(History39To50Test, step43_keepsTicketsWithoutADriver_andSaysSo)
{
    const QString file = fileAt(42);
    addTickets(file, false);
    db::Database(file).connection();
    EXPECT_EQ(count(file, "PRAGMA user_version"), db::Database::kSchemaVersion);
    EXPECT_EQ(count(file, "SELECT count(*) FROM doc_new_hreestr_ticket"), 2);
    EXPECT_EQ(count(file, "SELECT \"notnull\" FROM pragma_table_info('doc_new_hreestr_ticket') WHERE name = 'driver'"),
              0);
    EXPECT_TRUE(m_log.has(QtWarningMsg, QStringLiteral("Миграция БД на 43: таблица doc_new_hreestr_ticket оставлена "
                                                       "в прежнем виде, талонов без водителя: 1")));
    EXPECT_FALSE(loggedFailureAt(43));

    // With every driver named the table takes the version-43 form.
    const QString named = fileAt(42, "named.sqlite");
    addTickets(named, true);
    db::Database(named).connection();
    EXPECT_EQ(count(named, "SELECT \"notnull\" FROM pragma_table_info('doc_new_hreestr_ticket') WHERE name = 'driver'"),
              1);
    EXPECT_EQ(
        count(named, "SELECT \"notnull\" FROM pragma_table_info('doc_new_hreestr_ticket') WHERE name = 'tech_id'"), 0);
    EXPECT_EQ(count(named, "SELECT count(*) FROM doc_new_hreestr_ticket"), 2);
    EXPECT_EQ(count(named, "SELECT seq FROM sqlite_sequence WHERE name = 'doc_new_hreestr_ticket'"), 9);
}

// Steps 39 to 50 used to stop at the first change that failed and let the
// upgrade go on; now a change already made is passed over and the rest is made.
TEST_F(History39To50Test, guardedSteps_makeEveryMissingChange_whateverIsThereAlready)
{
    const QString fresh = path(QStringLiteral("new.sqlite"));
    db::Database(fresh).connection();
    const FileShape current = readShape(fresh);
    struct Case {
        int from;
        const char *present;
    };
    for (const Case c : {Case{39, "ALTER TABLE colls_materials ADD COLUMN sort_id INTEGER"},
                         Case{41, "ALTER TABLE doc_new_hreestr_reis ADD COLUMN brutto_input_type INTEGER"},
                         Case{43, "ALTER TABLE doc_new_hreestr_reis ADD COLUMN switch_to_box INTEGER NOT NULL "
                                  "DEFAULT 0"},
                         Case{45, "ALTER TABLE doc_new_outcome ADD COLUMN transport_input_type INTEGER"},
                         Case{47, "ALTER TABLE doc_new_outcome DROP COLUMN task_id"},
                         Case{48, "ALTER TABLE doc_new_hreestr_reis ADD COLUMN weight_comment TEXT"}}) {
        SCOPED_TRACE(c.from);
        const QString file = fileAt(c.from, "guarded.sqlite");
        exec(file, c.present);
        db::Database(file).connection();
        EXPECT_EQ(shapeDifferences(readShape(file), current), QStringList());
    }
}

TEST_F(History39To50Test, failureInStep41_leavesTheFileAsItWas_andTheNextOpeningCompletes)
{
    const QString file = fileAt(40);
    addTickets(file, true);
    const QByteArray bytes = readFileBytes(file);
    EXPECT_THROW(upgrade(file, 51, failingAfter(41)), db::SqliteError);
    EXPECT_TRUE(loggedFailureAt(41));
    EXPECT_EQ(readFileBytes(file), bytes);
    db::Database(file).connection();
    EXPECT_EQ(count(file, "PRAGMA user_version"), db::Database::kSchemaVersion);
    EXPECT_EQ(count(file, "SELECT count(*) FROM doc_new_hreestr_ticket"), 2);
}

// A rebuilt table that others point at with ON DELETE CASCADE: dropping the
// old table must not delete through the references (foreign keys are off
// while a file is upgraded, and the rebuild switches them off on its own).
TEST_F(History39To50Test, rebuildingAReferencedTable_deletesNoRowOfItsChildren)
{
    const QString file = fileAt(21);
    seedRows(file);
    const qint64 statusRows = count(file, "SELECT count(*) FROM doc_mod_outcome_mod_ststus");
    ASSERT_GT(count(file, "SELECT count(*) FROM doc_mod_outcome_mod_ststus WHERE doc_local_id IS NOT NULL"), 0);
    upgrade(file, 23);   // step 22 rebuilds doc_new_outcome, which the status rows point at
    EXPECT_EQ(count(file, "SELECT count(*) FROM doc_mod_outcome_mod_ststus"), statusRows);

    // And the rebuild alone, on a connection with foreign keys on.
    auto conn = SqliteConnection::open(file);
    ASSERT_EQ(std::get<qint64>(conn->scalar("PRAGMA foreign_keys")), 1);
    const db::FrozenSchema v23 = db::materialiseSchema(23);
    db::SchemaMigrator(*conn).rebuildTable(v23.table("doc_new_outcome").decl());
    EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT count(*) FROM doc_mod_outcome_mod_ststus")), statusRows);
    EXPECT_EQ(std::get<qint64>(conn->scalar("PRAGMA foreign_keys")), 1);
}

} // namespace
} // namespace vm::test
