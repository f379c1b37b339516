/*
 * Upgrades real database files through Database and checks what it does with its registry of
 * steps. A test writes a file with a chosen stored version and makes a Database for it; the first
 * call of connection() opens the file and runs the steps after that version. What happened is read
 * from the StepLog the steps write to, from the file through a new connection, and from the
 * application log. The runner tests use recording steps, while the tests named after a step use
 * the program's own, some with an upgrade target that ends the run there.
 */
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/ml_51/migration_logic_51.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "domain/service/log/log_service.h"
#include "temp_dir.h"
#include "utils/clock.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <algorithm>

namespace vm::test {
namespace {

using db::Database;
using db::SqliteConnection;

// Records what ran; each step leaves a table of its own behind, so a rolled
// back upgrade shows in the file.
struct StepLog {
    std::vector<std::pair<int, int>> calls;   // (version, old version given)
    int failAt = 0;                            // the step that throws, 0 for none
};

class RecordingStep final : public db::MigrationLogic {
public:
    RecordingStep(int v, StepLog &log) : m_v(v), m_log(log) {}
    int version() const override { return m_v; }
    void execute(db::SchemaMigrator &m, int oldVersion, Database &) override
    {
        // Noted before the work and before the throw, so a failing step is the last entry of the
        // log.
        m_log.calls.emplace_back(m_v, oldVersion);
        // There is no IF NOT EXISTS: a table left behind by a failed attempt would make the next
        // attempt fail here.
        m.connection().exec("CREATE TABLE step_" + std::to_string(m_v) + " (id INTEGER)");
        // Thrown after the table is made, so that there is a change to roll back. failAt is read
        // at this moment, which lets a test clear it between two openings.
        if (m_v == m_log.failAt)
            throw std::runtime_error("disk on fire");
    }

private:
    int m_v;
    StepLog &m_log;
};

// Wraps the real step to 51 so that its call is recorded too.
class Recorded51 final : public db::MigrationLogic {
public:
    explicit Recorded51(StepLog &log) : m_log(log) {}
    int version() const override { return 51; }
    void execute(db::SchemaMigrator &m, int oldVersion, Database &database) override
    {
        m_log.calls.emplace_back(51, oldVersion);
        db::MigrationLogic51().execute(m, oldVersion, database);
    }

private:
    StepLog &m_log;
};

// Gives a factory whose calls build a new list of steps, one for each version from 22 to 57
// without a gap, in ascending order. The step to 51 does its real work on colls_harv_plans; the
// others just leave their own table.
Database::StepsFactory stepsFor(StepLog &log)
{
    // Captures the log by reference, so a test may reset the log's contents but must keep the
    // object alive as long as the steps.
    return [&log] {
        db::MigrationSteps steps;
        for (int v = 22; v <= 50; ++v)
            steps.push_back(std::make_unique<RecordingStep>(v, log));
        steps.push_back(std::make_unique<Recorded51>(log));
        steps.push_back(std::make_unique<RecordingStep>(52, log));
        steps.push_back(std::make_unique<RecordingStep>(53, log));
        steps.push_back(std::make_unique<RecordingStep>(54, log));
        steps.push_back(std::make_unique<RecordingStep>(55, log));
        steps.push_back(std::make_unique<RecordingStep>(56, log));
        steps.push_back(std::make_unique<RecordingStep>(57, log));
        return steps;
    };
}

struct CapturedLog {
    QtMsgType type;
    QString category;
    QString message;
};
// A Qt message handler is a plain function with no place for user data, so the running test's
// vector is reached through this global.
std::vector<CapturedLog> *g_captured = nullptr;

void capture(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    // Without a running test the pointer is null and the message is dropped. While it is set,
    // messages go to the vector and are not passed on to the handler that was there before.
    if (g_captured)
        g_captured->push_back({type, QString::fromUtf8(ctx.category), msg});
}

class MigrationRunnerTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        g_captured = &m_logged;
        m_previousHandler = qInstallMessageHandler(capture);
        // The application log as the program keeps it, in a file of its own.
        m_log = std::make_unique<LogService>(m_clock, path(QStringLiteral("app.log")));
        m_log->baseInit();
    }
    // Undoes SetUp in reverse order: the log object goes while messages are still captured, then
    // the former handler returns, and the pointer is cleared last, before m_logged is destroyed
    // with the fixture.
    void TearDown() override
    {
        m_log.reset();
        qInstallMessageHandler(m_previousHandler);
        g_captured = nullptr;
    }

    QList<SysLogModel> logRecords() const { return LogService::getFullLog(path(QStringLiteral("app.log"))); }
    QList<SysLogModel> logRecordsStartingWith(const QString &prefix) const
    {
        QList<SysLogModel> found;
        for (const SysLogModel &r : logRecords())
            if (r.message.startsWith(prefix))
                found.append(r);
        return found;
    }

    // An older file: a harvest-plan table without the version-51 columns.
    QString makeFile(int version, const QString &name = QStringLiteral("old.sqlite"))
    {
        const QString file = path(name);
        auto conn = SqliteConnection::open(file);
        conn->exec("CREATE TABLE colls_harv_plans (id INTEGER NOT NULL PRIMARY KEY, name TEXT)");
        conn->exec("INSERT INTO colls_harv_plans (id, name) VALUES (1, 'plan')");
        conn->setUserVersion(version);
        return file;
    }

    // The two sending queues as an older build made them: the key columns
    // and `more` (each column with its comma before it).
    static void createQueues(SqliteConnection &conn, const std::string &more)
    {
        // With more empty the text ends in "create_timestamp INTEGER NOT NULL)"; with ", refusal
        // TEXT" it ends in "NOT NULL, refusal TEXT)". Without the leading comma the new column
        // would run into the declaration of create_timestamp.
        for (const char *queue : {"sys_sending_queue", "sys_sending_short_queue"})
            conn.exec(std::string("CREATE TABLE ") + queue
                      + " (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, doc_type INTEGER NOT NULL, "
                        "doc_local_id INTEGER NOT NULL, create_timestamp INTEGER NOT NULL"
                      + more + ")");
    }

    // Sorted by name, so the lists taken before and after an opening can be compared whole.
    static QStringList tables(const QString &file)
    {
        auto conn = SqliteConnection::open(file);
        QStringList names;
        db::Query q = conn->query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (q.next())
            names.append(q.text(0));
        return names;
    }
    // A new connection reads what was committed to the file, whatever the Database under test
    // holds in memory.
    static int storedVersion(const QString &file) { return SqliteConnection::open(file)->userVersion(); }

    std::vector<CapturedLog> m_logged;
    QtMessageHandler m_previousHandler = nullptr;
    SystemClock m_clock;
    std::unique_ptr<LogService> m_log;
};

// A step gets the version the file had when it was opened, not that of the step before it. From 30
// the calls are (31, 30), (32, 30) and so on to (57, 30), which is 27 steps; from 50 they are the
// 7 steps 51 to 57.
TEST_F(MigrationRunnerTest, eachStepFromTheStoredVersionOn_isGivenTheStoredVersion)
{
    struct Case {
        int stored;
        int firstStep;
    };
    // The file of version 10 starts at 22, the first step of the registry: versions 11 to 21 have
    // no step, and this does not stop the upgrade.
    for (const Case c : {Case{30, 31}, Case{10, 22}, Case{50, 51}}) {
        SCOPED_TRACE(c.stored);
        StepLog log;
        const QString file = makeFile(c.stored, QStringLiteral("v%1.sqlite").arg(c.stored));
        Database database(file, stepsFor(log));
        SqliteConnection &conn = database.connection();

        std::vector<std::pair<int, int>> expected;
        for (int v = c.firstStep; v <= 57; ++v)
            expected.emplace_back(v, c.stored);
        EXPECT_EQ(log.calls, expected);
        EXPECT_EQ(conn.userVersion(), 57);
        EXPECT_EQ(std::get<qint64>(conn.scalar("PRAGMA foreign_keys")), 1);
        db::SchemaMigrator m(conn);
        // The last two columns come from the real step to 51, which runs in all three cases.
        EXPECT_EQ(m.columnNames("colls_harv_plans"),
                  (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("serial_number_croprot"),
                               QStringLiteral("harv_material_name_ks")}));
    }
}

TEST_F(MigrationRunnerTest, currentFile_runsNoStep)
{
    StepLog log;
    const QString file = makeFile(57);
    Database database(file, stepsFor(log));
    EXPECT_EQ(database.connection().userVersion(), 57);
    EXPECT_TRUE(log.calls.empty());
    // The setting belongs to the connection and not to the file, so it has to be turned on even
    // when there is nothing to upgrade.
    EXPECT_EQ(std::get<qint64>(database.connection().scalar("PRAGMA foreign_keys")), 1);
}

TEST_F(MigrationRunnerTest, failingStep_logsAndLeavesTheFileAsItWas_untilTheCauseIsGone)
{
    StepLog log;
    log.failAt = 30;
    // From version 25 the steps 26 to 29 succeed and 30 throws, so five tables have been made by
    // the time of the failure.
    const QString file = makeFile(25);
    const QStringList before = tables(file);
    {
        Database database(file, stepsFor(log));
        try {
            database.connection();
            ADD_FAILURE() << "the opening succeeded";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "disk on fire");
        }
        EXPECT_FALSE(database.isOpen());
        // Steps after the failing one were not tried.
        ASSERT_FALSE(log.calls.empty());
        EXPECT_EQ(log.calls.back().first, 30);
    }
    // One severe record whose message is the version alone; the failure is in
    // the record's error fields.
    const QList<SysLogModel> severe = logRecordsStartingWith(QStringLiteral("Сбой в ходе миграции БД на"));
    ASSERT_EQ(severe.size(), 1);
    EXPECT_EQ(severe[0].level, QStringLiteral("SEVERE"));
    EXPECT_EQ(severe[0].message, QStringLiteral("Сбой в ходе миграции БД на 30"));
    EXPECT_EQ(severe[0].error, QStringLiteral("disk on fire"));
    EXPECT_EQ(severe[0].errorDescription, QStringLiteral("disk on fire"));
    // The failure also goes out as a critical Qt message, which capture() has collected.
    EXPECT_TRUE(std::any_of(m_logged.begin(), m_logged.end(), [](const CapturedLog &l) {
        return l.category == QStringLiteral("vellmora.db.migration") && l.type == QtCriticalMsg;
    }));

    EXPECT_EQ(storedVersion(file), 25);
    // None of the tables step_26 to step_30 is left: the finished steps are undone together with
    // the failing one.
    EXPECT_EQ(tables(file), before);

    // The next start, with the fault gone, upgrades from the same version.
    log = StepLog{};
    // The log was emptied in place, so the new factory writes to the same object, with failAt back
    // at 0.
    Database again(file, stepsFor(log));
    EXPECT_EQ(again.connection().userVersion(), 57);
    // Steps 26 to 29 run again, since their first run was undone.
    EXPECT_EQ(log.calls.front(), std::make_pair(26, 25));
}

TEST_F(MigrationRunnerTest, sameDatabase_triesTheOpeningAgainAfterAFailure)
{
    StepLog log;
    log.failAt = 40;
    const QString file = makeFile(39);
    Database database(file, stepsFor(log));
    EXPECT_THROW(database.connection(), std::runtime_error);
    log.failAt = 0;
    // The second run of step 40 can succeed only because its table from the first run is gone.
    EXPECT_EQ(database.connection().userVersion(), 57);
}

// A site that went back to an older build still reaches its unsent documents.
TEST_F(MigrationRunnerTest, newerFile_opensAsItIsWithOneWarningAndKeepsItsVersion)
{
    StepLog log;
    const QString file = makeFile(58);
    {
        Database database(file, stepsFor(log));
        SqliteConnection &conn = database.connection();
        EXPECT_EQ(std::get<qint64>(conn.scalar("PRAGMA foreign_keys")), 1);
        EXPECT_EQ(std::get<QString>(conn.scalar("SELECT name FROM colls_harv_plans WHERE id = 1")),
                  QStringLiteral("plan"));
    }
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(storedVersion(file), 58);
    const QList<SysLogModel> records = logRecords();
    // The warning is the sole record of this opening, and it names the stored version.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].level, QStringLiteral("WARNING"));
    EXPECT_TRUE(records[0].message.contains(QStringLiteral("58"))) << qPrintable(records[0].message);
}

TEST_F(MigrationRunnerTest, registryWithoutAStepOnTheWay_refusesTheUpgradeBeforeAnyStep)
{
    StepLog log;
    // The same registry as stepsFor() gives, but with no step to 40.
    const Database::StepsFactory withGap = [&log] {
        db::MigrationSteps steps;
        for (int v = 22; v <= 50; ++v)
            if (v != 40)
                steps.push_back(std::make_unique<RecordingStep>(v, log));
        steps.push_back(std::make_unique<Recorded51>(log));
        steps.push_back(std::make_unique<RecordingStep>(52, log));
        steps.push_back(std::make_unique<RecordingStep>(53, log));
        steps.push_back(std::make_unique<RecordingStep>(54, log));
        steps.push_back(std::make_unique<RecordingStep>(55, log));
        steps.push_back(std::make_unique<RecordingStep>(56, log));
        steps.push_back(std::make_unique<RecordingStep>(57, log));
        return steps;
    };
    // The way from 30 to 57 passes 40, so the gap counts for this file.
    const QString file = makeFile(30);
    const QStringList before = tables(file);
    {
        Database database(file, withGap);
        try {
            database.connection();
            ADD_FAILURE() << "the opening succeeded";
        } catch (const db::DatabaseOpenError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("версию 40"))) << qPrintable(e.message());
        }
    }
    // The way is checked as a whole first: steps 31 to 39 exist, and still none of them ran.
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(storedVersion(file), 30);
    EXPECT_EQ(tables(file), before);
    // No step ran, so no step failure is reported: the refusal says what it is.
    EXPECT_TRUE(logRecordsStartingWith(QStringLiteral("Сбой в ходе миграции БД на")).isEmpty());
    const QList<SysLogModel> refusal = logRecordsStartingWith(QStringLiteral("Файл базы данных"));
    ASSERT_EQ(refusal.size(), 1);
    EXPECT_EQ(refusal[0].level, QStringLiteral("SEVERE"));
    EXPECT_TRUE(refusal[0].message.contains(QStringLiteral("нет шага миграции на версию 40")))
        << qPrintable(refusal[0].message);

    // A gap below the stored version does not matter: a file of 45 upgrades.
    const QString later = makeFile(45, QStringLiteral("later.sqlite"));
    Database database(later, withGap);
    EXPECT_EQ(database.connection().userVersion(), 57);
    EXPECT_EQ(log.calls.front(), std::make_pair(46, 45));
}

TEST_F(MigrationRunnerTest, stepTo51_addsOnlyTheMissingColumn_andNeverFails)
{
    const QString half = makeFile(50, QStringLiteral("half.sqlite"));
    // One of the step's two columns is there already; adding it a second time would be an SQLite
    // error for a duplicate column.
    SqliteConnection::open(half)->exec("ALTER TABLE colls_harv_plans ADD COLUMN serial_number_croprot TEXT");
    {
        // Without a factory Database uses the program's own steps.
        Database database(half);
        db::SchemaMigrator m(database.connection());
        EXPECT_EQ(m.columnNames("colls_harv_plans").count(QStringLiteral("serial_number_croprot")), 1);
        EXPECT_EQ(m.columnNames("colls_harv_plans").count(QStringLiteral("harv_material_name_ks")), 1);
    }

    // A file of version 50 without the harvest-plan table: the step's
    // statements fail, their errors are dropped, and the file opens at 51
    // with its other tables as they were.
    const QString file = path(QStringLiteral("bare.sqlite"));
    {
        auto conn = SqliteConnection::open(file);
        conn->exec("CREATE TABLE something (id INTEGER)");
        conn->exec("INSERT INTO something (id) VALUES (7)");
        conn->setUserVersion(50);
    }
    {
        Database database(file);
        // The run ends at 51, so the version and the table list below show the effect of this step
        // alone.
        database.setUpgradeTarget(51);
        ASSERT_NO_THROW(database.connection());
        db::Query q = database.connection().query("SELECT id FROM something");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.int64(0), 7);
    }
    EXPECT_EQ(storedVersion(file), 51);
    EXPECT_EQ(tables(file), QStringList{QStringLiteral("something")});
}

// An entry of the long-term queue of an older file failed to send once: its
// request may have reached the server, ended when the entry was made. The
// short queue's entries were never tried.
TEST_F(MigrationRunnerTest, stepTo52_marksTheLongTermEntriesAsSentWithoutAnAnswer)
{
    const QString file = makeFile(51);
    {
        auto conn = SqliteConnection::open(file);
        // Neither queue has the attempt columns yet; the upgrade has to add them before it can
        // fill them in.
        createQueues(*conn, "");
        conn->exec("INSERT INTO sys_sending_queue (doc_type, doc_local_id, create_timestamp) "
                   "VALUES (13, 5, 1715335200)");
        conn->exec("INSERT INTO sys_sending_short_queue (doc_type, doc_local_id, create_timestamp) "
                   "VALUES (13, 6, 1715335300)");
    }
    Database database(file);
    SqliteConnection &conn = database.connection();
    // With no target set the file goes all the way to the current version, so the marks have to
    // survive the later steps too.
    EXPECT_EQ(conn.userVersion(), Database::kSchemaVersion);
    // Both times are taken from create_timestamp of the same row, 1715335200.
    EXPECT_EQ(std::get<qint64>(conn.scalar("SELECT attempt_timestamp FROM sys_sending_queue")), 1715335200);
    EXPECT_EQ(std::get<qint64>(conn.scalar("SELECT attempt_end_timestamp FROM sys_sending_queue")), 1715335200);
    EXPECT_TRUE(db::isNull(conn.scalar("SELECT attempt_timestamp FROM sys_sending_short_queue")));
    EXPECT_TRUE(db::isNull(conn.scalar("SELECT attempt_end_timestamp FROM sys_sending_short_queue")));
    // An older build kept no bodies: the rows stand for what was sent.
    EXPECT_TRUE(db::isNull(conn.scalar("SELECT attempt_bodies FROM sys_sending_queue")));
}

// An entry an older build marked keeps its mark; its end has no place in the
// sequence (every download of the new build comes after it) and no refusal.
TEST_F(MigrationRunnerTest, stepTo54_keepsTheMarksWithoutASequenceOrRefusal)
{
    const QString file = makeFile(53);
    {
        auto conn = SqliteConnection::open(file);
        createQueues(*conn, ", attempt_timestamp INTEGER, attempt_end_timestamp INTEGER, attempt_bodies TEXT");
        // The end is one second after the start, 1715335201 against 1715335200, so a value filled
        // in anew from create_timestamp would show.
        conn->exec("INSERT INTO sys_sending_queue (doc_type, doc_local_id, create_timestamp, attempt_timestamp, "
                   "attempt_end_timestamp, attempt_bodies) VALUES (13, 5, 1715335200, 1715335200, 1715335201, '[]')");
    }
    Database database(file);
    database.setUpgradeTarget(54);
    SqliteConnection &conn = database.connection();
    EXPECT_EQ(conn.userVersion(), 54);
    EXPECT_EQ(std::get<qint64>(conn.scalar("SELECT attempt_end_timestamp FROM sys_sending_queue")), 1715335201);
    EXPECT_TRUE(db::isNull(conn.scalar("SELECT attempt_sequence FROM sys_sending_queue")));
    EXPECT_TRUE(db::isNull(conn.scalar("SELECT refusal FROM sys_sending_queue")));
    db::SchemaMigrator m(conn);
    EXPECT_EQ(m.columnNames("sys_sending_short_queue").count(QStringLiteral("attempt_sequence")), 1);
    EXPECT_EQ(m.columnNames("sys_sending_short_queue").count(QStringLiteral("refusal")), 1);
}

TEST_F(MigrationRunnerTest, stepTo55_keepsTheMarksWithNoEndOfAnotherChange)
{
    const QString file = makeFile(54);
    {
        auto conn = SqliteConnection::open(file);
        createQueues(*conn, ", attempt_timestamp INTEGER, attempt_end_timestamp INTEGER, attempt_bodies TEXT, "
                            "attempt_sequence INTEGER, refusal TEXT");
        // This time the marked row sits in the short queue and has a sequence and a refusal of its
        // own, which the step must not clear.
        conn->exec("INSERT INTO sys_sending_short_queue (doc_type, doc_local_id, create_timestamp, attempt_timestamp, "
                   "attempt_end_timestamp, attempt_bodies, attempt_sequence, refusal) "
                   "VALUES (13, 5, 1715335200, 1715335200, 1715335201, '[]', 7, 'refused')");
    }
    Database database(file);
    database.setUpgradeTarget(55);
    SqliteConnection &conn = database.connection();
    EXPECT_EQ(conn.userVersion(), 55);
    EXPECT_EQ(std::get<qint64>(conn.scalar("SELECT attempt_sequence FROM sys_sending_short_queue")), 7);
    EXPECT_EQ(std::get<QString>(conn.scalar("SELECT refusal FROM sys_sending_short_queue")), QStringLiteral("refused"));
    EXPECT_TRUE(db::isNull(conn.scalar("SELECT other_change_end_timestamp FROM sys_sending_short_queue")));
    db::SchemaMigrator m(conn);
    EXPECT_EQ(m.columnNames("sys_sending_queue").count(QStringLiteral("other_change_end_timestamp")), 1);
}

TEST_F(MigrationRunnerTest, upgradeLeavingBrokenReferences_isRolledBack)
{
    const QString file = makeFile(50);
    {
        auto conn = SqliteConnection::open(file);
        conn->exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
        conn->exec("CREATE TABLE child (id INTEGER, parent_id INTEGER REFERENCES parent(id))");
    }
    // Adds a child whose parent_id 77 matches no row, as parent is empty, which breaks the
    // reference declared on child.
    struct Orphaning final : db::MigrationLogic {
        int version() const override { return 51; }
        void execute(db::SchemaMigrator &m, int, Database &) override
        {
            m.connection().exec("INSERT INTO child (id, parent_id) VALUES (1, 77)");
        }
    };
    Database database(file, [] {
        db::MigrationSteps steps;
        steps.push_back(std::make_unique<Orphaning>());
        return steps;
    });
    // Makes the single step sufficient: with 57 as the goal the registry would lack 52 to 57, and
    // the opening could fail for that reason instead.
    database.setUpgradeTarget(51);
    EXPECT_THROW(database.connection(), db::DatabaseOpenError);
    EXPECT_EQ(storedVersion(file), 50);
    // The table child is empty again, and scalar() gives null where the query has no row; with the
    // insert kept it would be 1.
    EXPECT_TRUE(db::isNull(SqliteConnection::open(file)->scalar("SELECT id FROM child")));
}

} // namespace
} // namespace vm::test
