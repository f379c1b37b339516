/*
 * Prints the grape waybill from made-up data and reads the result back: as words, page text and
 * codes of the finished PDF, as the models made before drawing, or as the texts of a laid-out
 * page. The fixture builds one trip whose rows refer to each other by id, and the tests change
 * single values of it before printing. What they expect follows from those values, so a number
 * changed in the fixture moves sums, page order and waybill numbers in several tests. Refusals are
 * checked through the error that stops the print.
 */
#include "print/forms/grape_waybill_pdf_view.h"
#include "print/print_error.h"
#include "drawing_checks.h"
#include "form_texts.h"
#include "print_test_support.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vm::test {
namespace {

class GrapeWaybillTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        auto &l = data->lists;
        // The same work point is both the chosen one and the one the trip finds by wpId 3.
        // modelEdges cuts the second link: the address goes, while the code 12 still opens the
        // waybill number.
        const WeightZoneModel wp{.id = 3,
                                 .jurpersonCode = QStringLiteral("12"),
                                 .agnId = 20,
                                 .address = QStringLiteral("ст. Южная, весовая 1")};
        data->current = wp;
        l.wpList = {wp};
        l.agnList = {
            {.id = 20, .agnName = QStringLiteral("АО Винодельня"), .address = QStringLiteral("  ст. Южная  ")}};
        l.driverList = {{.id = 40, .driverfio = QStringLiteral("Иванов Иван Петрович")}};
        l.transportList = {
            {.id = 30, .regnumb = QStringLiteral("А123ВС"), .techModelName = QStringLiteral("ГАЗ-3307")}};
        // Type 1 is the box and type 2 the pallet; their weights come back on the pages as 1.5 and
        // 20.0.
        l.packageTypeList = {{.id = 1, .height = 30, .weight = 1.5}, {.id = 2, .height = 0, .weight = 20}};
        // Lot 8 has no description, so its number 3 stands in as the plot.
        l.harvLotList = {{.id = 7, .materialId = 51, .number = 12, .description = QStringLiteral("Участок 4")},
                         {.id = 8, .materialId = 51, .number = 3}};
        l.materialList = {{.id = 51, .matname = QStringLiteral("Виноград"), .sortId = 90}};
        l.materialSortList = {{.id = 90, .name = QStringLiteral("Каберне")}};
        l.personList = {{.id = 1, .name = QStringLiteral("Петров П. С."), .userId = 60}};
        data->hreestrs[2] = {.id = 2, .whiftDate = DateTime::fromParts(2026, 9, 1), .weightUserId = 60};
        data->dreestrs[5] = {.id = 5, .docPref = QStringLiteral("ВР"), .docNum = 15};
        // The time of day goes into the waybill number as seconds: 10:15:30 is 10 * 3600 + 15 * 60
        // + 30 = 36930. parentLocalId 2 and dreestrLocalId 5 are the keys of the two registries
        // above and must change with them.
        data->trips[1] = {.id = 1,
                          .barcode = QStringLiteral("GRAPE-1"),
                          .parentLocalId = 2,
                          .transportId = 30,
                          .driverId = 40,
                          .bruttoDate = DateTime::fromParts(2026, 9, 1, 10, 15, 30),
                          .dreestrLocalId = 5,
                          .wpId = 3};
        // Lot 8 stands first here but has the higher lot, batch and creation time, so it must come
        // out as the second page. Lot 7 has two groups that add up: 30 + 10 = 40 boxes, 1234.5 +
        // 100 = 1334.5 brutto and 1189.5 + 90 = 1279.5 netto. Some tests pick groups by index, so
        // their order here matters.
        data->conGroups[1] = {group(8, 1, 40, 600.4, 540.0, 2, 3),
                              group(7, 1, 30, 1234.5, 1189.5, 1, 1),
                              group(7, 1, 10, 100.0, 90.0, 1, 2),
                              group(std::nullopt, 2, 2, {}, {}, {}, 4),
                              // Counted only once loaded in the field.
                              {.parentLocalId = 1, .typeId = 1, .count = 99}};
    }
    // Makes a group that counts: fieldId is set, unlike in the last group of SetUp. The argument
    // created is the minute after nine o'clock, which gives the groups an order in time.
    static HreestrConGroupModel group(std::optional<qint64> lot, qint64 type, qint64 count,
                                      std::optional<double> brutto, std::optional<double> netto,
                                      std::optional<qint64> batch, int created)
    {
        return {.parentLocalId = 1,
                .fieldId = 1,
                .harvLotId = lot,
                .typeId = type,
                .count = count,
                .brutto = brutto,
                .netto = netto,
                .purtNumber = batch,
                .createTimestamp = DateTime::fromParts(2026, 9, 1, 9, created)};
    }
};

TEST_F(GrapeWaybillTest, aPagePerParcel_inTheOrderOfTheSortedBoxGroups)
{
    service().printSP310M1(1);
    const QString pdf = openedFile();
    PdfProbe::renderPngs(pdf, PdfProbe::renderingsFolder() + QStringLiteral("/sp310M1"));
    ASSERT_EQ(PdfProbe::pageSizes(pdf).size(), 2);
    const QString first = PdfProbe::pageText(pdf, 1), second = PdfProbe::pageText(pdf, 2);
    for (const QString &expected :
         {QStringLiteral("Участок 4"), QStringLiteral("12-ВР-15-36930-1"), QStringLiteral("01.09"),
          QStringLiteral("Каберне"), QStringLiteral("ГАЗ-3307 А123ВС"), QStringLiteral("АО Винодельня"),
          QStringLiteral("Форма № 11"), QStringLiteral("ст. Южная, весовая 1"), QStringLiteral("Петров П. С."),
          QStringLiteral("на виноград, отправленный в переработку")})
        EXPECT_TRUE(first.contains(expected)) << expected.toStdString() << "\n" << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("12-ВР-15-36930-2")));
    // Weights: box count and sums of the parcel, the trip's pallets.
    const QList<PdfWord> words = PdfProbe::words(pdf);
    // Compares whole words, as a search in the page text would also find 40 inside a longer
    // number.
    const auto on = [&](const QString &t, int page) {
        for (const PdfWord &w : words)
            if (w.page == page && w.text == t)
                return true;
        return false;
    };
    // Weights are shown as whole numbers, these halves rounded up: 1334.5 as 1335 and 1279.5 as
    // 1280. On the second page 600.4 becomes 600. The two pallets appear on both pages, since they
    // belong to the trip and not to a parcel.
    for (const char *v : {"40", "2", "1.5", "20.0", "1335", "1280"})
        EXPECT_TRUE(on(QString::fromLatin1(v), 1)) << v;
    for (const char *v : {"40", "2", "1.5", "20.0", "600", "540"})
        EXPECT_TRUE(on(QString::fromLatin1(v), 2)) << v;
    EXPECT_EQ(PdfProbe::barcodes(pdf, 2), QStringList{QStringLiteral("GRAPE-1")});
    for (const PdfWord &w : words)
        EXPECT_LE(w.box.right(), 595.28 - 14.5) << w.text.toStdString();
    // The «Через» line of each page names the trip's driver first.
    for (const int page : {1, 2}) {
        QList<PdfWord> through;
        for (const PdfWord &label : words) {
            if (label.page != page || label.text != QStringLiteral("Через"))
                continue;
            // A word is taken to be on the label's line when it starts right of the label and its
            // bottom is less than 3 pt away from the label's.
            for (const PdfWord &w : words)
                if (w.page == page && w.box.left() > label.box.right() && std::abs(w.box.bottom() - label.box.bottom()) < 3)
                    through << w;
        }
        // Sorted from left to right, so the check does not rest on the order in which the words
        // were read from the PDF.
        std::ranges::sort(through, {}, [](const PdfWord &w) { return w.box.left(); });
        QStringList first;
        for (const PdfWord &w : through.mid(0, 3))
            first << w.text;
        EXPECT_EQ(first.join(u' '), QStringLiteral("Иванов Иван Петрович")) << page;
    }
}

TEST_F(GrapeWaybillTest, deletedGroupsCountLikeTheRest)
{
    // As in the grape journal, every container group of the trip counts,
    // flagged deleted or not.
    HreestrConGroupModel gone = group(7, 1, 5, 10.0, 9.0, 1, 5);
    gone.signDel = true;
    data->conGroups[1].append(gone);
    const QString pdf = printed([](DocRenderService &s) { s.printSP310M1(1); }, QStringLiteral("sp310M1_deleted"));
    const QStringList first = PdfProbe::pageText(pdf, 1).split(u' ');
    // 40 + 5 = 45 boxes; 1334.5 + 10 = 1344.5 is shown as 1345, and 1279.5 + 9 = 1288.5 as 1289.
    for (const char *v : {"45", "1345", "1289"})
        EXPECT_TRUE(first.contains(QString::fromLatin1(v))) << v;
}

TEST_F(GrapeWaybillTest, modelEdges)
{
    PrintDataSource source{data, data};
    data->conGroups[1].removeAt(3);   // no pallets
    // Index 1 is still the group of 30 boxes, as the removed one came after it. 1234.4 + 100 =
    // 1334.4 comes back unrounded: the model keeps the exact sum, although the page shows whole
    // numbers.
    data->conGroups[1][1].brutto = 1234.4;
    data->trips[1].bruttoDate.reset();
    data->trips[1].wpId.reset();
    const QList<SP310M1PdfModel> models = prepareSP310M1Models(source, 1);
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[0].palletCount, 0);
    EXPECT_EQ(models[0].palletWeight, QString());
    EXPECT_DOUBLE_EQ(models[0].brutto, 1334.4);
    // With no weighing time its part of the number is empty, but both dashes stay.
    EXPECT_EQ(models[0].waybillNumber, QStringLiteral("12-ВР-15--1"));
    EXPECT_EQ(models[0].weighingAddress, QString());
    EXPECT_EQ(models[1].plotNumber, QStringLiteral("3"));
}

TEST_F(GrapeWaybillTest, addressTakesALinePer72CharactersUpToFive)
{
    struct Case {
        int words;   // of six characters with their blank
        int lines;
    };
    // 12 words are 71 characters once trimmed: one line; 13 need two (and
    // wrap into two); 24 still get two lines although they would wrap into
    // three; 66 are held to five.
    for (const Case &c : QList<Case>{{0, 0}, {12, 1}, {13, 2}, {24, 2}, {66, 5}}) {
        // With no words just blanks remain, which count as no address. Otherwise n words make 6n -
        // 1 characters after trimming: 66 give 395, enough for six lines if nothing held them to
        // five.
        data->lists.agnList[0].address = QStringLiteral("  ") + QStringLiteral("жжжжж ").repeated(c.words);
        // The opened files are forgotten before each print, so that openedFile cannot return the
        // one of an earlier round.
        launcher->opened.clear();
        service().printSP310M1(1);
        // Words of one line share a top, so the distinct tops, rounded to a point, count the
        // lines.
        QSet<int> lines;
        for (const PdfWord &w : PdfProbe::words(openedFile()))
            if (w.page == 1 && w.text == QStringLiteral("жжжжж"))
                lines.insert(qRound(w.box.top()));
        EXPECT_EQ(lines.size(), c.lines) << c.words;
    }
}

// Every page ends with the trip's QR code, centred, 10 pt under the line of
// the weighing address; none without a barcode.
TEST_F(GrapeWaybillTest, qrCodeOnEveryPage_centredUnderTheAddress_noneWithoutABarcode)
{
    const QString pdf = printed([](DocRenderService &s) { s.printSP310M1(1); });
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        const QRectF qr = onlyQrSymbol(pdf, page, QStringLiteral("GRAPE-1"), 120);
        EXPECT_NEAR(qr.center().x(), 595.28 / 2, 1.5);
        EXPECT_NEAR(qr.top() - lowestWordBottom(pdf, page), 10, 1.5);
        EXPECT_LE(qr.bottom(), 841.89 - 15);
    }
    data->trips[1].barcode.clear();
    const QString plain = printed([](DocRenderService &s) { s.printSP310M1(1); });
    for (int page : {1, 2}) {
        EXPECT_TRUE(PdfProbe::barcodes(plain, page, 150).isEmpty()) << page;
        EXPECT_TRUE(PdfProbe::qrSymbols(plain, page).isEmpty()) << page;
    }
}

TEST_F(GrapeWaybillTest, barcodeOverTheQrCapacityStopsThePrint)
{
    struct Case {
        QString barcode, error;
    };
    const QList<Case> cases{
        {QString(79, u'7'), QStringLiteral("Штрихкод документа длиннее 78 байт: 79")},
        // The capacity is in bytes: 40 letters of two bytes each.
        {QString(40, u'Ж'), QStringLiteral("Штрихкод документа длиннее 78 байт: 80")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.barcode.size());
        data->trips[1].barcode = c.barcode;
        expectRefused([](DocRenderService &s) { s.printSP310M1(1); }, c.error);
    }
    // Exactly 78 bytes must still print; with the 79 refused above this pins the limit from both
    // sides.
    data->trips[1].barcode = QString(78, u'7');
    const QString pdf = printed([](DocRenderService &s) { s.printSP310M1(1); });
    EXPECT_EQ(PdfProbe::barcodes(pdf, 2, 150), QStringList{QString(78, u'7')});
}

TEST_F(GrapeWaybillTest, aNumberTooLongForItsBoxIsCutThere_andTheDateStandsWholeBesideIt)
{
    PrintDataSource source{data, data};
    QList<SP310M1PdfModel> models = prepareSP310M1Models(source, 1);
    ASSERT_FALSE(models.isEmpty());
    SP310M1PdfModel model = models[0];
    model.waybillNumber = QStringLiteral("12-") + QString(22, u'Ж') + QStringLiteral("-15-36930-1");
    SP310M1PdfView view(assets, {model});
    view.init();
    const std::vector<pdf::PdfPage> pages = view.build();
    ASSERT_FALSE(pages.empty());
    const std::vector<SeenText> texts = seenTexts(pdf::layoutPage(pages[0]).drawing);
    // Matches the full text even when part of it is cut away. A miss is reported and an empty
    // entry returned, so the checks after it still run and may fail too.
    const auto find = [&](const QString &text) -> SeenText {
        for (const SeenText &t : texts)
            if (t.text == text)
                return t;
        ADD_FAILURE() << "no text " << text.toStdString();
        return {};
    };
    const SeenText number = find(model.waybillNumber), from = find(QStringLiteral("от")),
                   day = find(QStringLiteral("01.09")), year = find(QStringLiteral("2026"));
    // ink is the extent of the whole text, seen the part left after clipping: a cut text has the
    // narrower seen, an uncut one has both equal.
    EXPECT_LT(number.seen.width(), number.ink.width()) << "the number is longer than its box";
    EXPECT_LE(number.seen.width(), 350.0);
    EXPECT_LE(number.seen.right(), from.ink.left()) << "the number runs over «от»";
    for (const SeenText *t : {&from, &day, &year}) {
        SCOPED_TRACE(t->text.toStdString());
        EXPECT_EQ(t->seen, t->ink) << "cut";
        EXPECT_LE(t->ink.right(), 595.28 - 14.5);
    }
    EXPECT_LT(from.ink.right(), day.ink.left());
    EXPECT_LT(day.ink.right(), year.ink.left());
}

TEST_F(GrapeWaybillTest, missingDataStopsThePrint)
{
    struct Case {
        const char *what;
        std::function<void(FakePrintData &)> change;
        QString error;
    };
    // Each change takes away one thing the form needs. The ids in the messages come from the
    // fixture: registry 2 through the trip's parentLocalId, lot 8 as the last entry of
    // harvLotList.
    const QList<Case> cases{
        {"no work point", [](FakePrintData &d) { d.current.reset(); }, QStringLiteral("Не выбрана точка взвешивания")},
        {"no trip", [](FakePrintData &d) { d.trips.clear(); }, QStringLiteral("Рейс не найден: 1")},
        {"no driver registry link", [](FakePrintData &d) { d.trips[1].dreestrLocalId.reset(); },
         QStringLiteral("Рейс не прикреплён к реестру водителя")},
        {"no harvest registry", [](FakePrintData &d) { d.hreestrs.clear(); },
         QStringLiteral("Реестр рейса не найден: 2")},
        {"no box groups", [](FakePrintData &d) { d.conGroups.clear(); }, QStringLiteral("Нет данных для печати")},
        {"box group without weights", [](FakePrintData &d) { d.conGroups[1][0].netto.reset(); },
         QStringLiteral("У группы ящиков нет партии урожая или массы")},
        {"parcel not in the list", [](FakePrintData &d) { d.lists.harvLotList.removeLast(); },
         QStringLiteral("Партия урожая не найдена: 8")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The changes edit the shared data, so it is put back after each case; otherwise a piece
        // missing from an earlier case could stop a later print with the wrong message.
        const FakePrintData saved = *data;
        c.change(*data);
        expectRefused([&](DocRenderService &s) { s.printSP310M1(1); }, c.error);
        *data = saved;
    }
}

TEST_F(GrapeWaybillTest, readsWholeAsItsStoredText)
{
    // Compares the whole text with the stored one, which also catches words the tests above do not
    // look for. A change of the fixture's data that shows on the form needs a new stored text.
    expectStoredForm(QStringLiteral("sp31_m1"), printed([](DocRenderService &s) { s.printSP310M1(1); }));
}

} // namespace
} // namespace vm::test
