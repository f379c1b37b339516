/*
 * Checks the journals printed from one registry of grape deliveries in boxes and on pallets: a
 * journal per sort, with a row per batch of the trips that carry the sort. The fixture seeds the
 * registry and its lookups, and the tests add trips whose container groups hold batch, sort,
 * counts and weights. prepareSP9M1Models turns this data into a list of journals, and printSP9M1
 * puts the same data on pages. Several tests therefore check the models first and then look for
 * their values among the words of the PDF.
 */
#include "print/forms/sp9_pdf_view.h"
#include "print/print_error.h"
#include "form_texts.h"
#include "print_test_support.h"
#include "registry_test_support.h"

#include "utils/number_text.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class SP9M1Test : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        auto &l = data->lists;
        const WeightZoneModel wp{.id = 3, .jurpersonCode = QStringLiteral("12"), .agnId = 20};
        // The work point is set directly as the current one, not through a list. Its code 12 opens
        // both the journal and the waybill numbers, and a print without it is refused.
        data->current = wp;
        l.agnList = {{.id = 20, .agnName = QStringLiteral("АО Винодельня"), .address = QStringLiteral("ст. Южная")}};
        // The types differ in height, 30 against 0, and the expected counts below take type 1 as
        // boxes and type 2 as pallets.
        l.packageTypeList = {{.id = 1, .height = 30, .weight = 1.5}, {.id = 2, .height = 0, .weight = 20}};
        l.materialSortList = {{.id = 90, .name = QStringLiteral("Каберне")},
                              {.id = 91, .name = QStringLiteral("Мерло")}};
        l.transportList = {{.id = 30, .regnumb = QStringLiteral("А123ВС"), .techModelName = QStringLiteral("ГАЗ")}};
        l.driverList = {{.id = 40, .driverfio = QStringLiteral("Иванов Иван")}};
        // The description of this lot becomes the note of a journal row that has boxes from it.
        l.harvLotList = {{.id = 7, .number = 12, .description = QStringLiteral("Участок 4")}};
        l.personList = {{.id = 1, .name = QStringLiteral("Петров П."), .userId = 60}};
        data->hreestrs[2] = {.id = 2,
                             .docPref = QStringLiteral("ВН"),
                             .docNum = 3,
                             .whiftDate = DateTime::fromParts(2026, 9, 1),
                             .weightUserId = 60};
        data->dreestrs[5] = {.id = 5, .docPref = QStringLiteral("ВР"), .docNum = 15};
    }
    // A trip weighed gross at 09:30:15 plus `minute` minutes with loaded box
    // groups of the given batches and sorts, a pallet group and an exit box group.
    qint64 addTrip(const QList<std::pair<qint64, qint64>> &batchesAndSorts, int minute = 0)
    {
        // The id follows from the number of trips, so the first is 1, the key by which tests reach
        // into trips and conGroups.
        const qint64 id = data->trips.size() + 1;
        data->trips[id] = {.id = id,
                           .parentLocalId = 2,
                           .transportId = 30,
                           .driverId = 40,
                           .brutto = 3000.0,
                           .bruttoDate = DateTime::fromParts(2026, 9, 1, 9, 30, 15).addSeconds(minute * 60),
                           .tara = 2000.0,
                           .dreestrLocalId = 5};
        // Gives the box groups creation times a minute apart, 09:00, 09:01 and so on, so they have
        // a definite order in time.
        int created = 0;
        for (const auto &[batch, sort] : batchesAndSorts)
            data->conGroups[id].append({.parentLocalId = id,
                                        .fieldId = 1,
                                        .harvLotId = 7,
                                        .sortId = sort,
                                        .typeId = 1,
                                        .count = 10,
                                        .brutto = 250.5,
                                        .netto = 235.5,
                                        .purtNumber = batch,
                                        .createTimestamp = DateTime::fromParts(2026, 9, 1, 9, created++)});
        // A group with a field counts as entry and one without as exit, so these two give the trip
        // 2 pallets in and 5 boxes out. They have neither sort nor batch and cannot open a journal
        // or a row themselves.
        data->conGroups[id].append({.parentLocalId = id, .fieldId = 1, .typeId = 2, .count = 2});
        data->conGroups[id].append({.parentLocalId = id, .typeId = 1, .count = 5});
        return id;
    }
    QString print(const QString &rendering = {})
    {
        return printed([&](DocRenderService &s) { s.printSP9M1(2); }, rendering);
    }
};

TEST_F(SP9M1Test, aJournalPerSort_aRowPerBatchOfEveryTrip)
{
    // Trip 1 carries both sorts in two batches, trip 2 just the second sort. A trip enters a
    // journal when one of its groups has the sort, and then gives a row for each of its batches.
    // That makes 2 rows for the first sort and 2 + 1 = 3 for the second.
    addTrip({{1, 90}, {2, 91}});
    addTrip({{1, 91}}, 5);
    PrintDataSource source{data, data};
    const QList<SP9M1PdfModel> journals = prepareSP9M1Models(source, 2);
    ASSERT_EQ(journals.size(), 2);
    EXPECT_EQ(journals[0].sortName, QStringLiteral("Каберне"));
    EXPECT_EQ(journals[0].journalNumber, QStringLiteral("12-ВН-3"));
    // Journal of the first sort: both batches of the first trip, the second without boxes of that sort.
    ASSERT_EQ(journals[0].rows.size(), 2);
    const SP9M1RowPdfModel &own = journals[0].rows[0], &other = journals[0].rows[1];
    // The long part is the gross weighing time in seconds of the day: 9 * 3600 + 30 * 60 + 15 =
    // 34215. Code 12 of the work point and "ВР-15" of the linked record stand before it.
    EXPECT_EQ(own.waybillNumber, QStringLiteral("12-ВР-15-34215-1"));
    EXPECT_EQ(own.entry.boxCount, 10);
    EXPECT_EQ(own.entry.palletCount, 2);
    EXPECT_EQ(own.exit.boxCount, 5);
    EXPECT_EQ(own.boxWeight, 1.5);
    // The pallet weight is ready text in the model, while the box weight above is a number.
    EXPECT_EQ(own.palletWeight, QStringLiteral("20.0"));
    EXPECT_EQ(own.note, QStringLiteral("Участок 4"));
    // Batch 2 holds the other sort, so its row here has zero boxes, zero batch weight and no note.
    // It still shows the trip's own gross weight of 3000.
    EXPECT_EQ(other.entry.boxCount, 0);
    EXPECT_EQ(other.brutto, 0.0);
    EXPECT_EQ(other.note, QString());
    EXPECT_EQ(other.entry.weight, 3000.0);
    EXPECT_EQ(journals[1].rows.size(), 3);

    const QString pdf = print(QStringLiteral("sp9m1"));
    const QList<PdfWord> words = PdfProbe::words(pdf);
    // Both journals are short and take a page each, so a sort name found on the other page would
    // mean that journals had run together.
    ASSERT_EQ(PdfProbe::pageSizes(pdf).size(), 2);
    EXPECT_EQ(pagesOf(words, QStringLiteral("Каберне")), QList<int>{1});
    EXPECT_EQ(pagesOf(words, QStringLiteral("Мерло")), QList<int>{2});
    for (const char *expected : {"3000.0", "250.5", "235.5", "0.0", "1.5", "20.0", "12-ВР-15-34215-1"})
        EXPECT_FALSE(pagesOf(words, QString::fromUtf8(expected)).isEmpty()) << expected;
}

TEST_F(SP9M1Test, anUnnumberedRegistryPrintsItsJournalWithAnEmptyNumber)
{
    // The server numbers a registry: before its number has come, the title
    // leaves the number blank instead of a half-made "12--".
    data->hreestrs[2].docPref.reset();
    data->hreestrs[2].docNum.reset();
    addTrip({{1, 90}});
    PrintDataSource source{data, data};
    const QList<SP9M1PdfModel> journals = prepareSP9M1Models(source, 2);
    ASSERT_EQ(journals.size(), 1);
    // The work point still has its code 12, so an empty result shows that the code alone is not
    // printed as a number.
    EXPECT_EQ(journals[0].journalNumber, QString());
    const QString title = PdfProbe::pageText(print(), 1);
    EXPECT_TRUE(title.contains(QStringLiteral("Журнал № от 01.09.2026 г."))) << title.toStdString();
    EXPECT_FALSE(title.contains(QStringLiteral("12--"))) << title.toStdString();
}

TEST_F(SP9M1Test, pageBreaksAndPageTotals)
{
    struct Case {
        int rows, pages;
    };
    // Each trip has one batch of one sort and so gives one row. The first page ends at 18 rows,
    // and the second takes 23 more, up to 41.
    for (const Case &c : QList<Case>{{18, 1}, {19, 2}, {41, 2}, {42, 3}}) {
        // The groups must go together with the trips. addTrip appends to conGroups by id, so an id
        // used again would otherwise add to the groups of the previous case.
        data->trips.clear();
        data->conGroups.clear();
        // The index moves the weighing by a minute per trip, which gives the rows distinct times
        // and waybill numbers.
        for (int i = 0; i < c.rows; ++i)
            addTrip({{1, 90}}, i);
        const QString pdf = print(c.rows == 19 ? QStringLiteral("sp9m1_pages") : QString());
        const QList<PdfWord> words = PdfProbe::words(pdf);
        EXPECT_EQ(PdfProbe::pageSizes(pdf).size(), c.pages) << c.rows;
        // Every page has its own total of its rows' net weight.
        EXPECT_EQ(pagesOf(words, QStringLiteral("Итого,")).size(), c.pages);
        // A full first page adds up to 235.5 * 18 = 4239, and this sum is looked for in the cases
        // of 19, 41 and 42 rows as well.
        EXPECT_FALSE(pagesOf(words, realToText(235.5 * std::min(c.rows, 18))).isEmpty());
        EXPECT_EQ(pagesOf(words, QStringLiteral("составил:")), QList<int>{c.pages});
        EXPECT_EQ(pagesOf(words, QStringLiteral("Журнал")), QList<int>{1});
        expectInsidePages(pdf);
    }
}

TEST_F(SP9M1Test, deletedTripsAndGroupsCountLikeTheRest)
{
    // The journal takes every trip and container group of the registry,
    // flagged deleted or not, as the grape waybill of a trip does.
    addTrip({{1, 90}});
    const qint64 gone = addTrip({{1, 91}}, 5);
    data->trips[gone].signDel = true;
    // Takes the group by value, ties it to trip 1 and flags it, so the entries below state just
    // batch, sort, counts and weights.
    const auto deleted = [](HreestrConGroupModel g) {
        g.parentLocalId = 1;
        g.signDel = true;
        return g;
    };
    // The first group puts sort 91 into trip 1 as batch 2, which brings that trip into the second
    // journal too. The others add to the boxes of batch 1, then to the trip's entry pallets, exit
    // boxes and exit pallets.
    data->conGroups[1] += {
        deleted({.fieldId = 1, .harvLotId = 7, .sortId = 91, .typeId = 1, .count = 10, .brutto = 1.0, .netto = 1.0,
                 .purtNumber = 2}),
        deleted({.fieldId = 1, .harvLotId = 7, .sortId = 90, .typeId = 1, .count = 50, .brutto = 100.0,
                 .netto = 90.0, .purtNumber = 1}),
        deleted({.fieldId = 1, .typeId = 2, .count = 7}),
        deleted({.typeId = 1, .count = 9}),
        deleted({.typeId = 2, .count = 4}),
    };
    PrintDataSource source{data, data};
    const QList<SP9M1PdfModel> journals = prepareSP9M1Models(source, 2);
    ASSERT_EQ(journals.size(), 2);
    // Finds a journal by sort, so the test does not depend on the order of journals. The lambda
    // returns a value and cannot use a fatal assertion; a missing journal is reported and comes
    // back empty, and the row count check then ends the test.
    const auto journal = [&](const QString &sort) {
        for (const SP9M1PdfModel &j : journals)
            if (j.sortName == sort)
                return j;
        ADD_FAILURE() << "no journal of " << sort.toStdString();
        return SP9M1PdfModel{};
    };
    const SP9M1PdfModel cabernet = journal(QStringLiteral("Каберне"));
    ASSERT_EQ(cabernet.rows.size(), 2);   // batches 1 and 2 of the first trip
    // The row is picked by batch number, since the order of the two batches is not what is tested.
    const SP9M1RowPdfModel &row = cabernet.rows[0].purtNumber == 1 ? cabernet.rows[0] : cabernet.rows[1];
    EXPECT_EQ(row.purtNumber, 1);
    // Live and deleted groups add up: boxes 10 + 50, entry pallets 2 + 7, exit boxes 5 + 9, exit
    // pallets 0 + 4. The weights are 250.5 + 100 and 235.5 + 90, halves that binary numbers hold
    // exactly.
    EXPECT_EQ(row.entry.boxCount, 60);
    EXPECT_EQ(row.entry.palletCount, 9);
    EXPECT_EQ(row.exit.boxCount, 14);
    EXPECT_EQ(row.exit.palletCount, 4);
    EXPECT_EQ(row.brutto, 350.5);
    EXPECT_EQ(row.netto, 325.5);
    // Both trips' batches of the second sort, the deleted trip's last.
    const SP9M1PdfModel merlot = journal(QStringLiteral("Мерло"));
    // Trip 1 gives its batches 1 and 2, and trip 2 its single one. Trip 2 was weighed five minutes
    // later, so 34215 + 300 = 34515 identifies its row.
    ASSERT_EQ(merlot.rows.size(), 3);
    EXPECT_EQ(merlot.rows[2].waybillNumber, QStringLiteral("12-ВР-15-34515-1"));

    const QList<PdfWord> words = PdfProbe::words(print());
    EXPECT_EQ(pagesOf(words, QStringLiteral("Мерло")).size(), 1);
    EXPECT_FALSE(pagesOf(words, QStringLiteral("325.5")).isEmpty());
    EXPECT_FALSE(pagesOf(words, QStringLiteral("12-ВР-15-34515-1")).isEmpty());
}

TEST_F(SP9M1Test, missingDataStopsThePrint)
{
    addTrip({{1, 90}});
    struct Case {
        const char *what;
        std::function<void()> change;
        QString error;
    };
    // Group 0 of trip 1 holds the loaded boxes, and a missing weight there is refused. The pallet
    // and exit groups have no batch weights in any test, and that stops nothing.
    const QList<Case> cases{
        {"no work point", [&] { data->current.reset(); }, QStringLiteral("Не выбрана точка взвешивания")},
        {"no registry", [&] { data->hreestrs.clear(); }, QStringLiteral("Реестр не найден: 2")},
        {"no sort",
         [&] {
             // The sort is removed from each group of the trip, so no journal can be formed and
             // the refusal is the one for no data.
             for (auto &g : data->conGroups[1])
                 g.sortId.reset();
         },
         QStringLiteral("Нет данных для печати")},
        {"undated trip", [&] { data->trips[1].bruttoDate.reset(); },
         QStringLiteral("У рейса реестра нет времени взвешивания брутто")},
        {"batch without gross weight", [&] { data->conGroups[1][0].brutto.reset(); },
         QStringLiteral("У партии рейса нет массы брутто или нетто")},
        {"batch without net weight", [&] { data->conGroups[1][0].netto.reset(); },
         QStringLiteral("У партии рейса нет массы брутто или нетто")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The whole data set is copied before the change and assigned back after the check, so the
        // next case starts from the same trip 1.
        const FakePrintData saved = *data;
        c.change();
        expectRefused([&](DocRenderService &s) { s.printSP9M1(2); }, c.error);
        *data = saved;
    }
}

TEST_F(SP9M1Test, readsWholeAsItsStoredText)
{
    addTrip({{1, 90}, {2, 91}});
    addTrip({{1, 91}}, 5);
    // These are the trips of the first test, so the stored text spans two journals with 2 and 3
    // rows.
    expectStoredForm(QStringLiteral("sp9_m1"), print());
}

} // namespace
} // namespace vm::test
