// The numbering tables: cursors written by insert-or-replace, ranges read in
// order of their first number, the global pair always of box numbers.

#include "data_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Checks how the facade stores number cursors and number reserves, both per document type and
// global. Cursors are written by id: an id below 1 adds a row, while a given id replaces its row
// or creates it. Reserves are added as new rows and come back sorted by their first number. Where
// the facade's own reads cannot show what a row holds, the tests use SQL on the second connection.
class DocnumTest : public RepositoryTest {};

// Kind, prefix and year are the same by default, so two cursors from here differ just in id and
// current number.
DocnumCursorModel cursor(qint64 id, qint64 cur, std::optional<qint64> year = 2024)
{
    return {.id = id, .doctype = 13, .docpref = QStringLiteral("ОТ"), .cur = cur, .year = year};
}

TEST_F(DocnumTest, cursorWithoutStoredId_isAddedBesideTheOthers)
{
    repo->addOrReplaceDocnumCursor(cursor(-1, 10));
    repo->addOrReplaceDocnumCursor(cursor(0, 20));
    const QList<DocnumCursorModel> all = repo->getDocnumCursorList();
    ASSERT_EQ(all.size(), 2);
    // Both -1 and 0 mean not stored yet. Neither may reach the table as a real id, or the next
    // unsaved cursor would replace that row.
    EXPECT_GE(all[0].id, 1);
    EXPECT_NE(all[0].id, all[1].id);
    // The same kind, prefix and year twice: nothing in the table forbids it.
    EXPECT_EQ(all[0], cursor(all[0].id, 10));
    EXPECT_EQ(all[1], cursor(all[1].id, 20));
}

TEST_F(DocnumTest, cursorWithStoredId_replacesTheWholeRowEmptyYearIncluded)
{
    repo->addOrReplaceDocnumCursor(cursor(-1, 10));
    repo->addOrReplaceDocnumCursor(cursor(-1, 50));
    const qint64 id = repo->getDocnumCursorList().front().id;

    // The empty year has to overwrite the stored 2024; an update that skipped empty fields would
    // leave the old year behind.
    repo->addOrReplaceDocnumCursor(
        {.id = id, .doctype = 4, .docpref = QStringLiteral("ВП"), .cur = 11, .year = std::nullopt});

    const QList<DocnumCursorModel> all = repo->getDocnumCursorList();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], (DocnumCursorModel{.id = id, .doctype = 4, .docpref = QStringLiteral("ВП"), .cur = 11}));
    EXPECT_EQ(all[1].cur, 50);
}

TEST_F(DocnumTest, cursorWithAnIdNoRowHas_isMadeWithThatId)
{
    // The table is empty, so an id chosen by the database would be 1; getting 7 back shows that
    // the given id was kept.
    repo->addOrReplaceDocnumCursor(cursor(7, 3));
    EXPECT_EQ(repo->getDocnumCursorList(), QList<DocnumCursorModel>{cursor(7, 3)});
}

TEST_F(DocnumTest, reserves_getNewIdsAndComeInOrderOfTheirFirstNumber)
{
    // Insertion order is 500, 100, 300, so sorting by id would put 500 first. The shared id 42
    // must be ignored: used as it is, it would make the three rows clash.
    for (qint64 min : {500, 100, 300})
        repo->addDocnumReserve(
            {.id = 42, .doctype = 3, .docpref = QStringLiteral("П"), .min = min, .max = min + 99, .year = 2024});

    const QList<DocnumReserveModel> all = repo->getDocnumReserveList();
    ASSERT_EQ(all.size(), 3);
    QList<qint64> mins;
    for (const DocnumReserveModel &r : all) {
        mins.append(r.min);
        EXPECT_NE(r.id, 42);
        EXPECT_EQ(r.max, r.min + 99);
        EXPECT_EQ(r.docpref, QStringLiteral("П"));
        EXPECT_EQ(r.year, 2024);
    }
    EXPECT_EQ(mins, (QList<qint64>{100, 300, 500}));
}

TEST_F(DocnumTest, globalReserve_isStoredAsBoxNumbersAndOrderedByFirstNumber)
{
    repo->addGlobalDocnumReserve({.id = 42, .min = 2000, .max = 2999});
    repo->addGlobalDocnumReserve({.id = 42, .min = 1000, .max = 1999});
    // The model leaves the type out, so SQL is used to see that 0, the box number type, was really
    // written.
    EXPECT_EQ(count("SELECT count(*) FROM sys_global_docnum_reserve WHERE doctype = 0"), 2);
    const QList<GlobalDocnumReserveModel> all = repo->getGlobalDocnumReserveList();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].min, 1000);
    EXPECT_EQ(all[1].max, 2999);
    EXPECT_NE(all[0].id, 42);
}

TEST_F(DocnumTest, globalCursor_replacedByIdAndReadAsBoxNumbersWhateverTheRowHolds)
{
    repo->addOrReplaceGlobalDocnumCursor({.id = -1, .cur = 5});
    const qint64 id = repo->getGlobalDocnumCursorList().front().id;
    repo->addOrReplaceGlobalDocnumCursor({.id = id, .cur = 6});
    // The facade writes type 0, so a row of type 9 has to be made by hand. The read does not
    // filter by type, and the row still turns up in the list.
    raw().exec("INSERT INTO sys_global_docnum_cursor (doctype, cur) VALUES (9, 100)");

    const QList<GlobalDocnumCursorModel> all = repo->getGlobalDocnumCursorList();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], (GlobalDocnumCursorModel{.id = id, .doctype = GlobalDocTypes::boxNumbers, .cur = 6}));
    EXPECT_EQ(all[1].cur, 100);
    // count() returns whatever integer the query selects; here that is the type stored in the row,
    // 0, and not a number of rows.
    EXPECT_EQ(count("SELECT doctype FROM sys_global_docnum_cursor WHERE id = ?", {id}), 0);
}

TEST_F(DocnumTest, removals_deleteOnlyTheGivenIdsOfTheirTable)
{
    repo->addOrReplaceDocnumCursor(cursor(1, 1));
    repo->addOrReplaceDocnumCursor(cursor(2, 2));
    repo->addDocnumReserve({.doctype = 3, .docpref = QStringLiteral("П"), .min = 1, .max = 9});
    repo->addOrReplaceGlobalDocnumCursor({.id = 1, .cur = 1});
    repo->addGlobalDocnumReserve({.min = 1, .max = 9});

    // 77 matches no row and is ignored. Below, id 2 is removed from the global cursors, which have
    // no such row, while the ordinary cursor 2 must survive; a removal aimed at the wrong table
    // would show.
    repo->removeDocnumCursorList({1, 77});
    repo->removeDocnumReserveList({});
    repo->removeGlobalDocnumCursorList({2});
    repo->removeGlobalDocnumReserveList({repo->getGlobalDocnumReserveList().front().id});

    EXPECT_EQ(repo->getDocnumCursorList(), QList<DocnumCursorModel>{cursor(2, 2)});
    EXPECT_EQ(repo->getDocnumReserveList().size(), 1);
    EXPECT_EQ(repo->getGlobalDocnumCursorList().size(), 1);
    EXPECT_TRUE(repo->getGlobalDocnumReserveList().isEmpty());
}

TEST_F(DocnumTest, rowWithNullInARequiredColumn_failsTheRead)
{
    // A damaged file: a table rebuilt without the column's constraint.
    raw().exec("DROP TABLE sys_docnum_reserve");
    raw().exec("CREATE TABLE sys_docnum_reserve (id INTEGER PRIMARY KEY, doctype INTEGER, docpref TEXT, "
               "min INTEGER, max INTEGER, year INTEGER)");
    raw().exec("INSERT INTO sys_docnum_reserve (doctype, docpref, min, max) VALUES (3, NULL, 1, 2)");
    // The whole read fails on the one damaged row; the row is neither skipped nor given an empty
    // prefix.
    EXPECT_THROW(repo->getDocnumReserveList(), db::RowReadError);
}

} // namespace
} // namespace vm::test
