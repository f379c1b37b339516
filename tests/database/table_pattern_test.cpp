/*
 * Checks on a real SQLite file how tables declared by a column list behave: verification, insert,
 * replace, select, text and JSON forms, equality and hashing. A table has two value types: the
 * Data struct is a whole row, where an empty optional means null, and the Companion is a change
 * set, where a column may be absent, present with null or present with a value. Insert and replace
 * treat these states in their own ways, and several tests turn on that. The last tests go to the
 * connection below: binding, transactions and savepoints.
 */
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "data/source/local/sqlite/table_macros_impl.h"
#include "data/source/local/sqlite/table_ops.h"
#include "data/source/local/sqlite/tables/doc_fgis_mercury.h"
#include "data/source/local/sqlite/tables/doc_mod_tables.h"
#include "temp_dir.h"
#include "utils/json.h"

#include <gtest/gtest.h>

// A table with every value type and both kinds of default, declared the way
// the program's tables are.
#define VM_COLUMNS_TEST_SAMPLE(COL)                                          \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                 \
    COL(docType, "doc_type", Int, "NOT NULL")                                \
    COL(weight, "weight", Real, "NOT NULL")                                  \
    COL(note, "note", Text, "")                                              \
    COL(grade, "grade", Int, "DEFAULT 5")                                    \
    COL(status, "status", Int, "NOT NULL DEFAULT (-1)")                      \
    COL(seenAt, "seen_at", DateTime, "")                                     \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL DEFAULT 1657007850")

namespace vm::test {
// The one column list yields TestSample with its kDecl, the row TestSampleData and the change set
// TestSampleCompanion. With InsertId::Optional an insert may give the id or leave it to SQLite.
VM_DECLARE_TABLE(TestSample, TestSampleData, "test_sample", InsertId::Optional, VM_COLUMNS_TEST_SAMPLE)
VM_DEFINE_TABLE(TestSample, VM_COLUMNS_TEST_SAMPLE)

namespace {

using db::DbValue;
using db::Slot;
using db::SqliteConnection;

class TablePatternTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_conn = SqliteConnection::open(path(QStringLiteral("t.sqlite")));
        db::SchemaMigrator m(*m_conn);
        m.createTable(TestSample::kDecl);
        // Just enough of a parent table: outcome_id refers to doc_new_outcome(id), and the valid
        // change sets below use 17.
        m_conn->exec("CREATE TABLE doc_new_outcome (id INTEGER PRIMARY KEY)");
        m_conn->exec("INSERT INTO doc_new_outcome (id) VALUES (17)");
        m.createTable(DocFgisMercury::kDecl);
    }
    SqliteConnection &conn() { return *m_conn; }
    // The table name goes into the text as it is, since SQLite cannot bind a name; the callers
    // pass literals.
    qint64 count(const char *table) { return std::get<qint64>(conn().scalar(std::string("SELECT count(*) FROM ") + table)); }

    std::unique_ptr<SqliteConnection> m_conn;
};

// Plain text parsing with no database. A column is required on insert if it is NOT NULL without a
// default and not a primary key: "NOT NULL" gives true, "NOT NULL DEFAULT 0" and "NOT NULL PRIMARY
// KEY" give false. The default comes out without its outer brackets, "(-1)" as "-1".
TEST(ColumnTraitsTest, derivedFromTheConstraintTextAlone)
{
    struct Case {
        const char *sql;
        const char *constraint;
        bool nullable, required, autoincrement, hasDefault;
        const char *defaultSql;
    };
    const Case cases[] = {
        {"id", "NOT NULL PRIMARY KEY AUTOINCREMENT", false, false, true, false, ""},
        {"id", "NOT NULL PRIMARY KEY", false, false, false, false, ""},
        {"doc_type", "NOT NULL", false, true, false, false, ""},
        {"server_id", "UNIQUE", true, false, false, false, ""},
        {"note", "", true, false, false, false, ""},
        {"sign_del", "NOT NULL DEFAULT 0", false, false, false, true, "0"},
        {"status", "NOT NULL DEFAULT (-1)", false, false, false, true, "-1"},
        {"change_timestamp", "NOT NULL DEFAULT 1657007850", false, false, false, true, "1657007850"},
        {"outcome_id", "NOT NULL REFERENCES doc_new_outcome(id)ON DELETE CASCADE", false, true, false, false, ""},
        {"dreestr_local_id", "REFERENCES doc_new_dreestr(id)ON DELETE CASCADE", true, false, false, false, ""},
    };
    for (const Case &c : cases) {
        const db::ColumnTraits t = db::deriveColumnTraits(c.constraint);
        SCOPED_TRACE(c.constraint);
        EXPECT_EQ(t.nullable, c.nullable);
        EXPECT_EQ(t.requiredOnInsert, c.required);
        EXPECT_EQ(t.autoincrement, c.autoincrement);
        EXPECT_EQ(t.hasDefault, c.hasDefault);
        EXPECT_EQ(t.defaultSql, std::string_view(c.defaultSql));
    }
}

// An absent value and a null that is present fail with different messages, and both are refused
// without a row being written. One exception collects the lines of all failing fields, so two
// missing columns give two lines.
TEST_F(TablePatternTest, verification_reportsEachFailingFieldInColumnOrder)
{
    struct Case {
        const char *name;
        DocFgisMercuryCompanion values;
        QString expectedLines;   // empty: verifies
    };
    const Case cases[] = {
        {"both required absent", DocFgisMercuryCompanion{},
         QStringLiteral("• outcomeId: This value was required, but isn't present\n"
                        "• regionalizationStatus: This value was required, but isn't present\n")},
        {"one required absent", DocFgisMercuryCompanion{.regionalizationStatus = 1},
         QStringLiteral("• outcomeId: This value was required, but isn't present\n")},
        {"present null in NOT NULL", DocFgisMercuryCompanion{.outcomeId = std::nullopt, .regionalizationStatus = 1},
         QStringLiteral("• outcomeId: This column is not nullable and doesn't have a default value. Null fields "
                        "thus can't be inserted.\n")},
        {"present null in a nullable column", DocFgisMercuryCompanion::insert({.outcomeId = 17, .regionalizationStatus = 1, .vsdUuid = std::nullopt}),
         QString()},
        {"insert form with the two required", DocFgisMercuryCompanion::insert({.outcomeId = 17, .regionalizationStatus = 1}),
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each case, since the valid cases add rows.
        const qint64 before = count("doc_fgis_mercury");
        if (c.expectedLines.isEmpty()) {
            // An empty result from validateIntegrity() has to go with an insert that succeeds and
            // adds one row.
            EXPECT_TRUE(DocFgisMercury::validateIntegrity(c.values).empty());
            EXPECT_NO_THROW(db::insert(conn(), c.values));
            EXPECT_EQ(count("doc_fgis_mercury"), before + 1);
            continue;
        }
        try {
            db::insert(conn(), c.values);
            ADD_FAILURE() << "insert accepted";
        } catch (const db::InvalidDataException &e) {
            // The message quotes the whole change set through its toString(), so a change there
            // also changes this text.
            EXPECT_EQ(e.message(), QStringLiteral("Sorry, ") + c.values.toString()
                                       + QStringLiteral(" cannot be used for that because: \n") + c.expectedLines);
            EXPECT_TRUE(e.toString().startsWith(QStringLiteral("InvalidDataException: Sorry, DocFgisMercuryCompanion(")));
        }
        EXPECT_EQ(count("doc_fgis_mercury"), before);
    }
}

TEST_F(TablePatternTest, insertedMinimalChangeSet_leavesOtherColumnsNullAndTakesTheAssignedId)
{
    // No id is given, so SQLite picks one and insert() returns it; the row is then looked up by
    // that number.
    const qint64 id = db::insert(conn(), DocFgisMercuryCompanion::insert({.outcomeId = 17, .regionalizationStatus = 1}));
    const auto row = db::selectOne<DocFgisMercury>(conn(), "WHERE id = ?", {id});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id, id);
    EXPECT_FALSE(row->vsdUuid);
    EXPECT_FALSE(row->vsdDocDate);
    EXPECT_FALSE(row->vsdStatus);
}

// A null in a row means two things. insert() leaves the column out, so grade takes its DEFAULT 5;
// replace() writes the null over it.
TEST_F(TablePatternTest, rowInsertTakesDefaultsForNulls_butWholeRowReplacementWritesNull)
{
    TestSampleData row{.id = 0, .docType = 1, .weight = 2.5, .note = std::nullopt, .grade = std::nullopt,
                       .status = 3, .seenAt = std::nullopt, .changeTimestamp = DateTime::fromParts(2024, 1, 1)};
    const qint64 id = db::insert(conn(), TestSampleData{.id = 7, .docType = 1, .weight = 2.5, .status = 3,
                                                         .changeTimestamp = row.changeTimestamp});
    EXPECT_EQ(id, 7);
    EXPECT_EQ(std::get<qint64>(conn().scalar("SELECT grade FROM test_sample WHERE id = 7")), 5);

    row.id = 7;
    ASSERT_TRUE(db::replace(conn(), row));
    EXPECT_TRUE(db::isNull(conn().scalar("SELECT grade FROM test_sample WHERE id = 7")));
}

TEST_F(TablePatternTest, replacementFromChangeSet_writesDefaultsForAbsentDefaultedColumnsOnly)
{
    // The row starts with status 9 and a date of 2024 so that the reset to the defaults shows,
    // while grade has held its default 5 from the start.
    db::insert(conn(), TestSampleCompanion::insert({.id = 3, .docType = 1, .weight = 1.0,
                                                    .note = QStringLiteral("kept"), .status = 9,
                                                    .changeTimestamp = DateTime::fromParts(2024, 5, 6)}));
    ASSERT_TRUE(db::replace(conn(), TestSampleCompanion{.id = 3, .docType = 2, .weight = 4.0}));
    const auto row = db::select<TestSample>(conn()).at(0);
    EXPECT_EQ(row.docType, 2);
    EXPECT_EQ(row.note, QStringLiteral("kept"));   // no default: keeps its value
    EXPECT_EQ(row.status, -1);                      // "NOT NULL DEFAULT (-1)"
    EXPECT_EQ(row.grade, 5);
    EXPECT_EQ(row.changeTimestamp.microsecondsSinceEpoch(), 1657007850LL * 1000000);   // 2022-07-05 07:57:30 UTC

    // No row with id 99 exists, which is reported as false and not as an exception; a change set
    // with no id at all is invalid, as there is no row to look for.
    EXPECT_FALSE(db::replace(conn(), TestSampleCompanion{.id = 99, .docType = 2, .weight = 4.0}));
    EXPECT_THROW(db::replace(conn(), TestSampleCompanion{.docType = 2, .weight = 4.0}), db::InvalidDataException);
}

// The file keeps whole seconds and JSON milliseconds, so the JSON form of a row can change once it
// has been stored. The cut goes towards zero: -1500000 microseconds become -1 second and not -2,
// and -500000 become 0.
TEST_F(TablePatternTest, dateTimes_storeWholeSecondsCutTowardsZero_andJsonCountsMilliseconds)
{
    struct Case {
        qint64 us;
        qint64 stored;       // seconds in the file
        qint64 jsonBefore;   // milliseconds of the value given
        qint64 jsonAfter;    // milliseconds read back
    };
    // fromParts() works in local time unless told otherwise, so the number depends on the
    // machine's zone; the expectations are therefore derived from it.
    const qint64 noon = DateTime::fromParts(2024, 3, 5, 12, 0, 0).microsecondsSinceEpoch();
    const Case cases[] = {
        {noon + 999000, noon / 1000000, noon / 1000 + 999, noon / 1000},
        {noon + 900000, noon / 1000000, noon / 1000 + 900, noon / 1000},
        {-1500000, -1, -1500, -1000},
        {-500000, 0, -500, 0},
        {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.us);
        // The cases all use id 1, so the previous row has to go first.
        conn().exec("DELETE FROM test_sample");
        const DateTime t = DateTime::fromMicrosecondsSinceEpoch(c.us);
        const TestSampleData given{.id = 1, .docType = 1, .weight = 0.0, .status = 0, .seenAt = t, .changeTimestamp = t};
        EXPECT_EQ(given.toJson()["seen_at"].get<qint64>(), c.jsonBefore);
        db::insert(conn(), given);
        EXPECT_EQ(std::get<qint64>(conn().scalar("SELECT seen_at FROM test_sample")), c.stored);
        const auto back = db::select<TestSample>(conn()).at(0);
        EXPECT_EQ(back.toJson()["seen_at"].get<qint64>(), c.jsonAfter);
        // The stored seconds carry no zone, and a value read back is a local time.
        EXPECT_FALSE(back.seenAt->isUtc());
    }
}

// Strings stand without quotes or escapes, even with commas and quotes inside, so the text is for
// people and cannot be parsed back reliably. Reals keep a decimal part (12.0), and a Z marks UTC
// times.
TEST_F(TablePatternTest, textForms_followColumnOrderWithPlainValues)
{
    const DocFgisMercuryData row{.id = 3, .outcomeId = 17, .regionalizationStatus = 1, .vsdStatus = 0};
    EXPECT_EQ(row.toString(),
              QStringLiteral("DocFgisMercuryData(id: 3, outcomeId: 17, regionalizationStatus: 1, vsdUuid: null, "
                             "vsdDocDate: null, prodactionCargoPointId: null, prodactionDate: null, "
                             "materialArticulNumber: null, vsdStatus: 0)"));
    EXPECT_EQ(DocFgisMercuryCompanion::insert({.outcomeId = 17, .regionalizationStatus = 1}).toString(),
              QStringLiteral("DocFgisMercuryCompanion(id: Value.absent(), outcomeId: Value(17), regionalizationStatus: "
                             "Value(1), vsdUuid: Value.absent(), vsdDocDate: Value.absent(), prodactionCargoPointId: "
                             "Value.absent(), prodactionDate: Value.absent(), materialArticulNumber: Value.absent(), "
                             "vsdStatus: Value.absent())"));
    const TestSampleData sample{.id = 1, .docType = 2, .weight = 12.0, .note = QStringLiteral("a, \"b\""),
                                .grade = std::nullopt, .status = -1,
                                .seenAt = DateTime::fromParts(2024, 3, 5, 14, 7, 9, 120),
                                .changeTimestamp = DateTime::fromParts(2022, 7, 5, 7, 57, 30, 0, 0, true)};
    EXPECT_EQ(sample.toString(),
              QStringLiteral("TestSampleData(id: 1, docType: 2, weight: 12.0, note: a, \"b\", grade: null, status: -1, "
                             "seenAt: 2024-03-05 14:07:09.120, changeTimestamp: 2022-07-05 07:57:30.000Z)"));
    // Sections are counted from 0 and split at ", ", so index 3 is the fourth field, note.
    // Value(null) sets it apart from Value.absent().
    EXPECT_EQ(TestSampleCompanion{.note = std::nullopt}.toString().section(QStringLiteral(", "), 3, 3),
              QStringLiteral("note: Value(null)"));
}

TEST_F(TablePatternTest, jsonForm_keysBySqlNameInColumnOrder_nullsIncluded)
{
    const DocModIntroduceData row{.id = 1, .docType = 13, .docLocalId = 4, .introduceDirection = 1,
                                  .createTimestamp = DateTime::fromMillisecondsSinceEpoch(1700000000123)};
    const Json j = row.toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    // The keys are in declaration order and not sorted, so the Json type has to preserve the order
    // of insertion; error is listed although it is null.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "doc_type", "doc_local_id", "introduce_direction", "error",
                                              "sending_timestamp", "create_timestamp"}));
    EXPECT_TRUE(j["error"].is_null());
    // The row never went through the file, so the 123 milliseconds are still there.
    EXPECT_EQ(j["create_timestamp"].get<qint64>(), 1700000000123);
    // A whole number in a real column must keep its .0 in the JSON text, or it would read as an
    // integer.
    EXPECT_EQ(TestSampleData{.weight = 25340.0}.toJson().dump().find("\"weight\":25340.0") != std::string::npos, true);
}

TEST_F(TablePatternTest, toColumns_leavesNullsOutOnlyWhenAsked)
{
    // docLocalId and error are left empty; they are the two names by which the lists below differ.
    const DocModDocDeleteData row{.id = 1, .docType = 13, .docServerId = 99, .createTimestamp = DateTime()};
    auto names = [](const db::ColumnValues &values) {
        QStringList out;
        for (const auto &v : values)
            out.append(db::qstr(v.name));
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(names(row.toColumns(true)), QStringLiteral("id,doc_type,doc_server_id,create_timestamp"));
    EXPECT_EQ(names(row.toColumns(false)), QStringLiteral("id,doc_type,doc_server_id,doc_local_id,error,create_timestamp"));
    const auto companion = DocModDocDeleteCompanion::insert({.docType = 13, .docServerId = 99, .createTimestamp = DateTime()});
    // A change set leaves out what is absent, here id, doc_local_id and error, without being
    // asked.
    EXPECT_EQ(names(companion.toColumns()), QStringLiteral("doc_type,doc_server_id,create_timestamp"));
}

TEST_F(TablePatternTest, reading_failsOnValuesTheColumnCannotTake)
{
    struct Case {
        const char *name;
        const char *insert;
        bool fails;
    };
    const Case cases[] = {
        {"NULL in NOT NULL", "INSERT INTO test_sample (id, doc_type, weight, status, change_timestamp) VALUES (1, NULL, 1, 0, 0)", true},
        {"digits text in an int column", "INSERT INTO test_sample (id, doc_type, weight, status, change_timestamp) VALUES (1, ' 42', 1, 0, 0)", false},
        {"letters in an int column", "INSERT INTO test_sample (id, doc_type, weight, status, change_timestamp) VALUES (1, 'x4', 1, 0, 0)", true},
        {"text in a real column", "INSERT INTO test_sample (id, doc_type, weight, status, change_timestamp) VALUES (1, 1, 'heavy', 0, 0)", true},
        {"integer in a real column", "INSERT INTO test_sample (id, doc_type, weight, status, change_timestamp) VALUES (1, 1, 3, 0, 0)", false},
        {"date-time out of range", "INSERT INTO test_sample (id, doc_type, weight, status, change_timestamp) VALUES (1, 1, 1, 0, 9000000000000000)", true},
    };
    // Build the table without constraints so that any stored value can be planted.
    conn().exec("DROP TABLE test_sample");
    // Columns without a type have no affinity, so '42' stays text in the file; under INTEGER
    // SQLite would turn it into a number before the reader saw it.
    conn().exec("CREATE TABLE test_sample (id, doc_type, weight, note, grade, status, seen_at, change_timestamp)");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM test_sample");
        conn().exec(c.insert);
        // Reading is lenient where the value converts and strict elsewhere: ' 42' passes as an int
        // and 3 as a real, while 'x4', 'heavy' and a null in doc_type fail. 9000000000000000
        // seconds would be 9e21 microseconds, beyond what qint64 holds.
        if (c.fails)
            EXPECT_THROW(db::select<TestSample>(conn()), db::RowReadError);
        else
            EXPECT_NO_THROW(db::select<TestSample>(conn()));
    }
    conn().exec("DELETE FROM test_sample");
    conn().exec("INSERT INTO test_sample (id, doc_type, weight, status, change_timestamp) VALUES (1, '42', 3, 0, 0)");
    const auto row = db::select<TestSample>(conn()).at(0);
    EXPECT_EQ(row.docType, 42);
    EXPECT_EQ(row.weight, 3.0);
    EXPECT_FALSE(row.note);
}

TEST(TableValuesTest, equalityAndHash_coverEveryFieldAndNothingElse)
{
    const DocFgisMercuryData a{.id = 3, .outcomeId = 17, .regionalizationStatus = 1};
    DocFgisMercuryData b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.vsdStatus = 0;
    EXPECT_NE(a, b);   // null and not null differ

    const DateTime t = DateTime::fromMillisecondsSinceEpoch(1000);
    // Both are the same instant; being local or UTC counts as part of the value.
    EXPECT_NE((DocModRepaidVsdData{.createTimestamp = t}), (DocModRepaidVsdData{.createTimestamp = t.toUtc()}));

    const auto c1 = DocModRepaidVsdCompanion::insert({.docLocalId = 5, .createTimestamp = t});
    const auto c2 = DocModRepaidVsdCompanion::insert({.docLocalId = 5, .createTimestamp = t});
    EXPECT_EQ(c1, c2);
    EXPECT_EQ(qHash(c1), qHash(c2));
    // An absent createTimestamp differs from a present one.
    EXPECT_NE(c1, (DocModRepaidVsdCompanion{.docLocalId = 5}));

    // Two table objects of one class are equal and hash alike; the hash still tells two different
    // tables apart.
    EXPECT_EQ(DocFgisMercury(), DocFgisMercury());
    EXPECT_EQ(qHash(DocFgisMercury()), qHash(DocFgisMercury()));
    EXPECT_NE(qHash(DocFgisMercury()), qHash(DocModRepaidVsd()));
}

TEST_F(TablePatternTest, binding_refusesSeveralStatementsAndMiscountedValues)
{
    // Had DROP TABLE run, the count below would fail for want of the table.
    EXPECT_THROW(conn().exec("DELETE FROM test_sample; DROP TABLE test_sample"), db::SqliteError);
    // One placeholder and no value: SQLite itself would take the unbound one as null in silence.
    EXPECT_THROW(conn().exec("SELECT ?", {}), db::SqliteError);
    // Blank text after the last semicolon is no second statement.
    EXPECT_NO_THROW(conn().exec("SELECT 1;  \n"));
    EXPECT_EQ(count("test_sample"), 0);
    // A value that looks like SQL stays a value.
    db::insert(conn(), TestSampleCompanion::insert({.docType = 1, .weight = 1.0,
                                                    .note = QStringLiteral("x'); DROP TABLE test_sample; --"),
                                                    .changeTimestamp = DateTime()}));
    EXPECT_EQ(db::select<TestSample>(conn()).at(0).note, QStringLiteral("x'); DROP TABLE test_sample; --"));
}

TEST_F(TablePatternTest, transactionsAndSavepoints_rollBackUnlessCommitted)
{
    // Adds a row that is known by its type number, so the list at the end tells which scopes were
    // kept.
    const auto add = [&](qint64 type) {
        db::insert(conn(), TestSampleCompanion::insert({.docType = type, .weight = 1.0, .changeTimestamp = DateTime()}));
    };
    {
        db::Transaction outer(conn());
        add(1);
        {
            // A Transaction inside another one works as a savepoint; leaving the block without
            // commit() undoes 2 and leaves 1 untouched.
            db::Transaction inner(conn());
            add(2);
        }   // savepoint rolled back
        {
            db::Transaction inner(conn());
            add(3);
            // Keeps 3 within the outer transaction; it reaches the file with outer.commit().
            inner.commit();
        }
        outer.commit();
    }
    {
        db::Transaction dropped(conn());
        add(4);
    }
    QList<qint64> types;
    for (const auto &r : db::select<TestSample>(conn(), "ORDER BY id"))
        types.append(r.docType);
    // 2 went with its savepoint and 4 with its transaction.
    EXPECT_EQ(types, (QList<qint64>{1, 3}));

    // A batch stops at its first invalid element and keeps nothing of it.
    const std::vector<TestSampleCompanion> batch = {
        TestSampleCompanion::insert({.docType = 5, .weight = 1.0, .changeTimestamp = DateTime()}),
        TestSampleCompanion{.docType = 6},
    };
    // The second element has no weight, which is required. The first was valid, yet its insert is
    // undone as well, so the two rows from before remain.
    EXPECT_THROW(db::insertAll(conn(), batch), db::InvalidDataException);
    EXPECT_EQ(count("test_sample"), 2);
}

} // namespace
} // namespace vm::test
