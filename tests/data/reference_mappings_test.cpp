// Conversions of the reference collections with rules of their own, checked
// on the stored values themselves: rows written by hand are read through the
// facade, and rows the facade writes are looked at through a second
// connection.

#include "data_test_support.h"
#include "reference_samples.h"
#include "data/source/local/sqlite/dao/reference_mappings.h"
#include "utils/exceptions.h"
#include "domain/enums/range_error.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace vm::test {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Checks how single columns are converted between table and model, in both directions. Values the
// facade would not write itself are put in by raw SQL and read through the facade, and models
// written by the facade are inspected cell by cell with cell(). Several tests then write the model
// they read back to the table, which shows where a stored value changes on the way. The time-text
// functions are tested without a database, and the last fixture opens its own data access object
// for a read by id.
class ReferenceMappingTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The facade's first statement creates the file and its schema, so
        // rows can be written by hand from the start.
        ASSERT_TRUE(repo->getCrops().isEmpty());
    }
    // The stored value of one cell, NULL as monostate.
    db::DbValue cell(const char *sql, qint64 id) { return raw().scalar(sql, {id}); }
    void exec(const char *sql, std::initializer_list<db::DbValue> values = {}) { raw().exec(sql, values); }
};

// ---- Work-shift time text

struct TimeTextCase {
    microseconds time;
    const char *text;
};

class ShiftTimeTextTest : public ::testing::TestWithParam<TimeTextCase> {};

// Each case is checked both ways, so the writer and the parser cannot drift apart on these values.
TEST_P(ShiftTimeTextTest, writtenTextReadsBackAsTheSameTime)
{
    EXPECT_EQ(refdata::shiftTimeText(GetParam().time), QString::fromLatin1(GetParam().text));
    EXPECT_EQ(refdata::parseShiftTimeText(QString::fromLatin1(GetParam().text)), GetParam().time);
}

// Hours are neither padded nor wrapped at 24, while minutes and seconds take two digits and the
// fraction six: 100 h 5 min 7 s and 123456 µs give 100:05:07.123456. The sign stands once at the
// front and covers the whole time, and it must be kept even when the hours are 0, as in
// -0:30:00.000000.
INSTANTIATE_TEST_SUITE_P(
    Times, ShiftTimeTextTest,
    ::testing::Values(TimeTextCase{hours(8), "8:00:00.000000"},
                      TimeTextCase{hours(20) + minutes(30), "20:30:00.000000"},
                      TimeTextCase{microseconds(0), "0:00:00.000000"},
                      TimeTextCase{hours(100) + minutes(5) + seconds(7) + microseconds(123456), "100:05:07.123456"},
                      TimeTextCase{microseconds(1), "0:00:00.000001"},
                      TimeTextCase{-(hours(8) + minutes(30)), "-8:30:00.000000"},
                      TimeTextCase{-minutes(30), "-0:30:00.000000"}));

TEST(ShiftTimeTextRead, shortFractionsArePaddedAndPartsAreReadAsNumbers)
{
    // The fraction is filled with zeros on the right: 5 means 500000 µs, not 5 µs.
    EXPECT_EQ(refdata::parseShiftTimeText(QStringLiteral("8:00:00.5")), hours(8) + microseconds(500000));
    EXPECT_EQ(refdata::parseShiftTimeText(QStringLiteral("08:00:00.0")), hours(8));
    EXPECT_EQ(refdata::parseShiftTimeText(QStringLiteral("8:00:00.")), hours(8));
    // Minutes above 59 are accepted and carried over: 8 h + 75 min = 9 h 15 min.
    EXPECT_EQ(refdata::parseShiftTimeText(QStringLiteral("8:75:00.000000")), hours(9) + minutes(15));
}

class BadShiftTimeTextTest : public ::testing::TestWithParam<const char *> {};

TEST_P(BadShiftTimeTextTest, failsWithInvalidTimeFormat)
{
    try {
        refdata::parseShiftTimeText(QString::fromLatin1(GetParam()));
        ADD_FAILURE() << "read as a time: " << GetParam();
    } catch (const FormatException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid time format"));
    }
}

// The dot of the fraction is required, which is why 08:00:00 fails, and more than six fraction
// digits are refused rather than cut. The last two texts pass the end of a 64-bit count of
// microseconds, which lies about 54.8 s after hour 2562047788: with 2562047789 the hours alone are
// too many, while in 2562047788:59 the hours still fit and the added minutes overflow.
INSTANTIATE_TEST_SUITE_P(Texts, BadShiftTimeTextTest,
                         ::testing::Values("08:00", "08:00:00", "", "8:00:00.0.0", "8:00.0:00", "a:00:00.0",
                                           "8:0x:00.0", "8::00.0", "8:00:00.1234567", "8:-5:00.0", "+8:00:00.0",
                                           " 8:00:00.0", "8:00:00.0 ", "8:00:00,0", "--8:00:00.0",
                                           "99999999999999999999:00:00.0", "2562047789:00:00.0",
                                           "2562047788:59:00.0"));

TEST_F(ReferenceMappingTest, workShiftAcrossMidnight_isStoredAsTimeTextsAndReadBack)
{
    // The shift ends at an earlier clock time than it starts. Both times are stored as they are,
    // with no day added and no swap.
    const WorkShiftModel night{7, 100, 2, hours(20), hours(8), true};
    repo->addWorkShifts({night});
    EXPECT_EQ(cell("SELECT timefrom FROM colls_work_shifts WHERE id = ?", 7), db::DbValue(utf8("20:00:00.000000")));
    EXPECT_EQ(cell("SELECT timeto FROM colls_work_shifts WHERE id = ?", 7), db::DbValue(utf8("8:00:00.000000")));
    EXPECT_EQ(repo->getWorkShifts(), QList<WorkShiftModel>{night});
}

TEST_F(ReferenceMappingTest, oneWorkShiftWithAShortTimeText_failsTheWholeRead)
{
    repo->addWorkShifts({{1, 100, 1, hours(8), hours(20), false}});
    // The text lacks seconds and fraction. Shift 1 is well formed, yet it is not returned either:
    // one bad row costs the whole list.
    exec("INSERT INTO colls_work_shifts (id, zsk_id, shift_numb, timefrom, timeto, sign_night) "
         "VALUES (2, 100, 2, '20:00', '8:00:00.000000', 1)");
    EXPECT_THROW(repo->getWorkShifts(), FormatException);
}

// ---- Flags, and the weighing point's lock that only a 1 sets

TEST_F(ReferenceMappingTest, flagReadsTrueAboveZeroAndIsWrittenAsOneOrZero)
{
    struct Stored {
        qint64 value;
        bool read;
    };
    // The rule is greater than zero, not different from zero, so -1 reads as false. As writing
    // gives 1 or 0, a stored 2 would not survive being read and written back.
    const Stored cases[] = {{2, true}, {1, true}, {0, false}, {-1, false}};
    for (const Stored &c : cases) {
        // The loop reuses id 1, so the row of the previous case has to go first.
        exec("DELETE FROM colls_agnlist");
        exec("INSERT INTO colls_agnlist (id, agn_name, agn_fullname, ogrn, sign_carrier, orgid) "
             "VALUES (1, 'a', 'a', 'o', ?, 1)",
             {c.value});
        ASSERT_EQ(repo->getAgnlist().size(), 1);
        EXPECT_EQ(repo->getAgnlist().front().signCarrier, c.read) << "stored " << c.value;
    }
    repo->refreshAgnlist({{5, utf8("a"), utf8("a"), {}, {}, {}, utf8("o"), {}, true, {}, 1, {}},
                          {6, utf8("b"), utf8("b"), {}, {}, {}, utf8("o"), {}, false, {}, 1, {}}});
    EXPECT_EQ(cell("SELECT sign_carrier FROM colls_agnlist WHERE id = ?", 5), db::DbValue(qint64(1)));
    EXPECT_EQ(cell("SELECT sign_carrier FROM colls_agnlist WHERE id = ?", 6), db::DbValue(qint64(0)));
}

// A complete weighing point that is not locked; tests change single fields on top of it.
WeightZoneModel point(qint64 id)
{
    return {id, utf8("Весовая"), 3, utf8("Описание"), 100, utf8("ЗСК"), 77, utf8("0077"), utf8("ООО Хлеб"), {}, utf8("D1"),
            utf8("Отделение"), 12, false, false, 0, false, {}};
}

TEST_F(ReferenceMappingTest, weighingPointLock_onlyAStoredOneReadsLocked)
{
    struct Stored {
        db::DbValue value;
        bool locked;
    };
    // Stricter than the flags above: here 2 reads as unlocked, and so does NULL. Using the general
    // flag rule for this column would lock the point on a stored 2.
    const Stored cases[] = {{qint64(1), true}, {qint64(2), false}, {qint64(0), false}, {db::DbValue{}, false}};
    for (const Stored &c : cases) {
        // Puts back a fresh row for each case, so that the update below starts from the same
        // state.
        repo->refreshWPoints({point(1)});
        exec("UPDATE colls_w_points SET zsk_lock = ?", {c.value});
        EXPECT_EQ(repo->getWPoints().front().zskLock, c.locked) << db::valueText(c.value).toStdString();
    }
}

TEST_F(ReferenceMappingTest, weighingPointWrittenUnlocked_storesZeroNotNull)
{
    WeightZoneModel locked = point(2);
    locked.zskLock = true;
    repo->addWPoints({point(1), locked});
    // NULL would also read as unlocked, so the model cannot show the difference; the cell itself
    // has to be looked at.
    EXPECT_EQ(cell("SELECT zsk_lock FROM colls_w_points WHERE id = ?", 1), db::DbValue(qint64(0)));
    EXPECT_EQ(cell("SELECT zsk_lock FROM colls_w_points WHERE id = ?", 2), db::DbValue(qint64(1)));
}

TEST_F(ReferenceMappingTest, weighingPointModesFromTheServer_areNotStored)
{
    WeightZoneModel fromServer = point(1);
    // Both modes are set to something other than what is expected below, so reading 0 and false
    // shows that the server's values were dropped on the way.
    fromServer.appMode = 3;
    fromServer.talonMode = true;
    fromServer.number = 7;
    repo->addWPoints({fromServer});
    const WeightZoneModel read = repo->getWPoints().front();
    EXPECT_EQ(read.appMode, 0);
    EXPECT_FALSE(read.talonMode);
    // The number is always written, so the column's default -1 never applies.
    EXPECT_EQ(read.number, 7);
}

// ---- Store storing type, fond type

TEST_F(ReferenceMappingTest, storingType_unmatchedOrNullReadsAsNoValueWhichIsWrittenAsNull)
{
    struct Stored {
        db::DbValue value;
        StoringTypes read;
    };
    // A code without a member, such as 7, becomes noValue instead of an error. Fond types behave
    // differently: there an unknown code fails the read.
    const Stored cases[] = {{qint64(1), StoringTypes::type1},
                            {qint64(0), StoringTypes::type0},
                            {qint64(7), StoringTypes::noValue},
                            {db::DbValue{}, StoringTypes::noValue}};
    const StoreModel store{1, false, {}, utf8("1"), {}, {}, {}, false, false, false, StoringTypes::type1};
    for (const Stored &c : cases) {
        repo->refreshStores({store});
        exec("UPDATE colls_stores SET storing_type = ?", {c.value});
        const StoreModel read = repo->getStores().front();
        EXPECT_EQ(read.storingType.value(), c.read.value()) << db::valueText(c.value).toStdString();
        // Writing the read model back loses an unknown code for good: 7 reads as noValue and is
        // then stored as NULL, whereas 1 and 0 come back unchanged.
        repo->refreshStores({read});
        EXPECT_EQ(cell("SELECT storing_type FROM colls_stores WHERE id = ?", 1),
                  c.read.value() ? db::DbValue(qint64(*c.read.value())) : db::DbValue{});
    }
}

TEST_F(ReferenceMappingTest, fondType_nullReadsAbsentAndAKnownCodeItsMember)
{
    repo->addFonds({{1, utf8("А"), 1, {}, false, {}}, {2, utf8("Б"), 1, {}, false, FondTypes::type2}});
    EXPECT_TRUE(db::isNull(cell("SELECT type FROM colls_fonds WHERE id = ?", 1)));
    const QList<FondModel> read = repo->getFonds();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].type, std::nullopt);
    EXPECT_EQ(read[1].type, FondTypes::type2);
}

TEST_F(ReferenceMappingTest, oneFondOfAnUnknownType_failsTheWholeRead)
{
    repo->addFonds({{1, utf8("А"), 1, {}, false, FondTypes::type1}, {2, utf8("Б"), 1, {}, false, {}}});
    // Code 4 has no member. NULL is accepted as an absent type, but an unknown code makes the
    // whole list fail, fund 1 included, and the message names the code.
    exec("UPDATE colls_fonds SET type = 4 WHERE id = 2");
    try {
        repo->getFonds();
        ADD_FAILURE() << "the funds were read";
    } catch (const RangeError &e) {
        EXPECT_EQ(e.message(), utf8("4 не входит в список элементов"));
    }
}

// ---- Harvest lots, cargo points, technological operations

HarvLotModel lot(qint64 id, std::optional<DateTime> change, std::optional<DateTime> create)
{
    // The change time comes before the creation time in the argument list; both have the same
    // type, so swapping them would still compile.
    return {id, 31, {}, utf8("N"), 300, DateTime::fromParts(2024, 7, 20), 1, {}, change, create};
}

TEST_F(ReferenceMappingTest, harvestLotTimes_missingOnesTakeTheCreationTimeOrTheTimeOfTheAdd)
{
    const DateTime created = DateTime::fromParts(2024, 7, 1, 9);
    const DateTime changed = DateTime::fromParts(2024, 7, 2, 10);
    // The extra 250 ms show that the time of the add is cut to whole seconds: 15:20:30.250 is
    // expected back as 15:20:30.
    clock.set(DateTime::fromParts(2024, 8, 1, 15, 20, 30, 250));
    const DateTime addTime = DateTime::fromParts(2024, 8, 1, 15, 20, 30);   // kept to the second
    repo->addHarvLots({lot(1, {}, {}), lot(2, {}, created), lot(3, changed, {}), lot(4, changed, created)});
    QList<HarvLotModel> read = repo->getHarvLots();
    ASSERT_EQ(read.size(), 4);
    // Sorted by id because the test does not rely on the order in which the facade lists the lots.
    std::sort(read.begin(), read.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    EXPECT_EQ(read[0], lot(1, addTime, addTime));
    EXPECT_EQ(read[1], lot(2, created, created));
    // A missing change time falls back to the creation time, but not the other way round: with
    // only a change time given, the creation time becomes that of the add, here a month later than
    // the change.
    EXPECT_EQ(read[2], lot(3, changed, addTime));
    EXPECT_EQ(read[3], lot(4, changed, created));
}

TEST_F(ReferenceMappingTest, harvestLotWithNullNavCode_readsEmptyAndIsWrittenBackEmpty)
{
    repo->addHarvLots({lot(1, {}, {})});
    exec("UPDATE colls_harv_lots SET nav_code = NULL");
    const HarvLotModel read = repo->getHarvLots().front();
    EXPECT_EQ(read.navCode, QString());
    repo->refreshHarvLots({read});
    EXPECT_EQ(cell("SELECT nav_code FROM colls_harv_lots WHERE id = ?", 1), db::DbValue(QString()));
}

TEST_F(ReferenceMappingTest, cargoPointWithoutChangeTime_readsItsCreationTime)
{
    const DateTime created = DateTime::fromParts(2024, 1, 2, 8);
    repo->addCargoPoints({{4, {}, utf8("с. Полевое"), utf8("SK1"), {}, {}, created, std::nullopt}});
    EXPECT_EQ(repo->getCargoPoints().front().changeTimestamp, created);
}

TEST_F(ReferenceMappingTest, technologicalOperationWithoutStoreOperation_readsMinusOneAndStoresIt)
{
    exec("INSERT INTO colls_tech_oper (id, opername, stoper_id) VALUES (1, 'Сушка', NULL)");
    const TechoperModel read = repo->getTechopers().front();
    // A missing store operation reads as -1, and writing the model back stores that -1, so the
    // NULL does not return.
    EXPECT_EQ(read.stoperId, -1);
    repo->refreshTechopers({read});
    EXPECT_EQ(cell("SELECT stoper_id FROM colls_tech_oper WHERE id = ?", 1), db::DbValue(qint64(-1)));
}

// ---- Rows numbered by the database

TEST_F(ReferenceMappingTest, databaseNumberedRows_continueAfterTheLargestKeyAndRestartAfterRemove)
{
    // The -1 in the models is not stored; the database numbers the rows. Two rows get 1 and 2, and
    // the next add goes on with 3.
    repo->addStockRemainders({{-1, 1, {}, 31, 2, 12, 1.0}, {-1, 1, {}, 32, 2, 12, 2.0}});
    repo->addStockRemainders({{-1, 2, {}, 31, 2, 12, 3.0}});
    QList<qint64> ids;
    for (const StockRemainderModel &r : repo->getStockRemainders())
        ids.append(r.id);
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3}));

    repo->removeStockRemainderList();
    // After the remove, numbering starts at 1 again, so an id held from before may later point at
    // a different row.
    repo->addStockRemainders({{-1, 5, {}, 31, 2, 12, 1.0}});
    EXPECT_EQ(repo->getStockRemainders().front().id, 1);
}

// ---- The single vehicle read

class SingleVehicleTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // Must run first: the path opened on the next line comes from the repository that the base
        // set-up prepares.
        RepositoryTest::SetUp();
        database = std::make_unique<db::Database>(*repo->dbPath());
        dao = std::make_unique<Dao>(*database, clock);
    }
    // Declared before the access object that is built over it, so it is destroyed after it; the
    // reverse order would leave that object with a closed database.
    std::unique_ptr<db::Database> database;
    std::unique_ptr<Dao> dao;
};

TEST_F(SingleVehicleTest, readsTheVehicleOfThatIdAndFailsForAMissingOne)
{
    const TechModel combine{9, utf8("Комбайн"), utf8("К-9"), utf8("Акрос"), utf8("РСМ"), {}, {}, {}, true, true, false,
                            12.5, {}, {}};
    const TechModel truck{10, utf8("Автомобиль"), utf8("А-1"), utf8("КамАЗ"), utf8(""), {}, {}, {}, false, false, true, {}, 3, {}};
    // The truck is stored first although it has the larger id, so a read that simply took the
    // first row would fail the check for id 9.
    repo->addTechlist({truck, combine});
    EXPECT_EQ(dao->_getTech(9), combine);
    EXPECT_EQ(dao->_getTech(10), truck);
    // A missing vehicle is an error here, not an empty result, so callers must be ready for the
    // exception.
    EXPECT_THROW(dao->_getTech(11), RowNotFoundError);
}

} // namespace
} // namespace vm::test
