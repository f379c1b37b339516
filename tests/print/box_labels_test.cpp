/*
 * Checks the 36 x 24 mm box labels printed for a production receipt and for a trip. The fixture
 * fills the fake print data, and a test adjusts it before calling the service, because the labels
 * are built from what that data holds at the time of the call. The resulting PDF is then read back
 * through PdfProbe for its page sizes, words, barcodes and fonts. Text building is also tested
 * directly through labelText, and refused prints must leave neither a file nor an opened document.
 */
#include "print/forms/box_labels_pdf_view.h"
#include "print/print_error.h"
#include "print_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

namespace vm::test {
namespace {

// Receipt 1 is the shared starting point: material 5, dated 01.09.2025, with three boxes. Tests
// that need a trip add it themselves.
class BoxLabelsTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        data->lists.materialList = {{.id = 4, .matname = QStringLiteral("Груши")},
                                    {.id = 5, .matname = QStringLiteral("Яблоки")}};
        // Lot 8 has no description, so its label text is just "3", without the comma that lot 7
        // gets in "12, Сад".
        data->lists.harvLotList = {
            {.id = 7, .navCode = QStringLiteral("NAV-12"), .number = 12, .description = QStringLiteral("Сад")},
            {.id = 8, .navCode = QStringLiteral("N3"), .number = 3}};
        data->prodIncomes[1] = {.id = 1, .docDate = DateTime::fromParts(2025, 9, 1, 10), .materialId = 5};
        // Lot 99 is deliberately absent from harvLotList, which gives the third label its empty
        // parcel. The weights fall on both sides of rounding: 12.5 prints as 13, 12.4 as 12 and
        // 0.4 as 0.
        data->prodIncomeBoxes[1] = {box(100234, 7, 12.5), box(100235, 8, 12.4), box(100236, 99, 0.4)};
    }
    // The weight is optional so that a test can reset it and provoke the refusal for a box without
    // mass.
    static ProdincomeBoxModel box(qint64 number, qint64 lot, std::optional<double> weight)
    {
        return {.parentLocalId = 1, .number = number, .harvLotId = lot, .weight = weight};
    }
    void expectNothingWritten()
    {
        EXPECT_TRUE(printFiles().isEmpty()) << printFiles().join(u',').toStdString();
        EXPECT_TRUE(launcher->opened.isEmpty());
    }
};

TEST_F(BoxLabelsTest, prodIncome_onePagePerBox_withSymbolAndTwoLines)
{
    service().printCode128_36x24_PrdincomeBoxes(1);
    const QString pdf = openedFile();
    // Comparing the whole list also proves that the three boxes share one PDF instead of getting a
    // file each.
    ASSERT_EQ(printFiles(), QStringList{QStringLiteral("temp_vellmora_code128_36x24_boxes_1700000000000.pdf")});

    const QList<QSizeF> sizes = PdfProbe::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 3);
    for (const QSizeF &s : sizes) {
        // Exactly 36 x 24 mm, not rounded to whole points.
        EXPECT_NEAR(s.width(), 36 * 72 / 25.4, 0.005);
        // The page is about 102.047 x 68.031 pt; whole points would give 102 x 68, which misses by
        // more than the 0.005 tolerance.
        EXPECT_NEAR(s.height(), 24 * 72 / 25.4, 0.005);
    }
    EXPECT_EQ(PdfProbe::barcodes(pdf, 1), QStringList{QStringLiteral("100234")});
    EXPECT_EQ(PdfProbe::barcodes(pdf, 2), QStringList{QStringLiteral("100235")});
    EXPECT_EQ(PdfProbe::barcodes(pdf, 3), QStringList{QStringLiteral("100236")});

    // The page text comes back with a single space where labelText puts the line break.
    EXPECT_EQ(PdfProbe::pageText(pdf, 1),
              QStringLiteral("Ящик (Яблоки, 12, Сад, Nav.NAV-12) Масса: 13, 01.09.2025 100234"));
    EXPECT_EQ(PdfProbe::pageText(pdf, 2), QStringLiteral("Ящик (Яблоки, 3, Nav.N3) Масса: 12, 01.09.2025 100235"));
    // A parcel that is not found leaves its number and code empty.
    EXPECT_EQ(PdfProbe::pageText(pdf, 3), QStringLiteral("Ящик (Яблоки, , Nav.) Масса: 0, 01.09.2025 100236"));

    // The text stands at the top left, the symbol's own line below it.
    const QList<PdfWord> words = PdfProbe::words(pdf);
    const PdfWord first = PdfProbe::word(words, QStringLiteral("Ящик"), 1);
    EXPECT_NEAR(first.box.left(), 3.0, 0.3);
    EXPECT_NEAR(first.box.top(), 1.0, 0.3);
    // The page is about 68 pt high, so a top edge beyond 50 pt puts the number in the lowest part
    // of the label.
    EXPECT_GT(PdfProbe::word(words, QStringLiteral("100234"), 1).box.top(), 50.0);

    for (const PdfFontRow &f : PdfProbe::fonts(pdf)) {
        EXPECT_TRUE(f.name.contains(QStringLiteral("Roboto-Regular"))) << f.name.toStdString();
        EXPECT_TRUE(f.embedded);
    }
    PdfProbe::renderPngs(pdf, PdfProbe::renderingsFolder() + QStringLiteral("/box_labels"), 300);
}

// Halves round up, not to the even neighbour: 12.5 gives 13 and 0.5 gives 1, while 1499.49 stays
// at 1499.
TEST_F(BoxLabelsTest, labelText_roundsWeightAndFillsParcel)
{
    struct Case {
        double weight;
        QString lotText, navCode, expected;
    };
    const QList<Case> cases{
        {12.5, QStringLiteral("12, Сад"), QStringLiteral("NAV-12"),
         QStringLiteral("Ящик (Яблоки, 12, Сад, Nav.NAV-12)\r\nМасса: 13, 01.09.2025")},
        {12.4, QStringLiteral("3"), QStringLiteral("N3"),
         QStringLiteral("Ящик (Яблоки, 3, Nav.N3)\r\nМасса: 12, 01.09.2025")},
        {0.5, {}, {}, QStringLiteral("Ящик (Яблоки, , Nav.)\r\nМасса: 1, 01.09.2025")},
        {1499.49, {}, {}, QStringLiteral("Ящик (Яблоки, , Nav.)\r\nМасса: 1499, 01.09.2025")},
    };
    // The time 23:59 shows that a late hour does not push the printed date to the next day.
    const Code128_36x24_BoxesPdfModel model{QStringLiteral("Яблоки"), DateTime::fromParts(2025, 9, 1, 23, 59), {}};
    for (const Case &c : cases) {
        const Code128_36x24_BoxePdfModel item{c.weight, QStringLiteral("1"), c.navCode, c.lotText};
        EXPECT_EQ(Code128_36x24_BoxesPdfView::labelText(model, item), c.expected) << c.weight;
    }
}

TEST_F(BoxLabelsTest, trip_labelsDatedByGrossWeighing_andSameNumbersGiveSameLabels)
{
    data->trips[9] = {.id = 9, .bruttoDate = DateTime::fromParts(2025, 8, 30, 7, 5), .materialId = 4};
    const HreestrBoxModel b{.parentLocalId = 9, .number = 55, .harvLotId = 8, .weight = 20.0};
    // The same box twice must give two pages; equal numbers are not merged.
    data->tripBoxes[9] = {b, b};
    service().printCode128_36x24_HreestrReisBoxes(9);
    const QString pdf = openedFile();
    ASSERT_EQ(PdfProbe::pageSizes(pdf).size(), 2);
    EXPECT_EQ(PdfProbe::pageText(pdf, 1), QStringLiteral("Ящик (Груши, 3, Nav.N3) Масса: 20, 30.08.2025 55"));
    EXPECT_EQ(PdfProbe::pageText(pdf, 2), PdfProbe::pageText(pdf, 1));
    EXPECT_EQ(PdfProbe::barcodes(pdf, 2), QStringList{QStringLiteral("55")});
}

TEST_F(BoxLabelsTest, longTextWrapsOverTheSymbolAndStaysOnTheLabel)
{
    // Index 1 is material 5, the one receipt 1 refers to, so the long name reaches the label.
    data->lists.materialList[1].matname =
        QStringLiteral("Яблоки зимних сортов для длительного хранения в холодильнике");
    data->prodIncomeBoxes[1] = {box(42, 7, 3)};
    service().printCode128_36x24_PrdincomeBoxes(1);
    const QString pdf = openedFile();
    for (const PdfWord &w : PdfProbe::words(pdf)) {
        EXPECT_GE(w.box.left(), 2.9) << w.text.toStdString();
        // The label is 102.05 pt wide, so words have to stay between 2.9 and 99.15 pt, which
        // leaves 0.1 pt of tolerance on a 3 pt margin.
        EXPECT_LE(w.box.right(), 102.05 - 2.9) << w.text.toStdString();
    }
    EXPECT_TRUE(PdfProbe::pageText(pdf, 1).contains(QStringLiteral("Масса: 3, 01.09.2025")));
    PdfProbe::renderPngs(pdf, PdfProbe::renderingsFolder() + QStringLiteral("/box_label_long_text"), 300);
}

// Each case spoils one thing in the data, then expects the exact error text and no output. A
// single bad box refuses the whole print, even when the other boxes are complete.
TEST_F(BoxLabelsTest, missingDataStopsThePrintWithoutAFile)
{
    struct Case {
        const char *what;
        std::function<void(FakePrintData &)> change;
        std::function<void(DocRenderService &)> print;
        QString error;
    };
    const auto receipt = [](DocRenderService &s) { s.printCode128_36x24_PrdincomeBoxes(1); };
    const QList<Case> cases{
        {"no receipt", [](FakePrintData &d) { d.prodIncomes.clear(); }, receipt,
         QStringLiteral("Производственный приход не найден: 1")},
        {"no boxes", [](FakePrintData &d) { d.prodIncomeBoxes.clear(); }, receipt,
         QStringLiteral("Нет данных для печати")},
        {"box without weight", [](FakePrintData &d) { d.prodIncomeBoxes[1][1].weight.reset(); }, receipt,
         QStringLiteral("У ящика 100235 нет массы")},
        {"no trip", [](FakePrintData &) {}, [](DocRenderService &s) { s.printCode128_36x24_HreestrReisBoxes(9); },
         QStringLiteral("Рейс не найден: 9")},
        {"trip without gross weighing",
         [](FakePrintData &d) {
             // The trip exists and its box has a weight, so the print gets past those checks and
             // stops at the unset bruttoDate.
             d.trips[9] = {.id = 9};
             d.tripBoxes[9] = {{.number = 1, .weight = 1.0}};
         },
         [](DocRenderService &s) { s.printCode128_36x24_HreestrReisBoxes(9); },
         QStringLiteral("У рейса нет даты взвешивания брутто")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The copy is taken before the change and put back after the checks; otherwise the receipt
        // removed by the first case would still be missing in the next ones.
        const FakePrintData saved = *data;
        c.change(*data);
        expectRefused(c.print, c.error);
        expectNothingWritten();
        *data = saved;
    }
}

} // namespace
} // namespace vm::test
