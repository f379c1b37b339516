/*
 * Checks how WpSysStore hands out document numbers from reserves, which are ranges of allowed
 * numbers, and cursors, which hold the next number to give. Asking for a number does not consume
 * it; toNextNum() or toNextGlobalNum() moves the cursor past a used one and drops spent reserves.
 * Numbers already carried by local documents or boxes are skipped, and running out is reported as
 * a StoreError. The store works on lists loaded by reload(), so rows written directly to the
 * repository need a reload before the store is asked.
 */
#include "domain/store/store_error.h"
#include "domain/store/wp_sys_store.h"

#include "data/data_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The document kinds and the test documents must carry the same type values, since reserves,
// cursors and documents are matched by them.
constexpr qint64 kInmoveType = 51;
constexpr qint64 kDreestrType = 52;

// Seeds one kind numbered continuously and one numbered by year. Each test adds its reserves and
// cursors and then calls reload() itself.
class WpSysStoreTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        repo->addDocs({kind(1, kInmoveType, "ВП", numbering_kind::inmove(), false),
                       kind(2, kDreestrType, "РВ", numbering_kind::dreestr(), true)});
        // The deleters do nothing because the fixture keeps ownership of the repository and the
        // clock. These pointers only lend them to the store, so it must not outlive the fixture.
        shared = std::shared_ptr<WpCollectionsRepository>(repo.get(), [](auto *) {});
        sharedClock = std::shared_ptr<const Clock>(&clock, [](auto *) {});
        store = std::make_unique<WpSysStore>(shared, nullptr, nullptr, sharedClock);
    }

    // unitName is the text that getInfo() searches by, and signYearly decides whether cursors and
    // used numbers are counted per year.
    static collections::DocModel kind(qint64 id, qint64 doctype, const char *pref, const QString &name, bool yearly)
    {
        collections::DocModel k;
        k.id = id;
        k.doctype = doctype;
        k.docpref = QString::fromUtf8(pref);
        k.unitName = name;
        k.signYearly = yearly;
        return k;
    }
    // Both ends belong to the range. Without a year the reserve is valid in any year.
    void reserve(qint64 min, qint64 max, std::optional<qint64> year = std::nullopt, qint64 doctype = kInmoveType,
                 const char *pref = "ВП")
    {
        repo->addDocnumReserve({.doctype = doctype, .docpref = QString::fromUtf8(pref), .min = min, .max = max, .year = year});
    }
    // cur is the next number to give, not the last one used: a cursor of 150 yields 150.
    void cursor(qint64 cur, std::optional<qint64> year = std::nullopt, qint64 doctype = kInmoveType,
                const char *pref = "ВП")
    {
        repo->addOrReplaceDocnumCursor({.doctype = doctype, .docpref = QString::fromUtf8(pref), .cur = cur, .year = year});
    }
    QList<std::pair<qint64, qint64>> reserveRanges()
    {
        QList<std::pair<qint64, qint64>> ranges;
        for (const DocnumReserveModel &r : repo->getDocnumReserveList())
            ranges.append({r.min, r.max});
        return ranges;
    }
    // Returns the first cursor of the type whatever its year, so it suits kinds that have a single
    // cursor.
    std::optional<qint64> storedCursor(qint64 doctype = kInmoveType)
    {
        for (const DocnumCursorModel &c : repo->getDocnumCursorList()) {
            if (c.doctype == doctype)
                return c.cur;
        }
        return std::nullopt;
    }
    // Gives the message of a StoreError, or an empty string when the call did not throw. Other
    // exceptions pass through and fail the test.
    static QString failureOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const StoreError &e) {
            return e.message();
        }
        return {};
    }

    std::shared_ptr<WpCollectionsRepository> shared;
    std::shared_ptr<const Clock> sharedClock;
    std::unique_ptr<WpSysStore> store;
};

TEST_F(WpSysStoreTest, getInfo_findsKindByRussianNameOrGivesEmptyKind)
{
    store->reload();
    EXPECT_EQ(store->getInfo(numbering_kind::inmove()).doctype, kInmoveType);
    // An unknown name does not throw; callers recognise it by type 0 and an empty prefix.
    const collections::DocModel none = store->getInfo(QStringLiteral("no such kind"));
    EXPECT_EQ(none.doctype, 0);
    EXPECT_TRUE(none.docpref.isEmpty());
}

// Each row: reserves (min, max), the stored cursor, the number expected or
// none for running out.
struct NextNumCase {
    const char *name;
    QList<std::pair<qint64, qint64>> reserves;
    std::optional<qint64> cursor;
    std::optional<qint64> expected;
};

// Covers both ends of a range and the gap between two. With reserves 100-300 and 500-700, a cursor
// of 300 still gives 300, 301 jumps to 500, and 701 finds nothing.
TEST_F(WpSysStoreTest, getCheckedNextNum_overReservesAndCursors)
{
    const NextNumCase cases[] = {
        {"no cursor starts at the first reserve", {{100, 300}}, std::nullopt, 100},
        {"cursor inside a reserve", {{100, 300}}, 150, 150},
        {"cursor at the last number", {{100, 300}}, 300, 300},
        {"cursor past a reserve jumps to the next", {{100, 300}, {500, 700}}, 301, 500},
        {"reserves are taken by first number", {{500, 700}, {100, 300}}, std::nullopt, 100},
        {"cursor past every reserve runs out", {{100, 300}, {500, 700}}, 701, std::nullopt},
        {"no reserve at all runs out", {}, std::nullopt, std::nullopt},
    };
    for (const NextNumCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so reserves and cursors left by the previous case are
        // removed first. The lambda runs on the spot to collect their ids.
        repo->removeDocnumReserveList([&] {
            QList<qint64> ids;
            for (const auto &r : repo->getDocnumReserveList())
                ids.append(r.id);
            return ids;
        }());
        repo->removeDocnumCursorList([&] {
            QList<qint64> ids;
            for (const auto &r : repo->getDocnumCursorList())
                ids.append(r.id);
            return ids;
        }());
        for (const auto &[min, max] : c.reserves)
            reserve(min, max);
        if (c.cursor)
            cursor(*c.cursor);
        // Makes the store see the rows just replaced; without it the case would run on the lists
        // of the previous one.
        store->reload();
        if (c.expected) {
            EXPECT_EQ(store->getCheckedNextNum(numbering_kind::inmove()), *c.expected);
            // Not consumed: asking again gives the same number.
            EXPECT_EQ(store->getCheckedNextNum(numbering_kind::inmove()), *c.expected);
        } else {
            EXPECT_EQ(failureOf([&] { store->getCheckedNextNum(numbering_kind::inmove()); }),
                      QString::fromUtf8("Не достаточно резерва документов!\r\nПроведите синхронизацию СПРАВОЧНИКОВ "
                                        "для запроса дополнительных номеров."));
        }
    }
}

// A reserve must match in type, prefix and year. The first three miss on one of these each, so
// there is no number until a 2024 reserve is added.
TEST_F(WpSysStoreTest, reservesOfOtherKindsPrefixesAndYearsAreNotUsed)
{
    reserve(100, 300, std::nullopt, kDreestrType, "РВ");
    reserve(100, 300, std::nullopt, kInmoveType, "XX");
    reserve(400, 500, 2023);   // the clock stands in 2024
    store->reload();
    // The error is expected although three reserves were entered, because none fits this kind and
    // year.
    EXPECT_FALSE(failureOf([&] { store->getCheckedNextNum(numbering_kind::inmove()); }).isEmpty());
    // The reserve of last year is gone from the database.
    EXPECT_EQ(reserveRanges(), (QList<std::pair<qint64, qint64>>{{100, 300}, {100, 300}}));

    // A reserve tied to the clock's year is usable even though this kind is not numbered by year.
    reserve(600, 610, 2024);
    store->reload();
    EXPECT_EQ(store->getCheckedNextNum(numbering_kind::inmove()), 600);
}

// Walks through a step inside a reserve, a step over the end of one into the next, and a step past
// the last.
TEST_F(WpSysStoreTest, toNextNum_movesCursorAndDropsSpentReserves)
{
    reserve(100, 300);
    reserve(500, 700);
    store->reload();

    store->toNextNum(numbering_kind::inmove(), 150);
    EXPECT_EQ(storedCursor(), 151);
    EXPECT_EQ(store->getCheckedNextNum(numbering_kind::inmove()), 151);

    // 300 is the last number of the first reserve, so the cursor goes to 500 rather than 301 and
    // the spent reserve is deleted.
    store->toNextNum(numbering_kind::inmove(), 300);
    EXPECT_EQ(storedCursor(), 500);
    EXPECT_EQ(reserveRanges(), (QList<std::pair<qint64, qint64>>{{500, 700}}));
    // The store's own list has followed the database without a reload() from the test.
    EXPECT_EQ(store->docnumReserveList.size(), 1u);
    EXPECT_EQ(store->getCheckedNextNum(numbering_kind::inmove()), 500);

    // 700 ends the last reserve, so none is left and the next request fails.
    store->toNextNum(numbering_kind::inmove(), 700);
    EXPECT_TRUE(reserveRanges().isEmpty());
    EXPECT_FALSE(failureOf([&] { store->getCheckedNextNum(numbering_kind::inmove()); }).isEmpty());
    // One cursor per kind, replaced in place.
    EXPECT_EQ(repo->getDocnumCursorList().size(), 1);
}

TEST_F(WpSysStoreTest, yearlyKind_keepsItsCursorPerYear)
{
    // The reserve has no year, yet it serves the yearly kind; only the cursor is bound to 2023.
    reserve(1, 100, std::nullopt, kDreestrType, "РВ");
    cursor(40, 2023, kDreestrType, "РВ");
    store->reload();
    // Last year's cursor is not this year's: numbering starts anew.
    EXPECT_EQ(store->getCheckedNextNum(numbering_kind::dreestr()), 1);
    store->toNextNum(numbering_kind::dreestr(), 1);
    const QList<DocnumCursorModel> cursors = repo->getDocnumCursorList();
    // A new cursor is added for 2024 and stands at 2 after number 1 was used, while the one for
    // 2023 stays at 40.
    ASSERT_EQ(cursors.size(), 2);
    EXPECT_EQ(cursors[1].year, 2024);
    EXPECT_EQ(cursors[1].cur, 2);
    EXPECT_EQ(cursors[0].cur, 40);
}

// Global numbers are shared with boxes: 10 and 11 are taken, so the first free number in 10-12 is
// 12.
TEST_F(WpSysStoreTest, globalNumbers_passBoxNumbersInUseAndRunOut)
{
    repo->addGlobalDocnumReserve({.min = 10, .max = 12});
    repo->addGlobalDocnumReserve({.min = 20, .max = 21});
    BoxModel used;
    used.id = 1;
    used.number = 10;
    BoxModel usedToo = used;
    usedToo.id = 2;
    usedToo.number = 11;
    repo->addBoxes({used, usedToo});
    store->reload();

    EXPECT_EQ(store->getCheckedNextGlobalNum(), 12);
    // The numbers found in use were passed for good.
    ASSERT_EQ(repo->getGlobalDocnumCursorList().size(), 1);
    // Merely asking stored the cursor at 12, so numbers found in use are not tried again.
    EXPECT_EQ(repo->getGlobalDocnumCursorList()[0].cur, 12);

    // 12 ends the first reserve, so the cursor jumps to 20 and only the reserve 20-21 remains.
    store->toNextGlobalNum(12);
    EXPECT_EQ(repo->getGlobalDocnumCursorList()[0].cur, 20);
    ASSERT_EQ(repo->getGlobalDocnumReserveList().size(), 1);
    EXPECT_EQ(repo->getGlobalDocnumReserveList()[0].min, 20);
    EXPECT_EQ(store->getCheckedNextGlobalNum(), 20);

    store->toNextGlobalNum(21);
    EXPECT_EQ(failureOf([&] { store->getCheckedNextGlobalNum(); }),
              QString::fromUtf8("Не достаточно глобального резерва документов!\r\nПроведите синхронизацию "
                                "СПРАВОЧНИКОВ для запроса дополнительных номеров."));
}

// Removes one row of each of the four kinds and expects the store's lists to be empty without a
// separate reload().
TEST_F(WpSysStoreTest, removals_deleteTheRowAndReload)
{
    reserve(100, 300);
    cursor(120);
    repo->addGlobalDocnumReserve({.min = 1, .max = 5});
    repo->addOrReplaceGlobalDocnumCursor({.cur = 3});
    store->reload();

    store->removeDocnumReserve(store->docnumReserveList.at(0));
    store->removeCursor(store->docnumCursorList.at(0));
    store->removeGlobalDocnumReserve(store->globalDocnumReserveList.at(0));
    store->removeGlobalCursor(store->globalDocnumCursorList.at(0));
    EXPECT_TRUE(store->docnumReserveList.empty());
    EXPECT_TRUE(store->docnumCursorList.empty());
    EXPECT_TRUE(store->globalDocnumReserveList.empty());
    EXPECT_TRUE(store->globalDocnumCursorList.empty());
    // Deleting what is no longer there changes nothing.
    DocnumCursorModel gone;
    gone.id = 999;
    store->removeCursor(gone);
}

} // namespace
} // namespace vm::test

namespace vm::test {
namespace {

// The documents are added after reload() and still count, so used numbers are looked up when a
// number is asked for, not when the lists are loaded.
TEST_F(WpSysStoreTest, numbersLocalDocumentsCarry_arePassedForGood)
{
    reserve(100, 300);
    store->reload();
    auto inmove = [&](qint64 num, const char *pref = "ВП", qint64 type = kInmoveType) {
        InmoveModel m;
        m.docType = type;
        m.docPref = QString::fromUtf8(pref);
        m.docNum = num;
        m.docDate = clock.now();
        repo->addDocInmove(m);
    };
    inmove(100);
    inmove(101);
    inmove(102, "XX");               // another prefix does not count
    inmove(102, "ВП", kDreestrType); // nor another kind
    // Only 100 and 101 match in both type and prefix, so 102 is still free despite the two other
    // documents that carry it.
    EXPECT_EQ(store->getCheckedNextNum(numbering_kind::inmove()), 102);
    EXPECT_EQ(storedCursor(), 102);

    // A yearly kind counts this year's documents only.
    reserve(1, 50, std::nullopt, kDreestrType, "РВ");
    store->reload();
    // The same number 1 is entered twice, first dated 2023 and then this year. The first leaves 1
    // free for 2024, the second pushes the answer to 2.
    DreestrModel old;
    old.docType = kDreestrType;
    old.docPref = QString::fromUtf8("РВ");
    old.docNum = 1;
    old.zskId = 3;
    old.jurpersonId = 4;
    old.docDate = DateTime::fromParts(2023, 12, 30);
    repo->addDocDreestr(old);
    EXPECT_EQ(store->getCheckedNextNum(numbering_kind::dreestr()), 1);
    old.docDate = clock.now();
    repo->addDocDreestr(old);
    EXPECT_EQ(store->getCheckedNextNum(numbering_kind::dreestr()), 2);
}

// Trip boxes and receipt boxes draw on the same global numbers: one of each takes 10 and 11, which
// leaves 12.
TEST_F(WpSysStoreTest, globalNumbers_passTripAndReceiptBoxNumbersToo)
{
    repo->addGlobalDocnumReserve({.min = 10, .max = 20});
    repo->addDocHreestrBox(HreestrBoxModel{.parentLocalId = repo->addDocHreestrReis(HreestrReisModel{}), .number = 10});
    ProdincomeBoxModel box;
    box.parentLocalId = repo->addDocProdIncome(ProdIncomeModel{});
    box.number = 11;
    repo->addDocProdincomeBox(box);
    store->reload();
    EXPECT_EQ(store->getCheckedNextGlobalNum(), 12);
}

} // namespace
} // namespace vm::test
