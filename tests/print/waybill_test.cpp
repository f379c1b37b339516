/*
 * Runs the SP-31, SP-31.1 and SP-34 waybills end to end against one in-memory fixture and checks
 * what comes out. Most tests print through DocRenderService and read the PDF back as positioned
 * words, page sizes and QR symbols; others call the prepare functions and inspect the model, or
 * build a view and inspect its drawing list. The fixture's records are linked by ids, so an
 * expected text usually proves a chain of lookups. Table-driven tests change the shared data for
 * one case and put a saved copy back before the next. Coordinates are PDF points with y growing
 * downwards.
 */
#include "print/forms/waybill_pdf_view.h"
#include "print/print_error.h"
#include "drawing_checks.h"
#include "form_texts.h"
#include "print_test_support.h"
#include "qr_mode.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

namespace vm::test {
namespace {

// A site with its work point, a harvest trip and a shipment, with every
// reference entry the waybills look up.
class WaybillTest : public PrintTest {
protected:
    // Fills the fake with records that find each other by id. A changed id or text here reaches
    // expected strings all over the tests, so follow the links before editing a value.
    void SetUp() override
    {
        // The base part runs before clock and data are touched, so the values below replace
        // whatever it put there.
        PrintTest::SetUp();
        // This moment is the print time: it gives the "02 09 26" date cells and the number in the
        // SP-31 file name.
        clock->set(DateTime::fromParts(2026, 9, 2, 8, 30));
        auto &l = data->lists;
        // Two work points: 3 is the current one and belongs to site 8, which sends the shipment; 4
        // belongs to site 9, which receives it. The codes differ (12 and 07) so that a printed
        // code shows which site it was taken from.
        l.wpList = {{.id = 3,
                     .zskId = 8,
                     .zskName = QStringLiteral("Ток №1"),
                     .jurpersonCode = QStringLiteral("12"),
                     .agnId = 20},
                    {.id = 4,
                     .zskId = 9,
                     .zskName = QStringLiteral("Элеватор"),
                     .jurpersonCode = QStringLiteral("07"),
                     .agnId = 23}};
        // Makes work point 3 the current one. SP-31 takes the leading "12" of its number and its
        // unloading point from it.
        data->wpIdValue = 3;
        // Agent 20 owns the sending site, 21 is the trip's party agent, 22 is reached through the
        // driver and prints as the vehicle owner, and 23 is the receiver. Some tests address these
        // entries by position, so the order matters as well as the ids.
        l.agnList = {{.id = 20,
                      .agnName = QStringLiteral("АО Агрофирма"),
                      .address = QStringLiteral("ст. Южная, ул. Мира 1"),
                      .okpo = QStringLiteral("01234567")},
                     {.id = 21, .agnName = QStringLiteral("ООО Поле"), .address = QStringLiteral("х. Северный")},
                     {.id = 22, .agnName = QStringLiteral("ИП Перевозчик"), .address = QStringLiteral("г. Краснодар")},
                     {.id = 23, .agnName = QStringLiteral("ООО Элеватор"), .address = QStringLiteral("г. Тихорецк")}};
        l.transportList = {{.id = 30,
                            .regnumb = QStringLiteral("А123ВС"),
                            .techModelName = QStringLiteral("65115"),
                            .prodName = QStringLiteral("КАМАЗ")}};
        l.trailerList = {{.id = 31, .regnumb = QStringLiteral("ПР456")}};
        // The driver's agnId, not a field of the trip or the shipment, leads to the vehicle owner.
        l.driverList = {{.id = 40, .driverfio = QStringLiteral("ИВАНОВ ИВАН ПЕТРОВИЧ"), .agnId = 22}};
        l.materialList = {{.id = 50, .matname = QStringLiteral("Пшеница")}};
        l.fondList = {{.id = 70, .fndName = QStringLiteral("Фонд 3 класс")}};
        // Tickets are matched to plan rows by fieldId, not by id: field 7 gives "7-1" and field 3
        // gives "3-2".
        l.harvPlanList = {{.id = 1, .fieldId = 7, .fieldNum = QStringLiteral("7-1")},
                          {.id = 2, .fieldId = 3, .fieldNum = QStringLiteral("3-2")}};
        // The weigher is found by userId 60 and the storekeeper by the text of the post. The names
        // are in upper and lower case on purpose: both must print as surname and initials with
        // normal capitals.
        l.personList = {
            {.id = 1, .name = QStringLiteral("ПЕТРОВ ПЁТР СЕРГЕЕВИЧ"), .userId = 60},
            {.id = 2, .name = QStringLiteral("сидорова анна ивановна"), .post = QStringLiteral("Заведующий складом")}};
        // Each cargo point has an address and a code. With a known site the address is printed
        // with the site's name, without one it is printed with the code, for example "ПП-1".
        l.cargoPointList = {
            {.id = 80, .address = QStringLiteral("ст. Южная, склад 2"), .code = QStringLiteral("ПП-1"), .zskId = 8},
            {.id = 81, .address = QStringLiteral("г. Тихорецк, элеватор"), .code = QStringLiteral("ПП-9"), .zskId = 9}};

        // The trip's parentLocalId 2 leads here, and weightUserId 60 leads on to the weigher
        // "Петров П. С.".
        data->hreestrs[2] = {.id = 2, .weightUserId = 60};
        // Supplies the middle of the SP-31 number, "ВР-15", through the trip's dreestrLocalId.
        data->dreestrs[5] = {.id = 5, .docPref = QStringLiteral("ВР"), .docNum = 15};
        // The weights have a fraction so that rounding shows: 32345.4 must print as 32345. The
        // gross weighing time also matters, since 10:15:30 is second 36930 of the day and ends the
        // waybill number.
        data->trips[1] = {.id = 1,
                          .barcode = QStringLiteral("REIS-0001-2026"),
                          .parentLocalId = 2,
                          .partyAgnId = 21,
                          .transportId = 30,
                          .trailerId = 31,
                          .driverId = 40,
                          .brutto = 32345.4,
                          .bruttoDate = DateTime::fromParts(2026, 9, 1, 10, 15, 30),
                          .tara = 12000.0,
                          .netto = 20345.4,
                          .materialId = 50,
                          .dreestrLocalId = 5};
        // Field 7 comes twice with field 3 between, so the loading point "7-1, 3-2" shows that
        // repeats are dropped and the order of first appearance is kept.
        data->tickets[1] = {ticket(7), ticket(3), ticket(7)};

        data->outcomes = {shipment()};
    }
    static HreestrTicketModel ticket(qint64 field) { return {.fieldId = field}; }
    // Returns a fresh shipment by value, so tests can derive a parent, child or split one from it
    // and change just the fields that matter. Such copies need their own id, and their own
    // serverId where a parent link is involved.
    static OutcomeModel shipment()
    {
        // The two ids serve different lookups: id 11 is what the print call is given, while
        // serverId 9011 is what another shipment's parentId refers to.
        return {.id = 11,
                .serverId = 9011,
                .barcode = QStringLiteral("OUT-9011"),
                .docDate = DateTime::fromParts(2026, 9, 1, 14),
                .docPref = QStringLiteral("ОТ"),
                .docNum = 345,
                .materialId = 50,
                .agnFromId = 20,
                .agnToId = 23,
                .zskFromId = 8,
                .zskToId = 9,
                .cargoPointFromId = 80,
                .cargoPointToId = 81,
                .transportId = 30,
                .trailerId = 31,
                .driverId = 40,
                .brutto = 30100.0,
                .tara = 11900.0,
                .netto = 18200.0,
                .partyFondId = 70,
                .partyAgnId = 23,
                .weightUserId = 60};
    }
    // Checks each word on each page against the left, right and bottom margins of an A4 page, with
    // half a point of tolerance. With the default margin of 15 a word must lie between x 14.5 and
    // 580.78 and end above y 827.39.
    static void expectInsideMargins(const QString &pdf, double margin = 15)
    {
        for (const PdfWord &w : PdfProbe::words(pdf)) {
            EXPECT_GE(w.box.left(), margin - 0.5) << w.text.toStdString();
            EXPECT_LE(w.box.right(), 595.28 - margin + 0.5) << w.text.toStdString();
            EXPECT_LE(w.box.bottom(), 841.89 - margin + 0.5) << w.text.toStdString();
        }
    }
};

// Follows one trip from the print call to the page: file name, page size, looked-up texts,
// position of the weights, QR content and margins.
TEST_F(WaybillTest, sp31_frontPageOfATrip)
{
    const QString pdf = printed([](DocRenderService &s) { s.printSP310(1); }, QStringLiteral("sp31"));
    // The number is the print time in milliseconds since the epoch: 08:30 on the fixture's clock,
    // counted as 05:30 UTC. It changes with the clock value in SetUp.
    EXPECT_EQ(QFileInfo(pdf).fileName(), QStringLiteral("temp_vellmora_sp31_1788327000000.pdf"));
    const QList<QSizeF> sizes = PdfProbe::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_NEAR(sizes[0].width(), 595.28, 0.005);
    EXPECT_NEAR(sizes[0].height(), 841.89, 0.005);

    const QString text = PdfProbe::pageText(pdf, 1);
    // The number joins work point code 12, registry prefix ВР, registry number 15 and the gross
    // weighing's second of the day: 10 * 3600 + 15 * 60 + 30 = 36930. The post "Заведующий
    // складом" is printed shortened to "Зав. складом".
    for (const QString &expected :
         {QStringLiteral("12-ВР-15-36930"), QStringLiteral("7-1, 3-2"), QStringLiteral("0325009"),
          QStringLiteral("АО Агрофирма Ток №1"), QStringLiteral("Иванов И. П."), QStringLiteral("Сидорова А. И."),
          QStringLiteral("Петров П. С."), QStringLiteral("Зав. складом")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // The date line: day and month in their boxes, the year; the code
    // column's date cells hold the print date.
    const QList<PdfWord> words = PdfProbe::words(pdf);
    EXPECT_LT(PdfProbe::word(words, QStringLiteral("ТОВАРНО-ТРАНСПОРТНАЯ")).box.top(),
              PdfProbe::word(words, QStringLiteral("2026")).box.top());
    EXPECT_TRUE(text.contains(QStringLiteral("02 09 26")));
    // Weights in whole kilograms in the row "Принято", under their headings.
    for (const auto &[heading, weight] : {std::pair{"Брутто", "32345"}, {"Тара", "12000"}, {"Нетто", "20345"}}) {
        // Each weight is tied to its column by the x centre of the heading and to its row by the y
        // centre of "Принято", so a right number in a wrong cell fails.
        const PdfWord h = PdfProbe::word(words, QString::fromUtf8(heading)),
                      w = PdfProbe::word(words, QString::fromUtf8(weight));
        EXPECT_NEAR(h.box.center().x(), w.box.center().x(), 1.0) << weight;
        EXPECT_NEAR(w.box.center().y(), PdfProbe::word(words, QStringLiteral("Принято")).box.center().y(), 1.0)
            << weight;
    }
    EXPECT_EQ(PdfProbe::barcodes(pdf, 1), QStringList{QStringLiteral("REIS-0001-2026")});
    expectInsideMargins(pdf);
}

// The statutory texts of the three waybills' front pages read as the forms
// have them, the pages read back.
TEST_F(WaybillTest, statutoryTextsReadAsTheFormsHaveThem)
{
    const QString title = QStringLiteral("ТОВАРНО-ТРАНСПОРТНАЯ НАКЛАДНАЯ №");
    const QString owner = QStringLiteral("Организация-владелец автотранспорта");
    const QString goods = QStringLiteral("(наименование зерновых и масличных культур, семян, трав)");
    const struct {
        const char *form;
        std::function<void(DocRenderService &)> print;
        QStringList expected;
    } forms[] = {
        {"SP-31", [](DocRenderService &s) { s.printSP310(1); }, {title, owner, goods}},
        {"SP-31.1", [](DocRenderService &s) { s.printSP311(11); }, {title, owner, goods}},
        {"SP-34", [](DocRenderService &s) { s.printSP340(11); }, {title, owner}},
    };
    // Each form is printed with unchanged data, so a missing text points at the form itself.
    for (const auto &f : forms) {
        SCOPED_TRACE(f.form);
        const QString text = PdfProbe::pageText(printed(f.print), 1);
        // The count must be exactly one: a text that is missing, split by other words or printed
        // twice fails.
        for (const QString &expected : f.expected)
            EXPECT_EQ(text.count(expected), 1) << expected.toStdString() << "\n" << text.toStdString();
        // Near misses of the same words must not appear anywhere on the front page. The search is
        // case-sensitive, so "Складом" is refused while "Зав. складом" passes.
        for (const QString &misspelt : {QStringLiteral("ТРАНСПОРТАЯ"), QStringLiteral("автотраспорта"),
                                        QStringLiteral("масляничных"), QStringLiteral("Складом")})
            EXPECT_FALSE(text.contains(misspelt)) << misspelt.toStdString();
    }
}

// Checks the SP-31 model without rendering it. These are inputs with a gap or a fallback that must
// still give a model; the inputs that refuse to print are in sp31_missingDocumentsStopThePrint.
TEST_F(WaybillTest, sp31_modelDerivations)
{
    struct Case {
        const char *what;
        std::function<void(FakePrintData &)> change;
        std::function<void(const SP310PdfModel &)> check;
    };
    // A link to a driver registry that isn't stored is tolerated: prefix and number become empty
    // while their hyphens stay, giving "12---36930". Seconds are not padded either, so a weighing
    // at 00:00:05 ends the number with "-5".
    const QList<Case> cases{
        {"gross weighing just after midnight",
         [](FakePrintData &d) { d.trips[1].bruttoDate = DateTime::fromParts(2026, 9, 1, 0, 0, 5); },
         [](const SP310PdfModel &m) { EXPECT_EQ(m.ttnNumber, QStringLiteral("12-ВР-15-5")); }},
        {"driver registry not found", [](FakePrintData &d) { d.dreestrs.clear(); },
         [](const SP310PdfModel &m) { EXPECT_EQ(m.ttnNumber, QStringLiteral("12---36930")); }},
        {"no work point", [](FakePrintData &d) { d.wpIdValue = 99; },
         [](const SP310PdfModel &m) {
             // No work point has id 99, so the code is empty and the number starts with the hyphen
             // that would follow it.
             EXPECT_EQ(m.ttnNumber, QStringLiteral("-ВР-15-36930"));
             // The unloading point is the owner's name and the site's name joined by a space; with
             // both empty just the space remains.
             EXPECT_EQ(m.unloadingPoint, QStringLiteral(" "));
         }},
        {"registry link from the attach record",
         [](FakePrintData &d) {
             // With the trip's own link gone, the registry must come from the attach record kept
             // under the same trip id, and the number stays the same.
             d.trips[1].dreestrLocalId.reset();
             d.tripMods[1] = {.dreestrLocalId = 5};
         },
         [](const SP310PdfModel &m) { EXPECT_EQ(m.ttnNumber, QStringLiteral("12-ВР-15-36930")); }},
        {"no trailer", [](FakePrintData &d) { d.trips[1].trailerId.reset(); },
         [](const SP310PdfModel &m) { EXPECT_EQ(m.trailerNumber, QString()); }},
        {"driver created here",
         [](FakePrintData &d) {
             // Id 41 is not in the driver list, so the search goes on by the local id among the
             // new drivers not yet sent. The vehicle owner then follows that driver's agent, 21.
             // The name is kept as entered in the model.
             d.trips[1].driverId = 41;
             d.trips[1].driverLocalId = 9;
             d.lists.unsentNewDriverList = {{.id = 9, .driverfio = QStringLiteral("Новиков Олег"), .agnId = 21}};
         },
         [](const SP310PdfModel &m) {
             EXPECT_EQ(m.driverName, QStringLiteral("Новиков Олег"));
             EXPECT_EQ(m.carOwner, QStringLiteral("ООО Поле"));
         }},
        {"driver nowhere", [](FakePrintData &d) { d.trips[1].driverId = 41; },
         [](const SP310PdfModel &m) {
             // With id 41 unknown and no local id to fall back on, driver and owner are both
             // empty; the waybill is still prepared.
             EXPECT_EQ(m.driverName, QString());
             EXPECT_EQ(m.carOwner, QString());
         }},
        {"field without a plan row and no tickets",
         [](FakePrintData &d) {
             // Field 99 has no plan row. It keeps its place as an empty part, which is why the
             // expected text has two commas in a row.
             d.tickets[1] = {ticket(7), ticket(99), ticket(3)};
         },
         [](const SP310PdfModel &m) { EXPECT_EQ(m.loadingPoint, QStringLiteral("7-1, , 3-2")); }},
        {"no tickets", [](FakePrintData &d) { d.tickets.clear(); },
         [](const SP310PdfModel &m) { EXPECT_EQ(m.loadingPoint, QString()); }},
        {"weights missing", [](FakePrintData &d) { d.trips[1].netto.reset(); },
         [](const SP310PdfModel &m) { EXPECT_EQ(m.netto, 0); }},
        {"storekeeper post differs in case",
         [](FakePrintData &d) { d.lists.personList[1].post = QStringLiteral("заведующий складом"); },
         [](const SP310PdfModel &m) { EXPECT_EQ(m.storekeeperName, QString()); }},
    };
    // The saved copy is put back after the check, so each case starts from the SetUp data and the
    // cases don't depend on their order.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FakePrintData saved = *data;
        c.change(*data);
        // The one fake serves as both arguments of the source, so the change just made is what the
        // prepare function sees.
        PrintDataSource source{data, data};
        c.check(prepareSP310Model(source, 1, clock->now()));
        *data = saved;
    }
}

// Lists the records SP-31 cannot do without. Each gap must stop the print with its own message;
// where the message ends in a number, it is the id looked for or the length found.
TEST_F(WaybillTest, sp31_missingDocumentsStopThePrint)
{
    struct Case {
        const char *what;
        std::function<void(FakePrintData &)> change;
        QString error;
    };
    // A missing link and a missing record are told apart: without parentLocalId the trip is in no
    // registry, while a link to an absent registry names its id, 2. For the driver registry just
    // the missing link is refused; an absent record still prints.
    const QList<Case> cases{
        {"no trip", [](FakePrintData &d) { d.trips.clear(); }, QStringLiteral("Рейс не найден: 1")},
        {"no registry link", [](FakePrintData &d) { d.trips[1].parentLocalId.reset(); },
         QStringLiteral("Рейс не входит в реестр")},
        {"registry missing", [](FakePrintData &d) { d.hreestrs.clear(); }, QStringLiteral("Реестр рейса не найден: 2")},
        {"no driver registry link", [](FakePrintData &d) { d.trips[1].dreestrLocalId.reset(); },
         QStringLiteral("Рейс не прикреплён к реестру водителя")},
        {"attach record without a registry",
         [](FakePrintData &d) {
             // An attach record that exists but has no registry link counts the same as having no
             // attach record.
             d.trips[1].dreestrLocalId.reset();
             d.tripMods[1] = {};
         },
         QStringLiteral("Рейс не прикреплён к реестру водителя")},
        {"no gross weighing", [](FakePrintData &d) { d.trips[1].bruttoDate.reset(); },
         QStringLiteral("У рейса нет даты взвешивания брутто")},
        {"barcode over 78 bytes", [](FakePrintData &d) { d.trips[1].barcode = QString(79, u'7'); },
         QStringLiteral("Штрихкод документа длиннее 78 байт: 79")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FakePrintData saved = *data;
        c.change(*data);
        expectRefused([&](DocRenderService &s) { s.printSP310(1); }, c.error);
        *data = saved;
    }
    // 78 bytes still fit the fixed version.
    data->trips[1].barcode = QString(78, u'7');
    service().printSP310(1);
    EXPECT_EQ(PdfProbe::barcodes(openedFile(), 1), QStringList{QString(78, u'7')});
}

TEST_F(WaybillTest, sp31_emptyBarcodePrintsNoCode)
{
    // An empty barcode is not an error: the waybill is printed without a symbol.
    data->trips[1].barcode.clear();
    service().printSP310(1);
    EXPECT_TRUE(PdfProbe::barcodes(openedFile(), 1).isEmpty());
}

// Where each waybill puts its QR code: centred across the page, a gap under
// the attachments line that ends the front page; none without a barcode.
TEST_F(WaybillTest, qrCode_centredUnderTheAttachmentsLine_noneWithoutABarcode)
{
    // One row per form. The side and the gap above the symbol are in points, and SP-34 has a
    // smaller symbol set closer to the text than the other two.
    struct Case {
        const char *what;
        std::function<void(DocRenderService &)> print;
        std::function<void(FakePrintData &)> clearBarcode;
        QString content;
        double side, gap;
    };
    const QList<Case> cases{
        {"SP-31", [](DocRenderService &s) { s.printSP310(1); },
         [](FakePrintData &d) { d.trips[1].barcode.clear(); }, QStringLiteral("REIS-0001-2026"), 120, 10},
        {"SP-31.1", [](DocRenderService &s) { s.printSP311(11); },
         [](FakePrintData &d) { d.outcomes[0].barcode.clear(); }, QStringLiteral("OUT-9011"), 120, 10},
        {"SP-34", [](DocRenderService &s) { s.printSP340(11); },
         [](FakePrintData &d) { d.outcomes[0].barcode.clear(); }, QStringLiteral("OUT-9011"), 100, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = printed(c.print);
        // Takes the symbol's rectangle for the expected content and side; the position checks
        // below all use it.
        const QRectF qr = onlyQrSymbol(pdf, 1, c.content, c.side);
        EXPECT_NEAR(qr.center().x(), 595.28 / 2, 1.5);
        // The gap is measured from the lowest word on the front page, so any text moved below the
        // attachments line changes the result.
        EXPECT_NEAR(qr.top() - lowestWordBottom(pdf, 1), c.gap, 1.5);
        EXPECT_LE(qr.bottom(), 841.89 - 15);

        // The second half prints the same form with the barcode cleared. Both readings must be
        // empty: no decoded text and no symbol drawn.
        const FakePrintData saved = *data;
        c.clearBarcode(*data);
        const QString plain = printed(c.print);
        EXPECT_TRUE(PdfProbe::barcodes(plain, 1).isEmpty());
        EXPECT_TRUE(PdfProbe::qrSymbols(plain, 1).isEmpty());
        *data = saved;
    }
}

// Applies the limit of 78 bytes to both shipment forms, which take the barcode from the shipment
// instead of the trip.
TEST_F(WaybillTest, shipmentWaybills_barcodeOverTheQrCapacityStopsThePrint)
{
    struct Form {
        const char *what;
        std::function<void(DocRenderService &)> print;
    };
    struct Case {
        QString barcode;
        QString error;   // empty: prints
    };
    const QList<Form> forms{{"SP-31.1", [](DocRenderService &s) { s.printSP311(11); }},
                            {"SP-34", [](DocRenderService &s) { s.printSP340(11); }}};
    // The length is counted in UTF-8 bytes, not characters: 40 Cyrillic letters make 80 bytes and
    // are refused although 78 digits fit. The message reports the byte count.
    const QList<Case> cases{
        {QString(79, u'7'), QStringLiteral("Штрихкод документа длиннее 78 байт: 79")},
        // The capacity is in bytes: 40 letters of two bytes each.
        {QString(40, u'Ж'), QStringLiteral("Штрихкод документа длиннее 78 байт: 80")},
        {QString(78, u'7'), {}},
    };
    for (const Form &f : forms) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(f.what) + " " + std::to_string(c.barcode.size()));
            // Each case overwrites the barcode, so no saved copy is needed in this loop.
            data->outcomes[0].barcode = c.barcode;
            if (c.error.isEmpty())
                EXPECT_EQ(PdfProbe::barcodes(printed(f.print), 1, 150), QStringList{c.barcode});
            else
                expectRefused(f.print, c.error);
        }
        // The case that prints comes last and leaves a file behind. Removing it and emptying the
        // opened list lets the next form's refusals start with no output from this form.
        for (const QString &file : printFiles())
            QFile::remove(printFolder + u'/' + file);
        launcher->opened.clear();
    }
}

// ---- shipments: SP-31.1 and SP-34 ----

QStringList numbersOn(const QString &pdf, int page)
{
    // Collects the words on one page that are plain positive whole numbers. Converting back to
    // text and comparing leaves out forms such as "07" or "+5", and zero is left out too, so zero
    // cells do not mix with column numbers.
    QStringList out;
    for (const PdfWord &w : PdfProbe::words(pdf))
        if (w.page == page && !w.text.isEmpty() && w.text.toInt() > 0 && QString::number(w.text.toInt()) == w.text)
            out.append(w.text);
    return out;
}

// Same line, `left` before `right`.
void expectBefore(const QList<PdfWord> &words, const QString &left, const QString &right, int page = 1)
{
    // Two words share a line when their vertical centres differ by at most 2 points, and the first
    // must end before the second begins.
    const PdfWord a = PdfProbe::word(words, left, page), b = PdfProbe::word(words, right, page);
    EXPECT_NEAR(a.box.center().y(), b.box.center().y(), 2.0) << left.toStdString() << " / " << right.toStdString();
    EXPECT_LT(a.box.right(), b.box.left()) << left.toStdString() << " / " << right.toStdString();
}

// The basic SP-31.1 case: a sending site and no parent shipment. The weights then belong to the
// sent row, and the weigher hands over while the driver accepts.
TEST_F(WaybillTest, sp311_shipmentWithoutParent_twoPagesWithSentWeights)
{
    const QString pdf = printed([](DocRenderService &s) { s.printSP311(11); }, QStringLiteral("sp311"));
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(QStringLiteral("temp_vellmora_sp311_")));
    ASSERT_EQ(PdfProbe::pageSizes(pdf).size(), 2);
    const QString front = PdfProbe::pageText(pdf, 1);
    // "Пшеница класс 07" ends with the receiving site's code and the number starts with the
    // sending site's code, 12. Loading and unloading points are the cargo point's address followed
    // by the site's name.
    for (const QString &expected :
         {QStringLiteral("12-ОТ-345"), QStringLiteral("0325031"), QStringLiteral("Пшеница класс 07"),
          QStringLiteral("АО Агрофирма, ст. Южная, ул. Мира 1"), QStringLiteral("ст. Южная, склад 2, Ток №1"),
          QStringLiteral("г. Тихорецк, элеватор, Элеватор"), QStringLiteral("ООО Элеватор, г. Тихорецк"),
          QStringLiteral("Засоренность"), QStringLiteral("Влажность")})
        EXPECT_TRUE(front.contains(expected)) << expected.toStdString() << "\n" << front.toStdString();
    const QList<PdfWord> words = PdfProbe::words(pdf);
    // The sent row comes first and holds the weights; the accepted row none.
    const double sentY = PdfProbe::word(words, QStringLiteral("Отправлено")).box.center().y();
    const double acceptedY = PdfProbe::word(words, QStringLiteral("Принято")).box.center().y();
    EXPECT_LT(sentY, acceptedY);
    EXPECT_NEAR(PdfProbe::word(words, QStringLiteral("30100")).box.center().y(), sentY, 1.0);
    EXPECT_NEAR(PdfProbe::word(words, QStringLiteral("18200")).box.center().y(), sentY, 1.0);
    expectBefore(words, QStringLiteral("сдал"), QStringLiteral("весовщик"));
    expectBefore(words, QStringLiteral("принял"), QStringLiteral("водитель"));
    EXPECT_EQ(PdfProbe::barcodes(pdf, 1), QStringList{QStringLiteral("OUT-9011")});

    // The back page: the form number and its columns 15 to 44.
    EXPECT_TRUE(PdfProbe::pageText(pdf, 2).startsWith(QStringLiteral("Оборотная сторона формы № СП-31")));
    QStringList expectedNumbers;
    for (int n = 15; n <= 44; ++n)
        expectedNumbers.append(QString::number(n));
    // Words come in drawing order, so they are sorted by value before comparing. The whole list is
    // compared: a missing number, a repeated one or a stray integer on the page fails.
    QStringList numbers = numbersOn(pdf, 2);
    std::sort(numbers.begin(), numbers.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(numbers, expectedNumbers);
    expectInsideMargins(pdf);
}

// Covers the two situations in which the shipment's own weights move to the accepted row: no
// sending site, or a parent shipment that supplies the sent row. In both the signature words swap
// compared with the basic case.
TEST_F(WaybillTest, sp311_weightsRowsAndSignatureWordsByParentAndSendingSite)
{
    // wordA is expected before "весовщик" and wordB before "водитель".
    struct Case {
        const char *what;
        std::function<void(FakePrintData &)> change;
        QString sentGross, acceptedGross;   // empty: blank cells
        QString wordA, wordB;
    };
    const QList<Case> cases{
        {"no sending site",
         [](FakePrintData &d) { d.outcomes[0].zskFromId.reset(); },
         {},
         QStringLiteral("30100"),
         QStringLiteral("принял"),
         QStringLiteral("сдал")},
        {"parent found",
         [](FakePrintData &d) {
             // The parent is found by parentId equal to its serverId, 9010, and not by its id, 10.
             // Its gross weight of 40000 differs from the shipment's 30100 so that the rows cannot
             // be confused.
             OutcomeModel parent = shipment();
             parent.id = 10;
             parent.serverId = 9010;
             parent.brutto = 40000.0;
             parent.netto.reset();
             d.outcomes[0].parentId = 9010;
             d.outcomes[0].tara.reset();
             // Prepending moves the shipment to index 1, so the changes made through outcomes[0]
             // have to come before this line.
             d.outcomes.prepend(parent);
         },
         QStringLiteral("40000"), QStringLiteral("30100"), QStringLiteral("принял"), QStringLiteral("сдал")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FakePrintData saved = *data;
        c.change(*data);
        launcher->opened.clear();
        service().printSP311(11);
        const QString pdf = openedFile();
        const QList<PdfWord> words = PdfProbe::words(pdf);
        const double sentY = PdfProbe::word(words, QStringLiteral("Отправлено")).box.center().y();
        const double acceptedY = PdfProbe::word(words, QStringLiteral("Принято")).box.center().y();
        // Without an expected sent weight there is no word to look for, so just the accepted row
        // is checked.
        if (!c.sentGross.isEmpty()) {
            EXPECT_NEAR(PdfProbe::word(words, c.sentGross).box.center().y(), sentY, 1.0);
        }
        EXPECT_NEAR(PdfProbe::word(words, c.acceptedGross).box.center().y(), acceptedY, 1.0);
        expectBefore(words, c.wordA, QStringLiteral("весовщик"));
        expectBefore(words, c.wordB, QStringLiteral("водитель"));
        if (std::string(c.what) == "parent found") {
            // The parent's missing net weight prints 0, the shipment's own
            // missing tare stays blank in the accepted row.
            int zerosOnSentRow = 0;
            // Counts the lone zeros on the sent row of page 1. A zero printed for the missing tare
            // would be on the other row and is not counted here.
            for (const PdfWord &w : words)
                zerosOnSentRow +=
                    w.page == 1 && w.text == QStringLiteral("0") && std::abs(w.box.center().y() - sentY) < 1;
            EXPECT_EQ(zerosOnSentRow, 1);
        }
        *data = saved;
    }
}

// Checks where the SP-31.1 model takes its number, places, payer, shipper and cargo name from, and
// which source wins. SP-34 is built from this same model, so a change in these rules affects both
// forms.
TEST_F(WaybillTest, sp311_modelDerivations)
{
    struct Case {
        const char *what;
        std::function<void(FakePrintData &)> change;
        std::function<void(const SP311PdfModel &)> check;
    };
    // A waybill number stored with the shipment is used as it is and replaces the one put together
    // from code, prefix and number.
    const QList<Case> cases{
        {"own waybill number", [](FakePrintData &d) { d.outcomes[0].ttnNumber = QStringLiteral("ТТН-7"); },
         [](const SP311PdfModel &m) { EXPECT_EQ(m.ttnNumber, QStringLiteral("ТТН-7")); }},
        {"overloaded shipment",
         [](FakePrintData &d) {
             // The overloaded shipment points at this one by local id, and the number is built
             // from its docNum, 344, with "-П" added. The leading 12 is the sending site's code;
             // that it equals the id set here is a coincidence.
             OutcomeModel split = shipment();
             split.id = 12;
             split.docNum = 344;
             d.outcomes[0].overloadLocalId = 12;
             d.outcomes.append(split);
         },
         [](const SP311PdfModel &m) { EXPECT_EQ(m.ttnNumber, QStringLiteral("12-ОТ-344-П")); }},
        {"neither site",
         [](FakePrintData &d) {
             d.outcomes[0].zskFromId.reset();
             d.outcomes[0].zskToId.reset();
         },
         [](const SP311PdfModel &m) {
             // The sending site supplies the code, so the number begins with a hyphen.
             EXPECT_EQ(m.ttnNumber, QStringLiteral("-ОТ-345"));
             EXPECT_TRUE(m.noZskFrom);
             // Without a sending site the sending agent's cargo point by id.
             EXPECT_EQ(m.loadingPoint, QStringLiteral("ст. Южная, склад 2, ПП-1"));
             EXPECT_EQ(m.unloadingPoint, QStringLiteral("г. Тихорецк, элеватор, ПП-9"));
             // The class comes from the receiving site's code; without that site the word "класс"
             // stays with nothing after it.
             EXPECT_EQ(m.cargoName, QStringLiteral("Пшеница класс"));
         }},
        {"parent not stored here", [](FakePrintData &d) { d.outcomes[0].parentId = 777; },
         [](const SP311PdfModel &m) {
             // No shipment has serverId 777, so the model behaves as if there were no parent, and
             // the received gross weight is unset as in the basic case.
             EXPECT_FALSE(m.hasParentDoc);
             EXPECT_FALSE(m.receivedBrutto);
         }},
        {"payer from the child shipment",
         [](FakePrintData &d) {
             // The search also goes downwards: a shipment whose parentId is this one's serverId,
             // 9011, supplies the payer. Its party agent 21 wins over the shipment's own agent 23,
             // which the next case shows as the fallback.
             OutcomeModel child = shipment();
             child.id = 13;
             child.serverId = 9013;
             child.parentId = 9011;
             child.partyAgnId = 21;
             d.outcomes.append(child);
         },
         [](const SP311PdfModel &m) { EXPECT_EQ(m.payer, QStringLiteral("ООО Поле х. Северный")); }},
        {"payer from the own party agent", [](FakePrintData &) {},
         [](const SP311PdfModel &m) { EXPECT_EQ(m.payer, QStringLiteral("ООО Элеватор г. Тихорецк")); }},
        {"storage for others",
         [](FakePrintData &d) {
             // The fond's name selects this shipper text. With "Ответхранение 2026" the account
             // number 1001 is added after the name, and the party agent follows after "с л/сч";
             // with the fixture's "Фонд 3 класс" neither appears.
             d.lists.fondList[0].fndName = QStringLiteral("Ответхранение 2026");
             d.lists.faceaccList = {{.id = 90, .facNum = 1001}};
             d.lists.agnList.append(
                 {.id = 24, .agnName = QStringLiteral("ООО Нива"), .address = QStringLiteral("Мира 1")});
             d.outcomes[0].faceaccId = 90;
             d.outcomes[0].partyAgnId = 24;
         },
         [](const SP311PdfModel &m) {
             EXPECT_EQ(m.shipper, QStringLiteral("АО Агрофирма, 1001, ст. Южная, ул. Мира 1, с л/сч ООО Нива, Мира 1"));
         }},
        {"other fond", [](FakePrintData &) {},
         [](const SP311PdfModel &m) { EXPECT_EQ(m.shipper, QStringLiteral("АО Агрофирма, ст. Южная, ул. Мира 1")); }},
        {"GOST and personal storage account",
         [](FakePrintData &d) {
             d.outcomes[0].materialIsGOST = true;
             // The value is matched against deptId, not against the entry's id, which is 1. The
             // code found is added to the cargo name in brackets.
             d.outcomes[0].personalStorageFaceaccDeptId = 5;
             d.lists.personalStorageFaceaccList = {{.id = 1, .deptId = 5, .deptCode = QStringLiteral("Д-5")}};
         },
         [](const SP311PdfModel &m) {
             EXPECT_TRUE(m.isGost);
             EXPECT_EQ(m.cargoName, QStringLiteral("Пшеница класс 07 (Д-5)"));
         }},
        {"declaration", [](FakePrintData &d) { d.outcomes[0].declarationNumb = QStringLiteral("D-15"); },
         [](const SP311PdfModel &m) { EXPECT_EQ(m.declarationNumb, QStringLiteral("D-15")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FakePrintData saved = *data;
        c.change(*data);
        PrintDataSource source{data, data};
        c.check(prepareSP311Model(source, 11, clock->now()));
        *data = saved;
    }
    PrintDataSource source{data, data};
    // An unknown shipment id is an error raised by the prepare step itself, before anything is
    // rendered.
    EXPECT_THROW(prepareSP311Model(source, 99, clock->now()), PrintError);
}

TEST_F(WaybillTest, growingBoxes_takeALinePerDivisorOfCharacters)
{
    // The line count is the length divided by the divisor and rounded up, but at least 1, so an
    // empty text still keeps one line. With 94 characters per line, 94 fit on one and 95 take two;
    // with 75, 150 take two and 151 take three.
    EXPECT_EQ(WaybillPdfView::growingLines(QString(), 94), 1);
    EXPECT_EQ(WaybillPdfView::growingLines(QString(94, u'x'), 94), 1);
    EXPECT_EQ(WaybillPdfView::growingLines(QString(95, u'x'), 94), 2);
    EXPECT_EQ(WaybillPdfView::growingLines(QString(150, u'x'), 75), 2);
    EXPECT_EQ(WaybillPdfView::growingLines(QString(151, u'x'), 75), 3);
}

TEST_F(WaybillTest, longTexts_wrapInTheirBoxesAndStayInsideTheMargins)
{
    // Names and addresses that take two lines in every box that grows.
    const QString name = QStringLiteral("Общество с ограниченной ответственностью Агрокомплекс Южный");
    const QString address = QStringLiteral("353000 Краснодарский край, ст. Южная, ул. Мира 101");
    auto &l = data->lists;
    // All agents get the same long text, so the roles they fill on the form, vehicle owner
    // included, are tested at once. Name, separator and address come to about 110 characters, two
    // lines at either 66 or 75 per line.
    for (AgnlistModel &a : l.agnList) {
        a.agnName = name;
        a.address = address;
    }
    l.cargoPointList[0].address = address;
    l.cargoPointList[1].address = address;
    // A long declaration number is set too, so the attachments line is filled while the boxes
    // above it have grown.
    data->outcomes[0].declarationNumb = QStringLiteral("ДС-123456789/2026");
    for (const bool sp34 : {false, true}) {
        launcher->opened.clear();
        const QString pdf = printed([&](DocRenderService &s) { sp34 ? s.printSP340(11) : s.printSP311(11); },
                                    sp34 ? QStringLiteral("sp34_long_texts") : QStringLiteral("sp311_long_texts"));
        expectInsideMargins(pdf);
        // Every growing box shows its whole text, the address's last word
        // included (owner, payer, shipper, loading point, consignee,
        // unloading point).
        int ends = 0;
        // The address ends in "101", and a comma follows where another part comes after it.
        // Counting both forms on page 1 gives one match for each box that shows its text to the
        // end.
        for (const PdfWord &w : PdfProbe::words(pdf))
            ends += w.page == 1 && (w.text == QStringLiteral("101") || w.text == QStringLiteral("101,"));
        EXPECT_EQ(ends, 6);
    }
}

// Measures the box height indirectly, by how far the hint under it moves when one character
// crosses a limit.
TEST_F(WaybillTest, sp34_ownerBoxTakesALinePer75Characters)
{
    // The owner's box is as many large lines high as its text has started
    // groups of 75 characters (SP-31.1: 66); the hint under it moves down
    // a line with each.
    const QString address = data->lists.agnList[2].address.value_or(QString());
    // Prints a waybill whose owner text has exactly the given length and returns the top of the
    // topmost hint that starts with "(наименование,". It changes the shared agent entry on each
    // call, so nothing has to be restored between calls.
    const auto hintTop = [&](int ownerLength, bool sp34) {
        // The owner text is the name, one space and the address. For length 76 with the
        // 12-character address the name is cut to 63 characters. Agent 22 at index 2 is used
        // because the driver leads to it.
        data->lists.agnList[2].agnName =
            QString(QStringLiteral("Перевозки ")).repeated(20).left(ownerLength - 1 - address.size());
        launcher->opened.clear();
        const QString pdf = printed([&](DocRenderService &s) { sp34 ? s.printSP340(11) : s.printSP311(11); });
        // Several hints start with this word. Beginning with a huge value and keeping the minimum
        // picks the highest one on the page.
        double top = 1e9;
        for (const PdfWord &w : PdfProbe::words(pdf))
            if (w.page == 1 && w.text == QStringLiteral("(наименование,"))
                top = std::min(top, w.box.top());
        return top;
    };
    // This gives 9.375 points, well above the tolerance of 0.3, so one line more or less cannot be
    // missed.
    const double line = 8 * 2400.0 / 2048;   // the large style's line
    // Crossing 75 or 150 characters must add one line, while 76 to 150 must add none. The last two
    // checks do the same for the limit of 66 on SP-31.1.
    EXPECT_NEAR(hintTop(76, true) - hintTop(75, true), line, 0.3);
    EXPECT_NEAR(hintTop(151, true) - hintTop(150, true), line, 0.3);
    EXPECT_NEAR(hintTop(150, true) - hintTop(76, true), 0, 0.3);
    EXPECT_NEAR(hintTop(67, false) - hintTop(66, false), line, 0.3);
    EXPECT_NEAR(hintTop(75, false) - hintTop(67, false), 0, 0.3);
}

// Turns both optional marks on and then off again, since a mark that was printed unconditionally
// would pass the first half.
TEST_F(WaybillTest, gostMarkAndDeclarationPrintOnBothShipmentWaybills)
{
    data->outcomes[0].materialIsGOST = true;
    data->outcomes[0].declarationNumb = QStringLiteral("D-15");
    for (const bool sp34 : {false, true}) {
        SCOPED_TRACE(sp34 ? "SP-34" : "SP-31.1");
        launcher->opened.clear();
        const QString pdf = printed([&](DocRenderService &s) { sp34 ? s.printSP340(11) : s.printSP311(11); });
        const QString front = PdfProbe::pageText(pdf, 1);
        EXPECT_TRUE(front.contains(QStringLiteral("Пшеница класс 07 ГОСТ"))) << front.toStdString();
        EXPECT_TRUE(front.contains(QStringLiteral("Декларация D-15"))) << front.toStdString();
    }
    // Without either: no mark, an empty attachments box.
    data->outcomes[0].materialIsGOST = false;
    // Unset, not empty: the attachments line must then not contain the word "Декларация" at all.
    data->outcomes[0].declarationNumb.reset();
    launcher->opened.clear();
    const QString front = PdfProbe::pageText(printed([](DocRenderService &s) { s.printSP311(11); }), 1);
    EXPECT_FALSE(front.contains(QStringLiteral("ГОСТ")));
    EXPECT_FALSE(front.contains(QStringLiteral("Декларация")));
}

TEST_F(WaybillTest, textsThatCannotFitThePage_failWithoutAFile)
{
    // Twenty repeats give 380 characters, which need six lines at 66 per line, in every box that
    // shows an address.
    const QString words = QString(QStringLiteral("Агрокомплекс Южный ")).repeated(20);
    for (AgnlistModel &a : data->lists.agnList)
        a.address = words;
    // The overflow must be reported as an error; a page cut short or a third page would be wrong.
    expectRefused([&](DocRenderService &s) { s.printSP311(11); },
                  QStringLiteral("Содержимое формы не помещается на страницу"));
}

// SP-34 has the same shipment data and two pages like SP-31.1, so this concentrates on its own
// wording, signature words and column numbers.
TEST_F(WaybillTest, sp34_differsFromSp311OnlyWhereItsFormDoes)
{
    const QString pdf = printed([](DocRenderService &s) { s.printSP340(11); }, QStringLiteral("sp34"));
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(QStringLiteral("temp_vellmora_sp340_")));
    ASSERT_EQ(PdfProbe::pageSizes(pdf).size(), 2);
    const QString front = PdfProbe::pageText(pdf, 1);
    for (const QString &expected :
         {QStringLiteral("Типовая межотраслевая форма № СП-34"),
          QStringLiteral("Утверждена постановлением Госкомстата России"),
          QStringLiteral("(овощи, плоды, ягоды, лубяные культуры)"), QStringLiteral("Вид перевозки"),
          QStringLiteral("массой, нетто"), QStringLiteral("12-ОТ-345")})
        EXPECT_TRUE(front.contains(expected)) << expected.toStdString();
    // Here "Вид перевозки" is a caption of its own; the bracketed hint must not appear as well.
    EXPECT_FALSE(front.contains(QStringLiteral("(вид перевозки)")));
    const QList<PdfWord> words = PdfProbe::words(pdf);
    expectBefore(words, QStringLiteral("Сдал"), QStringLiteral("весовщик"));
    expectBefore(words, QStringLiteral("Принял"), QStringLiteral("водитель"));
    // "X" in the cargo class of the accepted row.
    EXPECT_NEAR(PdfProbe::word(words, QStringLiteral("X")).box.center().y(),
                PdfProbe::word(words, QStringLiteral("Принято")).box.center().y(), 1.0);
    EXPECT_EQ(PdfProbe::barcodes(pdf, 1), QStringList{QStringLiteral("OUT-9011")});

    EXPECT_TRUE(PdfProbe::pageText(pdf, 2).startsWith(QStringLiteral("Оборотная сторона формы № СП-34")));
    QStringList expectedNumbers;
    // The back page continues from 16 and has 31 numbers, one more than SP-31.1, because the cost
    // calculation has its own numbered column here.
    for (int n = 16; n <= 46; ++n)
        expectedNumbers.append(QString::number(n));
    QStringList numbers = numbersOn(pdf, 2);
    std::sort(numbers.begin(), numbers.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(numbers, expectedNumbers);
    expectInsideMargins(pdf);
}

TEST_F(WaybillTest, signatureHintsStandWholeOnTheirLines)
{
    // Every "(расшифровка" is followed on its line by "подписи)": a hint a
    // little wider than its padded cell keeps its last word.
    for (const auto &print : std::vector<std::function<void(DocRenderService &)>>{
             [](DocRenderService &s) { s.printSP310(1); }, [](DocRenderService &s) { s.printSP311(11); },
             [](DocRenderService &s) { s.printSP340(11); }}) {
        const QList<PdfWord> words = PdfProbe::words(printed(print));
        int hints = 0;
        // Relies on the reader returning the words of a hint one after the other, so the next
        // entry must be its last word. The equal bottom edges show that it was not wrapped to a
        // second line.
        for (int i = 0; i < words.size(); ++i) {
            if (words[i].text != QStringLiteral("(расшифровка"))
                continue;
            ++hints;
            // A hint at the very end of the list has lost its last word; stopping here also keeps
            // the index below within range.
            ASSERT_LT(i + 1, words.size());
            EXPECT_EQ(words[i + 1].text, QStringLiteral("подписи)")) << "page " << words[i].page;
            EXPECT_NEAR(words[i + 1].box.bottom(), words[i].box.bottom(), 0.5);
        }
        // Without a lower limit the loop would pass on a page that has no hints at all.
        EXPECT_GE(hints, 3);
    }
}

TEST_F(WaybillTest, noCaptionOrRuleIsCutByItsCell)
{
    // A PDF reader shows a clipped word whole; the drawing list tells.
    PrintDataSource source{data, data};
    // Works on the base class, so the three forms go through the same check although their views
    // and models differ.
    const auto check = [](WaybillPdfView &view) {
        view.init();
        expectNothingClipped(view.build());
    };
    {
        SCOPED_TRACE("SP-31");
        SP310PdfView view(assets, prepareSP310Model(source, 1, clock->now()));
        check(view);
    }
    {
        SCOPED_TRACE("SP-31.1");
        SP311PdfView view(assets, prepareSP311Model(source, 11, clock->now()));
        check(view);
    }
    {
        SCOPED_TRACE("SP-34");
        // SP-34 has no model of its own: its view takes the one prepared for SP-31.1.
        SP340PdfView view(assets, prepareSP311Model(source, 11, clock->now()));
        check(view);
    }
}

// Compares the printed symbol with one whose mode the encoder chose itself. Decoded text alone
// would not tell them apart, as both give the same digits.
TEST_F(WaybillTest, qrCodeHoldsItsTextInByteMode_evenWhenAllDigits)
{
    // A text of digits alone would take numeric mode with an encoder's own
    // choice; the waybill's symbol holds it as bytes, at level L, version 4.
    const QrModules automatic = qrAutoModeModules("123456789012", 4);
    // A version 4 symbol has 17 + 4 * 4 = 33 modules on a side.
    ASSERT_EQ(automatic.size(), 33u);
    // Mode indicator 1 is numeric. This confirms that the chosen text really would switch mode if
    // the encoder were left to decide, so the check below means something.
    EXPECT_EQ(qrHead(automatic)->mode, 1);
    data->outcomes[0].barcode = QStringLiteral("123456789012");
    for (const auto &print : std::vector<std::function<void(DocRenderService &)>>{
             [](DocRenderService &s) { s.printSP311(11); }, [](DocRenderService &s) { s.printSP340(11); }}) {
        const QString pdf = printed(print);
        EXPECT_EQ(PdfProbe::barcodes(pdf, 1), QStringList{QStringLiteral("123456789012")});
        const QrModules printedModules = PdfProbe::qrModules(pdf, 1);
        ASSERT_EQ(printedModules.size(), 33u);
        const auto head = qrHead(printedModules);
        ASSERT_TRUE(head);
        // These are the raw values stored in the symbol: the format bits 01 stand for level L, and
        // mode indicator 4 stands for bytes.
        EXPECT_EQ(head->level, 1);
        EXPECT_EQ(head->mode, 4);
    }
}

// Finds the table by geometry, because the same digits occur elsewhere on the page: caption first,
// then each column number, then the zero below it.
TEST_F(WaybillTest, surchargesTable_printsAZeroUnderEachOfItsNumbers)
{
    struct Form {
        const char *name;
        std::function<void(DocRenderService &)> print;
        // The first of six consecutive column numbers: 9 to 14 on SP-31 and SP-31.1, 10 to 15 on
        // SP-34.
        int first;
    };
    const Form forms[] = {{"SP-31", [](DocRenderService &s) { s.printSP310(1); }, 9},
                          {"SP-31.1", [](DocRenderService &s) { s.printSP311(11); }, 9},
                          {"SP-34", [](DocRenderService &s) { s.printSP340(11); }, 10}};
    for (const Form &f : forms) {
        SCOPED_TRACE(f.name);
        launcher->opened.clear();
        const QList<PdfWord> words = PdfProbe::words(printed(f.print));
        // The table stands right of its caption, its last row level with it.
        const PdfWord caption = PdfProbe::word(words, QStringLiteral("Надбавки"), 1);
        // Returns the first word with the given text in the same column, its centre within 1.5
        // points and its top less than 15 points below the upper word. The limit keeps it from
        // reaching into a table further down.
        const auto under = [&](const PdfWord &above, const QString &text) -> std::optional<PdfWord> {
            for (const PdfWord &w : words)
                if (w.page == 1 && w.text == text && std::abs(w.box.center().x() - above.box.center().x()) < 1.5
                    && w.box.top() > above.box.bottom() - 0.5 && w.box.top() - above.box.bottom() < 15)
                    return w;
            return std::nullopt;
        };
        for (int n = f.first; n < f.first + 6; ++n) {
            SCOPED_TRACE(n);
            // Only a number to the right of the caption and within 30 points of its height is
            // accepted, which separates the table's numbers from equal ones elsewhere on the page.
            std::optional<PdfWord> number;
            for (const PdfWord &w : words)
                if (w.page == 1 && w.text == QString::number(n) && w.box.left() > caption.box.right()
                    && std::abs(w.box.center().y() - caption.box.center().y()) < 30)
                    number = w;
            ASSERT_TRUE(number);
            const std::optional<PdfWord> zero = under(*number, QStringLiteral("0"));
            ASSERT_TRUE(zero);
            EXPECT_NEAR(zero->box.center().y(), caption.box.center().y(), 2.0);
        }
    }
}

// The tolerance of 0.005 points is tight enough to reject a page size rounded to whole points,
// such as 595 by 842.
TEST_F(WaybillTest, pagesAreExactlyA4)
{
    for (const auto &print : std::vector<std::function<void(DocRenderService &)>>{
             [](DocRenderService &s) { s.printSP310(1); }, [](DocRenderService &s) { s.printSP311(11); }}) {
        const QList<QSizeF> sizes = PdfProbe::pageSizes(printed(print));
        ASSERT_FALSE(sizes.isEmpty());
        for (const QSizeF &size : sizes) {
            EXPECT_NEAR(size.width(), 595.28, 0.005);
            EXPECT_NEAR(size.height(), 841.89, 0.005);
        }
    }
}

TEST_F(WaybillTest, backPages_numberEachColumnUnderItsHeading)
{
    struct Column {
        const char *heading;
        // The number expected under the heading on each form. For these six columns SP-34 is one
        // ahead of SP-31.1.
        int sp311, sp34;
    };
    const QList<Column> columns{{"Операция", 15, 16}, {"Исполнитель", 16, 17}, {"(ручной,", 17, 18},
                                {"прибытия", 18, 19}, {"убытия", 19, 20},      {"простоя", 20, 21}};
    for (const bool sp34 : {false, true}) {
        SCOPED_TRACE(sp34 ? "SP-34" : "SP-31.1");
        launcher->opened.clear();
        const QString pdf = printed([&](DocRenderService &s) { sp34 ? s.printSP340(11) : s.printSP311(11); });
        const QList<PdfWord> words = PdfProbe::words(pdf);
        for (const Column &c : columns) {
            const QString number = QString::number(sp34 ? c.sp34 : c.sp311);
            SCOPED_TRACE(c.heading);
            const PdfWord heading = PdfProbe::word(words, QString::fromUtf8(c.heading), 2);
            const PdfWord digits = PdfProbe::word(words, number, 2);
            // The number must be centred under its heading and start below it, less than 40 points
            // away, which leaves room for headings of several lines.
            EXPECT_NEAR(digits.box.center().x(), heading.box.center().x(), 1.5);
            EXPECT_GT(digits.box.top(), heading.box.bottom() - 0.5);
            EXPECT_LT(digits.box.top() - heading.box.bottom(), 40);
        }
        // The cost calculation's captions stand whole, "коп." included.
        const QString back = PdfProbe::pageText(pdf, 2);
        for (const QString &caption : {QStringLiteral("Расценка, руб. коп."), QStringLiteral("К оплате, руб. коп.")})
            EXPECT_TRUE(back.contains(caption)) << caption.toStdString() << "\n" << back.toStdString();
        // SP-34 numbers the cost calculation's own column; SP-31.1 does not.
        const PdfWord calc = PdfProbe::word(words, QStringLiteral("Расчет"), 2);
        // Looks for 36 centred under "Расчет". The same number may stand elsewhere on the SP-31.1
        // page, so its position decides and not its presence.
        bool numbered = false;
        for (const PdfWord &w : words)
            numbered |= w.page == 2 && w.text == QStringLiteral("36") &&
                        std::abs(w.box.center().x() - calc.box.center().x()) < 1.5;
        EXPECT_EQ(numbered, sp34);
    }
}

// The back page must not depend on the shipment's data: two different shipments have to give the
// same words in the same places.
TEST_F(WaybillTest, backPages_areTheSameForEveryShipment)
{
    service().printSP311(11);
    const QString first = openedFile();
    data->outcomes[0] = shipment();
    // Number, gross weight and sender are changed together, so that both the texts and the lengths
    // on the front page differ.
    data->outcomes[0].docNum = 999;
    data->outcomes[0].brutto = 1.0;
    data->outcomes[0].agnFromId = 21;
    launcher->opened.clear();
    service().printSP311(11);
    const QString second = openedFile();
    // Text and rectangle are compared together, so a word that merely moved also counts as a
    // difference.
    const auto page2 = [](const QString &pdf) {
        QList<std::pair<QString, QRectF>> out;
        for (const PdfWord &w : PdfProbe::words(pdf))
            if (w.page == 2)
                out.append({w.text, w.box});
        return out;
    };
    EXPECT_EQ(page2(first), page2(second));
    // Shows that the changes did reach the second print; otherwise equal back pages would prove
    // nothing.
    EXPECT_NE(PdfProbe::pageText(first, 1), PdfProbe::pageText(second, 1));
}

// Each waybill reads whole as its stored text: the front page and the back
// page of the shipment's, their statutory words, the filled fields and what
// the code holds.
TEST_F(WaybillTest, eachWaybillReadsWholeAsItsStoredText)
{
    const struct {
        const char *name;
        std::function<void(DocRenderService &)> print;
    } forms[] = {
        {"sp31", [](DocRenderService &s) { s.printSP310(1); }},
        {"sp31_1", [](DocRenderService &s) { s.printSP311(11); }},
        {"sp34", [](DocRenderService &s) { s.printSP340(11); }},
    };
    // The name selects the stored text to compare with. A deliberate change to a form's wording or
    // to the fixture's data therefore needs the stored text brought into line.
    for (const auto &f : forms)
        expectStoredForm(QString::fromLatin1(f.name), printed(f.print));
}

} // namespace
} // namespace vm::test
