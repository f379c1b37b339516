// SQLite's failures as a person at the window reads them: the Russian reason
// first, SQLite's own words after it, each failure made for real on a file.

#include "data/source/local/sqlite/sqlite_connection.h"
#include "temp_dir.h"
#include "utils/http_error.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace vm::test {
namespace {

using db::DbValue;
using db::SqliteConnection;

class SqliteFailureTest : public TempDirTest {};

// A case does its own set-up and its failing statement inside fail; the exception is then turned
// into text by errDescription(), where SQLite's words in brackets show which failure was really
// met.
TEST_F(SqliteFailureTest, eachFailureReadsItsRussianReasonBeforeSQLitesOwnWords)
{
    struct Case {
        const char *name;
        // Makes the file and returns the statement that fails on it.
        std::function<void(SqliteConnection &)> fail;
        QString expected;
    };
    const QString filler(3000, u'x');
    const std::vector<Case> cases{
        {"the disk full",
         [&](SqliteConnection &c) {
             c.exec("CREATE TABLE t (v TEXT)");
             // Caps the file at the pages it has now, so it cannot grow. The ten rows below hold
             // 30000 characters, more than the page of t has room for at 4096 bytes a page, and
             // one of the inserts fails.
             c.exec("PRAGMA max_page_count = " + std::to_string(std::get<qint64>(c.scalar("PRAGMA page_count"))));
             for (int i = 0; i < 10; ++i)
                 c.exec("INSERT INTO t (v) VALUES (?)", {DbValue(filler)});
         },
         QStringLiteral("Диск заполнен: документ не сохранён. Освободите место и повторите. (database or disk is full)")},
        {"the file read-only",
         [](SqliteConnection &c) {
             c.exec("CREATE TABLE t (v TEXT)");
             // Makes the connection refuse writes although the file itself could be written, which
             // gives SQLite's read-only error.
             c.exec("PRAGMA query_only = 1");
             c.exec("INSERT INTO t (v) VALUES ('a')");
         },
         QStringLiteral("База данных открыта только для чтения: изменения не сохранены "
                        "(attempt to write a readonly database)")},
        {"a row twice",
         [](SqliteConnection &c) {
             c.exec("CREATE TABLE t (v TEXT UNIQUE)");
             c.exec("INSERT INTO t (v) VALUES ('a')");
             c.exec("INSERT INTO t (v) VALUES ('a')");
         },
         QStringLiteral("Запись отклонена базой данных: нарушена целостность данных (UNIQUE constraint failed: t.v)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is also the file name, so the cases share no tables.
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".sqlite"));
        auto conn = SqliteConnection::open(file);
        try {
            c.fail(*conn);
            ADD_FAILURE() << "nothing failed";
        } catch (const db::SqliteError &e) {
            EXPECT_EQ(errDescription(e), c.expected);
            // make_exception_ptr copies the caught error under its static type SqliteError, so
            // both ways into errDescription() have to give the same text.
            EXPECT_EQ(errDescription(std::make_exception_ptr(e)), c.expected) << "the same as a caught failure";
        }
    }
}

// A file that is no database, and one whose table is damaged, read as such.
TEST_F(SqliteFailureTest, aDamagedFileReadsAsSuch)
{
    const QString notADatabase = path(QStringLiteral("notes.sqlite"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes of the letter n have no SQLite header at the start.
        f.write(QByteArray(8192, 'n'));
    }
    const QString damaged = path(QStringLiteral("damaged.sqlite"));
    {
        auto conn = SqliteConnection::open(damaged);
        conn->exec("CREATE TABLE t (v TEXT)");
        // 50 rows of 500 characters make 25000, about six pages of 4096 bytes, so the three pages
        // overwritten below lie within the file.
        for (int i = 0; i < 50; ++i)
            conn->exec("INSERT INTO t (v) VALUES (?)", {DbValue(QString(500, u'y'))});
    }
    {
        // The table's pages after the first overwritten.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Offset 4096 skips the first page with the file header and the schema: SQLite still
        // recognises the file and finds t, and the damage is met on reading its rows.
        ASSERT_TRUE(f.seek(4096));
        f.write(QByteArray(4096 * 3, char(0xA5)));
    }
    const std::vector<std::pair<QString, QString>> files{
        {notADatabase, QStringLiteral("Файл не является базой данных программы или повреждён (file is not a database)")},
        {damaged, QStringLiteral("База данных повреждена (database disk image is malformed)")}};
    for (const auto &[file, expected] : files) {
        SCOPED_TRACE(file.toStdString());
        // Opening, preparing and stepping are all inside the try, since the failure may come at
        // any of them.
        try {
            auto conn = SqliteConnection::open(file);
            db::Query q = conn->query("SELECT count(*) FROM t WHERE length(v) > 0");
            while (q.next()) {
            }
            ADD_FAILURE() << "the file was read";
        } catch (const db::SqliteError &e) {
            EXPECT_TRUE(e.isReadFailure());
            EXPECT_EQ(errDescription(e), expected);
        }
    }
}

} // namespace
} // namespace vm::test
