// The main job of a weighing point, as a weigher does it: sign in, open the
// shipment journal, make a shipment from the day's order, weigh the loaded
// truck and then the empty one, close the shipment, see it reach the
// central server, print its waybill and sign out.

#include "journey/journey_support.h"

#include "print/pdf_probe.h"

#include <QRegularExpression>

namespace vm::test {
namespace {

constexpr double kLoaded = 24680.0;
constexpr double kEmpty = 9340.0;

using ShipmentJourneyTest = JourneyTest;

TEST_F(ShipmentJourneyTest, aShipmentFromTheOrder_isWeighedClosedSentPrintedAndTheWeigherSignsOut)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    readmePicture(QStringLiteral("first-run-1-sign-in"));
    ASSERT_NO_FATAL_FAILURE(signIn());
    snapshot(QStringLiteral("shipment-03-signed-in"));
    ASSERT_NO_FATAL_FAILURE(openOrder());
    snapshot(QStringLiteral("shipment-05-order-opened"));
    readmePicture(QStringLiteral("first-run-2-order"));
    ASSERT_NO_FATAL_FAILURE(newShipment());

    // The loaded truck, then the empty one after unloading.
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), kLoaded));
    snapshot(QStringLiteral("shipment-07-gross"));
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), kEmpty));
    snapshot(QStringLiteral("shipment-08-tare"));
    readmePicture(QStringLiteral("first-run-3-weighed"), {QStringLiteral("vm.outcomeBarcode")});
    const QString barcode = fieldText(QStringLiteral("vm.outcomeBarcode"));
    ASSERT_NO_FATAL_FAILURE(closeShipment());
    snapshot(QStringLiteral("shipment-09-closed-in-journal"));
    // The close's send is over: the journal shows the shipment as sent.
    ASSERT_TRUE(waitWithTime([&] { return !received(QStringLiteral("create_outcome")).isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    readmePicture(QStringLiteral("first-run-4-closed"));

    // The central server received the shipment with its order, truck, driver and both weights.
    ASSERT_TRUE(waitWithTime([&] { return !received(QStringLiteral("create_outcome")).isEmpty(); }));
    const Json sent = received(QStringLiteral("create_outcome")).back();
    struct Member {
        const char *key;
        Json value;
    };
    const std::vector<Member> members = {
        {"task_id", demo::kOrderServerId}, {"transport", 11},  {"driver", 41},       {"material", 51},
        {"party_fond", 61},                {"party_agn", 5},   {"agn_to", 7},        {"cargp_to", 102},
        {"cargp_from", 101},               {"faceacc", 112},   {"brutto", kLoaded},  {"tara", kEmpty},
        {"netto", kLoaded - kEmpty},       {"st_from", 71},    {"st_place", 82},
    };
    for (const Member &m : members) {
        SCOPED_TRACE(m.key);
        ASSERT_TRUE(sent.contains(m.key)) << sent.dump();
        if (m.value.is_number_float())
            EXPECT_DOUBLE_EQ(sent.at(m.key).get<double>(), m.value.get<double>());
        else
            EXPECT_EQ(sent.at(m.key), m.value);
    }
    EXPECT_EQ(received(QStringLiteral("create_outcome")).size(), 1);

    // Its waybill, from the closed shipment's page.
    ASSERT_NO_FATAL_FAILURE(clickRow(QStringLiteral("vm.docsOutcomeTable"), 0));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.outcomePrint")));
    ASSERT_TRUE(waitWithTime([&] { return !viewer->opened.isEmpty(); })) << dialogTexts().toStdString();
    const QString pdf = viewer->opened.back().toLocalFile();
    const QString text = PdfProbe::pageText(pdf, 1);
    // The waybill number of the demo's first shipment (the site's code, the
    // numbering's prefix, the shipment's number) and the journey's day.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b001-ОТ-1\\b")))) << text.toStdString();
    // The form writes the date as «"15" 12 2026 г.»: the day in quotes, the
    // month, the year.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\"\\s*15\\s*\"")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b12\\b.*\\b2026 г\\.")))) << text.toStdString();
    for (const char *weight : {"24680", "9340", "15340"}) {
        const QString plain = QString::fromLatin1(weight);
        const QString grouped = plain.left(plain.size() - 3) + u' ' + plain.right(3);
        EXPECT_TRUE(text.contains(plain) || text.contains(grouped)) << weight << "\n" << text.toStdString();
    }
    EXPECT_EQ(PdfProbe::barcodes(pdf, 1), QStringList{barcode});
    snapshot(QStringLiteral("shipment-10-printed"));
    readmePicture(QStringLiteral("first-run-5-printed"), {QStringLiteral("vm.outcomeBarcode")});
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsOutcome")) != nullptr; }));

    ASSERT_NO_FATAL_FAILURE(signOut());
    snapshot(QStringLiteral("shipment-11-signed-out"));
}

} // namespace
} // namespace vm::test
