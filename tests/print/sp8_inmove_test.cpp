/*
 * Prints the registry of one crop's movements and receipts from made-up lists and checks the
 * result, mostly by where words stand in the finished PDF. The fixture fills the lists and
 * document 5 before a test runs; the test then adds movements or receipts under key 5 and calls
 * print(), which goes through DocRenderService. Two tests also call prepareSP8InmoveModel
 * directly, to check row order and totals apart from the layout. The data object is shared and
 * changeable, so a test that runs several cases clears or restores it between them. In the box
 * checks y grows down the page and lengths are in points.
 */
#include "print/forms/sp8_pdf_view.h"
#include "print/print_error.h"
#include "form_texts.h"
#include "print_test_support.h"
#include "registry_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class SP8InmoveTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        auto &l = data->lists;
        // The ids tie the lists together: wpIdValue picks entry 3, which points to agent 20, and
        // addMovements refers to material 50, stores 1 and 2, entry 8 of zskList, vehicle 30 and
        // driver 40. An id changed here must be changed there too.
        l.wpList = {{.id = 3, .zskName = QStringLiteral("Ток №1"), .jurpersonCode = QStringLiteral("12"), .agnId = 20}};
        data->wpIdValue = 3;
        l.agnList = {{.id = 20, .agnFullname = QStringLiteral("АО Агрофирма полное")}};
        l.driverList = {{.id = 40, .driverfio = QStringLiteral("Иванов Иван Петрович")}};
        l.allTechList = {{.id = 30,
                          .regnumb = QStringLiteral("Г-17"),
                          .techModelName = QStringLiteral("65115"),
                          .prodName = QStringLiteral("КАМАЗ")}};
        // Rows are chosen by cropId, not by the material's id: crop 1 takes the rows of material
        // 50, crop 2 those of material 51.
        l.materialList = {{.id = 50, .matname = QStringLiteral("Пшеница"), .cropId = 1},
                          {.id = 51, .matname = QStringLiteral("Ячмень"), .cropId = 2}};
        l.zskList = {{.id = 8, .name = QStringLiteral("ЗСК-8")}};
        l.storeList = {{.id = 1, .stNum = QStringLiteral("С1")},
                       {.id = 2, .stNum = QStringLiteral("С2")},
                       {.id = 3, .stNum = QStringLiteral("П3")}};
        // With jurpersonCode 12 from wpList this makes the registry number 12-ВР-7.
        data->dreestrs[5] = {.id = 5, .docPref = QStringLiteral("ВР"), .docNum = 7};
    }
    // Movements at 08:00 plus `minute` minutes.
    void addMovements(int count, qint64 material = 50)
    {
        // Rows are appended, so a second call adds to the first, but its times and weights start
        // again at 08:00 and 1000. Row i weighs 1000 + i gross and 600 + i net, which lets a test
        // tell rows apart by their weight.
        for (int i = 0; i < count; ++i)
            data->dreestrInmoves[5].append({.materialId = material,
                                            .stFromId = 1,
                                            .stToId = 2,
                                            .zskFromId = 8,
                                            .transportId = 30,
                                            .driverId = 40,
                                            .brutto = 1000.0 + i,
                                            .bruttoDate = DateTime::fromParts(2026, 9, 1, 8, 0).addSeconds(i * 60),
                                            .tara = 400.0,
                                            .netto = 600.0 + i});
    }
    // A receipt of the first crop at 09:30, from П3 into С2.
    void addReceipt()
    {
        // This replaces the whole list, unlike addMovements, so calling it twice still leaves one
        // receipt.
        data->dreestrProdIncomes[5] = {{.materialId = 50,
                                        .pStoreId = 3,
                                        .hStoreId = 2,
                                        .zskId = 8,
                                        .transportId = 30,
                                        .brutto = 500.0,
                                        .bruttoDate = DateTime::fromParts(2026, 9, 1, 9, 30),
                                        .tara = 100.0,
                                        .netto = 400.0}};
    }
    QString print(qint64 crop = 1, const QString &rendering = {})
    {
        return printed([&](DocRenderService &s) { s.printSP8Inmove(5, crop); }, rendering);
    }
};

TEST_F(SP8InmoveTest, pageBreaksAtTheRowLimits)
{
    struct Case {
        int rows, pages;
    };
    // One page holds up to 56 rows together with the totals and signatures, and two pages hold up
    // to 123, which is 67 more. Each limit is tried with the last count that fits and the first
    // that does not.
    for (const Case &c : QList<Case>{{56, 1}, {57, 2}, {123, 2}, {124, 3}}) {
        // Without this the movements of earlier cases would stay in the list, and the second case
        // would print 56 + 57 = 113 rows.
        data->dreestrInmoves.clear();
        addMovements(c.rows);
        // The rendering name is passed for 57 rows alone, the smallest count here that gives two
        // pages.
        const QString pdf = print(1, c.rows == 57 ? QStringLiteral("sp8_inmove") : QString());
        const QList<PdfWord> words = PdfProbe::words(pdf);
        EXPECT_EQ(PdfProbe::pageSizes(pdf).size(), c.pages) << c.rows;
        EXPECT_EQ(pagesOf(words, QStringLiteral("ИТОГО:")), QList<int>{c.pages});
        EXPECT_EQ(pagesOf(words, QStringLiteral("Материально-ответственное")), QList<int>{c.pages});
        // The column headings are not repeated on later pages, so the row limit of page 1 differs
        // from that of the others.
        EXPECT_EQ(pagesOf(words, QStringLiteral("ВОДИТЕЛЯ")), QList<int>{1});
        // The last row's number stands on the last page.
        EXPECT_EQ(pagesOf(words, QString::number(c.rows)).last(), c.pages);
        expectInsidePages(pdf);
    }
}

// A heading longer than its narrow column wraps onto the lines of its cell,
// each word printed and none crossing into the next column.
TEST_F(SP8InmoveTest, headingsLongerThanTheirCellsPrintWhole)
{
    addMovements(1);
    const QString pdf = print();
    const QList<PdfWord> words = PdfProbe::words(pdf);
    const PdfWord number = PdfProbe::word(words, QStringLiteral("Номер"), 1);
    const PdfWord from = PdfProbe::word(words, QStringLiteral("отправки"), 1);
    const PdfWord to = PdfProbe::word(words, QStringLiteral("приёмки"), 1);
    PdfProbe::word(words, QStringLiteral("Наименование"), 1);
    PdfProbe::word(words, QStringLiteral("культуры"), 1);
    // One point of slack allows for boxes that touch or slightly overlap between neighbouring
    // lines.
    EXPECT_GT(from.box.top(), number.box.bottom() - 1) << "the heading's last word on a line of its own";
    EXPECT_LE(from.box.right(), to.box.left()) << "the sending store's heading stays in its column";
}

// A name longer than its one-line cell prints whole on its row's line,
// running past the cell's edges rather than wrapping its end away. The cells
// share the block's width by their weights, each centred on its column
// number.
TEST_F(SP8InmoveTest, aNameLongerThanItsOneLineCellPrintsWholeOnItsLine)
{
    const struct {
        // For each case, put writes the long text into the list the cell is filled from, and
        // weight is the cell's width in shares of the block. Taking the lists as an argument lets
        // put work on whatever copy is in place when it runs.
        const char *name;
        std::function<void(FakePrintData::Lists &, const QString &)> put;
        QString text;
        QString column;   // its column number
        int weight;
    } cases[] = {
        {"the crop's name", [](FakePrintData::Lists &l, const QString &t) { l.materialList[0].matname = t; },
         QStringLiteral("Пшеница озимая продовольственная"), QStringLiteral("2"), 3},
        {"the site's code", [](FakePrintData::Lists &l, const QString &t) { l.zskList[0].name = t; },
         QStringLiteral("Токовый комплекс северный"), QStringLiteral("3"), 2},
        {"the sending store's number", [](FakePrintData::Lists &l, const QString &t) { l.storeList[0].stNum = t; },
         QStringLiteral("Склад напольный"), QStringLiteral("4"), 1},
    };
    addMovements(1);
    // Each case starts from this copy, so one name at a time is long and a neighbouring cell
    // cannot disturb the measurement.
    const FakePrintData::Lists plain = data->lists;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        data->lists = plain;
        c.put(data->lists, c.text);
        const QList<PdfWord> words = PdfProbe::words(print());
        // The single movement weighs 1000.00 gross, so this word marks the height of the row's
        // line for the checks below.
        const PdfWord gross = PdfProbe::word(words, QStringLiteral("1000.00"), 1);
        // The column numbers stand on the line above the row.
        const auto columnNumber = [&](const QString &number) {
            // The same digit can stand elsewhere on the page, so the lowest match above the row is
            // taken. The margin of one point leaves out words on the row's own line, such as the
            // row number 1.
            std::optional<PdfWord> found;
            for (const PdfWord &w : words)
                if (w.page == 1 && w.text == number && w.box.top() < gross.box.top() - 1
                    && (!found || w.box.top() > found->box.top()))
                    found = w;
            return found.value_or(PdfWord{});
        };
        // The centres of two neighbouring columns lie half the sum of their weights apart. Column
        // 2 has weight 3 and column 1 weight 1, so the distance is (1 + 3) / 2 = 2 units, hence
        // the division by 2.
        const double unit = (columnNumber(QStringLiteral("2")).box.center().x()
                             - columnNumber(QStringLiteral("1")).box.center().x()) / 2;
        // A unit near zero or below it would let the width check at the end pass for a text of any
        // length.
        ASSERT_GT(unit, 10);
        const double centre = columnNumber(c.column).box.center().x();
        QRectF printed;
        // The probe returns single words, so the name is looked up part by part and the boxes are
        // joined. A part that had wrapped would stand a line lower and fail the comparison with
        // the gross weight's top.
        for (const QString &part : c.text.split(u' ')) {
            const PdfWord w = PdfProbe::word(words, part, 1);
            EXPECT_NEAR(w.box.top(), gross.box.top(), 0.5) << part.toStdString() << " stands on the row's line";
            printed = printed.isNull() ? w.box : printed.united(w.box);
        }
        // This guards the test data: a text that fitted its cell would prove nothing about
        // overflow.
        EXPECT_GT(printed.width(), c.weight * unit) << "longer than its cell";
        EXPECT_NEAR(printed.center().x(), centre, 1) << "centred on its column";
    }
}

TEST_F(SP8InmoveTest, oneCropInTimeOrder_receiptsWithTheirStores)
{
    addMovements(2);
    addMovements(1, 51);   // another crop
    // The second movement goes from 08:01 to 10:00, so the receipt of 09:30 has to be sorted in
    // between the two movements although it comes from a different list.
    data->dreestrInmoves[5][1].bruttoDate = DateTime::fromParts(2026, 9, 1, 10, 0);
    // A movement without a gross weight is still listed; it counts as 0 in the total and prints as
    // 0.00.
    data->dreestrInmoves[5][0].brutto.reset();
    addReceipt();
    PrintDataSource source{data, data};
    const SP8InmovePdfModel m = prepareSP8InmoveModel(source, 5, 1, clock->now());
    ASSERT_EQ(m.rows.size(), 3);
    EXPECT_EQ(m.reestrNumber, QStringLiteral("12-ВР-7"));
    // 08:00 movement, 09:30 receipt, 10:00 movement; numbered from 1.
    EXPECT_EQ(m.rows[0].number, QStringLiteral("1"));
    EXPECT_EQ(m.rows[1].storeFromNumber, QStringLiteral("П3"));
    EXPECT_EQ(m.rows[1].storeToNumber, QStringLiteral("С2"));
    EXPECT_EQ(m.rows[2].brutto, 1001.0);
    EXPECT_EQ(m.rows[0].brutto, 0.0);
    EXPECT_DOUBLE_EQ(m.bruttoTotal, 0 + 500 + 1001);
    // The times are counted from midnight and come from the gross weighings of the earliest and
    // latest rows.
    EXPECT_EQ(m.startTime, std::chrono::hours(8));
    EXPECT_EQ(m.endTime, std::chrono::hours(10));

    const QString pdf = print();
    const QString text = PdfProbe::pageText(pdf, 1);
    for (const QString &expected :
         {QStringLiteral("12-ВР-7"), QStringLiteral("08:00:00"), QStringLiteral("10:00:00"), QStringLiteral("0.00"),
          QStringLiteral("1501.00"), QStringLiteral("АО Агрофирма полное"), QStringLiteral("Иванов Иван Петрович"),
          QStringLiteral("41857203")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Ячмень")));
}

TEST_F(SP8InmoveTest, deletedMovementsAndReceiptsPrintWithTheRest)
{
    // The registry lists every document attached to it, flagged deleted or
    // not: a deleted movement after the others, a deleted receipt before.
    addMovements(2);
    // Dated after the other movements, this row must come last. It names no stores, vehicle or
    // driver, as does the receipt below, so rows without those links have to print too.
    data->dreestrInmoves[5].append({.materialId = 50,
                                    .brutto = 9000.0,
                                    .bruttoDate = DateTime::fromParts(2026, 9, 1, 23, 0),
                                    .tara = 100.0,
                                    .netto = 8900.0,
                                    .signDel = true});
    data->dreestrProdIncomes[5].append({.materialId = 50,
                                        .brutto = 7000.0,
                                        .bruttoDate = DateTime::fromParts(2026, 9, 1, 5, 0),
                                        .tara = 100.0,
                                        .netto = 6900.0,
                                        .signDel = true});
    PrintDataSource source{data, data};
    const SP8InmovePdfModel m = prepareSP8InmoveModel(source, 5, 1, clock->now());
    ASSERT_EQ(m.rows.size(), 4);
    EXPECT_EQ(m.rows[0].brutto, 7000.0);
    EXPECT_EQ(m.rows[3].brutto, 9000.0);
    EXPECT_DOUBLE_EQ(m.bruttoTotal, 7000 + 1000 + 1001 + 9000);
    // The deleted rows also set the period: without them it would start and end in the hour of
    // 08:00.
    EXPECT_EQ(m.startTime, std::chrono::hours(5));
    EXPECT_EQ(m.endTime, std::chrono::hours(23));
    const QList<PdfWord> words = PdfProbe::words(print());
    EXPECT_EQ(countOn(words, QStringLiteral("9000.00"), 1), 1);
    EXPECT_EQ(countOn(words, QStringLiteral("6900.00"), 1), 1);
    // 7000 + 1000 + 1001 + 9000 = 18001.
    EXPECT_EQ(countOn(words, QStringLiteral("18001.00"), 1), 1);   // gross total
}

TEST_F(SP8InmoveTest, signatureGroupsUnderTheTotals)
{
    addMovements(3);
    const QString pdf = print(1, QStringLiteral("sp8_inmove_signatures"));
    const QList<PdfWord> words = PdfProbe::words(pdf);
    // Lines of 41 parts across the content area: the caption in parts 1 to
    // 10, "расшифровка подписи" centred under the name box of parts 20 to 29.
    const double part = (595.28 - 30) / 41;
    const PdfWord weigher = PdfProbe::word(words, QStringLiteral("Весовщик"), 1);
    const PdfWord keeper = PdfProbe::word(words, QStringLiteral("Материально-ответственное"), 1);
    // The content area starts 15 points from the page edge, and the text is set 2.5 points inside
    // its cell.
    EXPECT_NEAR(weigher.box.left(), 15 + 2.5, 0.6);
    EXPECT_NEAR(keeper.box.left(), 15 + 2.5, 0.6);
    EXPECT_GT(weigher.box.top(), PdfProbe::word(words, QStringLiteral("ИТОГО:"), 1).box.bottom() + 10);
    QList<QRectF> hints;
    // The hint is two words in the PDF, so the first is joined with the word that follows it to
    // get the centre of the whole phrase. This relies on the probe returning the two next to each
    // other.
    for (int i = 0; i < words.size(); ++i)
        if (words[i].text == QStringLiteral("расшифровка") && i + 1 < words.size())
            hints.append(words[i].box.united(words[i + 1].box));
    // An assertion that stops the test, because both hints are indexed below.
    ASSERT_EQ(hints.size(), 2);
    // Counted from 1, parts 20 to 29 run from 19 to 29 part widths, so their middle is at 24. A
    // part is 565.28 / 41, about 13.79 points, which puts the centre near 345.9.
    for (const QRectF &h : hints)
        EXPECT_NEAR(h.center().x(), 15 + 24 * part, 1.0);
    // Each hint stands under its own caption's line; the second group below the first.
    EXPECT_GT(hints[0].top(), weigher.box.bottom() - 0.5);
    EXPECT_LT(hints[0].bottom(), keeper.box.top());
    EXPECT_GT(hints[1].top(), keeper.box.bottom() - 0.5);
}

TEST_F(SP8InmoveTest, emptyCropOrUndatedRowsStopThePrint)
{
    struct Case {
        const char *what;
        qint64 crop;
        std::function<void()> change;
        QString error;
    };
    // Each change runs later, inside the loop, on data that already holds one dated movement of
    // crop 1. The first case leaves that data alone and asks for crop 2 instead; in the third, one
    // undated receipt beside a dated movement is enough to stop the print.
    const QList<Case> cases{
        {"no document of the crop", 2, [] {}, QStringLiteral("Нет данных для печати")},
        {"undated movement", 1, [&] { data->dreestrInmoves[5][0].bruttoDate.reset(); },
         QStringLiteral("У документа реестра нет времени взвешивания брутто")},
        {"undated receipt", 1, [&] { data->dreestrProdIncomes[5] = {{.materialId = 50, .brutto = 5.0}}; },
         QStringLiteral("У документа реестра нет времени взвешивания брутто")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists are emptied, so that an undated row from one case cannot cause the refusal
        // expected in the next.
        data->dreestrInmoves.clear();
        data->dreestrProdIncomes.clear();
        addMovements(1);
        // This has to follow addMovements, since the second case edits element 0 of the list.
        c.change();
        expectRefused([&](DocRenderService &s) { s.printSP8Inmove(5, c.crop); }, c.error);
    }
}

// Two movements and a receipt of one crop, in time order.
TEST_F(SP8InmoveTest, readsWholeAsItsStoredText)
{
    addMovements(2);
    addReceipt();
    // Fixture values that reach the page are part of the compared text, so a change to SetUp,
    // addMovements or addReceipt can make the stored text out of date. The gross weights here are
    // 1000, 1001 and 500, together 2501.
    expectStoredForm(QStringLiteral("sp8_inmove"), print());
}

} // namespace
} // namespace vm::test
