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
#include "ui/page/doc_core/page_print.h"
#include "ui/l18n/app_localization.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_tick_box.h"

#include <QApplication>
#include <QSet>
#include <QTest>
#include <QTextStream>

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
    // A new receipt of a new shift journal, filled and put to work, weighed
    // with the mill's loaded vehicle and then with it empty.
    void weighedReceiptInANewShiftJournal();
    // "Добавить несколько ящиков": the count, the mill's lot of the product
    // and the first package type.
    void addBoxes(int count);

    // The weigher's part of the killed journeys, in a child process: the
    // receipt weighed, spread over its boxes and closed; the child is killed
    // once it has closed the receipt and `killWhen` holds for the server.
    void closeInAChildAndKillIt(const std::function<bool()> &killWhen, const QStringList &environment = {});
    // After the restart on the killed child's files the weigher sends what
    // waits: the server holds the receipt once, as closed, and each of its
    // boxes once; the shift journal lists the receipt once.
    void sendAfterTheRestart_theReceiptAndEachBoxAreOnTheServerOnce();

    // The killed journeys' child keeps no pictures: the journey's own steps
    // are the ones kept.
    bool m_killedChild = false;
    void shot(const QString &name)
    {
        if (!m_killedChild)
            snapshot(name);
    }
    void readme(const QString &picture)
    {
        if (!m_killedChild)
            readmePicture(picture);
    }
};

void ReceiptJourneyTest::newShiftJournal()
{
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsIreestr")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsIreestrList")) != nullptr; }));
    shot(QStringLiteral("receipt-03-shift-journals"));
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
    vw::AppButton *save = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        save = namedAs<vw::AppButton>(QStringLiteral("vm.shiftRegistrySave"));
        return save && save->isActive();
    })) << dialogTexts().toStdString();
    shot(QStringLiteral("receipt-04-new-shift-journal"));
    ASSERT_NO_FATAL_FAILURE(click(save));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsIreestr")) != nullptr; }))
        << dialogTexts().toStdString();
    ASSERT_EQ(repo().getDocIreestrList().size(), 1);
    // Its documents' table has loaded (the counts line under the header).
    ASSERT_TRUE(waitWithTime([&] { return windowShows(QStringLiteral("Показано с 0 по 0")); }));
    shot(QStringLiteral("receipt-05-shift-journal-opened"));
    readme(QStringLiteral("day-3-shift-journal"));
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
    shot(QStringLiteral("receipt-06-receipt-journal"));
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
    shot(QStringLiteral("receipt-07-new-receipt"));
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
    shot(QStringLiteral("receipt-09-create-boxes"));
    readme(QStringLiteral("day-3-receipt-boxes"));
    const int before = dialogCount();
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.tripBulk.create")));
    ASSERT_TRUE(waitWithTime([&] { return dialogCount() < before; })) << dialogTexts().toStdString();
}

void ReceiptJourneyTest::weighedReceiptInANewShiftJournal()
{
    ASSERT_NO_FATAL_FAILURE(newShiftJournal());
    ASSERT_NO_FATAL_FAILURE(newReceipt());
    ASSERT_NO_FATAL_FAILURE(fillAndStartReceipt());
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), kMillLoaded));
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), kMillEmpty));
}

TEST_F(ReceiptJourneyTest, aReceiptOfTheProductionOrder_isWeighedBoxedClosedIntoTheShiftJournalSentAndLabelled)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(weighedReceiptInANewShiftJournal());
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
    ASSERT_TRUE(receipt.dreestrLocalId.has_value());
    EXPECT_TRUE(receipt.switchToBox);

    // That driver's registry as its page prints it, for the crop of the
    // receipt's product (the demo's flour is of its crop 1): every field it
    // names is filled from the site's references.
    services.get<PagePrint>().print({.form = PrintForm::sp8Inmove, .ids = {*receipt.dreestrLocalId, 1}});
    ASSERT_EQ(viewer->opened.size(), 1);
    const QString registry = viewer->opened.back().toLocalFile();
    EXPECT_TRUE(PdfProbe::pageText(registry, 1).contains(QStringLiteral("РЕЕСТР ВОДИТЕЛЯ")))
        << PdfProbe::pageText(registry, 1).toStdString();
    EXPECT_EQ(PdfProbe::emptyFields(registry, {QStringLiteral("Организация"), QStringLiteral("Участок (ток)"),
                                               QStringLiteral("Водитель (тракторист)")}),
              QStringList())
        << PdfProbe::pageText(registry, 1).toStdString();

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
    ASSERT_TRUE(waitWithTime([&] { return viewer->opened.size() == 2; })) << dialogTexts().toStdString();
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

// Set for the child when the parent's server answers the receipt's create
// with a failure: the child says "closed" once that failure is stored.
constexpr char kAwaitFailureVariable[] = "VELLMORA_JOURNEY_AWAIT_FAILURE";

void ReceiptJourneyTest::closeInAChildAndKillIt(const std::function<bool()> &killWhen, const QStringList &environment)
{
    ASSERT_NO_FATAL_FAILURE(runChildAndKillIt(
        QStringLiteral("ReceiptJourneyTest.DISABLED_weigherClosesAReceiptWithBoxes"), {},
        [&](const QByteArray &said) { return said.contains("journey: closed") && killWhen(); }, environment));
}

void ReceiptJourneyTest::sendAfterTheRestart_theReceiptAndEachBoxAreOnTheServerOnce()
{
    ASSERT_NO_FATAL_FAILURE(restartOnTheChildsFiles());
    ASSERT_EQ(repo().getDocProdIncomeList().size(), 1);
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
    const auto allSent = [&] {
        const QList<ProdincomeBoxModel> boxes = repo().getDocProdincomeBoxList();
        return storedReceipt() && storedReceipt()->serverId && boxes.size() == kReceiptBoxes
               && std::ranges::all_of(boxes, [](const ProdincomeBoxModel &b) { return b.serverId.has_value(); })
               && repo().getSendingShortQueue().isEmpty() && repo().getSendingQueue().isEmpty()
               && !services.get<WpStore>().isDocsSyncBusy();
    };
    ASSERT_TRUE(waitWithTime(allSent)) << repo().getSendingShortQueue().size() << " " << repo().getSendingQueue().size()
                                       << " waiting; boxes here " << repo().getDocProdincomeBoxList().size()
                                       << ", on the server " << serverRecords(QStringLiteral("get_prodincome_box_list"));
    const ProdIncomeModel receipt = *storedReceipt();
    EXPECT_EQ(receipt.status, DocStatuses::closed);

    // One receipt on the server, with the weights it was closed with.
    EXPECT_EQ(received(QStringLiteral("create_prod_income")).size(), 1);
    ASSERT_EQ(serverRecords(QStringLiteral("get_prod_income_list")), 1);
    const Json record = server.store().value(QStringLiteral("get_prod_income_list")).front();
    EXPECT_EQ(record["_0"], *receipt.serverId);
    EXPECT_EQ(record["_4"], QString::number(receipt.docNum).toStdString());
    EXPECT_DOUBLE_EQ(record["_21"].get<double>(), kMillLoaded);
    EXPECT_DOUBLE_EQ(record["_22"].get<double>(), kMillEmpty);
    EXPECT_DOUBLE_EQ(record["_24"].get<double>(), kMillNet);

    // Each box once, in the receipt: the boxes hold the net weight and no more.
    const QList<Json> &boxes = server.store().value(QStringLiteral("get_prodincome_box_list"));
    QList<qint64> numbers;
    double boxed = 0;
    for (const Json &box : boxes) {
        EXPECT_EQ(box["_1"], *receipt.serverId) << box.dump();
        numbers.append(box["_2"].get<qint64>());
        boxed += box["_4"].get<double>();
    }
    std::ranges::sort(numbers);
    EXPECT_EQ(numbers, (QList<qint64>{demo::kFirstBoxNumber, demo::kFirstBoxNumber + 1, demo::kFirstBoxNumber + 2}));
    EXPECT_DOUBLE_EQ(boxed, kMillNet);
    QSet<qint64> serverIds;
    for (const ProdincomeBoxModel &box : repo().getDocProdincomeBoxList())
        serverIds.insert(*box.serverId);
    EXPECT_EQ(serverIds.size(), kReceiptBoxes) << "each box here is its own record there";

    // The shift journal, as the weigher opens it from the journals' list:
    // the receipt once in its driver's registry, and once, closed, among
    // the journal's production receipts.
    const QString journal = QStringLiteral("vm.docsIreestrTable");
    ASSERT_NO_FATAL_FAILURE(
        openTheOnlyEntryOfItsList(QStringLiteral("docsIreestr"), QStringLiteral("vm.docsIreestrListTable"), journal));
    const QString closed = l10n::text(DocStatuses(DocStatuses::closed).labelKey());
    // The driver's registry of the journal, holding one document.
    const QStringList inJournal = rowTexts(journal, 0);
    EXPECT_TRUE(inJournal.contains(QStringLiteral("Петров П. П."))) << inJournal.join(u'|').toStdString();
    EXPECT_EQ(inJournal.value(inJournal.size() - 1), QStringLiteral("1")) << inJournal.join(u'|').toStdString();
    snapshot(QStringLiteral("killed-receipt-20-shift-journal"));
    ASSERT_NO_FATAL_FAILURE(clickButton(QStringLiteral("Приходы из подработки")));
    const QString receipts = QStringLiteral("vm.docsProdIncomeTable");
    ASSERT_TRUE(waitWithTime([&] { return rowCount(receipts) >= 1; })) << rowCount(receipts);
    EXPECT_EQ(rowCount(receipts), 1);
    const QStringList row = rowTexts(receipts, 0);
    EXPECT_TRUE(row.contains(closed)) << row.join(u'|').toStdString();
    snapshot(QStringLiteral("killed-receipt-21-receipts"));
}

// The closed receipt's create is taken by the server, but its answer is lost
// (a gateway time-out); the program is killed while its next send would
// still wait for the download that looks for the lost create.
TEST_F(ReceiptJourneyTest, killedAfterTheReceiptsCreateWasTakenAndItsAnswerLost_theRestartSendsItAndEachBoxOnce)
{
    const QString create = QStringLiteral("create_prod_income");
    const QString receipts = QStringLiteral("get_prod_income_list");
    loseTheCreatesAnswerAndHoldTheList(create, receipts);
    ASSERT_NO_FATAL_FAILURE(
        closeInAChildAndKillIt([] { return true; }, {QString::fromLatin1(kAwaitFailureVariable)}));
    server.unwrap(receipts);
    ASSERT_EQ(serverRecords(QStringLiteral("get_prod_income_list")), 1);
    ASSERT_EQ(serverRecords(QStringLiteral("get_prodincome_box_list")), 0) << "the boxes wait for their receipt";
    ASSERT_NO_FATAL_FAILURE(sendAfterTheRestart_theReceiptAndEachBoxAreOnTheServerOnce());
}

// The receipt's create is answered; the first box's create is taken by the
// server, and the program is killed before its answer comes (before the
// time-out): nothing but the mark stored before the request left tells that
// the box may be there.
TEST_F(ReceiptJourneyTest, killedWhileTheFirstBoxsCreateWasTakenAndUnanswered_theRestartSendsEachBoxOnce)
{
    const QString boxCreate = QStringLiteral("create_prodincome_box");
    server.wrap(boxCreate, [](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                              const CentralServerStandIn::Responder &) { take(body, s); });
    ASSERT_NO_FATAL_FAILURE(closeInAChildAndKillIt(
        [&] { return serverRecords(QStringLiteral("get_prodincome_box_list")) == 1; }));
    server.unwrap(boxCreate);
    ASSERT_EQ(serverRecords(QStringLiteral("get_prod_income_list")), 1);
    ASSERT_EQ(received(boxCreate).size(), 1);
    ASSERT_NO_FATAL_FAILURE(sendAfterTheRestart_theReceiptAndEachBoxAreOnTheServerOnce());
}

// The child's part, run only by the tests above in a process of its own.
TEST_F(ReceiptJourneyTest, DISABLED_weigherClosesAReceiptWithBoxes)
{
    m_killedChild = true;
    ASSERT_NO_FATAL_FAILURE(childStartsOnTheParentsServer());
    ASSERT_NO_FATAL_FAILURE(weighedReceiptInANewShiftJournal());
    ASSERT_NO_FATAL_FAILURE(addBoxes(kReceiptBoxes));
    ASSERT_TRUE(waitWithTime([&] { return repo().getDocProdincomeBoxList().size() == kReceiptBoxes; }));
    ASSERT_NO_FATAL_FAILURE(childWeighedAndWaitsForTheGo());
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToClosed));
    ASSERT_NO_FATAL_FAILURE(confirmClose());
    ASSERT_TRUE(waitWithTime([&] { return storedReceipt() && storedReceipt()->status == DocStatuses::closed; }));
    if (qEnvironmentVariableIsSet(kAwaitFailureVariable)) {
        ASSERT_TRUE(waitWithTime([&] { return storedReceipt()->error.has_value(); }));
    }
    QTextStream(stdout) << "journey: closed" << Qt::endl;
    childRunsUntilKilled();
}

} // namespace
} // namespace vm::test
