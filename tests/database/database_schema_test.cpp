/*
 * Checks the SQLite layer on real database files: the schema a new file receives, how rows and
 * texts survive storage, and which constraints the tables enforce. Each database test creates a
 * Database on a file of its own and works through the connection it hands out, mostly with the
 * typed insert and select helpers. The schema is compared from three sides: the text in
 * sqlite_master, a golden file of statements and the entity list in the code, so a change to a
 * table has to be made in all of them. The last test needs no database, as it only validates
 * insert forms.
 */
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/ml_57/schema_v57.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "data/source/local/sqlite/table_ops.h"
#include "data/source/local/sqlite/tables/doc_change_log.h"
#include "data/source/local/sqlite/tables/doc_mod_set_dreestr.h"
#include "data/source/local/sqlite/tables/doc_mod_tables.h"
#include "data/source/local/sqlite/tables/doc_new_dreestr.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr_reis.h"
#include "data/source/local/sqlite/tables/doc_new_inmove.h"
#include "data/source/local/sqlite/tables/doc_new_prod_income.h"
#include "data/source/local/sqlite/tables/sys_docnum_tables.h"
#include "data/source/local/sqlite/tables/sys_sending_queue.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using db::Database;
using db::DbValue;
using db::SqliteConnection;

struct MasterRow {
    QString type;
    QString name;
    QString sql;
};

// sqlite_master in creation order, SQLite's own objects left out.
std::vector<MasterRow> masterRows(SqliteConnection &conn)
{
    std::vector<MasterRow> rows;
    // In LIKE the underscore matches any single character, so every name starting with "sqlite"
    // and one more character is left out. This drops sqlite_sequence, which SQLite creates for
    // AUTOINCREMENT tables.
    db::Query q = conn.query("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
    while (q.next())
        rows.push_back({q.text(0), q.text(1), q.text(2)});
    return rows;
}

// Reads one statement per line, so a statement in the golden file may not be wrapped. The path is
// derived from __FILE__, which means the source tree must still be where it was at compile time.
QStringList goldenStatements()
{
    const QDir here = QFileInfo(QString::fromUtf8(__FILE__)).dir();
    QFile file(here.filePath(QStringLiteral("golden/v57_service_schema.sql")));
    // ASSERT can't be used in a function that returns a value. If the file can't be opened the
    // list comes back empty, and the caller's check for 16 statements stops the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

// The name an SQLite statement creates: the word after TABLE/INDEX, unquoted.
QString createdName(const QString &sql)
{
    const QStringList words = sql.split(QLatin1Char(' '));
    // Word 2 is the name only in the form CREATE TABLE name or CREATE INDEX name; with IF NOT
    // EXISTS it would be "IF". The golden lines can use the short form because SQLite leaves that
    // clause out of the text it keeps in sqlite_master.
    QString name = words.value(2);
    name.remove(QLatin1Char('"'));
    return name;
}

class DatabaseSchemaTest : public TempDirTest {};

TEST_F(DatabaseSchemaTest, newFile_holdsServiceTablesAndIndexesExactlyAsDeclared)
{
    Database database(path(QStringLiteral("new.sqlite")));
    // Constructing a Database doesn't open the file; the first call of connection() does, and
    // creates the schema with it.
    EXPECT_FALSE(database.isOpen());
    SqliteConnection &conn = database.connection();

    const std::vector<MasterRow> rows = masterRows(conn);
    std::map<QString, QString> sqlByName;
    std::vector<QString> order;
    for (const auto &r : rows) {
        sqlByName[r.name] = r.sql;
        order.push_back(r.name);
    }

    // Every golden statement is stored character for character, in the golden order.
    const QStringList golden = goldenStatements();
    ASSERT_EQ(golden.size(), 16);
    std::size_t lastPos = 0;
    for (const QString &expected : golden) {
        const QString name = createdName(expected);
        // Stops the test on an unknown name, which also guarantees that the search below finds a
        // position inside `order`.
        ASSERT_TRUE(sqlByName.count(name)) << qPrintable(name);
        EXPECT_EQ(sqlByName[name], expected);
        const auto pos = std::size_t(std::find(order.begin(), order.end(), name) - order.begin());
        // Positions must not go backwards, but gaps are allowed: the golden file covers only part
        // of the schema, and other entities may stand between its statements.
        EXPECT_GE(pos, lastPos) << qPrintable(name);
        lastPos = pos;
    }

    // Exactly the entities of the list, in its order.
    const auto entities = Database::allSchemaEntities();
    // Must be an ASSERT, since the loop below indexes `rows` by the positions of the entity list.
    ASSERT_EQ(rows.size(), entities.size());
    for (std::size_t i = 0; i < entities.size(); ++i) {
        EXPECT_EQ(rows[i].name, db::qstr(entities[i].sqlName));
        EXPECT_EQ(rows[i].type, entities[i].kind == db::SchemaEntity::Kind::Table ? QStringLiteral("table")
                                                                                 : QStringLiteral("index"));
    }

    EXPECT_EQ(conn.userVersion(), 57);
    // Foreign key enforcement is a setting of the connection and isn't stored in the file, so it
    // has to be switched on at each opening.
    EXPECT_EQ(std::get<qint64>(conn.scalar("PRAGMA foreign_keys")), 1);
}

TEST_F(DatabaseSchemaTest, createStatement_isComposedFromTheColumnList)
{
    // The composed statement has IF NOT EXISTS and a closing semicolon, neither of which is found
    // in the text SQLite stores. It can therefore not be compared with the golden lines directly.
    EXPECT_EQ(db::createTableSql(SysGlobalDocnumCursor::kDecl),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"sys_global_docnum_cursor\" (\"id\" INTEGER NOT NULL PRIMARY "
                             "KEY AUTOINCREMENT, \"doctype\" INTEGER NOT NULL, \"cur\" INTEGER NOT NULL);"));
    // A nullable column is written as name and type alone, without an explicit NULL.
    EXPECT_EQ(db::columnDefinitionSql(DocChangeLog::column(DocChangeLog::Col::docServerId)),
              QStringLiteral("\"doc_server_id\" INTEGER"));
}

TEST_F(DatabaseSchemaTest, entityList_followsTheCreationOrderOfTheServiceTables)
{
    QStringList names;
    for (const auto &e : Database::allSchemaEntities())
        names.append(db::qstr(e.sqlName));
    const QStringList service = {
        QStringLiteral("sys_docnum_reserve"), QStringLiteral("sys_docnum_cursor"),
        QStringLiteral("sys_global_docnum_reserve"), QStringLiteral("sys_global_docnum_cursor"),
        QStringLiteral("doc_mod_repaid_vsd"), QStringLiteral("sys_sending_queue"),
        QStringLiteral("sys_sending_short_queue"), QStringLiteral("doc_mod_hreestrreis_set_dreestr"),
        QStringLiteral("doc_mod_prod_income_set_dreestr"), QStringLiteral("doc_mod_inmove_set_dreestr"),
        QStringLiteral("doc_mod_introduce"), QStringLiteral("ix_doc_mod_introduce_doc"),
        QStringLiteral("doc_mod_doc_delete"), QStringLiteral("doc_mod_doc_update"),
        QStringLiteral("ix_doc_mod_update_doc"), QStringLiteral("doc_change_log")};
    // Starts below the first index, so that the strict comparison also accepts a service table at
    // position 0. Entities not listed here may lie between two names.
    qsizetype last = -1;
    for (const QString &s : service) {
        const qsizetype at = names.indexOf(s);
        ASSERT_GE(at, 0) << qPrintable(s);
        EXPECT_GT(at, last) << qPrintable(s);
        last = at;
    }
    EXPECT_EQ(names.last(), QStringLiteral("doc_change_log"));
}

TEST_F(DatabaseSchemaTest, reopenedFile_keepsItsRowsAndVersion)
{
    const QString file = path(QStringLiteral("keep.sqlite"));
    {
        // The inner block destroys the first Database before the file is opened again, so the rows
        // below come from the file and not from a connection still in use.
        Database database(file);
        db::insert(database.connection(),
                   SysSendingQueueCompanion::insert({.docType = 13, .docLocalId = 7,
                                                     .createTimestamp = DateTime::fromParts(2024, 3, 5, 10)}));
    }
    Database again(file);
    const auto rows = db::select<SysSendingQueue>(again.connection());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].docLocalId, 7);
    EXPECT_EQ(again.connection().userVersion(), 57);
}

// A text reads back as it was stored, a byte-order mark at its start (pasted
// with a name) included, through a column read and a whole row alike.
TEST_F(DatabaseSchemaTest, storedTexts_readBackAsTheyWereWritten)
{
    Database database(path(QStringLiteral("texts.sqlite")));
    SqliteConnection &conn = database.connection();
    conn.exec("CREATE TABLE texts (v TEXT)");
    const QString bom(QChar(0xFEFF));
    // Covers one mark, two marks, a mark alone, a mark inside the text, plain text and a null
    // string. QString() compares equal to an empty string, so the last case doesn't tell the two
    // apart, but std::get still requires the value to come back as text.
    const std::vector<QString> texts{bom + QStringLiteral("Иванов"), bom + bom + QStringLiteral("x"), bom,
                                     QStringLiteral("a") + bom + QStringLiteral("b"), QStringLiteral("Петров"),
                                     QString()};
    for (const QString &text : texts) {
        // Traced as hex because a byte-order mark is invisible when printed; a single one shows as
        // efbbbf.
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        conn.exec("DELETE FROM texts");
        conn.exec("INSERT INTO texts (v) VALUES (?)", {DbValue(text)});
        EXPECT_EQ(std::get<QString>(conn.scalar("SELECT v FROM texts")), text);
        db::Query q = conn.query("SELECT v FROM texts");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(0), text);
        EXPECT_EQ(std::get<QString>(q.row().at(0)), text);
    }
}

TEST_F(DatabaseSchemaTest, closedDatabase_refusesFurtherStatements)
{
    Database database(path(QStringLiteral("closed.sqlite")));
    // Opens the database first, so the test covers closing one that was in use. After close() a
    // further call throws instead of opening the file again.
    database.connection();
    database.close();
    EXPECT_THROW(database.connection(), std::logic_error);
}

TEST_F(DatabaseSchemaTest, linkTables_cascadeFromTheirDocumentsWithForeignKeysOn)
{
    Database database(path(QStringLiteral("fk.sqlite")));
    SqliteConnection &conn = database.connection();
    const DateTime t = DateTime::fromParts(2024, 1, 2, 3, 4, 5);
    // The documents the links name, with their required columns only.
    db::insert(conn, DocNewInmoveCompanion::insert({.id = 1, .status = 3, .docType = 4, .docDate = t,
                                                    .docPref = QStringLiteral("ВП"), .docNum = 1, .jurperson = 2,
                                                    .zskFrom = 3, .zskTo = 3, .workShift = 4, .userId = 5}));
    db::insert(conn, DocNewProdIncomeCompanion::insert({.id = 1, .status = 3, .docType = 3, .docDate = t,
                                                        .docPref = QStringLiteral("ПП"), .docNum = 1, .jurperson = 2,
                                                        .zsk = 3, .workShift = 4, .userId = 5}));
    db::insert(conn, DocNewDreestrCompanion::insert({.id = 5, .status = 3, .zskId = 3, .jurperson = 2, .docType = 9,
                                                     .docDate = t, .docPref = QStringLiteral("РВ"), .docNum = 1,
                                                     .docStatus = 0}));
    db::insert(conn, DocNewHreestrReisCompanion::insert({.id = 9, .status = 1, .zskId = 3, .jurperson = 2,
                                                         .dicmount = 6, .signAutoStstus = 0, .signNight = 0}));

    // Movement and trip links each get one row with registry 5 and one without; the income link
    // has only a row with it. The difference shows which rows a cascade reaches.
    db::insert(conn, DocModInmoveSetDreestrCompanion::insert({.docLocalId = 1, .dreestrLocalId = 5, .createTimestamp = t}));
    db::insert(conn, DocModInmoveSetDreestrCompanion::insert({.docLocalId = 1, .createTimestamp = t}));
    db::insert(conn, DocModProdIncomeSetDreestrCompanion::insert({.docLocalId = 1, .dreestrLocalId = 5, .createTimestamp = t}));
    db::insert(conn, DocModHreestrreisSetDreestrCompanion::insert({.hreestrReisLocalId = 9, .dreestrLocalId = 5, .timestamp = t}));
    // Names neither trip nor registry. SQLite doesn't check a NULL foreign key, so the row is
    // accepted and no cascade can remove it.
    db::insert(conn, DocModHreestrreisSetDreestrCompanion::insert({.timestamp = t}));

    // A link to a movement that does not exist is refused.
    EXPECT_THROW(db::insert(conn, DocModInmoveSetDreestrCompanion::insert({.docLocalId = 42, .createTimestamp = t})),
                 db::SqliteError);

    // Each link naming registry 5 goes with it: movement links drop from 2 to 1, income links from
    // 1 to 0, trip links from 2 to 1.
    conn.exec("DELETE FROM doc_new_dreestr WHERE id = 5");
    EXPECT_EQ(db::select<DocModInmoveSetDreestr>(conn).size(), 1u);   // the one without a registry stays
    EXPECT_EQ(db::select<DocModProdIncomeSetDreestr>(conn).size(), 0u);
    EXPECT_EQ(db::select<DocModHreestrreisSetDreestr>(conn).size(), 1u);

    conn.exec("DELETE FROM doc_new_inmove WHERE id = 1");
    // The link left over still named movement 1, so deleting that movement takes it as well.
    EXPECT_EQ(db::select<DocModInmoveSetDreestr>(conn).size(), 0u);
    EXPECT_EQ(db::select<DocModHreestrreisSetDreestr>(conn).size(), 1u);
}

TEST_F(DatabaseSchemaTest, queueIds_neverComeBackAfterADelete)
{
    Database database(path(QStringLiteral("queue.sqlite")));
    SqliteConnection &conn = database.connection();
    const DateTime t = DateTime::fromParts(2024, 1, 2);
    const qint64 a = db::insert(conn, SysSendingShortQueueCompanion::insert({.docType = 13, .docLocalId = 1, .createTimestamp = t}));
    const qint64 b = db::insert(conn, SysSendingShortQueueCompanion::insert({.docType = 13, .docLocalId = 2, .createTimestamp = t}));
    EXPECT_GT(b, a);
    // Deletes the highest id on purpose. A plain rowid table would hand out the highest remaining
    // id plus one, which is `b` again; AUTOINCREMENT remembers the highest id ever used and goes
    // on after it.
    db::deleteWhere<SysSendingShortQueue>(conn, "id = ?", {b});
    const qint64 c = db::insert(conn, SysSendingShortQueueCompanion::insert({.docType = 13, .docLocalId = 3, .createTimestamp = t}));
    EXPECT_GT(c, b);
}

TEST_F(DatabaseSchemaTest, globalNumbering_alwaysWritesKindZero_andCursorsAreRewrittenInPlace)
{
    Database database(path(QStringLiteral("num.sqlite")));
    SqliteConnection &conn = database.connection();
    db::insert(conn, globalDocnumReserveInsert(100, 1099));
    const qint64 id = db::insert(conn, globalDocnumCursorInsert(100));
    // Reusing the id makes the insert conflict with the existing row, which is replaced. So there
    // is still one cursor, with the same id, now at 250 instead of 100.
    db::insert(conn, globalDocnumCursorInsert(250, id), db::InsertMode::InsertOrReplace);
    const auto cursors = db::select<SysGlobalDocnumCursor>(conn);
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors[0].id, id);
    EXPECT_EQ(cursors[0].cur, 250);
    EXPECT_EQ(cursors[0].doctype, 0);
    EXPECT_EQ(db::select<SysGlobalDocnumReserve>(conn).at(0).doctype, 0);

    // A reserve whose max is below its min is stored as given; year stays NULL.
    db::insert(conn, SysDocnumReserveCompanion::insert({.doctype = 3, .docpref = QStringLiteral("ПР"), .min = 10, .max = 5}));
    const auto reserve = db::select<SysDocnumReserve>(conn).at(0);
    EXPECT_EQ(reserve.max, 5);
    EXPECT_FALSE(reserve.year.has_value());
    // With true a null field is left out, with false it is written as NULL. Only `year` is null
    // here, hence 5 columns against 6.
    EXPECT_EQ(reserve.toColumns(true).size(), 5u);
    EXPECT_EQ(reserve.toColumns(false).size(), 6u);
}

TEST(ServiceTablesTest, insertForms_reportExactlyTheMissingRequiredFields)
{
    const DateTime t = DateTime::fromParts(2024, 2, 3, 4, 5, 6);
    // Turns the failures into field names joined by commas, in the order they are reported; an
    // empty result means the form is complete. It also checks that each failure is for a missing
    // required value and nothing else.
    auto fields = [](const db::VerificationResult &failures) {
        QStringList out;
        for (const auto &f : failures) {
            EXPECT_EQ(f.reason, db::kReasonRequired);
            out.append(f.field);
        }
        return out.join(QLatin1Char(','));
    };
    struct Case {
        const char *name;
        QString missing;
        QString expected;
    };
    // Validation runs while this table is being built, so a wrong reason is reported before the
    // loop starts and without the case name. The cases expecting an empty string show that the
    // omitted fields, such as the local id of a deletion, are optional. The last one starts from
    // an empty change set, which gets past the compiler, and must name each required field in
    // order.
    const Case cases[] = {
        {"change log without build", fields(DocChangeLog::validateIntegrity(DocChangeLogCompanion::insert(
             {.userId = 1, .description = QStringLiteral("save"), .docId = 2, .docType = 13, .createTimestamp = t,
              .prevDocJson = QStringLiteral("{}"), .newDocJson = QStringLiteral("{}")}))),
         QStringLiteral("buildNumber")},
        {"change log complete, no server id, no stack", fields(DocChangeLog::validateIntegrity(DocChangeLogCompanion::insert(
             {.buildNumber = 121, .userId = 1, .description = QStringLiteral("save"), .docId = 2, .docType = 13,
              .createTimestamp = t, .prevDocJson = QStringLiteral("{}"), .newDocJson = QStringLiteral("{}")}))),
         QString()},
        {"repaid certificate without time", fields(DocModRepaidVsd::validateIntegrity(DocModRepaidVsdCompanion::insert({.docLocalId = 4}))),
         QStringLiteral("createTimestamp")},
        {"deletion without local id", fields(DocModDocDelete::validateIntegrity(DocModDocDeleteCompanion::insert(
             {.docType = 13, .docServerId = 9, .createTimestamp = t}))),
         QString()},
        {"reserve without prefix", fields(SysDocnumReserve::validateIntegrity(SysDocnumReserveCompanion::insert({.doctype = 3, .min = 1, .max = 9}))),
         QStringLiteral("docpref")},
        {"trip link without time", fields(DocModHreestrreisSetDreestr::validateIntegrity(DocModHreestrreisSetDreestrCompanion::insert({.dreestrId = 5}))),
         QStringLiteral("timestamp")},
        {"movement link without time", fields(DocModInmoveSetDreestr::validateIntegrity(DocModInmoveSetDreestrCompanion::insert({.docLocalId = 5}))),
         QStringLiteral("createTimestamp")},
        {"queue entry without kind", fields(SysSendingQueue::validateIntegrity(SysSendingQueueCompanion::insert({.docLocalId = 5, .createTimestamp = t}))),
         QStringLiteral("docType")},
        {"plain queue change set", fields(SysSendingShortQueue::validateIntegrity(SysSendingShortQueueCompanion{})),
         QStringLiteral("docType,docLocalId,createTimestamp")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.missing, c.expected) << c.name;
}

} // namespace
} // namespace vm::test
