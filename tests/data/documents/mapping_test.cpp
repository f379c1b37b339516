// Rows and models of the weighing documents: every column survives a read
// and a write back, and the read conversions of the odd stored values.

#include "documents_test_support.h"

#include "data/source/local/sqlite/table_engine.h"
#include "domain/enums/range_error.h"
#include "data/source/local/sqlite/tables/doc_fgis_mercury.h"
#include "data/source/local/sqlite/tables/doc_hreestr_boxes.h"
#include "data/source/local/sqlite/tables/doc_hreestr_con_groups.h"
#include "data/source/local/sqlite/tables/doc_ireestr.h"
#include "data/source/local/sqlite/tables/doc_new_dreestr.h"
#include "data/source/local/sqlite/tables/doc_new_drivers.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr_reis.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr_ticket.h"
#include "data/source/local/sqlite/tables/doc_new_parties.h"
#include "data/source/local/sqlite/tables/doc_inmove_boxes.h"
#include "data/source/local/sqlite/tables/doc_new_inmove.h"
#include "data/source/local/sqlite/tables/doc_new_outcome.h"
#include "data/source/local/sqlite/tables/doc_new_prod_income.h"
#include "data/source/local/sqlite/tables/doc_new_tara_weight_jurn.h"
#include "data/source/local/sqlite/tables/doc_outcome_task.h"
#include "data/source/local/sqlite/tables/doc_prodincome_boxes.h"

#include <functional>
#include <map>

namespace vm::test {
namespace {

// A value of its own for every column, so that a column that is lost or
// lands in another one shows; the columns that hold a code get a valid one.
db::ColumnValues distinctRow(const db::TableDecl &table, qint64 id)
{
    // The names are looked up for whichever table is being filled, so a code must be valid in
    // every table that has the column. Status 2 also differs from the 3 that the tare entry, new
    // driver and new party cases expect after the write back, so that rewrite shows. The
    // outcome_id of 1 names the shipment that the round trip test adds first.
    static const std::map<std::string_view, qint64> codes = {
        {"status", 2}, {"sign_del", 1}, {"switch_to_box", 1}, {"material_is_gost", 1}, {"is_overloaded", 1},
        {"locked", 1}, {"hide", 1}, {"regionalization_status", 3}, {"vsd_status", -1}, {"outcome_id", 1},
        {"reestr_type", 1}, {"sign_night", 1}, {"sign_fired", 1}};
    db::ColumnValues values;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const db::ColumnDecl &c = table.columns[i];
        // Counting from one keeps zero out of the numbers. With id 5 the third column gets 5003 as
        // an integer, 3.25 as a real, "text 3" as text or 2023-01-01 03:03:33 as a time, since 3 *
        // 3671 seconds is 3 hours, 3 minutes and 33 seconds.
        const qint64 n = qint64(i) + 1;
        db::DbValue v;
        // The id and the code columns are picked by name before the type decides; in the other
        // order a code column would get a number such as 5003.
        if (c.sqlName == "id")
            v = id;
        else if (const auto code = codes.find(c.sqlName); code != codes.end())
            v = code->second;
        else if (c.sqlName.ends_with("_input_type"))
            v = qint64(1);
        else if (c.type == db::ValueType::Int)
            v = 1000 * id + n;
        else if (c.type == db::ValueType::Real)
            v = double(n) + 0.25;
        else if (c.type == db::ValueType::Text)
            v = QStringLiteral("text %1").arg(n);
        else
            v = DateTime::fromParts(2023, 1, 1).addSeconds(n * 3671);
        values.push_back({c.sqlName, v});
    }
    return values;
}

// One kind's table and the way its row goes through the facade. The two maps name the columns
// where the plain rule, the same cell before and after, does not hold: `stored` changes what is
// put in before the read, `rewritten` changes what is expected after the save. A case without
// exceptions leaves both out.
struct DocumentRoundTripCase {
    const char *name;
    // The order of this declaration's columns is also the order in which the test pairs and names
    // the cells.
    const db::TableDecl *table;
    // Reads the document through the facade and saves it back unchanged,
    // with nothing sent.
    std::function<void(WpCollectionsRepository &, qint64 id)> readAndWriteBack;
    // Columns the write back sets to a value of its own.
    std::map<std::string_view, qint64> rewritten = {};
    // Columns stored with another value than the distinct one.
    std::map<std::string_view, qint64> stored = {};
};

// GoogleTest finds this by argument-dependent lookup and shows the kind's name for the parameter
// instead of the bytes of the struct.
void PrintTo(const DocumentRoundTripCase &c, std::ostream *os) { *os << c.name; }

class DocumentRoundTripTest : public DocumentsTest, public ::testing::WithParamInterface<DocumentRoundTripCase> {
protected:
    // Reads the cells straight from the file and not through a model, so a column that the model
    // drops shows as a changed cell.
    db::RowCells storedCells(const db::TableDecl &table, qint64 id)
    {
        db::Query q = raw().query(db::selectSql(table, "WHERE id = ?"), {id});
        // Besides checking that the row exists, this call steps the query onto it, so it has to
        // come before q.row().
        EXPECT_TRUE(q.next());
        return db::readRow(table, q.row());
    }
};

TEST_P(DocumentRoundTripTest, everyColumnSurvivesAReadAndAWriteBack)
{
    const DocumentRoundTripCase c = GetParam();
    repo->addDocOutcome(OutcomeModel{});   // the shipment certificate records name
    // Kept away from the shipment just added, which the certificate row's outcome_id takes to have
    // id 1; in the shipment case a row with that same id would collide with it.
    const qint64 id = 5;
    db::ColumnValues values = distinctRow(*c.table, id);
    // The overrides go in before the insert, so the read already meets them: distinctRow gives the
    // ticket's sign_del a 1, and the file gets a 0.
    for (auto &v : values)
        if (const auto own = c.stored.find(v.name); own != c.stored.end())
            v.value = own->second;
    // Written past the facade, so that no rule of an add stamps a column or queues the row.
    db::insertColumns(raw(), *c.table, values);
    // The reference is what the file gives back, not the list of values, so a conversion made by
    // storing a value affects both sides alike.
    const db::RowCells before = storedCells(*c.table, id);

    c.readAndWriteBack(*repo, id);

    const db::RowCells after = storedCells(*c.table, id);
    // Fatal on a mismatch, because the loop uses one index for both rows.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string_view column = c.table->columns[i].sqlName;
        // The save must put the clock's time over the 2023 value that distinctRow stored. The
        // comparison is exact, so the clock must not move between the save and this check.
        if (column == "change_timestamp")
            EXPECT_EQ(after[i], db::DbValue(clock.now())) << column;
        else if (const auto own = c.rewritten.find(column); own != c.rewritten.end())
            EXPECT_EQ(after[i], db::DbValue(own->second)) << column;
        else
            EXPECT_EQ(after[i], before[i]) << column;
    }
    // Where a save takes a send flag, the cases pass false. The check also covers the shipment
    // added at the start, which must not have queued itself.
    EXPECT_TRUE(shortQueue().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, DocumentRoundTripTest, ::testing::Values(
    DocumentRoundTripCase{"shipment", &DocNewOutcome::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        // The dereference relies on the row having been inserted under this id; the false is the
        // send flag.
        r.updateDocOutcome(*r.getDocOutcome(id), false); }},
    DocumentRoundTripCase{"shipment order", &DocOutcomeTask::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocOutcomeTask(*r.getDocOutcomeTask(id), false); }},
    DocumentRoundTripCase{"certificate record", &DocFgisMercury::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocFgisMercury(*r.getDocFgisMercury(id)); }},
    DocumentRoundTripCase{"movement", &DocNewInmove::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocInmove(*r.getDocInmove(id), false); }},
    DocumentRoundTripCase{"movement box", &DocInmoveBoxes::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocInmoveBox(*r.getDocInmoveBox(id)); }},
    // A hidden entry stays hidden when it is rewritten; an entry is always closed.
    DocumentRoundTripCase{"tare entry", &DocNewTaraWeightJurn::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        // `hide` is stored as 1 and is no exception, so it must come back as 1, while the stored
        // status 2 must turn into 3.
        r.updateDocTara(*r.getDocTara(id)); }, {{"status", 3}}},
    DocumentRoundTripCase{"receipt", &DocNewProdIncome::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocProdIncome(*r.getDocProdIncome(id), false); }},
    DocumentRoundTripCase{"receipt box", &DocProdincomeBoxes::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocProdincomeBox(*r.getDocProdincomeBox(id), false); }},
    DocumentRoundTripCase{"harvest registry", &DocNewHreestr::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocHreestr(*r.getDocHreestr(id), false); }},
    DocumentRoundTripCase{"trip", &DocNewHreestrReis::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        // This column is not among the codes, so distinctRow fills it by its type and position,
        // and the save must replace that value with 0.
        r.updateDocHreestrReis(*r.getDocHreestrReis(id), false); }, {{"sign_auto_ststus", 0}}},
    // Not marked deleted: a ticket marked deleted loses its unloading columns.
    DocumentRoundTripCase{"ticket", &DocNewHreestrTicket::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        // The empty braces fill the place of `rewritten`, so that the pair lands in `stored`.
        r.updateDocHreestrTicket(*r.getDocHreestrTicket(id), false); }, {}, {{"sign_del", 0}}},
    DocumentRoundTripCase{"container group", &DocHreestrConGroups::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocHreestrConGroup(*r.getDocHreestrConGroup(id), false); }},
    DocumentRoundTripCase{"trip box", &DocHreestrBoxes::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocHreestrBox(*r.getDocHreestrBox(id), false); }},
    DocumentRoundTripCase{"driver registry", &DocNewDreestr::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        DreestrModel m = *r.getDocDreestr(id);
        m.changeTimestamp = std::nullopt;   // stamped now, as the others
        r.updateDocDreestr(m); }},
    DocumentRoundTripCase{"movement registry", &DocIreestr::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateDocIreestr(*r.getDocIreestr(id), false); }},
    DocumentRoundTripCase{"new driver", &DocNewDrivers::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        // The status goes in as 2 and must be 3 after a save of the unchanged model, for parties
        // as for drivers.
        r.updateNewDriver(*r.getNewDriver(id)); }, {{"status", 3}}},
    DocumentRoundTripCase{"new party", &DocNewParties::kDecl, [](WpCollectionsRepository &r, qint64 id) {
        r.updateNewParty(*r.getNewParty(id)); }, {{"status", 3}}}));
// clang-format on

// Stored values that no write of this program makes, as older builds or the
// server's copies may leave them, and how they read.
TEST_F(DocumentsTest, oddStoredValues_readAsTheirRulesSay)
{
    const qint64 id = repo->addDocOutcome(OutcomeModel{});
    raw().exec("UPDATE doc_new_outcome SET status = 9, is_overloaded = 2, material_is_gost = 2, barcode = NULL, "
               "transport_input_type = 7, driver_input_type = NULL WHERE id = ?",
               {id});
    OutcomeModel outcome = *repo->getDocOutcome(id);
    // An unknown status, 9 here, falls back to draft without an error, unlike the certificate
    // status in the next test.
    EXPECT_EQ(outcome.status, DocStatuses::draft);
    // This flag and the next were both stored as 2 and read differently, so one shared conversion
    // for flags would break one of them.
    EXPECT_FALSE(outcome.isOverloaded);   // only a stored 1
    EXPECT_TRUE(outcome.materialIsGOST);  // anything above 0
    EXPECT_EQ(outcome.barcode, QString());
    // An unknown input type, 7 here, becomes manual, but a NULL one stays empty.
    EXPECT_EQ(outcome.transportInputType, InputType::manual);
    EXPECT_EQ(outcome.driverInputType, std::nullopt);
    EXPECT_FALSE(outcome.introduceStatus);
    // Saving makes the read rules permanent: the NULL barcode becomes an empty string and the
    // overload flag 2 becomes 0, though the caller changed nothing.
    repo->updateDocOutcome(outcome, false);
    EXPECT_EQ(count("SELECT count(*) FROM doc_new_outcome WHERE barcode = '' AND is_overloaded = 0"), 1);

    const qint64 task = repo->addDocOutcomeTask(OutcomeTaskModel{});
    raw().exec("UPDATE doc_outcome_task SET locked = 2 WHERE id = ?", {task});
    // A stored 2 counts as set here, as for materialIsGOST and not as for isOverloaded.
    EXPECT_TRUE(repo->getDocOutcomeTask(task)->locked);
}

TEST_F(DocumentsTest, certificateRecords_statusesAndTheirRange)
{
    // The shipment has to exist before its records. Both records below name this one shipment, and
    // the second is accepted too.
    const qint64 outcome = repo->addDocOutcome(OutcomeModel{});
    FgisMercuryModel record = FgisMercuryModel::emptyFor(outcome);
    const qint64 absent = repo->addDocFgisMercury(record);
    record.vsdStatus = FgisMercVsdStatuses::canceled;
    const qint64 canceled = repo->addDocFgisMercury(record);
    // A missing status is kept as NULL and not as some code, which the count below confirms in the
    // file.
    EXPECT_EQ(repo->getDocFgisMercury(absent)->vsdStatus, std::nullopt);
    EXPECT_EQ(repo->getDocFgisMercury(canceled)->vsdStatus, FgisMercVsdStatuses::canceled);
    EXPECT_EQ(count("SELECT count(*) FROM doc_fgis_mercury WHERE vsd_status IS NULL"), 1);

    // A stored 5 is outside the range of certificate statuses, and the read throws instead of
    // choosing a default.
    raw().exec("UPDATE doc_fgis_mercury SET vsd_status = 5 WHERE id = ?", {canceled});
    EXPECT_THROW(repo->getDocFgisMercury(canceled), RangeError);
    // A record of a shipment that does not exist is refused.
    EXPECT_THROW(repo->addDocFgisMercury(FgisMercuryModel::emptyFor(outcome + 100)), db::SqliteError);
}

} // namespace
} // namespace vm::test
