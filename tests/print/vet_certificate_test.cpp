/*
 * Checks the printed veterinary certificate in two layouts, a compressed block and an extended one
 * with lines about the shipment, both with a QR code that links to the certificate. The fixture
 * seeds one certificate, the shipment it points to and the lookups for names and addresses. The
 * tests change single values, print through the render service and read the PDF back as text,
 * decoded barcodes and positions. The QR code bounds the length of the link, so the byte limit and
 * the escaping of the identifier are tested along with the refusals for incomplete records.
 */
#include "print/forms/vet_certificate_pdf_view.h"
#include "print/print_error.h"
#include "form_texts.h"
#include "print_test_support.h"
#include "qr_mode.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The UUID has 32 hex digits and four dashes. Its small letters matter, as the link keeps them
// while the printed code turns them into capitals.
const QString kUuid = QStringLiteral("0a1b2c3d-4e5f-6789-abcd-ef0123456789");

class VetCertificateTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        auto &l = data->lists;
        // The spaces around the first tax number and the mixed case of the names test the
        // clean-up: the extended lines show "2301" trimmed and the names in capitals.
        l.agnList = {{.id = 20,
                      .agnFullname = QStringLiteral("Акционерное общество Агрофирма"),
                      .inn = QStringLiteral(" 2301 ")},
                     {.id = 23, .agnFullname = QStringLiteral("ООО Элеватор"), .inn = QStringLiteral("2360")}};
        // Point 81 is the receiver's and point 80 the place of production, so a mix-up of the two
        // would show in the codes RU-9 and RU-1.
        l.cargoPointList = {{.id = 80, .address = QStringLiteral("ст. Южная"), .code = QStringLiteral("RU-1")},
                            {.id = 81, .address = QStringLiteral("г. Тихорецк"), .code = QStringLiteral("RU-9")}};
        l.materialList = {{.id = 50, .matname = QStringLiteral("Пшеница")}};
        l.dicmountList = {{.id = 2, .dmcode = QStringLiteral("КГ")}};
        // The weight has a fraction that the product line rounds off: 18200.4 prints as 18200. The
        // unit prints in small letters although its list entry is in capitals.
        data->outcomes = {{.id = 11,
                           .docDate = DateTime::fromParts(2026, 9, 1, 14),
                           .ttnNumber = QStringLiteral("ТТН-7"),
                           .materialId = 50,
                           .dicmountId = 2,
                           .agnFromId = 20,
                           .agnToId = 23,
                           .cargoPointToId = 81,
                           .netto = 18200.4}};
        // The certificate leads to its shipment through outcomeId 11. Its own id 1 is both the key
        // here and the id that the prints ask for.
        data->certificates[1] = {.id = 1,
                                 .outcomeId = 11,
                                 .vsdUuid = kUuid,
                                 .vsdDocDate = DateTime::fromParts(2026, 9, 1, 15, 4, 5),
                                 .prodactionCargoPointId = 80,
                                 .prodactionDate = DateTime::fromParts(2026, 8, 20),
                                 .materialArticulNumber = QStringLiteral("A-1"),
                                 .vsdStatus = FgisMercVsdStatuses::completed};
    }
    // Each case renders to PNG files of its own name.
    QString print(bool extended, const QString &rendering)
    {
        // The first argument chooses the layout, the second is the id of the certificate.
        return printed([&](DocRenderService &s) { s.printOutcomeVsd(extended, 1); }, rendering);
    }
};

TEST_F(VetCertificateTest, codeGroupsTheUuidByFour)
{
    // The dashes of the UUID are dropped and its 32 digits split anew, which gives eight groups.
    EXPECT_EQ(vsdCodeOf(kUuid), QStringLiteral("0A1B-2C3D-4E5F-6789-ABCD-EF01-2345-6789"));
    // Thirty characters make seven full groups and a last one of two, with no padding.
    EXPECT_EQ(vsdCodeOf(QString(30, u'a')), QStringLiteral("AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AA"));
}

TEST_F(VetCertificateTest, compressedAndExtended_carryTheSameLinkAndCode)
{
    // The link is put together here and not taken from the service, so a wrong path in the
    // service's own prefix would be noticed.
    const QString url =
        VetServiceHosts{}.test + QStringLiteral("/pub/operatorui?_action=showVetDocumentFormByUuid&uuid=") + kUuid;
    const QString compressed = print(false, QStringLiteral("vsd_compressed")),
                  extended = print(true, QStringLiteral("vsd_extended"));
    for (const QString &pdf : {compressed, extended}) {
        EXPECT_EQ(PdfProbe::barcodes(pdf, 1), QStringList{url});
        EXPECT_TRUE(PdfProbe::pageText(pdf, 1).contains(QStringLiteral("0A1B-2C3D-4E5F-6789-ABCD-EF01-2345-6789")));
        EXPECT_TRUE(PdfProbe::pageText(pdf, 1).contains(
            QStringLiteral("Сгенерировано системой Кестрова на основе данных системы Меркурий 01.09.2026 МСК")));
    }
    // The compressed block stands in the top left corner of the content area.
    const PdfWord first = PdfProbe::word(PdfProbe::words(compressed), QStringLiteral("Сгенерировано"));
    // The text lies to the right of the code's part: it starts after 28 + 104 = 132 and before the
    // right edge of the block at 28 + 261 = 289.
    EXPECT_LT(first.box.left(), 28 + 261);
    EXPECT_GT(first.box.left(), 28 + 261 * 2 / 5);
    const QString text = PdfProbe::pageText(extended, 1);
    // Two records supply the dates: the certificate gives the time 15:04:05 of the first line, the
    // shipment the date beside the waybill number.
    for (const QString &expected :
         {QStringLiteral("Ветеринарная справка формы 4: от 01.09.2026 15:04:05 МСК (погашен)"),
          QStringLiteral("Фирма-отправитель: АКЦИОНЕРНОЕ ОБЩЕСТВО АГРОФИРМА, ИНН: 2301, ТТН: № ТТН-7 от 01.09.2026 г"),
          QStringLiteral("Фирма-получатель: ООО ЭЛЕВАТОР, ИНН: 2360"),
          QStringLiteral("Предприятие-получатель: RU-9 (г. Тихорецк)"),
          QStringLiteral("Продукция: Пшеница (A-1), 18200 кг"),
          QStringLiteral("Выработана: 20.08.2026, RU-1 (ст. Южная)"), QStringLiteral("Код: 0A1B")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(VetCertificateTest, qrCodeStandsInItsPlaceOfEachLayout)
{
    const QString url =
        VetServiceHosts{}.test + QStringLiteral("/pub/operatorui?_action=showVetDocumentFormByUuid&uuid=") + kUuid;
    // Compressed: in the left two fifths of the 261 x 140 block at the top
    // left of the content area, 6 pt in and centred in the rest, above the code.
    const QString compressed = print(false, QStringLiteral("vsd_compressed_qr"));
    const QRectF small = onlyQrSymbol(compressed, 1, url, 95);
    // The left part is 104.4 wide. After 6 of padding and a symbol of 95 there are 3.4 points
    // left, half on each side, so the symbol starts at 28 + 6 + 1.7 = 35.7.
    EXPECT_NEAR(small.left(), 28 + 6 + (261 * 2 / 5.0 - 6 - 95) / 2, 1.5);
    EXPECT_GE(small.top(), 28 + 14 - 0.5);
    EXPECT_LT(small.bottom(), PdfProbe::word(PdfProbe::words(compressed), vsdCodeOf(kUuid)).box.top());
    // Extended: centred in the left cell (7 of 32 of the width), 9 pt under
    // the top of the band, level with the middle of the lines beside it.
    const QString extended = print(true, QStringLiteral("vsd_extended_qr"));
    const QRectF wide = onlyQrSymbol(extended, 1, url, 95);
    // Without the margins of 28 the page is 539.28 wide, so the cell measures 539.28 * 7 / 32 =
    // 117.97 and its middle lies at 28 + 58.98 = 86.98.
    EXPECT_NEAR(wide.center().x(), 28 + (595.28 - 56) * 7 / 32 / 2, 1.5);
    EXPECT_NEAR(wide.top(), 28 + 9, 1.5);
    const QList<PdfWord> words = PdfProbe::words(extended);
    const double linesTop = PdfProbe::word(words, QStringLiteral("Ветеринарная")).box.top();
    // The middle of the lines is the mean of the first line's top and the lowest word's bottom, so
    // a line added or removed moves the expected place of the symbol.
    EXPECT_NEAR(wide.center().y(), (linesTop + lowestWordBottom(extended, 1)) / 2, 3);
    for (const PdfWord &w : words)
        EXPECT_GT(w.box.left(), wide.right()) << w.text.toStdString();
}

TEST_F(VetCertificateTest, linkOverTheQrCapacityStopsThePrint)
{
    // The link is the host, 55 characters of path and query, and the UUID's 36.
    struct Case {
        QString host;
        QString error;   // empty: prints
    };
    const QString scheme = QStringLiteral("https://");
    // The first host has 8 + 36 = 44 characters, so the link takes 44 + 55 + 36 = 135 bytes, one
    // too many. The second link has just 119 characters but 139 bytes. The last host, one
    // character shorter than the first, fills the 134 exactly.
    const QList<Case> cases{
        {scheme + QString(36, u'h'), QStringLiteral("Ссылка на ВСД длиннее 134 байт")},
        // The capacity is in bytes: 28 characters, 48 bytes.
        {scheme + QString(20, u'ж'), QStringLiteral("Ссылка на ВСД длиннее 134 байт")},
        {scheme + QString(35, u'h'), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        // The host is a setting of the service, so each case builds a service of its own from
        // changed links.
        DocRenderServiceLinks own = links();
        own.vetHosts.test = c.host;
        DocRenderService printer(own);
        // The helpers hand a service to the lambda, which ignores it and prints with the one built
        // above.
        const auto print = [&](DocRenderService &) { printer.printOutcomeVsd(false, 1); };
        if (!c.error.isEmpty()) {
            expectRefused(print, c.error);
            continue;
        }
        const QString url = printer.mercuryVsdUrlPrefix() + kUuid;
        // Guards the case itself: if the path or the UUID changed in length, the link would no
        // longer stand right at the limit.
        ASSERT_EQ(url.size(), 134);
        EXPECT_EQ(PdfProbe::barcodes(printed(print), 1, 150), QStringList{url});
    }
}

TEST_F(VetCertificateTest, extendedLines_statusWeightAndProductionEdges)
{
    // The status changes and three optional values are removed. Each shows in its own place: the
    // word in brackets, the missing date, the empty article brackets and the missing number before
    // the unit.
    data->certificates[1].vsdStatus = FgisMercVsdStatuses::accepted;
    data->certificates[1].prodactionDate.reset();
    data->certificates[1].materialArticulNumber.reset();
    data->outcomes[0].netto.reset();
    const QString text = PdfProbe::pageText(print(true, QStringLiteral("vsd_extended_edges")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("(оформлен)")));
    // Without a production date the line goes straight to the place, with no comma left over.
    EXPECT_TRUE(text.contains(QStringLiteral("Выработана: RU-1 (ст. Южная)")));
    // An unknown weight prints nothing, never "NaN".
    EXPECT_TRUE(text.contains(QStringLiteral("Продукция: Пшеница (), кг"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("NaN")));
}

TEST_F(VetCertificateTest, uuidOfAnyFormPrints_percentEncodedInTheLink)
{
    const QString prefix =
        VetServiceHosts{}.test + QStringLiteral("/pub/operatorui?_action=showVetDocumentFormByUuid&uuid=");
    struct Case {
        QString uuid, link, code, rendering;
    };
    // The identifier is not held to the UUID form. The first case prints its 30 letters unchanged
    // in the link.
    const QList<Case> cases{
        {QString(30, u'a'), QString(30, u'a'), QStringLiteral("AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AA"),
         QStringLiteral("vsd_uuid_30")},
        // What the link would read as another parameter stays part of the UUID.
        {kUuid + QStringLiteral("&x=1"), kUuid + QStringLiteral("%26x%3D1"),
         QStringLiteral("0A1B-2C3D-4E5F-6789-ABCD-EF01-2345-6789-&X=1"), QStringLiteral("vsd_uuid_query")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uuid.toStdString());
        data->certificates[1].vsdUuid = c.uuid;
        const QString pdf = print(false, c.rendering);
        // In the link & and = become %26 and %3D, so the whole identifier stays one parameter
        // value. The printed code keeps them plain, and the four extra characters form a ninth
        // group.
        EXPECT_EQ(PdfProbe::barcodes(pdf, 1), QStringList{prefix + c.link});
        EXPECT_TRUE(PdfProbe::pageText(pdf, 1).contains(c.code)) << PdfProbe::pageText(pdf, 1).toStdString();
    }
}

TEST_F(VetCertificateTest, qrCodeIsVersion6InByteMode)
{
    const QrModules modules = PdfProbe::qrModules(print(false, QStringLiteral("vsd_compressed_mode")), 1);
    // A QR symbol of version v has 17 + 4 * v modules on a side, so 41 means version 6.
    ASSERT_EQ(modules.size(), 41u);
    const auto head = qrHead(modules);
    // The head is an optional result, so it is checked before the lines below read from it.
    ASSERT_TRUE(head);
    // In the format bits of a QR code, 1 stands for error correction level L. Version 6 at this
    // level holds 134 bytes in byte mode, the limit that the refusal of long links names.
    EXPECT_EQ(head->level, 1);
    EXPECT_EQ(head->mode, 4);
}

TEST_F(VetCertificateTest, badRecordsStopThePrint)
{
    struct Case {
        const char *what;
        std::function<void(FakePrintData &)> change;
        QString error;
    };
    // The second case leaves a certificate with neither UUID nor date and expects the UUID
    // message, so the UUID must be checked before the date. The id 11 in the third message is the
    // shipment's, not the certificate's.
    const QList<Case> cases{
        {"no record", [](FakePrintData &d) { d.certificates.clear(); }, QStringLiteral("Запись ВСД не найдена: 1")},
        {"no UUID", [](FakePrintData &d) { d.certificates[1] = {.id = 1, .outcomeId = 11}; },
         QStringLiteral("У записи ВСД нет UUID")},
        {"no shipment", [](FakePrintData &d) { d.outcomes.clear(); }, QStringLiteral("Отгрузка ВСД не найдена: 11")},
        {"no certificate date", [](FakePrintData &d) { d.certificates[1].vsdDocDate.reset(); },
         QStringLiteral("У ВСД нет даты оформления")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each change works on the shared data set, so a copy is kept and put back for the next
        // case.
        const FakePrintData saved = *data;
        c.change(*data);
        expectRefused([&](DocRenderService &s) { s.printOutcomeVsd(true, 1); }, c.error);
        *data = saved;
    }
}

// The compressed and the extended certificate.
TEST_F(VetCertificateTest, readsWholeAsItsStoredText)
{
    // Each layout has a stored text of its own, so a difference points to the layout that changed.
    expectStoredForm(QStringLiteral("vet_certificate"), print(false, {}));
    expectStoredForm(QStringLiteral("vet_certificate_extended"), print(true, {}));
}

} // namespace
} // namespace vm::test
