// The reference collections through the repository facade on a real file:
// every collection round-trips model -> table -> model, is replaced by a
// refresh, keeps its rows when a refresh or an add fails, and is emptied by
// its remove.

#include "data_test_support.h"
#include "reference_samples.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>

namespace vm::test {
namespace {

// Turns the list of reference collections into parameterised tests: a macro makes one case per
// collection, holding a name and a closure over the repository's get, add, remove and refresh
// methods. The fixture runs that closure on a fresh database, taking the collection through an
// add, rejected writes, a refresh and a remove, with rows counted past the facade. The class is
// declared ahead because the case type names it in the closure's signature. Plain tests after that
// cover empty lists, repeated ids, an outer transaction and use before initialisation.
class ReferenceRoundTripTest;

// Collections have different model types, while one suite needs a single parameter type; the
// std::function hides the model type behind a common signature.
struct RoundTripCase {
    std::string name;
    std::function<void(ReferenceRoundTripTest &)> run;
};

void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.name; }

class ReferenceRoundTripTest : public RepositoryTest, public ::testing::WithParamInterface<RoundTripCase> {
public:
    qint64 rows(std::string_view table)
    {
        return std::get<qint64>(raw().scalar("SELECT count(*) FROM \"" + std::string(table) + '"'));
    }
    ReferenceDataRepository &reference() { return *repo; }
};

// Takes both lists by value because it sorts its own copies when the order is not part of the
// collection's promise. An ordered collection is compared as read, so a wrong order fails.
template <class Model>
void expectSameList(QList<Model> actual, QList<Model> expected, bool ordered)
{
    if (!ordered) {
        const auto byId = [](const Model &a, const Model &b) { return a.id < b.id; };
        std::sort(actual.begin(), actual.end(), byId);
        std::sort(expected.begin(), expected.end(), byId);
    }
    // A failed ASSERT leaves this helper but not the calling test; it is here to keep the loop
    // from indexing past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(sameFields(actual[i], expected[i])) << "row " << i << " (id " << actual[i].id << ") differs";
}

// Collection is a tag that picks the samples and the table, and the model type follows from it.
// The closure captures the method pointers by value, since it runs long after this function has
// returned.
template <class Collection, class Model = typename Collection::Model>
RoundTripCase roundTrip(const char *name, QList<Model> (ReferenceDataRepository::*get)(),
                        void (ReferenceDataRepository::*add)(const QList<Model> &),
                        void (ReferenceDataRepository::*remove)(),
                        void (ReferenceDataRepository::*refresh)(const QList<Model> &))
{
    return {name, [=](ReferenceRoundTripTest &test) {
                const RefSamples<Model> s = samples(Collection{});
                const std::string_view table = refdata::Mapping<Collection>::Table::sqlName();
                ReferenceDataRepository &repo = test.reference();

                // The later counts assume an empty table, so the case stops here if rows are
                // already present.
                ASSERT_TRUE((repo.*get)().isEmpty());
                (repo.*add)(s.given);
                expectSameList((repo.*get)(), s.expected, s.ordered);
                EXPECT_EQ(test.rows(table), s.given.size());

                // Applies to collections that store the model's own id. Where that is not so, a
                // repeated id would not collide and these writes would not fail.
                if (s.keepsIds) {
                    // The server's list repeats an id: nothing of it is stored
                    // and the collection stays as it was.
                    QList<Model> repeated = s.given;
                    // The repeat is put at the end, so with three samples the fourth insert is the
                    // one that collides, after three good rows. The unchanged collection then
                    // proves that those were undone too.
                    repeated.append(s.given.front());
                    try {
                        (repo.*refresh)(repeated);
                        ADD_FAILURE() << "a refresh with a repeated id was stored";
                    } catch (const db::SqliteError &e) {
                        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
                    }
                    expectSameList((repo.*get)(), s.expected, s.ordered);
                    // An add of an id already stored fails the same way.
                    EXPECT_THROW((repo.*add)({s.given.back()}), db::SqliteError);
                    EXPECT_EQ(test.rows(table), s.given.size());
                }

                // A refresh replaces the rows; it does not add to them.
                (repo.*refresh)(s.given);
                expectSameList((repo.*get)(), s.expected, s.ordered);
                EXPECT_EQ(test.rows(table), s.given.size());

                (repo.*remove)();
                EXPECT_TRUE((repo.*get)().isEmpty());
                EXPECT_EQ(test.rows(table), 0);
            }};
}

// Each expansion ends with a comma, so the expanded list forms the vector's initialiser; a
// trailing comma is allowed there. The collection's name also becomes the test's name.
#define VM_ROUND_TRIP_CASE(Collection, Model, get, add, remove, refresh)                              \
    roundTrip<refdata::Collection>(#Collection, &ReferenceDataRepository::get,                        \
                                   &ReferenceDataRepository::add, &ReferenceDataRepository::remove,   \
                                   &ReferenceDataRepository::refresh),

const std::vector<RoundTripCase> kCollections{VM_REFERENCE_COLLECTIONS(VM_ROUND_TRIP_CASE)};

TEST_P(ReferenceRoundTripTest, storedModelsReadBackAndRefreshReplacesAllOrNothing) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(EveryCollection, ReferenceRoundTripTest, ::testing::ValuesIn(kCollections),
                         [](const ::testing::TestParamInfo<RoundTripCase> &info) { return info.param.name; });

class ReferenceDataTest : public RepositoryTest {};

TEST_F(ReferenceDataTest, emptyTable_readsEmptyAndRemoveAndEmptyAddChangeNothing)
{
    EXPECT_TRUE(repo->getAgnlist().isEmpty());
    repo->removeAgnList();
    repo->addAgnlist({});
    EXPECT_TRUE(repo->getAgnlist().isEmpty());

    repo->addCrops({{1, QStringLiteral("Рожь"), 5}});
    // An empty add leaves the stored row alone, whereas an empty refresh clears the collection.
    repo->addCrops({});
    EXPECT_EQ(repo->getCrops().size(), 1);
}

TEST_F(ReferenceDataTest, addWithARepeatedId_storesNothingAndKeepsTheEarlierRows)
{
    repo->addCrops({{1, QStringLiteral("Рожь"), 5}});
    // Ids 2 and 3 are good and the third row repeats 2, so the failure comes after two inserts;
    // neither may remain.
    EXPECT_THROW(repo->addCrops({{2, QStringLiteral("Овёс"), 6}, {3, QStringLiteral("Просо"), 7},
                                 {2, QStringLiteral("Овёс"), 6}}),
                 db::SqliteError);
    EXPECT_EQ(repo->getCrops(), (QList<CropModel>{{1, QStringLiteral("Рожь"), 5}}));
}

TEST_F(ReferenceDataTest, refreshOfAnEmptyList_emptiesTheCollection)
{
    repo->addCrops({{1, QStringLiteral("Рожь"), 5}});
    repo->refreshCrops({});
    EXPECT_TRUE(repo->getCrops().isEmpty());
}

TEST_F(ReferenceDataTest, refreshInsideAnOuterTransaction_goesWithIt)
{
    repo->addCrops({{1, QStringLiteral("Рожь"), 5}});
    // A caller already inside a transaction: the refresh runs within it, and
    // a rollback of the caller's transaction takes the refresh with it.
    db::Database database(*repo->dbPath());
    Dao dao(database, clock);
    {
        // It is not committed, so leaving the block rolls it back. Inside the block the refreshed
        // row 2 is visible; afterwards row 1 is back.
        db::Transaction outer(database.connection());
        dao.refreshCrops({{2, QStringLiteral("Овёс"), 6}});
        EXPECT_EQ(dao.getCrops().size(), 1);
        EXPECT_EQ(dao.getCrops().front().id, 2);
    }
    EXPECT_EQ(dao.getCrops(), (QList<CropModel>{{1, QStringLiteral("Рожь"), 5}}));
}

TEST(ReferenceDataBeforeInit, readFailsAtOnce)
{
    // Built directly, without the fixture's set-up, so there is no database behind it. Reading and
    // writing must both fail with the same error rather than return an empty list.
    MemorySettingsRepository settings;
    WpCollectionsRepositorySqliteImpl repo(settings);
    EXPECT_THROW(repo.getWorkShifts(), DaoNotSetError);
    EXPECT_THROW(repo.refreshWorkShifts({}), DaoNotSetError);
}

} // namespace
} // namespace vm::test
