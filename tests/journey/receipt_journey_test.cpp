// Production at the weighing point, as a weigher does it: open a shift
// journal of internal works for the current shift, go to its production
// receipts, make a receipt from the production order, weigh the loaded
// vehicle and then the empty one, spread the product over boxes, close the
// receipt into the shift journal, see the receipt and its boxes reach the
// central server and print the box labels.

#include "journey/journey_support.h"

#include "domain/enums/doc_status_operations.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "utils/http_error.h"
#include "print/pdf_probe.h"
#include "ui/l18n/app_localization.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_tick_box.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

namespace vm::test {
namespace {

constexpr double kMillLoaded = 12400.0;
constexpr double kMillEmpty = 9400.0;
constexpr double kMillNet = kMillLoaded - kMillEmpty;
constexpr int kReceiptBoxes = 3;

class ReceiptJourneyTest : public JourneyTest {
protected:
    // Opens a drop-down and takes its first entry, as a weigher does when the
    // list holds what they want on top.
    void pickFirst(vw::AppDropdown *field)
    {
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, field->height() / 2));
        ASSERT_TRUE(waitWithTime([&] { return field->logic().isOpen(); }));
        ASSERT_TRUE(waitWithTime([&] {
            const auto &results = field->logic().results();
            return results && !results->empty();
        }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitWithTime([&] { return !field->logic().isOpen(); }));
    }

    std::optional<ProdIncomeModel> storedReceipt()
    {
        const QList<ProdIncomeModel> receipts = repo().getDocProdIncomeList();
        if (receipts.isEmpty())
            return std::nullopt;
        return receipts.front();
    }

    QString cell(const QString &tableName, int row, int column) const
    {
        auto *table = namedAs<vw::AppTable>(tableName);
        if (!table || int(table->controller().rows().size()) <= row)
            return {};
        const auto &elements = table->controller().rows()[std::size_t(row)].elements;
        return column < int(elements.size()) ? elements[std::size_t(column)].stringView() : QString();
    }

    // The shift journal of the current shift, made through the journal list,
    // ends on its contents.
    void newShiftJournal();
    // From the opened shift journal: its production receipts, the order
    // picked, a new receipt on its page.
    void newReceipt();
    // The receipt's vehicle, driver, receiving cell and incoming order, and
    // the tick that spreads it over boxes; then it is put to work.
    void fillAndStartReceipt();
    // "Добавить несколько ящиков": the count, the mill's lot of the product
    // and the first package type.
    void addBoxes(int count);
};

void ReceiptJourneyTest::newShiftJournal()
{
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsIreestr")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsIreestrList")) != nullptr; }));
    snapshot(QStringLiteral("receipt-03-shift-journals"));
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
    vw::AppButton *save = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        save = namedAs<vw::AppButton>(QStringLiteral("vm.shiftRegistrySave"));
        return save && save->isActive();
    })) << dialogTexts().toStdString();
    snapshot(QStringLiteral("receipt-04-new-shift-journal"));
    ASSERT_NO_FATAL_FAILURE(click(save));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsIreestr")) != nullptr; }))
        << dialogTexts().toStdString();
    ASSERT_EQ(repo().getDocIreestrList().size(), 1);
    // Its documents' table has loaded (the counts line under the header).
    ASSERT_TRUE(waitWithTime([&] { return windowShows(QStringLiteral("Показано с 0 по 0")); }));
    snapshot(QStringLiteral("receipt-05-shift-journal-opened"));
    readmePicture(QStringLiteral("day-3-shift-journal"));
}

void ReceiptJourneyTest::newReceipt()
{
    ASSERT_NO_FATAL_FAILURE(clickButton(QStringLiteral("Приходы из подработки")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsProdIncome")) != nullptr; }));
    // The side column: "Показать всё", then the site's production orders.
    const QString orders = QStringLiteral("vm.docsFeed.0");
    ASSERT_TRUE(waitWithTime([&] { return rowCount(orders) >= 2; })) << rowCount(orders);
    int orderRow = -1;
    for (int row = 1; row < rowCount(orders) && orderRow < 0; ++row) {
        if (cell(orders, row, 0).contains(QString::number(demo::kProdOrderNumber)))
            orderRow = row;
    }
    ASSERT_GT(orderRow, 0) << "the mill's order " << demo::kProdOrderNumber << " is offered";
    ASSERT_NO_FATAL_FAILURE(clickRow(orders, orderRow));
    snapshot(QStringLiteral("receipt-06-receipt-journal"));
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
    // A journal of another shift than the current one asks first.
    ASSERT_TRUE(waitWithTime([&] {
        return named(QStringLiteral("DocsConcreteProdIncomePage")) != nullptr || dialogCount() > 0;
    }));
    if (named(QStringLiteral("DocsConcreteProdIncomePage")) == nullptr) {
        ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertAccept")));
    }
    ASSERT_TRUE(waitWithTime([&] { return dropdown(QStringLiteral("vm.receiptTransport")) != nullptr; }))
        << dialogTexts().toStdString();
}

void ReceiptJourneyTest::fillAndStartReceipt()
{
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.receiptTransport")), demo::kTruck.left(4)));
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.receiptDriver")), demo::kDriver.left(6)));
    // The order's silo keeps its product in cells.
    ASSERT_NO_FATAL_FAILURE(pickFirst(dropdown(QStringLiteral("vm.receiptHStore"), QStringLiteral("vm.storeForm.cell"))));
    ASSERT_NO_FATAL_FAILURE(
        pick(dropdown(QStringLiteral("vm.receiptOrderIn")), QString::number(demo::kProdOrderNumber)));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.receiptSwitchToBox")));
    ASSERT_TRUE(waitWithTime([&] {
        auto *tick = namedAs<vw::AppTickBox>(QStringLiteral("vm.receiptSwitchToBox"));
        return tick && tick->value() && named(QStringLiteral("vm.receiptBoxTable")) != nullptr;
    }));
    snapshot(QStringLiteral("receipt-07-new-receipt"));
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::draftToWork));
    ASSERT_TRUE(waitWithTime([&] {
        auto *gross = namedAs<vw::AppButton>(QStringLiteral("vm.bruttoScale"));
        return gross && gross->isActive() && storedReceipt().has_value();
    })) << dialogTexts().toStdString();
}

void ReceiptJourneyTest::addBoxes(int count)
{
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.receiptAddBoxes")));
    vw::AppTextField *number = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        auto *row = namedAs<vw::AppTextFieldContent>(QStringLiteral("vm.tripBulk.count"));
        number = row ? row->field() : nullptr;
        return number != nullptr;
    })) << dialogTexts().toStdString();
    number->lineEdit()->setFocus();
    typeText(number->lineEdit(), QString::number(count));
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.tripBulk.lot")), QStringLiteral("Мука")));
    ASSERT_NO_FATAL_FAILURE(pickFirst(dropdown(QStringLiteral("vm.tripBulk.type"))));
    snapshot(QStringLiteral("receipt-09-create-boxes"));
    readmePicture(QStringLiteral("day-3-receipt-boxes"));
    const int before = dialogCount();
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.tripBulk.create")));
    ASSERT_TRUE(waitWithTime([&] { return dialogCount() < before; })) << dialogTexts().toStdString();
}

TEST_F(ReceiptJourneyTest, aReceiptOfTheProductionOrder_isWeighedBoxedClosedIntoTheShiftJournalSentAndLabelled)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(newShiftJournal());
    ASSERT_NO_FATAL_FAILURE(newReceipt());
    ASSERT_NO_FATAL_FAILURE(fillAndStartReceipt());

    // The loaded vehicle from the mill, then the empty one.
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), kMillLoaded));
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), kMillEmpty));
    snapshot(QStringLiteral("receipt-08-weighed"));

    // The net weight spread over the boxes, each filled alike.
    ASSERT_NO_FATAL_FAILURE(addBoxes(kReceiptBoxes));
    const QString boxTable = QStringLiteral("vm.receiptBoxTable");
    ASSERT_TRUE(waitWithTime([&] {
        return rowCount(boxTable) == kReceiptBoxes && !cell(boxTable, kReceiptBoxes - 1, 6).isEmpty();
    })) << rowCount(boxTable) << dialogTexts().toStdString();
    for (int i = 0; i < kReceiptBoxes; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(boxTable, i, 0), QString::number(demo::kFirstBoxNumber + i));
        EXPECT_EQ(cell(boxTable, i, 6), QString::number(kMillNet / kReceiptBoxes, 'f', 0));
        EXPECT_EQ(cell(boxTable, i, 2), QStringLiteral("3, Мука в/с, помол"));
        EXPECT_EQ(cell(boxTable, i, 4), QStringLiteral("ГП Мука пшеничная в/с")) << "the product, as on its label";
    }
    EXPECT_EQ(dialogCount(), 0) << dialogTexts().toStdString();
    snapshot(QStringLiteral("receipt-10-boxes"));

    // Closing asks first; the closed receipt offers its box labels.
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToClosed));
    ASSERT_NO_FATAL_FAILURE(confirmClose());
    ASSERT_TRUE(waitWithTime([&] {
        const auto stored = storedReceipt();
        return stored && stored->status == DocStatuses::closed && named(QStringLiteral("vm.receiptPrintLabels"));
    })) << dialogTexts().toStdString();
    snapshot(QStringLiteral("receipt-11-closed"));

    // Stored in the opened shift journal and put in the driver's registry.
    const QList<IreestrModel> journals = repo().getDocIreestrList();
    ASSERT_EQ(journals.size(), 1);
    const ProdIncomeModel receipt = *storedReceipt();
    EXPECT_EQ(receipt.ireestrLocalId, journals.front().id);
    EXPECT_TRUE(receipt.dreestrLocalId.has_value());
    EXPECT_TRUE(receipt.switchToBox);

    // The central server received the shift journal, the receipt in it and its boxes.
    ASSERT_TRUE(waitWithTime([&] {
        return !received(QStringLiteral("create_prod_income")).isEmpty()
               && received(QStringLiteral("create_prodincome_box")).size() == kReceiptBoxes;
    })) << received(QStringLiteral("create_prod_income")).size() << " "
        << received(QStringLiteral("create_prodincome_box")).size();
    ASSERT_EQ(received(QStringLiteral("create_inmove_reestr")).size(), 1);
    ASSERT_TRUE(waitWithTime([&] {
        const auto stored = storedReceipt();
        return stored && stored->serverId && repo().getDocIreestrList().front().serverId;
    }));
    const qint64 journalServerId = *repo().getDocIreestrList().front().serverId;
    const Json sent = received(QStringLiteral("create_prod_income")).back();
    struct Member {
        const char *key;
        Json value;
    };
    const std::vector<Member> members = {
        {"ireestr_id", journalServerId}, {"prod_order", 191},     {"prod_order_in", 191}, {"material", 54},
        {"techlist", 31},                {"techoper", 95},        {"p_store", 75},        {"h_store", 71},
        {"h_place", 81},                 {"transport", 11},       {"driver", 41},         {"brutto", kMillLoaded},
        {"tara", kMillEmpty},                {"netto", kMillNet},    {"h_stoper_in", 94},
    };
    for (const Member &m : members) {
        SCOPED_TRACE(m.key);
        ASSERT_TRUE(sent.contains(m.key)) << sent.dump();
        if (m.value.is_number_float())
            EXPECT_DOUBLE_EQ(sent.at(m.key).get<double>(), m.value.get<double>());
        else
            EXPECT_EQ(sent.at(m.key), m.value) << sent.dump();
    }
    EXPECT_EQ(received(QStringLiteral("create_prod_income")).size(), 1);
    QList<qint64> numbers;
    for (const Json &box : received(QStringLiteral("create_prodincome_box"))) {
        EXPECT_EQ(box.at("pid"), Json(*storedReceipt()->serverId)) << box.dump();
        EXPECT_EQ(box.at("harv_lot"), Json(143)) << box.dump();
        EXPECT_EQ(box.at("type"), Json(151)) << box.dump();
        EXPECT_DOUBLE_EQ(box.at("weight").get<double>(), kMillNet / kReceiptBoxes) << box.dump();
        numbers.append(box.at("number").get<qint64>());
    }
    std::ranges::sort(numbers);
    EXPECT_EQ(numbers, (QList<qint64>{demo::kFirstBoxNumber, demo::kFirstBoxNumber + 1, demo::kFirstBoxNumber + 2}));
    EXPECT_EQ(serverRecords(QStringLiteral("get_prodincome_box_list")), kReceiptBoxes);

    // One label a page: the box number as its barcode, the goods and the lot
    // the box table names, and the mass.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.receiptPrintLabels")));
    ASSERT_TRUE(waitWithTime([&] { return !viewer->opened.isEmpty(); })) << dialogTexts().toStdString();
    const QString pdf = viewer->opened.back().toLocalFile();
    ASSERT_EQ(PdfProbe::pageSizes(pdf).size(), kReceiptBoxes);
    for (int page = 1; page <= kReceiptBoxes; ++page) {
        SCOPED_TRACE(page);
        const QString number = QString::number(demo::kFirstBoxNumber + page - 1);
        EXPECT_EQ(PdfProbe::barcodes(pdf, page), QStringList{number});
        const QString text = PdfProbe::pageText(pdf, page).simplified();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Ящик (") + cell(boxTable, page - 1, 4) + QStringLiteral(", ")
                                    + cell(boxTable, page - 1, 2) + QStringLiteral(", Nav.HL-143)")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Масса: ") + QString::number(kMillNet / kReceiptBoxes, 'f', 0)))
            << text.toStdString();
    }
    const QStringList labels = PdfProbe::renderPngs(pdf, PdfProbe::renderingsFolder() + QStringLiteral("/receipt-box-labels"));
    ASSERT_FALSE(labels.isEmpty());
    readmeImage(QStringLiteral("day-4-receipt-label"), QImage(labels.front()));
    snapshot(QStringLiteral("receipt-12-labels-printed"));

    // Back in the shift journal, the driver's registry holds the receipt.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return rowCount(QStringLiteral("vm.docsProdIncomeTable")) == 1; }));
    snapshot(QStringLiteral("receipt-13-receipt-in-journal"));
    ASSERT_NO_FATAL_FAILURE(clickButton(QStringLiteral("В журнал")));
    const QString registries = QStringLiteral("vm.docsIreestrTable");
    ASSERT_TRUE(waitWithTime([&] { return rowCount(registries) == 1; })) << rowCount(registries);
    const auto *table = namedAs<vw::AppTable>(registries);
    QStringList texts;
    for (const auto &element : table->controller().rows().front().elements)
        texts << element.stringView();
    EXPECT_TRUE(texts.contains(QStringLiteral("Петров П. П."))) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.back(), QStringLiteral("1")) << texts.join(u'|').toStdString();
    snapshot(QStringLiteral("receipt-14-shift-journal"));

    // "СИНХРОНИЗИРОВАТЬ" on the row of the documents' download: the receipt
    // comes back as it went, its placement operation with it.
    ASSERT_NO_FATAL_FAILURE(downloadDocuments());
    WpDocsLoader &loader = services.get<WpStore>().docsLoader();
    EXPECT_EQ(loader.docBaseSyncProgress.value(), 100) << errDescription(loader.docBaseSyncException.value()).toStdString();
    EXPECT_FALSE(windowShows(QStringLiteral("Ошибка синхронизации!")));
    snapshot(QStringLiteral("receipt-15-downloaded"));
    const std::optional<ProdIncomeModel> downloaded = storedReceipt();
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->id, receipt.id);
    EXPECT_EQ(downloaded->hStoperInId, std::optional<qint64>(94));
}

} // namespace
} // namespace vm::test
