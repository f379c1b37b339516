/*
 * Checks the weigher's registry form SP-9 through its print model, the geometry of the drawn page
 * and the words read back from a finished PDF. The fixture fills one in-memory data set with
 * registry 2 and its lookup lists, and the tests add trips with tickets to it. They then prepare
 * the model directly or print through the render service. Both ways read the same data set, so a
 * change to it shows in whatever is prepared or printed afterwards. Records refer to one another
 * by id, and the ids passed to a print must match them.
 */
#include "print/forms/sp9_pdf_view.h"
#include "print/print_error.h"
#include "drawing_checks.h"
#include "form_texts.h"
#include "print_test_support.h"
#include "registry_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class SP9Test : public PrintTest {
protected:
    // missingDataStopsThePrint calls this again by hand to restore the data, so lists and records
    // are assigned whole here and not appended to.
    void SetUp() override
    {
        PrintTest::SetUp();
        auto &l = data->lists;
        l.wpList = {{.id = 3, .zskName = QStringLiteral("Ток №1"), .jurpersonCode = QStringLiteral("12"), .agnId = 20}};
        data->wpIdValue = 3;
        l.agnList = {{.id = 21, .agnFullname = QStringLiteral("ООО Поле"), .okpo = QStringLiteral("7654321")}};
        // The shift runs from 20:00 to 08:00. Its end hour is smaller than its start, which puts
        // the form's end date on the day after the registry's date.
        l.workShiftList = {{.id = 9, .timefrom = std::chrono::hours(20), .timeto = std::chrono::hours(8)}};
        // The order 42, 40, 41 matters: the operator columns follow this list and not the ids or
        // the order of the tickets.
        l.driverList = {{.id = 42, .driverfio = QStringLiteral("ПЕТРОВ ПЁТР ПЕТРОВИЧ")},
                        {.id = 40, .driverfio = QStringLiteral("иванов иван иванович")},
                        {.id = 41, .driverfio = QStringLiteral("СИДОРОВ СИДОР")}};
        l.allTechList = {{.id = 30, .regnumb = QStringLiteral("Г-17"), .techModelName = QStringLiteral("65115")}};
        l.materialList = {{.id = 50, .matname = QStringLiteral("Пшеница")}};
        l.fondList = {{.id = 70, .fndName = QStringLiteral("Фонд 3 класс")}};
        // Field 7 has two plan rows with different numbers in one department, while field 8
        // belongs to another. This tells field numbers, listed per plan row, from departments,
        // listed once.
        l.harvPlanList = {{.id = 1,
                           .fieldId = 7,
                           .fieldNum = QStringLiteral("7-1"),
                           .deptName = QStringLiteral("Отделение 1"),
                           .deptId = 100},
                          {.id = 2,
                           .fieldId = 8,
                           .fieldNum = QStringLiteral("8-2"),
                           .deptName = QStringLiteral("Отделение 2"),
                           .deptId = 200},
                          {.id = 3,
                           .fieldId = 7,
                           .fieldNum = QStringLiteral("7-1б"),
                           .deptName = QStringLiteral("Отделение 1"),
                           .deptId = 100}};
        // The weigher is tied to the registry by user id 60, the weightUserId below. The other two
        // carry no user id, which leaves their post text to find them by.
        l.personList = {{.id = 1, .name = QStringLiteral("Весовщик В."), .userId = 60},
                        {.id = 2, .name = QStringLiteral("Кладовщик К."), .post = QStringLiteral("Заведующий складом")},
                        {.id = 3, .name = QStringLiteral("Бухгалтер Б."), .post = QStringLiteral("Бухгалтер")}};
        data->hreestrs[2] = {.id = 2,
                             .wshiftId = 9,
                             .docPref = QStringLiteral("ХР"),
                             .docNum = 4,
                             .whiftDate = DateTime::fromParts(2026, 9, 1),
                             .weightUserId = 60};
        data->dreestrs[5] = {.id = 5, .docDate = DateTime::fromParts(2026, 9, 1), .docNum = 15};
    }
    // A trip of the registry with tickets of the combine operator 41 on field 7.
    HreestrReisModel &addTrip(int tickets = 1, double brutto = 1234.5)
    {
        // Ids follow the size of the map, so the first trip after a clear is 1 again, and tests
        // rely on this when they use trips[1] or tickets[1]. Erasing a single trip would let the
        // next id fall on one still in use.
        const qint64 id = data->trips.size() + 1;
        // Partner 21 and material 50 are those that print() asks for, so a trip passes the filter
        // until a test changes them. The default net weight is 1234.5 - 400 = 834.5, and trip 1 is
        // weighed at 20:01.
        data->trips[id] = {.id = id,
                           .parentLocalId = 2,
                           .partyFondId = 70,
                           .partyAgnId = 21,
                           .transportId = 30,
                           .driverId = 40,
                           .brutto = brutto,
                           .bruttoDate = DateTime::fromParts(2026, 9, 1, 20).addSeconds(id * 60),
                           .tara = 400.0,
                           .netto = brutto - 400,
                           .materialId = 50,
                           .dreestrLocalId = 5};
        // With zero tickets no entry is made for the trip, which gives a trip without operators,
        // fields or department.
        for (int i = 0; i < tickets; ++i)
            data->tickets[id].append({.fieldId = 7, .driverId = 41, .culcWeight = 500.4, .talonNumb = 100 + i});
        return data->trips[id];
    }
    QString print(const QString &rendering = {}, qint64 dept = 0)
    {
        // After the registry come partner, material and department, in the order prepareSP9Model
        // takes them too.
        return printed([&](DocRenderService &s) { s.printSP9(2, 21, 50, dept); }, rendering);
    }
};

TEST_F(SP9Test, pageBreaksAtTheRowLimits)
{
    struct Case {
        int trips, pages;
    };
    // The cases stand on both sides of each limit: 17 rows fit one page, the 18th opens a second,
    // and two pages last until row 40, which is 23 more.
    for (const Case &c : QList<Case>{{17, 1}, {18, 2}, {40, 2}, {41, 3}}) {
        // Both maps are emptied because ids start from 1 again. Tickets left from the previous
        // case would be joined by those of a new trip with the same id.
        data->trips.clear();
        data->tickets.clear();
        for (int i = 0; i < c.trips; ++i)
            addTrip();
        const QString pdf = print(c.trips == 18 ? QStringLiteral("sp9") : QString());
        const QList<PdfWord> words = PdfProbe::words(pdf);
        EXPECT_EQ(PdfProbe::pageSizes(pdf).size(), c.pages) << c.trips;
        EXPECT_EQ(pagesOf(words, QStringLiteral("Итого")), QList<int>{c.pages});
        EXPECT_EQ(pagesOf(words, QStringLiteral("Бухгалтер")), QList<int>{c.pages});
        EXPECT_EQ(pagesOf(words, QStringLiteral("РЕЕСТР")), QList<int>{1});
        // The heading repeats; the totals of every row stand on the last page.
        EXPECT_EQ(pagesOf(words, QStringLiteral("Брутто")).size(), c.pages);
        // The sum is rounded once, not row by row: 17 trips give 20986.5, printed as 20987, while
        // rounded rows would add up to 17 * 1235 = 20995.
        EXPECT_EQ(countOn(words, QString::number(qRound64(1234.5 * c.trips)), c.pages), 1);
        expectInsidePages(pdf);
    }
}

// The statutory heading reads as the form has it, the page read back.
TEST_F(SP9Test, statutoryHeadingReadsAsTheFormHasIt)
{
    addTrip();
    const QString text = PdfProbe::pageText(print(), 1);
    for (const QString &expected : {QStringLiteral("Типовая межотраслевая форма № СП-9"),
                                    QStringLiteral("Утверждена постановлением Госкомстата России от 29.09.1997 №68")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(SP9Test, modelOfTheRegistry)
{
    // Trip 1 gets tickets 100 and 101 of operator 41, then a third of operator 42 on field 8. The
    // third has no talonNumb, so its number comes from talonNumbNew.
    HreestrReisModel &first = addTrip(2);
    data->tickets[first.id].append(
        {.fieldId = 8, .driverId = 42, .culcWeight = 33.0, .talonNumbNew = QStringLiteral("Н-9")});
    // This trip has no driverId, so its driver is found through driverLocalId 77 in the list of
    // unsent new drivers.
    HreestrReisModel &second = addTrip(0);
    second.driverId.reset();
    second.driverLocalId = 77;
    second.signDel = true;
    data->lists.unsentNewDriverList = {{.id = 77, .driverfio = QStringLiteral("Новиков Олег")}};
    addTrip(1).materialId = 51;   // another material: not printed
    PrintDataSource source{data, data};
    // The model is a value taken now. The changes made to the registry below do not reach it, so
    // later checks on m still see the first state.
    const SP9PdfModel m = prepareSP9Model(source, 2, 21, 50, 0, clock->now());
    EXPECT_EQ(m.reestrNumber, QStringLiteral("12-ХР-4"));
    // The server numbers a registry: before its number has come, the form
    // leaves the number blank instead of a half-made "12--".
    data->hreestrs[2].docPref.reset();
    data->hreestrs[2].docNum.reset();
    EXPECT_EQ(prepareSP9Model(source, 2, 21, 50, 0, clock->now()).reestrNumber, QString());
    // Prefix and number are put back because the print at the end of the test reads the same
    // registry record.
    data->hreestrs[2].docPref = QStringLiteral("ХР");
    data->hreestrs[2].docNum = 4;
    // A shift over midnight ends the next day.
    EXPECT_EQ(m.endDate, DateTime::fromParts(2026, 9, 2));
    // Departments come from the fields of the tickets: field 7 gives the first and field 8 the
    // second.
    EXPECT_EQ(m.sender, QStringLiteral("Отделение 1, Отделение 2"));
    EXPECT_EQ(m.culture, QStringLiteral("Пшеница класс"));
    // Operators in the driver list's order.
    EXPECT_EQ(m.combinerNames, (QStringList{QStringLiteral("ПЕТРОВ ПЁТР ПЕТРОВИЧ"), QStringLiteral("СИДОРОВ СИДОР")}));
    ASSERT_EQ(m.rows.size(), 2);   // the deleted trip prints too
    EXPECT_EQ(m.rows[0].talonNumbers,
              (QStringList{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("Н-9")}));
    // Field 7 has two plan rows: both numbers, once each.
    EXPECT_EQ(m.rows[0].fieldNumbers,
              (QStringList{QStringLiteral("7-1"), QStringLiteral("8-2"), QStringLiteral("7-1б")}));
    // The weights run parallel to combinerNames: operator 42 with 33.0, then 41 with 500.4 + 500.4
    // = 1000.8. Doubling adds no binary rounding, so the exact comparison with the literal holds.
    EXPECT_EQ(m.rows[0].combinerWeights, (QList<double>{33.0, 1000.8}));
    // A trip without tickets still has a zero per operator, which keeps its columns in line with
    // the others.
    EXPECT_EQ(m.rows[1].combinerWeights, (QList<double>{0.0, 0.0}));
    EXPECT_EQ(m.rows[1].driverName, QStringLiteral("Новиков Олег"));
    EXPECT_EQ(m.rows[0].dreestrNumber, QStringLiteral("15"));
    EXPECT_EQ(m.storekeeperName, QStringLiteral("Кладовщик К."));
    EXPECT_EQ(m.accountantName, QStringLiteral("Бухгалтер Б."));

    const QList<PdfWord> words = PdfProbe::words(print(QStringLiteral("sp9_operators")));
    // Weights print as whole numbers: gross 1234.5 as 1235, net 834.5 as 835 and the operator's
    // 1000.8 as 1001. The surnames have a capital initial here, although the driver list holds
    // them in capitals or small letters.
    for (const char *expected : {"1235", "835", "1001", "Петров", "Иванов", "02", "20"})
        EXPECT_FALSE(pagesOf(words, QString::fromUtf8(expected)).isEmpty()) << expected;
}

TEST_F(SP9Test, deletedTripsAndTicketsStayInRowsAndTotals)
{
    // Unlike SP-8 the weigher's registry lists every trip and ticket of the
    // registry, flagged deleted or not.
    addTrip(1);
    // This deleted ticket is the only one on field 8, so the number "8-2" and the second
    // department in the checks below can come from nowhere else.
    data->tickets[1].append({.fieldId = 8, .driverId = 41, .culcWeight = 7.0, .talonNumb = 555, .signDel = true});
    addTrip(1, 2000).signDel = true;
    PrintDataSource source{data, data};
    const SP9PdfModel m = prepareSP9Model(source, 2, 21, 50, 0, clock->now());
    ASSERT_EQ(m.rows.size(), 2);
    EXPECT_EQ(m.rows[0].talonNumbers, (QStringList{QStringLiteral("100"), QStringLiteral("555")}));
    EXPECT_EQ(m.rows[0].fieldNumbers,
              (QStringList{QStringLiteral("7-1"), QStringLiteral("8-2"), QStringLiteral("7-1б")}));
    // The expected value is written as the same addition, so that it carries the same binary
    // rounding in an exact comparison.
    EXPECT_EQ(m.rows[0].combinerWeights, QList<double>{500.4 + 7.0});
    EXPECT_EQ(m.rows[1].brutto, 2000.0);
    EXPECT_EQ(m.sender, QStringLiteral("Отделение 1, Отделение 2"));

    const QList<PdfWord> words = PdfProbe::words(print());
    // The numbers are joined by a comma without a space, so the probe reads them as one word.
    EXPECT_EQ(countOn(words, QStringLiteral("100,555"), 1), 1);
    // Gross and operator totals of both trips.
    EXPECT_EQ(countOn(words, QStringLiteral("3235"), 1), 1);
    // The operator's sum is 507.4 + 500.4 = 1007.8, printed as 1008. Without the deleted ticket it
    // would be 1000.8 and print as 1001.
    EXPECT_EQ(countOn(words, QStringLiteral("1008"), 1), 1);
}

TEST_F(SP9Test, totalsWordCentredUnderTheFirstColumns_signaturesSpacedEvenly)
{
    // These names do not repeat the captions. With the fixture's names, a search for a caption
    // word would meet it in the signer's name as well.
    data->lists.personList = {{.id = 1, .name = QStringLiteral("Орлов О."), .userId = 60},
                              {.id = 2, .name = QStringLiteral("Соколов С."), .post = QStringLiteral("Заведующий складом")},
                              {.id = 3, .name = QStringLiteral("Лебедев Л."), .post = QStringLiteral("Бухгалтер")}};
    addTrip(2);
    addTrip(1);
    const QString pdf = print(QStringLiteral("sp9_totals"));
    const QList<PdfWord> words = PdfProbe::words(pdf);
    const double pageWidth = PdfProbe::pageSizes(pdf).value(0).width();
    EXPECT_NEAR(pageWidth, 841.89, 0.005);   // A4 landscape, not rounded to whole points
    EXPECT_NEAR(PdfProbe::pageSizes(pdf).value(0).height(), 595.28, 0.005);
    const double right = pageWidth - 15;

    // "Масса, кг" stands centred over the mass columns, which end at the
    // right margin; the columns before them run from the left margin.
    const QRectF mass = PdfProbe::word(words, QStringLiteral("Масса,"), 1).box.united(
        PdfProbe::word(words, QStringLiteral("кг"), 1).box);
    // The centre of the heading is the mean of massLeft and the right margin, hence this formula.
    // A centre at 700, for example, gives 1400 - 826.89 = 573.11.
    const double massLeft = 2 * mass.center().x() - right;
    const QRectF total = PdfProbe::word(words, QStringLiteral("Итого"), 1).box;
    EXPECT_NEAR(total.center().x(), (15 + massLeft) / 2, 1.0);
    // Keeps the check above meaningful: over a span wider than 200 points, a word set at the left
    // end could not pass as centred.
    EXPECT_GT(massLeft - 15, 200);

    expectEvenSignatureGroups(words, 1,
                              {{QStringLiteral("Весовщик"), {}, QStringLiteral("Орлов"), 80},
                               {QStringLiteral("Зав.складом"), {}, QStringLiteral("Соколов"), 90},
                               {QStringLiteral("Бухгалтер"), QStringLiteral("зерну"), QStringLiteral("Лебедев"), 115}},
                              15, right);
    // Coordinates grow downwards, so this caption must end above the storekeeper's line, with half
    // a point of play.
    EXPECT_LT(PdfProbe::word(words, QStringLiteral("Принял"), 1).box.bottom(),
              PdfProbe::word(words, QStringLiteral("Зав.складом"), 1).box.top() + 0.5);
}

TEST_F(SP9Test, leftEdgeAndEveryRuleKeepTheirWholeWidth)
{
    addTrip(2);
    addTrip(1);
    PrintDataSource source{data, data};
    SP9PdfView view(assets, prepareSP9Model(source, 2, 21, 50, 0, clock->now()));
    // The view is driven without the service here, because the check takes what build() returns
    // and not a PDF. Keep init() before build().
    view.init();
    expectNothingClipped(view.build());
}

TEST_F(SP9Test, departmentFilterWhenPrintsArePerDepartment)
{
    addTrip(1);                                    // field 7, department 100
    // The index expression adds the trip first; its ticket, made for field 7, is then moved to
    // field 8.
    data->tickets[addTrip(1).id][0].fieldId = 8;   // department 200
    addTrip(0);                                    // no ticket: no department
    data->byDept = true;
    PrintDataSource source{data, data};
    // With byDept on, a department keeps the trip whose ticket lies on one of its fields, and the
    // trip without tickets matches neither 200 nor 100.
    EXPECT_EQ(prepareSP9Model(source, 2, 21, 50, 200, clock->now()).rows.size(), 1);
    EXPECT_EQ(prepareSP9Model(source, 2, 21, 50, 100, clock->now()).rows.size(), 1);
    data->byDept = false;
    // With byDept off the same 200 has no effect, so the trip without tickets counts too.
    EXPECT_EQ(prepareSP9Model(source, 2, 21, 50, 200, clock->now()).rows.size(), 3);
}

TEST_F(SP9Test, missingDataStopsThePrint)
{
    struct Case {
        const char *what;
        std::function<void()> change;
        QString error;
    };
    // The changes run later, inside the loop, and address trip 1. The ids in the messages are
    // those looked up: 2 is the registry asked for and 9 the shift it refers to.
    const QList<Case> cases{
        {"no registry", [&] { data->hreestrs.clear(); }, QStringLiteral("Реестр не найден: 2")},
        {"no work shift", [&] { data->lists.workShiftList.clear(); }, QStringLiteral("Смена реестра не найдена: 9")},
        {"no trip passes", [&] { data->trips[1].partyAgnId = 99; }, QStringLiteral("Нет данных для печати")},
        {"trip without net weight", [&] { data->trips[1].netto.reset(); },
         QStringLiteral("У рейса нет веса брутто, тары или нетто")},
        {"ticket without number", [&] { data->tickets[1][0].talonNumb.reset(); },
         QStringLiteral("У талона рейса нет номера")},
        {"operator ticket without weight", [&] { data->tickets[1][0].culcWeight.reset(); },
         QStringLiteral("У талона комбайнера нет расчётного веса")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        addTrip();
        c.change();
        expectRefused([&](DocRenderService &s) { s.printSP9(2, 21, 50, 0); }, c.error);
        // Brings back lists and registry that a change may have emptied. Trips and tickets are
        // cleared after it so that the next addTrip gives id 1 again.
        SetUp();
        data->trips.clear();
        data->tickets.clear();
    }
}

TEST_F(SP9Test, readsWholeAsItsStoredText)
{
    addTrip(2);
    addTrip(1, 2345.5);
    expectStoredForm(QStringLiteral("sp9"), print());
}

} // namespace
} // namespace vm::test
