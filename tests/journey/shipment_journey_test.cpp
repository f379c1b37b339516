// The main job of a weighing point, as a weigher does it: sign in, open the
// shipment journal, make a shipment from the day's order, weigh the loaded
// truck and then the empty one, close the shipment, see it reach the
// central server, print its waybill and sign out.

#include "journey/journey_support.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "print/pdf_probe.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/page/docs_concrete_outcome_task/outcome_task_page.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_tick_box.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QPointer>
#include <QRegularExpression>

namespace vm::test {
namespace {

constexpr double kLoaded = 24680.0;
constexpr double kEmpty = 9340.0;

class ShipmentJourneyTest : public JourneyTest {
protected:
    // Signed in, a new shipment of the day's order weighed loaded and empty.
    void weighAShipmentOfTheOrder()
    {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(openOrder());
        ASSERT_NO_FATAL_FAILURE(newShipment());
        ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), kLoaded));
        ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), kEmpty));
    }

    // The shipment journal again: the section comes back as it was left, on
    // the order's shipments, or on the orders.
    void openTheOrdersShipments(int shipments)
    {
        ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsOutcome")));
        ASSERT_TRUE(waitWithTime([&] {
            return rowCount(QStringLiteral("vm.docsOutcomeTable")) == shipments
                   || rowCount(QStringLiteral("vm.docsOutcomeTaskListTable")) > 0;
        }));
        if (rowCount(QStringLiteral("vm.docsOutcomeTable")) != shipments) {
            ASSERT_NO_FATAL_FAILURE(clickRow(QStringLiteral("vm.docsOutcomeTaskListTable"), 0));
            ASSERT_TRUE(waitWithTime([&] { return rowCount(QStringLiteral("vm.docsOutcomeTable")) == shipments; }))
                << rowCount(QStringLiteral("vm.docsOutcomeTable"));
        }
    }
};

// The demo site gives a new shipment order all its form asks for: a
// shipment to the bakery's own site (its receiving site, cargo point and
// account), and a shipment from production, whose open orders the form
// offers once it is ticked and whose product and party the order then takes.
// Each order is added, listed and sent.
TEST_F(ShipmentJourneyTest, newShipmentOrders_findInTheDemoSiteTheRecipientSiteAndTheProductionOrders)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsOutcome")));
    const QString orders = QStringLiteral("vm.docsOutcomeTaskListTable");
    ASSERT_TRUE(waitWithTime([&] { return rowCount(orders) == 1; }));
    DocsConcreteOutcomeTaskPage *page = nullptr;
    // The order's page, when it is open (the page class has no meta-object of its own).
    const auto orderPage = [&]() -> DocsConcreteOutcomeTaskPage * {
        for (QWidget *w : window().findChildren<QWidget *>()) {
            if (auto *found = dynamic_cast<DocsConcreteOutcomeTaskPage *>(w))
                return found;
        }
        return nullptr;
    };
    // The page builds its form anew after each choice: a field is looked up each time.
    const auto field = [&](const QString &caption) -> vw::AppDropdown * {
        // The same drop-down on two looks in a row: no new form is on its way.
        QPointer<vw::AppDropdown> seen;
        EXPECT_TRUE(waitWithTime([&] {
            page = orderPage();
            vw::AppDropdown *box = page ? page->dropdown(caption) : nullptr;
            const bool steady = box && box == seen && box->isVisible() && box->isEnabled();
            seen = box;
            return steady;
        })) << caption.toStdString();
        return seen;
    };
    const auto choose = [&](const char16_t *caption, const char16_t *search) {
        SCOPED_TRACE(QString::fromUtf16(caption).toStdString());
        ASSERT_NO_FATAL_FAILURE(pick(field(QString::fromUtf16(caption)), QString::fromUtf16(search)));
    };
    const auto add = [&](int listed) {
        vw::AppButton *button = nullptr;
        ASSERT_TRUE(waitWithTime([&] {
            page = orderPage();
            button = page ? page->addButton() : nullptr;
            return button && button->isActive();
        })) << (button ? button->toolTip().toStdString() : std::string());
        ASSERT_NO_FATAL_FAILURE(click(button));
        // The new order opens on its shipments; the orders list holds it.
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsOutcome")) != nullptr; }))
            << dialogTexts().toStdString();
        ASSERT_TRUE(waitWithTime([&] { return repo().getDocOutcomeTaskList().size() == std::size_t(listed); }));
    };
    const auto newOrder = [&] {
        ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
        ASSERT_TRUE(waitWithTime([&] { return (page = orderPage()) != nullptr; }));
    };
    const auto toTheBakerysSite = [&] {
        choose(u"Контрагент получатель", u"Хлебзавод");
        choose(u"ЗСК получатель", u"Хлебзавод");
        choose(u"Грузополучатель", u"ГП-2");
        choose(u"Лицевой счет", u"Хлебзавод");
        choose(u"Грузоотправитель", u"ГП-1");
    };

    // Grain of the site's own party to the bakery's site.
    ASSERT_NO_FATAL_FAILURE(newOrder());
    choose(u"Номенклатура", u"Пшеница");
    choose(u"Принадлежность партии", u"Демо");
    choose(u"Фонд партии", u"Собственный");
    ASSERT_NO_FATAL_FAILURE(toTheBakerysSite());
    snapshot(QStringLiteral("order-01-to-a-site"));
    ASSERT_NO_FATAL_FAILURE(add(2));

    // The mill's flour, from the production order.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.docsOutcomeBack")));
    ASSERT_TRUE(waitWithTime([&] { return rowCount(orders) == 2; }));
    ASSERT_NO_FATAL_FAILURE(newOrder());
    // The form is there once its first field is.
    ASSERT_TRUE(field(QStringLiteral("Номенклатура")));
    ASSERT_NO_FATAL_FAILURE(click(page->tickBox(QStringLiteral("Отгрузка с производства"))));
    ASSERT_TRUE(waitWithTime([&] {
        page = orderPage();
        return page && page->dropdown(QStringLiteral("Производственный заказ"))
               && page->dropdown(QStringLiteral("Производственный заказ"))->isEnabled();
    })) << "offered once ticked";
    choose(u"Производственный заказ", u"7001");
    ASSERT_NO_FATAL_FAILURE(toTheBakerysSite());
    snapshot(QStringLiteral("order-02-from-production"));
    ASSERT_NO_FATAL_FAILURE(add(3));

    // Both reach the server with what was chosen.
    ASSERT_TRUE(waitWithTime([&] { return received(QStringLiteral("create_outcome_task")).size() == 2; }));
    const Json site = received(QStringLiteral("create_outcome_task")).at(0);
    const Json production0 = received(QStringLiteral("create_outcome_task")).at(1);
    for (const Json &sent : {site, production0}) {
        EXPECT_EQ(sent.value("zsk_to", Json()), 4) << sent.dump();
        EXPECT_EQ(sent.value("agn_to", Json()), 7) << sent.dump();
        EXPECT_EQ(sent.value("cargp_to", Json()), 102) << sent.dump();
        EXPECT_EQ(sent.value("facc", Json()), 112) << sent.dump();
    }
    EXPECT_EQ(site.value("material", Json()), 51) << site.dump();
    EXPECT_EQ(production0.value("prod_order", Json()), 191) << production0.dump();
    EXPECT_EQ(production0.value("material", Json()), 54) << "the order's product: " << production0.dump();
    EXPECT_EQ(production0.value("party_fond", Json()), 61) << production0.dump();

    // The second order's shipments stay open: the server's answer gives it
    // its id there, and the program's next download on its schedule (a
    // quarter of an hour on, its tick every 30 seconds) its number: the
    // demo's order is the site's 7th, these two the 8th and the 9th.
    QString ids;
    EXPECT_TRUE(waitWithTime([&] {
        const auto *badge = namedAs<QLabel>(QStringLiteral("vm.docsOutcomeIds"));
        ids = badge ? badge->text() : QString();
        return ids.startsWith(QStringLiteral("Srv: "));
    })) << ids.toStdString();
    EXPECT_FALSE(windowShows(QStringLiteral("№ 9"))) << "numbered by the server, not here";
    const qsizetype downloads = received(QStringLiteral("get_outcome_task_list_v2")).size();
    day->advanceMs(16 * 60 * 1000);
    timers->advanceMs(31 * 1000);
    EXPECT_TRUE(waitWithTime([&] {
        return received(QStringLiteral("get_outcome_task_list_v2")).size() > downloads
               && windowShows(QStringLiteral("№ 9, исходящий"));
    })) << received(QStringLiteral("get_outcome_task_list_v2")).size() - downloads;
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.docsOutcomeBack")));
    ASSERT_TRUE(waitWithTime([&] { return rowCount(orders) == 3; }));
    std::vector<std::optional<qint64>> numbers;
    for (const OutcomeTaskModel &order : repo().getDocOutcomeTaskList())
        numbers.push_back(order.docNum);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::optional<qint64>>{7, 8, 9}));
}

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
    EXPECT_EQ(PdfProbe::emptyFields(pdf, {QStringLiteral("Водитель"), QStringLiteral("Марка автомобиля")}),
              QStringList());
    snapshot(QStringLiteral("shipment-10-printed"));
    readmePicture(QStringLiteral("first-run-5-printed"), {QStringLiteral("vm.outcomeBarcode")});
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsOutcome")) != nullptr; }));

    // The order's registry of shipments, as the order's journal prints it
    // once the order is closed, naming the sending site's point's agent: every
    // field it names is filled from the site's references.
    const qsizetype printed = viewer->opened.size();
    const std::optional<WeightZoneModel> point = services.get<WpStore>().currentWp();
    ASSERT_TRUE(point);
    services.get<PagePrint>().print({.form = PrintForm::outcomeReestr,
                                     .ids = {repo().getDocOutcomeTaskList().front().id},
                                     .agent = point->agnId});
    ASSERT_EQ(viewer->opened.size(), printed + 1);
    const QString registry = viewer->opened.back().toLocalFile();
    EXPECT_TRUE(PdfProbe::pageText(registry, 1).contains(QStringLiteral("РЕЕСТР ОТПРАВКИ")))
        << PdfProbe::pageText(registry, 1).toStdString();
    EXPECT_EQ(PdfProbe::emptyFields(registry, {QStringLiteral("Организация"), QStringLiteral("ЗСК"),
                                               QStringLiteral("Отправитель"), QStringLiteral("Получатель"),
                                               QStringLiteral("Культура")}),
              QStringList())
        << PdfProbe::pageText(registry, 1).toStdString();

    ASSERT_NO_FATAL_FAILURE(signOut());
    snapshot(QStringLiteral("shipment-11-signed-out"));
}

// The same shipment after a document download: the weigher closes it, prints
// its waybill, downloads the documents from the welcome screen's row, opens
// the shipment again and prints again. It is the same document (its GUID,
// its status, its posting, its server id) and the same waybill, with the
// GUID in its QR code.
TEST_F(ShipmentJourneyTest, aClosedShipment_afterADocumentDownloadFromTheWelcomeScreen_isTheSameAndPrintsTheSame)
{
    ASSERT_NO_FATAL_FAILURE(weighAShipmentOfTheOrder());
    const QString barcode = fieldText(QStringLiteral("vm.outcomeBarcode"));
    ASSERT_FALSE(barcode.isEmpty());
    ASSERT_NO_FATAL_FAILURE(closeShipment());
    ASSERT_TRUE(waitWithTime([&] { return !received(QStringLiteral("create_outcome")).isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    ASSERT_EQ(repo().getDocOutcomeList().size(), 1);
    const OutcomeModel closed = repo().getDocOutcomeList().front();
    ASSERT_TRUE(closed.serverId);
    const auto postingOf = [&](qint64 id) {
        const std::optional<ModIntroduceModel> record = repo().getModIntroduceFromDoc(id, IDocumentType::outcome);
        return record ? (record->introduceDirection ? 1 : 0) : -1;
    };
    const int posting = postingOf(closed.id);

    const auto printWaybill = [&](QString &text, QStringList &codes) {
        const qsizetype printed = viewer->opened.size();
        ASSERT_NO_FATAL_FAILURE(clickRow(QStringLiteral("vm.docsOutcomeTable"), 0));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.outcomePrint")));
        ASSERT_TRUE(waitWithTime([&] { return viewer->opened.size() > printed; })) << dialogTexts().toStdString();
        const QString pdf = viewer->opened.back().toLocalFile();
        text = PdfProbe::pageText(pdf, 1);
        codes = PdfProbe::barcodes(pdf, 1);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsOutcome")) != nullptr; }));
    };
    QString before;
    QStringList codesBefore;
    ASSERT_NO_FATAL_FAILURE(printWaybill(before, codesBefore));
    EXPECT_EQ(codesBefore, QStringList{barcode});

    // "СИНХРОНИЗИРОВАТЬ" on the row of the documents' download.
    ASSERT_NO_FATAL_FAILURE(downloadDocuments());
    WpDocsLoader &loader = services.get<WpStore>().docsLoader();
    EXPECT_EQ(loader.docBaseSyncProgress.value(), 100);
    snapshot(QStringLiteral("shipment-12-downloaded"));

    // The shipment on this computer is the one it was.
    ASSERT_EQ(repo().getDocOutcomeList().size(), 1);
    const OutcomeModel downloaded = repo().getDocOutcomeList().front();
    EXPECT_EQ(downloaded.id, closed.id);
    EXPECT_EQ(downloaded.barcode, barcode);
    EXPECT_EQ(downloaded.serverId, closed.serverId);
    EXPECT_EQ(downloaded.status, DocStatuses::closed);
    EXPECT_EQ(downloaded.sendingTimestamp, closed.sendingTimestamp);
    EXPECT_EQ(downloaded.brutto, closed.brutto);
    EXPECT_EQ(downloaded.tara, closed.tara);
    EXPECT_EQ(downloaded.ttnNumber, closed.ttnNumber);
    EXPECT_EQ(postingOf(closed.id), posting);

    // Opened and printed again: the same waybill, the GUID in its QR code.
    ASSERT_NO_FATAL_FAILURE(openTheOrdersShipments(1));
    QString after;
    QStringList codesAfter;
    ASSERT_NO_FATAL_FAILURE(printWaybill(after, codesAfter));
    EXPECT_EQ(codesAfter, QStringList{barcode});
    EXPECT_EQ(after, before);
    snapshot(QStringLiteral("shipment-13-printed-again"));
}

// The server takes the create of a shipment closed with "Отработать", and the
// connection is cut before the answer's header. The program does not send the
// create again; the weigher's next send from the welcome screen and a
// document download leave the journal listing the shipment once, posted,
// and the server holding it once.
TEST_F(ShipmentJourneyTest, aShipmentWhoseCreateWasTakenAndItsConnectionCut_isListedOncePostedAfterTheNextSendAndADownload)
{
    const QString create = QStringLiteral("create_outcome");
    const QString shipments = QStringLiteral("get_outcome_list");
    ASSERT_NO_FATAL_FAILURE(weighAShipmentOfTheOrder());
    server.cutAfterTaking(create);
    ASSERT_NO_FATAL_FAILURE(closeShipment());
    ASSERT_TRUE(waitWithTime([&] { return !received(create).isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    EXPECT_EQ(received(create).size(), 1);
    ASSERT_EQ(serverRecords(shipments), 1);
    ASSERT_EQ(repo().getDocOutcomeList().size(), 1);
    const qint64 id = repo().getDocOutcomeList().front().id;
    EXPECT_FALSE(repo().getDocOutcomeList().front().serverId);
    const std::optional<ModIntroduceModel> ticked = repo().getModIntroduceFromDoc(id, IDocumentType::outcome);
    ASSERT_TRUE(ticked && ticked->introduceDirection) << "the close posts the shipment";
    snapshot(QStringLiteral("shipment-14-create-cut"));

    // "Отправка документов:" on the welcome screen, then the documents' download.
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("main")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
    ASSERT_TRUE(waitWithTime([&] {
        return repo().getDocOutcome(id)->serverId && repo().getSendingShortQueue().isEmpty()
               && repo().getSendingQueue().isEmpty() && !services.get<WpStore>().isDocsSyncBusy();
    })) << repo().getSendingShortQueue().size() << " " << repo().getSendingQueue().size();
    ASSERT_NO_FATAL_FAILURE(downloadDocuments());

    const OutcomeModel shipment = *repo().getDocOutcome(id);
    ASSERT_TRUE(shipment.serverId);
    EXPECT_EQ(received(create).size(), 1);
    ASSERT_EQ(serverRecords(shipments), 1);
    const Json record = server.store().value(shipments).front();
    EXPECT_EQ(record["_0"], *shipment.serverId);
    EXPECT_EQ(record["_23"], 1) << "posted";
    ASSERT_EQ(received(QStringLiteral("introduce_doc")).size(), 1);
    EXPECT_EQ(received(QStringLiteral("introduce_doc")).front().at("doc_id"), *shipment.serverId);
    const std::optional<ModIntroduceModel> posting = repo().getModIntroduceFromDoc(id, IDocumentType::outcome);
    ASSERT_TRUE(posting);
    EXPECT_TRUE(posting->introduceDirection);
    EXPECT_TRUE(posting->sendingTimestamp);
    EXPECT_FALSE(posting->error);

    // The journal lists it once, posted.
    ASSERT_NO_FATAL_FAILURE(openTheOrdersShipments(1));
    const QStringList row = rowTexts(QStringLiteral("vm.docsOutcomeTable"), 0);
    EXPECT_TRUE(row.contains(QStringLiteral("+"))) << row.join(u'|').toStdString();
    EXPECT_EQ(repo().getDocOutcomeList().size(), 1);
    snapshot(QStringLiteral("shipment-15-listed-once"));
}


// How the server answers the first posting of a closed shipment: refused
// while busy (503, nothing taken), or taken with its answer lost (a gateway
// time-out, or the connection cut before the answer's header).
struct PostingAnswer {
    const char *name;
    bool taken;
    StandInReply reply;
};
void PrintTo(const PostingAnswer &answer, std::ostream *out)
{
    *out << answer.name;
}

class ShipmentPostingJourneyTest : public ShipmentJourneyTest, public testing::WithParamInterface<PostingAnswer> {
protected:
    // The text of the journal row's "Проведён" column, found by its filter's title.
    QString postedMark(const QString &tableName, int row) const
    {
        auto *table = namedAs<vw::AppTable>(tableName);
        if (!table)
            return {};
        const QStringList cells = rowTexts(tableName, row);
        for (const auto &[position, config] : table->controller().filterNames()) {
            if (config.title == QStringLiteral("Статус проведения"))
                return position >= 0 && position < cells.size() ? cells[position] : QString();
        }
        return {};
    }
};

// A shipment closed with "Отработать": its create reaches the server, its
// posting does not come back answered. The weigher downloads the documents
// ("СИНХРОНИЗИРОВАТЬ") and sends: the server's record is posted, given the
// posting once, and the journal shows the shipment posted.
TEST_P(ShipmentPostingJourneyTest, aShipmentWhosePostingWasNotAnswered_isPostedOnceAfterADownloadAndASend)
{
    const PostingAnswer c = GetParam();
    const QString posting = QStringLiteral("introduce_doc");
    const QString shipments = QStringLiteral("get_outcome_list");
    ASSERT_NO_FATAL_FAILURE(weighAShipmentOfTheOrder());
    server.wrap(posting, [posting, c](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                      const CentralServerStandIn::Responder &answer) {
        if (c.taken)
            take(body, s);
        s.unwrap(posting);
        answer(c.reply);
    });
    ASSERT_NO_FATAL_FAILURE(closeShipment());
    ASSERT_TRUE(waitWithTime([&] { return !received(posting).isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    ASSERT_EQ(serverRecords(shipments), 1);
    ASSERT_EQ(repo().getDocOutcomeList().size(), 1);
    const qint64 id = repo().getDocOutcomeList().front().id;
    ASSERT_TRUE(repo().getDocOutcome(id)->serverId);
    EXPECT_EQ(server.store().value(posting).size(), c.taken ? 1u : 0u);

    // "СИНХРОНИЗИРОВАТЬ" on the welcome screen, then "Отправка документов:".
    ASSERT_NO_FATAL_FAILURE(downloadDocuments());
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    ASSERT_NO_FATAL_FAILURE(waitUntilNothingWaits());

    const OutcomeModel shipment = *repo().getDocOutcome(id);
    ASSERT_TRUE(shipment.serverId);
    ASSERT_EQ(serverRecords(shipments), 1);
    const Json record = server.store().value(shipments).front();
    EXPECT_EQ(record["_0"], *shipment.serverId);
    EXPECT_EQ(record["_23"], 1) << "posted";
    // The server took the posting once, whatever it was sent.
    const Json taken = server.store().value(posting);
    ASSERT_EQ(taken.size(), 1u) << taken.dump();
    EXPECT_EQ(taken.front().at("doc_id"), *shipment.serverId);
    EXPECT_EQ(taken.front().at("direction"), 1);
    const std::optional<ModIntroduceModel> stored = repo().getModIntroduceFromDoc(id, IDocumentType::outcome);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->introduceDirection);
    EXPECT_TRUE(stored->sendingTimestamp);
    EXPECT_FALSE(stored->error);

    // The journal lists it once, posted.
    ASSERT_NO_FATAL_FAILURE(openTheOrdersShipments(1));
    EXPECT_EQ(postedMark(QStringLiteral("vm.docsOutcomeTable"), 0), QStringLiteral("+"))
        << rowTexts(QStringLiteral("vm.docsOutcomeTable"), 0).join(u'|').toStdString();
    EXPECT_EQ(repo().getDocOutcomeList().size(), 1);
    snapshot(QStringLiteral("shipment-16-posting-") + QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ShipmentPostingJourneyTest,
    testing::Values(PostingAnswer{"busy", false, StandInReply::failure(503, std::nullopt, QStringLiteral("Service Unavailable"))},
                    PostingAnswer{"gatewayTimeOut", true, StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out"))},
                    PostingAnswer{"cutAfterTaking", true, StandInReply::dropped()}),
    [](const testing::TestParamInfo<PostingAnswer> &info) { return std::string(info.param.name); });

} // namespace
} // namespace vm::test
