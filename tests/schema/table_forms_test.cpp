// The typed forms of the reference and document tables: class names, insert
// forms that take no id, the camel-case columns and the tare journal's copy.

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_ops.h"
#include "data/source/local/sqlite/tables/colls_boxes.h"
#include "data/source/local/sqlite/tables/colls_driver_tiket_series.h"
#include "data/source/local/sqlite/tables/colls_max_vehile_weight.h"
#include "data/source/local/sqlite/tables/colls_parties.h"
#include "data/source/local/sqlite/tables/colls_stock_remainders.h"
#include "data/source/local/sqlite/tables/colls_storeplaces.h"
#include "data/source/local/sqlite/tables/colls_tech_list.h"
#include "data/source/local/sqlite/tables/doc_fgis_mercury.h"
#include "data/source/local/sqlite/tables/doc_hreestr_boxes.h"
#include "data/source/local/sqlite/tables/doc_inmove_boxes.h"
#include "data/source/local/sqlite/tables/doc_new_drivers.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr_reis.h"
#include "data/source/local/sqlite/tables/doc_new_outcome.h"
#include "data/source/local/sqlite/tables/doc_new_parties.h"
#include "data/source/local/sqlite/tables/doc_new_tara_weight_jurn.h"
#include "data/source/local/sqlite/tables/doc_new_weight_corrections.h"
#include "temp_dir.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace vm::test {
namespace {

using db::Database;
using db::SqliteConnection;

// Row classes drop the table class's final "s" or add "Data".
static_assert(std::is_same_v<CollsBoxes::Row, CollsBoxe>);
// CollsFullBoxList has no final "s" to lose, so its row class takes "Data" instead.
static_assert(std::is_same_v<CollsFullBoxList::Row, CollsFullBoxListData>);
static_assert(std::is_same_v<CollsParties::Row, CollsPartie>);
// Just one letter goes: Series gives Serie, Reis gives Rei and Boxes gives Boxe, whether or not
// the result is an English singular.
static_assert(std::is_same_v<CollsDriverTiketSeries::Row, CollsDriverTiketSerie>);
static_assert(std::is_same_v<DocNewHreestrReis::Row, DocNewHreestrRei>);
static_assert(std::is_same_v<DocInmoveBoxes::Row, DocInmoveBoxe>);
static_assert(std::is_same_v<DocHreestrBoxes::Row, DocHreestrBoxe>);
static_assert(std::is_same_v<DocNewParties::Row, DocNewPartie>);
static_assert(std::is_same_v<DocNewWeightCorrections::Row, DocNewWeightCorrection>);
// The companion's suffix goes on the whole table name, final "s" included, as in
// CollsBoxesCompanion below.
static_assert(std::is_same_v<DocFgisMercury::Companion, DocFgisMercuryCompanion>);

// Three insert forms have no id argument at all: the database numbers those rows.
template <typename C>
constexpr bool insertTakesNoId = std::is_same_v<decltype(std::declval<typename C::Insert>().id), db::NoArg>;
// decltype of the plain member access gives the declared type of id, without a reference, so the
// trait is true just when the field itself is db::NoArg. An Insert with no id member would not
// compile here.
static_assert(insertTakesNoId<CollsStockRemaindersCompanion>);
static_assert(insertTakesNoId<CollsMaxVehileWeightCompanion>);
static_assert(insertTakesNoId<DocNewWeightCorrectionsCompanion>);
// The box lists keep theirs although the key is AUTOINCREMENT: the server's id goes in.
static_assert(!insertTakesNoId<CollsBoxesCompanion>);
// The negative checks also show that the trait can tell the two kinds apart.
static_assert(!insertTakesNoId<DocNewOutcomeCompanion>);

// A fixed moment with no fraction of a second, so the expected values do not depend on when the
// tests run.
const DateTime kT = DateTime::fromParts(2024, 6, 1, 9, 30, 15);

// GoogleTest makes a new fixture object for each test, so each one starts without an open
// database. The tests that expect the ids 1 and 2 need this.
class TableFormsTest : public TempDirTest {
protected:
    // Opens the file on the first call; later calls return the connection of the same Database, so
    // a test reads back what it wrote. The reference is good as long as m_db lives.
    SqliteConnection &conn()
    {
        if (!m_db)
            m_db = std::make_unique<Database>(path(QStringLiteral("forms.sqlite")));
        return m_db->connection();
    }
    // A member of the derived class is destroyed before the TempDirTest part of the object.
    std::unique_ptr<Database> m_db;
};

// Leaves out id and hide: the first is numbered by the database, the second takes its default.
// Each call gives a new companion, so a test may change its copy.
DocNewTaraWeightJurnCompanion tareEntry()
{
    return DocNewTaraWeightJurnCompanion::insert({.status = 3, .zskId = 10, .wshift = 2, .userid = 55,
                                                  .transport = 701, .trailer = 702, .driver = 33, .wdate = kT,
                                                  .wval = 14250.0, .scomment = QStringLiteral("Автогенерация")});
}

TEST_F(TableFormsTest, tareCopyWithHide_changesOnlyHideAndHidesTheStoredEntry)
{
    const qint64 id = db::insert(conn(), tareEntry());
    const auto row = db::selectOne<DocNewTaraWeightJurn>(conn(), "WHERE id = ?", {id});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->hide, 0);

    // The argument of copyWith is the new hide value; the row itself stays as it was, which the
    // text check below relies on.
    const DocNewTaraWeightJurnData hidden = row->copyWith(1);
    EXPECT_EQ(hidden.hide, 1);
    EXPECT_NE(hidden, *row);
    // Setting the one field back and comparing whole rows shows that nothing else changed, without
    // a list of the fields.
    DocNewTaraWeightJurnData back = hidden;
    back.hide = 0;
    EXPECT_EQ(back, *row);   // id and date-times included
    EXPECT_TRUE(row->toString().endsWith(QStringLiteral(", hide: 0)")));
    // hide is printed last, so chopping two characters takes "0)" off "hide: 0)", and adding "1)"
    // gives the expected text.
    EXPECT_EQ(hidden.toString(), row->toString().chopped(2) + QStringLiteral("1)"));

    ASSERT_TRUE(db::replace(conn(), hidden));
    // The whole row is compared, so a replacement that lost another field would fail here too.
    EXPECT_EQ(db::selectOne<DocNewTaraWeightJurn>(conn(), "WHERE id = ?", {id}), hidden);

    // A replacement from an insert form that carries the id but no hide writes the default back.
    DocNewTaraWeightJurnCompanion again = tareEntry();
    // The insert form has no id of its own; this ties the replacement to the stored row.
    again.id = id;
    ASSERT_TRUE(db::replace(conn(), again));
    EXPECT_EQ(db::selectOne<DocNewTaraWeightJurn>(conn(), "WHERE id = ?", {id})->hide, 0);
}

TEST_F(TableFormsTest, maxVehicleWeights_areNumberedByTheDatabaseInInsertOrder)
{
    const auto limit = CollsMaxVehileWeightCompanion::insert({.axesCount = 5, .signTrailer = 1, .value = 40000.0});
    QStringList names;
    for (const auto &v : limit.toColumns())
        names.append(db::qstr(v.name));
    // Comparing the full list checks the column order and, at the same time, that no id column is
    // written.
    EXPECT_EQ(names, (QStringList{QStringLiteral("axes_count"), QStringLiteral("sign_trailer"), QStringLiteral("value")}));

    db::insertAll(conn(), std::vector{limit, limit});   // two equal records are both kept
    // Without a condition the whole table is emptied. The next rows get 1 and 2 again, not 3 and
    // 4: SQLite counts on from the highest id present, while an AUTOINCREMENT key would go on from
    // 3.
    db::deleteWhere<CollsMaxVehileWeight>(conn());
    db::insertAll(conn(), std::vector{limit, CollsMaxVehileWeightCompanion::insert(
                                                 {.axesCount = 3, .signTrailer = 0, .value = 25000.0})});
    // SQL promises no row order without ORDER BY, and the checks below go by position.
    const auto rows = db::select<CollsMaxVehileWeight>(conn(), "ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_EQ(rows[1].axesCount, 3);
}

TEST_F(TableFormsTest, weightCorrection_writesItsNullServerColumnsAndNeverAnId)
{
    // The two columns given as nullopt still appear in the column list below, so they are written
    // as NULL and not left out.
    const auto correction = DocNewWeightCorrectionsCompanion::insert(
        {.serverId = std::nullopt, .sendingTimestamp = std::nullopt, .status = 3, .tWeight = 14250.0,
         .chWeight = 14300.0, .saveTimestamp = kT});
    QStringList names;
    for (const auto &v : correction.toColumns())
        names.append(db::qstr(v.name));
    EXPECT_EQ(names, (QStringList{QStringLiteral("server_id"), QStringLiteral("sending_timestamp"),
                                  QStringLiteral("status"), QStringLiteral("t_weight"), QStringLiteral("ch_weight"),
                                  QStringLiteral("save_timestamp")}));
    // insert returns the new row's id, and the table is still empty at this point, so numbering
    // starts at 1.
    EXPECT_EQ(db::insert(conn(), correction), 1);
    EXPECT_EQ(db::insert(conn(), correction), 2);   // equal corrections are two rows
}

TEST_F(TableFormsTest, camelCaseColumns_keepTheirNameInTheFileAndInJson)
{
    db::insert(conn(), CollsStoreplacesCompanion::insert({.id = 12, .parentId = 4, .num = 7, .vol = -1}));
    // By default SQLite reads a quoted name that is no column as a string. With a column named
    // parent_id the condition would compare that text with 4, find no row and stop the test at the
    // ASSERT.
    const auto cell = db::selectOne<CollsStoreplaces>(conn(), "WHERE \"parentId\" = ?", {4});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->parentId, 4);
    EXPECT_TRUE(cell->toJson().contains("parentId"));
    EXPECT_FALSE(cell->toJson().contains("parent_id"));

    db::insert(conn(), CollsTechListCompanion::insert({.id = 701, .classname = QStringLiteral("Грузовой"),
                                                       .regnumb = QStringLiteral("А123ВС"),
                                                       .techModelName = QStringLiteral("КамАЗ"),
                                                       .prodName = QStringLiteral("65115"), .formUnit = 1,
                                                       .isFieldWork = 0, .isTransport = 1}));
    const auto vehicle = db::selectOne<CollsTechList>(conn());
    ASSERT_TRUE(vehicle);
    const Json json = vehicle->toJson();
    std::vector<std::string> keys;
    for (const auto &item : json.items())
        keys.push_back(item.key());
    // The list is in column order, not alphabetical, so Json has to keep keys in the order they
    // were added. Fields not given above, such as rfid, still have a key, and prodName stays
    // camel-case beside tech_model_name.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "classname", "regnumb", "tech_model_name", "prodName", "rfid",
                                              "inv_numb", "sdept_name", "form_unit", "is_field_work", "is_transport",
                                              "harvbunk_vol", "axes_count", "agn_id"}));
    EXPECT_EQ(json["prodName"], "65115");
}

TEST_F(TableFormsTest, certificateRecord_printsItsColumnsInOrder)
{
    // The fields not named here stay empty and must print as null, not be skipped.
    const DocFgisMercuryData record{.id = 3, .outcomeId = 17, .regionalizationStatus = 1, .vsdStatus = 0};
    EXPECT_EQ(record.toString(),
              QStringLiteral("DocFgisMercuryData(id: 3, outcomeId: 17, regionalizationStatus: 1, vsdUuid: null, "
                             "vsdDocDate: null, prodactionCargoPointId: null, prodactionDate: null, "
                             "materialArticulNumber: null, vsdStatus: 0)"));
    EXPECT_TRUE(DocFgisMercuryCompanion::insert({.outcomeId = 17, .regionalizationStatus = 1})
                    .toString()
                    .startsWith(QStringLiteral("DocFgisMercuryCompanion(id: ")));
}

TEST_F(TableFormsTest, boxLists_shareColumnsButNotRows)
{
    // The two boxes share the number 5001 and differ in id and weight, so only the id can keep
    // them apart.
    const auto box = CollsBoxesCompanion::insert({.id = 90001, .zskId = 10, .number = 5001, .typeId = 3,
                                                  .weight = 412.5, .bruttoDate = kT, .storageId = 8,
                                                  .materialId = 44, .harvLotId = 71, .agnId = 500, .fondId = 6});
    db::insert(conn(), box);
    db::insert(conn(), CollsBoxesCompanion::insert({.id = 90002, .zskId = 10, .number = 5001, .typeId = 3,
                                                    .weight = 400.0, .bruttoDate = kT, .storageId = 8,
                                                    .materialId = 44, .harvLotId = 71, .agnId = 500, .fondId = 6}));
    EXPECT_EQ(db::select<CollsBoxes>(conn()).size(), 2u);   // one number on two boxes is taken
    // The full box list is a table of its own: boxes put into CollsBoxes do not show up in it.
    EXPECT_TRUE(db::select<CollsFullBoxList>(conn()).empty());
    const auto stored = db::selectOne<CollsBoxes>(conn(), "WHERE id = ?", {90001});
    ASSERT_TRUE(stored);
    // The text starts with the row class's name, CollsBoxe, not the table's.
    EXPECT_TRUE(stored->toString().startsWith(QStringLiteral("CollsBoxe(id: 90001, zskId: 10")));
    // JSON carries the date-time as a count of milliseconds since the epoch.
    EXPECT_EQ(stored->toJson()["brutto_date"], kT.millisecondsSinceEpoch());
    // A second insert under 90001 must throw; it neither replaces the stored box nor passes
    // silently.
    EXPECT_THROW(db::insert(conn(), box), db::SqliteError);   // the server's id is the key
}

} // namespace
} // namespace vm::test
