/*
 * Prints registries of trips with their tickets and checks page breaks, totals, grouping, refusals
 * and drawing. Trips are built by trip(), which returns the trip itself but stores its tickets in
 * the shared data under the trip's id; the print finds them there by that id. Most tests pass the
 * trips to print() and read words back from the PDF, while grouping and deletion are also checked
 * on the models from prepareSP8Models. The flag handed to printSP8 chooses between one registry
 * for the selection and a registry per group.
 */
#include "print/forms/sp8_pdf_view.h"
#include "print/print_error.h"
#include "drawing_checks.h"
#include "form_texts.h"
#include "print_test_support.h"
#include "registry_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class SP8Test : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        auto &l = data->lists;
        // Entry 3 supplies the code 12 in the registry number, unit 2 gives the "кг" of the net
        // weight heading, and agent 20 the code 01234567 on the form.
        l.wpList = {{.id = 3,
                     .zskName = QStringLiteral("Ток №1"),
                     .jurpersonCode = QStringLiteral("12"),
                     .dicmountId = 2,
                     .agnId = 20}};
        data->wpIdValue = 3;
        l.dicmountList = {{.id = 2, .dmcode = QStringLiteral("кг")}};
        // Agent 20 belongs to the wpList entry, while 21 and 22 are the agents that trips are
        // grouped by.
        l.agnList = {{.id = 20, .agnName = QStringLiteral("АО Агрофирма"), .okpo = QStringLiteral("01234567")},
                     {.id = 21, .agnFullname = QStringLiteral("ООО Поле")},
                     {.id = 22, .agnFullname = QStringLiteral("ООО Нива")}};
        // The signFired flag is what puts "(наёмный)" after the driver's name in print.
        l.driverList = {{.id = 40, .driverfio = QStringLiteral("Иванов Иван"), .signFired = true}};
        l.allTechList = {{.id = 30,
                          .regnumb = QStringLiteral("Г-17"),
                          .techModelName = QStringLiteral("65115"),
                          .prodName = QStringLiteral("КАМАЗ")},
                         {.id = 31, .regnumb = QStringLiteral("Г-18")}};
        l.materialList = {{.id = 50, .matname = QStringLiteral("Пшеница"), .cropId = 1}};
        // The fund adds to the crop's name: with 70 wheat prints as "Пшеница класс", with 71 as
        // "Пшеница Семенной".
        l.fondList = {{.id = 70, .fndName = QStringLiteral("Фонд 3 класс")},
                      {.id = 71, .fndName = QStringLiteral("Семенной")}};
        // Grouping by department goes from a ticket's field to its row here. Field 99, used by one
        // test, is left out on purpose.
        l.harvPlanList = {{.id = 1, .fieldId = 7, .fieldNum = QStringLiteral("7-1"), .deptId = 100},
                          {.id = 2, .fieldId = 8, .fieldNum = QStringLiteral("8-2"), .deptId = 200}};
        data->dreestrs[5] = {
            .id = 5, .docDate = DateTime::fromParts(2026, 8, 31), .docPref = QStringLiteral("ВР"), .docNum = 15};
    }
    // A trip with its tickets; ids from 1.
    HreestrReisModel trip(int tickets, qint64 agent = 21, qint64 field = 7, double brutto = 12345.5)
    {
        // Every call takes a new id, so tickets of different trips never mix even when a test
        // builds several.
        const qint64 id = ++m_lastTrip;
        HreestrReisModel t{.id = id,
                           .partyFondId = 70,
                           .partyAgnId = agent,
                           .transportId = 30,
                           .driverId = 40,
                           .brutto = brutto,
                           .tara = 2000.0,
                           .netto = brutto - 2000,
                           .materialId = 50,
                           .dreestrLocalId = 5};
        // Ticket numbers start at 1000 for each trip, so they repeat between trips. With a count
        // of 0 the trip gets no entry in the tickets at all.
        for (int i = 0; i < tickets; ++i)
            data->tickets[id].append({.fieldId = field, .culcWeight = 100.25, .talonNumb = 1000 + i});
        return t;
    }
    QString print(const QList<HreestrReisModel> &trips, bool all = false, const QString &rendering = {})
    {
        return printed([&](DocRenderService &s) { s.printSP8(trips, all); }, rendering);
    }

private:
    // The framework makes a new fixture object for each test, so ids start from 1 again there, but
    // they keep rising through the cases of one test.
    qint64 m_lastTrip = 0;
};

TEST_F(SP8Test, pageBreaksAtTheRowLimits_andTheTotalsOnTheLastPage)
{
    struct Case {
        QList<int> tickets;   // per trip
        int pages;
    };
    // Rows are a trip row and its ticket rows: 36 fill page 1, 50 page 2.
    const QList<Case> cases{{{35}, 1}, {{36}, 2}, {{20, 64}, 2}, {{20, 65}, 3}};
    // A trip with 35 tickets makes 36 rows and fills page 1; one more ticket starts page 2. Trips
    // with 20 and 64 tickets make 21 + 65 = 86 rows, exactly 36 + 50, and the 87th row needs a
    // third page.
    for (const Case &c : cases) {
        QList<HreestrReisModel> trips;
        for (int n : c.tickets)
            trips.append(trip(n));
        // The name is given for the single trip with 36 tickets, the one case that has two pages
        // and one trip.
        const QString pdf =
            print(trips, false, c.pages == 2 && c.tickets.size() == 1 ? QStringLiteral("sp8") : QString());
        const QList<PdfWord> words = PdfProbe::words(pdf);
        EXPECT_EQ(PdfProbe::pageSizes(pdf).size(), c.pages) << c.tickets.first();
        EXPECT_EQ(pagesOf(words, QStringLiteral("Итого")), QList<int>{c.pages});
        EXPECT_EQ(pagesOf(words, QStringLiteral("РЕЕСТР")), QList<int>{1});
        // The headings repeat on every page.
        QList<int> all;
        for (int p = 1; p <= c.pages; ++p)
            all.append(p);
        // None of these trips is at night, so the word can come only from the column heading.
        EXPECT_EQ(pagesOf(words, QStringLiteral("Ночь")), all);
        expectInsidePages(pdf);
        data->tickets.clear();
    }
}

TEST_F(SP8Test, oneTripWithFortyTickets_continuesOnPageTwo)
{
    const QString pdf = print({trip(40)});
    const QList<PdfWord> words = PdfProbe::words(pdf);
    ASSERT_EQ(PdfProbe::pageSizes(pdf).size(), 2);
    // The trip row and 35 tickets on page 1; tickets 36 to 40 on page 2.
    EXPECT_EQ(countOn(words, QStringLiteral("100.25"), 1), 35);
    EXPECT_EQ(countOn(words, QStringLiteral("100.25"), 2), 5);
    // Tickets are numbered from 1000, so the fortieth is 1039 and page 2 begins with 1035.
    EXPECT_EQ(countOn(words, QStringLiteral("1039"), 2), 1);
    // Totals in two decimals; the trip's gross weight 12345.5.
    EXPECT_EQ(countOn(words, QStringLiteral("12345.50"), 1), 1);
    // On page 1 the weight stands in the trip's row, on page 2 in the totals. The net total is
    // 12345.5 - 2000 = 10345.5.
    EXPECT_EQ(countOn(words, QStringLiteral("12345.50"), 2), 1);
    EXPECT_EQ(countOn(words, QStringLiteral("10345.50"), 2), 1);
    const QString first = PdfProbe::pageText(pdf, 1);
    for (const QString &expected :
         {QStringLiteral("РЕЕСТР № 12-ВР-15"), QStringLiteral("Иванов Иван (наёмный)"), QStringLiteral("КАМАЗ 65115"),
          QStringLiteral("Пшеница класс"), QStringLiteral("0325008"), QStringLiteral("31.08.2026"),
          QStringLiteral("01234567"), QStringLiteral("Г-17"), QStringLiteral("Утверждена постановлением Госкомстата России"),
          QStringLiteral("переданных весовщику"), QStringLiteral("зерна (нетто), кг")})
        EXPECT_TRUE(first.contains(expected)) << expected.toStdString() << "\n" << first.toStdString();
    // Trip rows are bold; the document carries the bold face.
    bool bold = false;
    // A PDF may put a subset tag before an embedded font's name, so the name is searched for the
    // face rather than compared whole.
    for (const PdfFontRow &f : PdfProbe::fonts(pdf))
        bold = bold || f.name.contains(QStringLiteral("Roboto-Bold"));
    EXPECT_TRUE(bold);
}

TEST_F(SP8Test, nightTripsAndCultures)
{
    HreestrReisModel night = trip(2);
    night.signNight = true;
    // A trip without tickets is accepted and still prints its own row.
    HreestrReisModel seed = trip(0);
    seed.partyFondId = 71;
    const QString text = PdfProbe::pageText(print({night, seed}), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Пшеница Семенной")));
    // One word is the column heading; the other three mark the trip's row and its two ticket rows,
    // which take the night flag from the trip.
    EXPECT_EQ(countOn(PdfProbe::words(print({night})), QStringLiteral("Ночь"), 1), 1 + 3);
}

TEST_F(SP8Test, allGroupsByAgentAndDepartment)
{
    // Two agents: two registries, the first agent's first, each from page one of its own.
    const QString pdf = print({trip(1, 22), trip(1, 21), trip(1, 22)}, true);
    // Groups follow the order in which agents first appear in the selection, not their ids: agent
    // 22 comes first, and the third trip joins its registry.
    ASSERT_EQ(PdfProbe::pageSizes(pdf).size(), 2);
    EXPECT_TRUE(PdfProbe::pageText(pdf, 1).contains(QStringLiteral("ООО Нива")));
    EXPECT_TRUE(PdfProbe::pageText(pdf, 2).contains(QStringLiteral("ООО Поле")));
    EXPECT_EQ(pagesOf(PdfProbe::words(pdf), QStringLiteral("РЕЕСТР")), (QList<int>{1, 2}));

    // By department: fields 8 (department 200), 7 (100), and one without a plan row.
    data->byDept = true;
    data->tickets.clear();
    PrintDataSource source{data, data};
    const QList<SP8PdfModel> models =
        prepareSP8Models(source, {trip(1, 21, 8), trip(1, 21, 7), trip(1, 21, 99), trip(1, 21, 8)}, true);
    ASSERT_EQ(models.size(), 3);
    // The first and last trips share department 200 and meet in one registry although others stand
    // between them. The trip on field 99 has no department and gets a registry of its own instead
    // of being refused.
    EXPECT_EQ(models[0].rows.size(), 2);
    EXPECT_EQ(models[1].rows.size(), 1);
    EXPECT_EQ(models[2].rows.size(), 1);
    // The same source is used again after the flag changes, so the flag has to be read at each
    // preparation. Both trips have agent 21 and now fall into one registry whatever their fields.
    data->byDept = false;
    EXPECT_EQ(prepareSP8Models(source, {trip(1, 21, 8), trip(1, 21, 7)}, true).size(), 1);
}

TEST_F(SP8Test, badSelectionsStopThePrint)
{
    struct Case {
        const char *what;
        // A function rather than a list, because trip() also writes tickets into the data; it runs
        // when the print is requested, and a case can then spoil its own trip or ticket.
        std::function<QList<HreestrReisModel>()> trips;
        bool all;
        QString error;
    };
    const QList<Case> cases{
        {"empty selection", [] { return QList<HreestrReisModel>(); }, false, QStringLiteral("Нет данных для печати")},
        {"no driver registry link",
         [&] {
             HreestrReisModel t = trip(1);
             t.dreestrLocalId.reset();
             return QList<HreestrReisModel>{t};
         },
         false, QStringLiteral("Рейс не прикреплён к реестру водителя")},
        {"ticket without number",
         [&] {
             HreestrReisModel t = trip(1);
             data->tickets[t.id][0].talonNumb.reset();
             return QList<HreestrReisModel>{t};
         },
         false, QStringLiteral("У талона рейса нет номера или расчётного веса")},
        {"grouping without a fund",
         [&] {
             HreestrReisModel t = trip(1);
             t.partyFondId.reset();
             return QList<HreestrReisModel>{t};
         },
         true, QStringLiteral("У рейса нет контрагента, транспорта, фонда или известного материала")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused([&](DocRenderService &s) { s.printSP8(c.trips(), c.all); }, c.error);
    }
}

TEST_F(SP8Test, deletedTripsAndTicketsPrintWithTheRest)
{
    // The selected trips print as given, each with every ticket the trip
    // holds, whatever their deletion flags.
    HreestrReisModel gone = trip(1, 21, 7, 90000);
    gone.signDel = true;
    HreestrReisModel kept = trip(2);
    // Put between tickets 1000 and 1001, the deleted one must keep its place: the trip's rows are
    // the trip, 1000, 4242 and 1001, so it is found at index 2.
    data->tickets[kept.id].insert(1, {.fieldId = 7, .culcWeight = 55.5, .talonNumb = 4242, .signDel = true});
    PrintDataSource source{data, data};
    // Both trips have agent 21, so grouping gives the same single registry as printing without it.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "grouped" : "one registry");
        const QList<SP8PdfModel> models = prepareSP8Models(source, {gone, kept}, all);
        ASSERT_EQ(models.size(), 1);
        const SP8PdfModel &m = models[0];
        ASSERT_EQ(m.rows.size(), 2);
        ASSERT_EQ(m.rows[0].size(), 2);
        ASSERT_EQ(m.rows[1].size(), 4);
        EXPECT_EQ(m.rows[1][2].talonNumb, QStringLiteral("4242"));
        // Totals add up the trips' own weights, not those of the tickets.
        EXPECT_DOUBLE_EQ(m.bruttoTotal, 90000 + 12345.5);
        EXPECT_DOUBLE_EQ(m.nettoTotal, 88000 + 10345.5);
    }
    const QList<PdfWord> words = PdfProbe::words(print({gone, kept}));
    EXPECT_EQ(countOn(words, QStringLiteral("90000.00"), 1), 1);
    EXPECT_EQ(countOn(words, QStringLiteral("4242"), 1), 1);
    EXPECT_EQ(countOn(words, QStringLiteral("55.50"), 1), 1);
    EXPECT_EQ(countOn(words, QStringLiteral("102345.50"), 1), 1);   // gross total
}

TEST_F(SP8Test, blockFramesKeepTheirWholeWidth)
{
    // The three ruled blocks stand in the cells of an outer row that clips
    // its cells; their outer rules lie on the cells' edges.
    PrintDataSource source{data, data};
    // The view is built here without the service, so its pages can be checked as drawing before
    // they become a PDF.
    SP8PdfView view(assets, prepareSP8Models(source, {trip(2), trip(1)}, false).at(0));
    view.init();
    expectNothingClipped(view.buildPages());
    // The same mix of trips is printed through the service under a rendering name; the calls make
    // new trips with new ids.
    print({trip(2), trip(1)}, false, QStringLiteral("sp8_frames"));
}

// Two trips, one of them at night, with their tickets and the totals.
TEST_F(SP8Test, readsWholeAsItsStoredText)
{
    HreestrReisModel night = trip(2);
    night.signNight = true;
    // The second trip weighs 9876.5 gross and so 7876.5 net, which brings the gross total to 22222
    // and the net total to 18222. Its field belongs to another department, but without grouping
    // both trips stay in one registry.
    expectStoredForm(QStringLiteral("sp8"), print({night, trip(1, 21, 8, 9876.5)}));
}

} // namespace
} // namespace vm::test
