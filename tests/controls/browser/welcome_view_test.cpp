// The welcome screen as a view: the all-documents list of its attention
// page is made from the sections and handed to it (nothing goes into the
// container), the administrators' header and log page, and the rows by site.

#include "browser_test_support.h"

#include "domain/store/wp_store/document_texts.h"
#include "domain/store/wp_store/outbox.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "full_disk.h"
#include "sample_documents.h"
#include "ui/page/browser/components/welcome/welcome_component.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/sync_row/sync_row_components.h"
#include "utils/date_format.h"
#include "utils/http_error.h"
#include "vorn_widgets/widgets/app_button.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace vm::test {
namespace {

struct AllDocsProbe {
    int refreshes = 0;
    bool wrongOnly = false;
    SectionBinding binding()
    {
        class Controller final : public SectionController {
        public:
            explicit Controller(AllDocsProbe &probe) : m_probe(probe) {}
            void refresh() override { ++m_probe.refreshes; }

        private:
            AllDocsProbe &m_probe;
        };
        return SectionBinding{.makeController = [this](const SectionContext &c) -> std::unique_ptr<SectionController> {
                                  wrongOnly = c.args.isTrue(QStringLiteral("wrongAccountingOnly"));
                                  return std::make_unique<Controller>(*this);
                              },
                              .makeView = [](SectionController *, const SectionContext &) -> QWidget * {
                                  return new QLabel(QStringLiteral("attention"));
                              }};
    }
};

class WelcomeViewTest : public BrowserTest {
protected:
    std::unique_ptr<WelcomeComponent> make(WelcomeComponentController &controller)
    {
        static const RouteArgs none;
        const SectionContext context{Pages::main, SectionForm::list, std::nullopt, none, services, *navigator, *browser,
                                     sections};
        return std::make_unique<WelcomeComponent>(controller, context);
    }
    void SetUp() override
    {
        BrowserTest::SetUp();
        sections.add(Pages::viewingAllDocs, probe.binding());
    }
    void TearDown() override
    {
        browser.reset();
        BrowserTest::TearDown();
    }

    AllDocsProbe probe;
    SectionRegistry sections;
    std::unique_ptr<BrowserPageController> browser;
};

TEST_F(WelcomeViewTest, attentionList_isHandedToTheScreen_andRefreshedFromItsHeader)
{
    signInAs(true, true);
    browser = makeBrowser();
    WelcomeComponentController controller(services, *browser);
    auto view = make(controller);
    EXPECT_TRUE(probe.wrongOnly) << "the list of records that need attention";
    ASSERT_TRUE(view->attentionHeader());
    controller.onWrongAccuntingRefreshTap();
    EXPECT_EQ(probe.refreshes, 1);
    EXPECT_EQ(services.find<SectionController>(), nullptr);
    view.reset();
    controller.onWrongAccuntingRefreshTap();   // the list went with its screen
    EXPECT_EQ(probe.refreshes, 1);
}

TEST_F(WelcomeViewTest, adminLogPage_switchesFromTheHeader_andItsClearWaitsForTheReferenceLoadAndAsksFirst)
{
    signInAs(true, true);
    browser = makeBrowser();
    store->addAdmLog(QStringLiteral("colls: 35 / 35"));
    WelcomeComponentController controller(services, *browser);
    auto view = make(controller);
    EXPECT_EQ(view->lowerArea()->currentIndex(), 0);
    controller.onAdminLogTap();
    EXPECT_EQ(view->lowerArea()->currentIndex(), 1);
    EXPECT_TRUE(view->adminLog()->toPlainText().contains(QStringLiteral("colls: 35 / 35")));
    ASSERT_TRUE(view->clearLogButton());
    EXPECT_TRUE(view->clearLogButton()->isActive());
    store->collsLoader().loadCounter.set(1);
    ASSERT_TRUE(view->clearLogButton());
    EXPECT_FALSE(view->clearLogButton()->isActive()) << "while a reference load runs";
    store->collsLoader().loadCounter.set(0);
    EXPECT_EQ(view->clearLogButton()->toolTip(), QStringLiteral("Очистить журнал синхронизации"));
    // The button is easily taken for the page's close: the log goes only
    // after a yes.
    int asked = 0;
    bool yes = false;
    controller.dialogs.confirmClearAdminLog = [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return yes;
    };
    view->clearLogButton()->click();
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(store->admLog().isEmpty()) << "a no keeps the log";
    EXPECT_TRUE(view->adminLog()->toPlainText().contains(QStringLiteral("colls: 35 / 35")));
    yes = true;
    view->clearLogButton()->click();
    settle();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(store->admLog().isEmpty());
    EXPECT_TRUE(view->adminLog()->toPlainText().isEmpty());
}

// The records of the server the last download could not store (its loader
// names them) stand above the attention list, in Russian, until a download
// stores them.
TEST_F(WelcomeViewTest, attentionPage_namesTheServersRecordsTheLastDownloadCouldNotStore)
{
    signInAs(true, false);
    addWorkPoint();
    browser = makeBrowser();
    WelcomeComponentController controller(services, *browser);
    auto view = make(controller);
    view->resize(900, 700);
    view->show();
    ASSERT_TRUE(view->unstoredRecords());
    EXPECT_FALSE(view->unstoredRecords()->isVisible());
    const QString record = QString::fromUtf8(
        "Запись сервера с кодом 7501 (вид документа 9, № РВ-31 от 10.05.2024) не сохранена: Null check operator "
        "used on a null value: jurpersonId");
    store->docsLoader().unstoredRecords.set({record});
    EXPECT_TRUE(view->unstoredRecords()->isVisible());
    EXPECT_EQ(view->unstoredRecords()->text(),
              QString::fromUtf8("Записи, требующие внимания:\n") + record);
    store->docsLoader().unstoredRecords.set({});
    EXPECT_FALSE(view->unstoredRecords()->isVisible());
}

// A shipment order whose lost create may be a record the server holds
// stands above the attention list with both versions; its buttons decide:
// taking the server's record gives the order that record's server id and
// what the server holds (one row for both), sending it as new lets its
// create go. Either way it leaves the list.
TEST_F(WelcomeViewTest, orderInDoubt_standsWithBothVersions_andItsButtonsDecide)
{
    signInAs(true, false);
    addWorkPoint();
    browser = makeBrowser();
    for (const bool take : {true, false}) {
        SCOPED_TRACE(take ? "the server's record taken" : "sent as a new one");
        OutcomeTaskModel order;
        order.docDate = DateTime::fromParts(2024, 5, 10);
        order.materialId = 701;
        order.partyFondId = 41;
        order.partyAgnId = 42;
        order.agnToId = 803;
        const qint64 id = repo->addDocOutcomeTask(order);
        OutcomeTaskModel record = order;
        record.serverId = take ? 9101 : 9102;
        record.agnToId = 804;
        repo->addDocOutcomeTaskList({record});
        store->outbox().mayBeServerRecords(IDocumentType::outcomeTask, id, {*record.serverId},
                                           mayBeServerRecordText(QString::number(*record.serverId)));

        WelcomeComponentController controller(services, *browser);
        auto view = make(controller);
        view->resize(900, 700);
        view->show();
        ASSERT_TRUE(view->ordersInDoubt());
        ASSERT_TRUE(view->ordersInDoubt()->isVisible());
        QStringList texts;
        for (const QLabel *label : view->ordersInDoubt()->findChildren<QLabel *>())
            texts.append(label->text());
        const QString shown = texts.join(u'\n');
        EXPECT_TRUE(shown.contains(QString::fromUtf8("Здесь: от 10.05.2024; материал 701; партия 41/42; получатель 803")))
            << qPrintable(shown);
        EXPECT_TRUE(shown.contains(QString::fromUtf8("На сервере (код %1): от 10.05.2024; материал 701; партия "
                                                     "41/42; получатель 804")
                                       .arg(*record.serverId)))
            << qPrintable(shown);

        const QString name = take ? QStringLiteral("vm.takeServerRecord.%1.%2").arg(id).arg(*record.serverId)
                                  : QStringLiteral("vm.sendAsNew.%1").arg(id);
        auto *button = view->ordersInDoubt()->findChild<vw::AppButton *>(name);
        ASSERT_TRUE(button) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->ordersInDoubt()->isVisible(); }, 5000));
        const std::optional<OutcomeTaskModel> after = repo->getDocOutcomeTask(id);
        ASSERT_TRUE(after);
        if (take) {
            EXPECT_EQ(after->serverId, record.serverId);
            EXPECT_EQ(after->agnToId, 804);
            EXPECT_EQ(repo->documentWithServerId(IDocumentType::outcomeTask, *record.serverId), id);
        } else {
            EXPECT_FALSE(after->serverId);
            EXPECT_FALSE(store->outbox().createTaken(IDocumentType::outcomeTask, id));
        }
        EXPECT_TRUE(store->outbox().inDoubt(IDocumentType::outcomeTask).isEmpty());
    }
}

// The header of the lower area speaks Russian on both of its pages.
TEST_F(WelcomeViewTest, attentionHeader_namesTheAdministratorsLogInRussian)
{
    signInAs(true, true);
    browser = makeBrowser();
    WelcomeComponentController controller(services, *browser);
    auto view = make(controller);
    const auto headerTexts = [&] {
        QStringList texts;
        for (QLabel *label : view->attentionHeader()->findChildren<QLabel *>())
            texts << label->text();
        for (auto *button : view->attentionHeader()->findChildren<vw::AppButton *>())
            texts << button->setup().text;
        return texts.join(u'|');
    };
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(view->attentionHeader());
        const QString texts = headerTexts();
        EXPECT_FALSE(texts.contains(QStringLiteral("AdminLog"))) << texts.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Журнал синхронизации"))) << texts.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Записи требующие внимания"))) << texts.toStdString();
        controller.onAdminLogTap();
        settle();
    }
}

TEST_F(WelcomeViewTest, rowsAndPanels_followTheSite_andTheUsersRights)
{
    signInAs(true, false, true);   // support without the administrator right
    browser = makeBrowser();
    WelcomeComponentController controller(services, *browser);
    auto view = make(controller);
    EXPECT_FALSE(view->attentionHeader());
    EXPECT_FALSE(view->queueLine());
    EXPECT_TRUE(view->hardSyncButton());
    EXPECT_FALSE(view->lockPanel()) << "no current site";
    EXPECT_FALSE(view->boxesRow());

    ZskModel site;
    site.id = 3;
    site.zskBlocked = true;
    site.useLots = true;
    store->currentZsk.set(site);
    ASSERT_TRUE(view->lockPanel());
    EXPECT_TRUE(view->boxesRow());
    EXPECT_EQ(view->blockCaptions().size(), 5);
    EXPECT_EQ(view->boxesRow()->statusText(), QStringLiteral("Нет данных!"));
}

// The smallest window leaves the section some 570 pixels beside the work
// point's band and the scroll bar: the rows wrap into them (captions over two
// lines, buttons under their status lines) rather than making the screen
// scroll sideways and cutting the last button at its edge.
TEST_F(WelcomeViewTest, theSyncRowsFitTheSmallestWindow_withEveryButtonAUserMayHave)
{
    signInAs(true, true, true);   // support and administrator: every row and button
    browser = makeBrowser();
    ZskModel site;
    site.id = 3;
    site.useLots = true;
    store->currentZsk.set(site);
    WelcomeComponentController controller(services, *browser);
    // The send and download rows in error: the time of their last success
    // goes under the error's button rather than past the screen's edge.
    controller.docsSyncTimestamp.set(DateTime::fromParts(2026, 12, 17, 9, 5, 7));
    controller.docsBaseSyncTimestamp.set(DateTime::fromParts(2026, 12, 17, 9, 5, 7));
    controller.docsSyncProgress.set(-1);
    controller.docBaseSyncProgress.set(-1);
    auto view = make(controller);
    ASSERT_TRUE(view->hardSyncButton());
    ASSERT_TRUE(view->boxesRow());
    view->resize(570, 420);
    view->show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    auto *scroll = view->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
        << "the content needs " << scroll->widget()->minimumSizeHint().width() << " pixels in "
        << scroll->viewport()->width();
    for (vw::AppButton *button : scroll->widget()->findChildren<vw::AppButton *>()) {
        if (!button->isVisible())
            continue;
        const QRect r(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
        EXPECT_LE(r.right(), scroll->viewport()->width())
            << "«" << button->setup().text.toStdString() << "» reaches past the screen's edge";
    }
    const QList<QLabel *> times = scroll->widget()->findChildren<QLabel *>(QStringLiteral("vm.progressErrorTime"));
    ASSERT_EQ(times.size(), 2);
    for (QLabel *time : times) {
        EXPECT_EQ(time->text(), QStringLiteral("Синхронизировано: 17.12.2026 09:05:07"));
        EXPECT_GE(time->width(), time->fontMetrics().horizontalAdvance(time->text()));
        const QRect r(time->mapTo(scroll->viewport(), QPoint(0, 0)), time->size());
        EXPECT_LE(r.right(), scroll->viewport()->width()) << "the time of the last success is cut at the edge";
    }
}

// ---- how each synchronisation row reports its last run

enum class SyncRow { references, sending, download, stockBalance, boxes };
// The server hangs at the sign-in or on the run's own request after it, or
// refuses the connection or the sign-in.
enum class Fault { hangs, hangsInTheRun, refusesConnection, refusesSignIn };

struct RowFaultCase {
    const char *name;
    SyncRow row;
    Fault fault;
};

// The demo weigher on work point 12 of site 3 (which keeps boxes), known to
// the stand-in; every reference collection answers.
constexpr const char *kRowsSite = R"({
  "users": [{"login": "IVANOV", "pin": 42, "user_id": 1001}],
  "get_w_points": [{"_0": 12, "_1": 1, "_2": "Весы 1", "_3": "въезд", "_4": 3, "_5": "ЗСК Север", "_6": 5,
                    "_7": "J", "_8": "ООО Поле", "_9": null, "_10": "D1", "_11": "Отделение", "_12": 103,
                    "_13": 0, "_14": 1, "_15": null, "_16": 1, "_17": 0}],
  "get_crew": [{"_0": 1, "_1": "Иванов", "_2": "весовщик", "_3": 1001, "_4": "ivanov", "_5": "42", "_6": 1,
                "_7": 1, "_8": 0, "_9": 0}],
  "get_zsk_stat": [{"_0": 3, "_1": 0, "_2": null, "_3": null, "_4": null, "_5": null}]
})";

class WelcomeRowFaultTest : public WelcomeViewTest, public testing::WithParamInterface<RowFaultCase> {
protected:
    // A server that does not answer is given up on soon.
    WelcomeRowFaultTest() { receiveTimeout = std::chrono::milliseconds(500); }

    void SetUp() override
    {
        WelcomeViewTest::SetUp();
#define VM_TEST_EMPTY_COLLECTION(Collection, method) server.store().value(QStringLiteral(method));
        VM_COLLS_DOWNLOADS(VM_TEST_EMPTY_COLLECTION)
#undef VM_TEST_EMPTY_COLLECTION
        for (const char *list : {"get_box_list", "get_remn_list", "get_prod_order", "get_prod_order_materials"})
            server.store().value(QString::fromLatin1(list));
        server.store().seed(kRowsSite);
        persons->addPersonList({PersonModel{.id = 1, .name = QStringLiteral("Иванов Иван"), .userId = 1001,
                                            .login = QStringLiteral("ivanov"), .pin = QStringLiteral("42"),
                                            .signAdmin = true, .signDocs = true}});
        ASSERT_TRUE(finish(store->auth(QStringLiteral("ivanov"), QStringLiteral("42"))));
        // Reference data loaded once before: the download row may run.
        addWorkPoint(true);
        store->collsLoader().collectionsSyncTimestamp.set(clock.now());
        ZskModel site;
        site.id = 3;
        site.useLots = true;
        store->currentZsk.set(site);
        browser = makeBrowser();
        controller = std::make_unique<WelcomeComponentController>(services, *browser);
        view = make(*controller);
        // The error dialog the screen would open, as seen by the person.
        controller->dialogs.showError = [this](std::exception_ptr error) -> QCoro::Task<> {
            shownErrors.push_back(error);
            co_return;
        };
    }
    void TearDown() override
    {
        view.reset();
        controller.reset();
        WelcomeViewTest::TearDown();
    }

    // A whole reference load or document download is some 40 exchanges.
    template <typename T>
    T finish(QCoro::Task<T> task)
    {
        auto outcome = start(std::move(task));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 60000)) << "the run did not end";
        return outcome->value.value_or(T{});
    }
    void finishVoid(QCoro::Task<> task)
    {
        auto outcome = startVoid(std::move(task));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 60000)) << "the run did not end";
    }

    // The row's button, as the weigher presses it.
    QCoro::Task<> press(SyncRow row)
    {
        switch (row) {
        case SyncRow::references:
            return controller->onCollectionsSyncButtonPressedListener();
        case SyncRow::sending:
            return controller->onDocsSyncButtonPressedListener();
        case SyncRow::download:
            return controller->onDocBaseSyncTap();
        case SyncRow::stockBalance:
            return view->stockBalanceRow()->controller().onSyncTap();
        case SyncRow::boxes:
            break;
        }
        return view->boxesRow()->controller().onSyncTap();
    }
    // What the row's status line reads.
    QString status(SyncRow row) const
    {
        if (row == SyncRow::stockBalance)
            return view->stockBalanceRow()->statusText();
        if (row == SyncRow::boxes)
            return view->boxesRow()->statusText();
        SyncWidget *line = row == SyncRow::references ? view->collectionsStatus()
                           : row == SyncRow::sending  ? view->sendStatus()
                                                      : view->docBaseStatus();
        if (!line || !line->indicator())
            return QString();
        return line->indicator()->status() == ProgressStatus::inProcess ? QStringLiteral("progress")
                                                                         : line->indicator()->text();
    }
    // The error the row's error line opens when tapped; none without one.
    std::exception_ptr errorOnTap(SyncRow row)
    {
        if (row == SyncRow::stockBalance || row == SyncRow::boxes) {
            SyncRowComponent *component = row == SyncRow::stockBalance ? view->stockBalanceRow() : view->boxesRow();
            return component->controller().shownError();
        }
        SyncWidget *line = row == SyncRow::references ? view->collectionsStatus()
                           : row == SyncRow::sending  ? view->sendStatus()
                                                      : view->docBaseStatus();
        auto *button = dynamic_cast<vw::AppButton *>(line->findChild<QWidget *>(QStringLiteral("vm.progressError")));
        if (!button)
            return nullptr;
        shownErrors.clear();
        button->press();
        settle();
        return shownErrors.empty() ? nullptr : shownErrors.back();
    }
    static QString synced(const DateTime &time)
    {
        return QStringLiteral("Синхронизировано: ") + kDateTimeFormatter.format(time);
    }

    std::unique_ptr<WelcomeComponentController> controller;
    std::unique_ptr<WelcomeComponent> view;
    std::vector<std::exception_ptr> shownErrors;
};

// A run that could not even sign in reads as a failure on its own row, with
// its error on tap, and never as the last success; the next run that
// succeeds turns the row green again. While a hung sign-in lasts, the row
// shows a run under way.
TEST_P(WelcomeRowFaultTest, aFailedRunShowsItsError_andOnlyASucceededOneIsGreen)
{
    const RowFaultCase &c = GetParam();
    finishVoid(press(c.row));
    const DateTime first = clock.now();
    ASSERT_EQ(status(c.row), synced(first)) << "the run before the fault succeeded";

    clock.advanceMs(60 * 1000);
    const qsizetype before = server.requests().size();
    switch (c.fault) {
    case Fault::hangs:
        server.stallNext();
        break;
    case Fault::hangsInTheRun:
        server.stallNextOf(c.row == SyncRow::references     ? QStringLiteral("get_w_points")
                           : c.row == SyncRow::stockBalance ? QStringLiteral("get_remn_list")
                                                            : QStringLiteral("get_box_list"));
        break;
    case Fault::refusesConnection:
        server.stop();
        break;
    case Fault::refusesSignIn:
        server.failNext(403, CentralServerStandIn::kAuthErrorCode, QStringLiteral("Неверный логин или PIN"));
        break;
    }
    auto run = startVoid(press(c.row));
    if (c.fault == Fault::hangs || c.fault == Fault::hangsInTheRun) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > before; }, 10000));
        EXPECT_EQ(status(c.row), QStringLiteral("progress")) << "while the sign-in hangs";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->done; }, 60000));
    settle();
    // (A reference load that brought some lists keeps its end as the time,
    // and names the list that did not come.)
    const bool partly = c.row == SyncRow::references && c.fault == Fault::hangsInTheRun;
    EXPECT_EQ(status(c.row), QStringLiteral("Ошибка синхронизации!\t")
                                 + (partly ? QStringLiteral("Не получены: Весовые пункты. ") : QString())
                                 + synced(partly ? clock.now() : first));
    const std::exception_ptr error = errorOnTap(c.row);
    ASSERT_TRUE(error) << "the error line opens the failure";
    EXPECT_FALSE(errDescription(error).isEmpty());

    if (c.fault == Fault::refusesConnection) {
        ASSERT_TRUE(server.resume());
    }
    clock.advanceMs(60 * 1000);
    finishVoid(press(c.row));
    settle();
    EXPECT_EQ(status(c.row), synced(clock.now())) << "the server answers again";
    EXPECT_FALSE(errorOnTap(c.row));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WelcomeRowFaultTest,
    testing::Values(RowFaultCase{"references_serverHangs", SyncRow::references, Fault::hangs},
                    RowFaultCase{"references_serverHangsInTheLoad", SyncRow::references, Fault::hangsInTheRun},
                    RowFaultCase{"references_serverRefuses", SyncRow::references, Fault::refusesConnection},
                    RowFaultCase{"references_signInRefused", SyncRow::references, Fault::refusesSignIn},
                    RowFaultCase{"sending_serverHangs", SyncRow::sending, Fault::hangs},
                    RowFaultCase{"sending_serverRefuses", SyncRow::sending, Fault::refusesConnection},
                    RowFaultCase{"sending_signInRefused", SyncRow::sending, Fault::refusesSignIn},
                    RowFaultCase{"download_serverHangs", SyncRow::download, Fault::hangs},
                    RowFaultCase{"download_serverRefuses", SyncRow::download, Fault::refusesConnection},
                    RowFaultCase{"download_signInRefused", SyncRow::download, Fault::refusesSignIn},
                    RowFaultCase{"stockBalance_serverHangs", SyncRow::stockBalance, Fault::hangs},
                    RowFaultCase{"stockBalance_serverHangsInTheRefresh", SyncRow::stockBalance, Fault::hangsInTheRun},
                    RowFaultCase{"stockBalance_serverRefuses", SyncRow::stockBalance, Fault::refusesConnection},
                    RowFaultCase{"stockBalance_signInRefused", SyncRow::stockBalance, Fault::refusesSignIn},
                    RowFaultCase{"boxes_serverHangs", SyncRow::boxes, Fault::hangs},
                    RowFaultCase{"boxes_serverHangsInTheRefresh", SyncRow::boxes, Fault::hangsInTheRun},
                    RowFaultCase{"boxes_serverRefuses", SyncRow::boxes, Fault::refusesConnection},
                    RowFaultCase{"boxes_signInRefused", SyncRow::boxes, Fault::refusesSignIn}),
    [](const testing::TestParamInfo<RowFaultCase> &info) { return std::string(info.param.name); });

class WelcomeDownloadRowTest : public WelcomeRowFaultTest {};

// A download in which one kind failed says which kind was not received and
// keeps, for the time, that of the last download that received every kind;
// the failure it opens, and the administrators' log, read the server's
// words with what they mean. The next whole download turns the row green.
TEST_F(WelcomeDownloadRowTest, aKindThatFailed_isNamed_andTheTimeStaysThatOfTheLastWholeDownload)
{
    finishVoid(press(SyncRow::download));
    const DateTime first = clock.now();
    ASSERT_EQ(status(SyncRow::download), synced(first));

    clock.advanceMs(60 * 1000);
    // A gateway's page in place of the shipments' list.
    server.wrap(QStringLiteral("get_outcome_list"),
                [](const Json &, CentralServerStandIn &, const CentralServerStandIn::Handler &,
                   CentralServerStandIn::Responder answer) {
                    answer(StandInReply{500, QByteArrayLiteral("Internal Server Error"), QByteArrayLiteral("text/plain")});
                });
    const qsizetype logBefore = store->admLog().size();
    finishVoid(press(SyncRow::download));
    settle();
    EXPECT_EQ(status(SyncRow::download),
              QStringLiteral("Ошибка синхронизации!\tНе получены: Внешние перемещения. ") + synced(first));
    const QString reason = QStringLiteral("Внутренняя ошибка сервера [Статус: 500] : Body is not Map. Ответ сервера не "
                                          "прочитан: пришли не данные, а страница или текст ошибки. Повторите позже.");
    const std::exception_ptr error = errorOnTap(SyncRow::download);
    ASSERT_TRUE(error);
    EXPECT_EQ(errDescription(error), reason);
    const QStringList log = store->admLog().mid(logBefore);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [&](const QString &line) { return line.endsWith(QStringLiteral("outcome ОШИБКА: ") + reason); }))
        << qPrintable(log.join(u'\n'));

    server.unwrap(QStringLiteral("get_outcome_list"));
    clock.advanceMs(60 * 1000);
    finishVoid(press(SyncRow::download));
    settle();
    EXPECT_EQ(status(SyncRow::download), synced(clock.now()));
}

// This computer's clock came back from hours ahead: each row shows the time
// its last run took on that clock, ahead of now. The program's schedule runs
// every step at its first tick, and each row then says when it really ran.
TEST_F(WelcomeDownloadRowTest, clockBackFromHoursAhead_theScheduleRunsAtOnceAndEachRowSaysWhenItReallyRan)
{
    clock.advanceMs(15LL * 3600 * 1000);
    for (const SyncRow row : {SyncRow::references, SyncRow::sending, SyncRow::download})
        finishVoid(press(row));
    settle();
    const DateTime ahead = clock.now();
    for (const SyncRow row : {SyncRow::references, SyncRow::sending, SyncRow::download})
        ASSERT_EQ(status(row), synced(ahead));

    clock.set(ahead.addSeconds(-15 * 3600));
    const auto done = [](QCoro::Task<bool> task) -> QCoro::Task<> { co_await std::move(task); };
    AppControllerLinks l;
    l.settings = settingsStore;
    l.clock = unowned<const Clock>(clock);
    l.timers = unowned<TimerFactory>(timers);
    l.isLoggedIn = &store->isLoggedIn;
    l.currentUser = &store->currentUser;
    l.logout = [this] { return store->logout(); };
    l.buttonLock = &vw::AppButton::kButtonDisableRx();
    l.collectionsSynchronize = [&] { return done(store->collectionsSynchronize(true)); };
    l.docsLongtermSendingSynchronize = [&] { return done(store->docsLongtermSendingSynchronize(false, false)); };
    l.docsBaseSynchronize = [&](bool full) {
        return done(full ? store->docsBaseSynchronize(true, false, true) : store->docsBaseSynchronize());
    };
    AppController app(l);
    const qsizetype before = server.requests().size();
    finishVoid(app.runTimer());
    settle();
    const DateTime ran = clock.now();
    ASSERT_TRUE(ran.isBefore(ahead));
    for (const SyncRow row : {SyncRow::references, SyncRow::sending, SyncRow::download})
        EXPECT_EQ(status(row), synced(ran)) << int(row);
    const QList<ReceivedRequest> requests = server.requests().mid(before);
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [](const ReceivedRequest &r) { return r.operation == QStringLiteral("get_outcome_list"); }))
        << "the documents were downloaded";
}

// A reference load on a full disk stores no list: the row names that none
// came and keeps the time of the load that brought them.
TEST_F(WelcomeDownloadRowTest, aReferenceLoadThatStoredNoList_saysSoAndKeepsTheTimeOfTheLastThatDid)
{
    finishVoid(press(SyncRow::references));
    const DateTime received = clock.now();
    ASSERT_EQ(status(SyncRow::references), synced(received));
    clock.advanceMs(60 * 1000);
    {
        FullDisk full;
        finishVoid(press(SyncRow::references));
    }
    settle();
    EXPECT_EQ(status(SyncRow::references),
              QStringLiteral("Ошибка синхронизации!\tСправочники не получены. ") + synced(received));
}

// A posting the server took whose answer was lost waits in the queue; the
// download that brings the server's posted flag settles it. The count, the
// sending row and the records that need attention follow whichever send or
// download ends, not only one started from this screen.
TEST_F(WelcomeDownloadRowTest, aDownloadThatSettlesTheLastEntry_leavesNoQueueNoSendingErrorAndRefreshesTheList)
{
    const qint64 id = repo->addDocOutcome(closedShipment(7));
    finish(store->docsShortSendingSynchronize());
    ASSERT_TRUE(repo->getDocOutcome(id)->serverId) << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(controller->sendQueueLength.value(), 0) << "a page's own send";

    clock.advanceMs(60 * 1000);
    repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = true});
    const QString posting = QStringLiteral("introduce_doc");
    server.wrap(posting, [posting](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                   CentralServerStandIn::Responder answer) {
        s.unwrap(posting);
        take(body, s);
        answer(StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
    });
    int refreshes = probe.refreshes;
    finish(store->docsShortSendingSynchronize());
    settle();
    const DateTime lost = clock.now();
    EXPECT_EQ(status(SyncRow::sending).section(u'\t', 0, 0), QStringLiteral("Ошибка синхронизации!"));
    EXPECT_EQ(controller->sendQueueLength.value(), 1);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("vm.sendQueueLine"))->text(),
              QStringLiteral("В очереди на отправку находится элементов: 1"));
    EXPECT_GT(probe.refreshes, refreshes) << "the list that needs attention, after the send";

    clock.advanceMs(60 * 1000);
    refreshes = probe.refreshes;
    finish(store->docsBaseSynchronize());
    settle();
    EXPECT_EQ(controller->sendQueueLength.value(), 0);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("vm.sendQueueLine"))->text(),
              QStringLiteral("В очереди на отправку находится элементов: 0"));
    EXPECT_EQ(status(SyncRow::sending), synced(lost)) << "nothing of the failed send is left to send";
    EXPECT_FALSE(errorOnTap(SyncRow::sending));
    EXPECT_GT(probe.refreshes, refreshes) << "the list that needs attention, after the download";
    const QList<ReceivedRequest> requests = server.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [&](const ReceivedRequest &r) { return r.operation == posting; }),
              1);
}

// A shipment's create that the server took, its answer lost (a gateway's
// time-out) or unreadable (no JSON object, no body): the shipment says it
// waits for the check, and the records that need attention name it until a
// download finds its record.
TEST_F(WelcomeDownloadRowTest, aCreateWaitingForTheCheck_isAmongTheRecordsThatNeedAttentionUntilADownloadFindsIt)
{
    const StandInReply answers[] = {StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")),
                                    StandInReply{200, QByteArrayLiteral("[1, 2]")}, StandInReply{200, QByteArray()}};
    qint64 number = 20;
    for (const StandInReply &reply : answers) {
        SCOPED_TRACE(reply.body.toStdString());
        const qint64 id = repo->addDocOutcome(closedShipment(++number));
        const QString create = QStringLiteral("create_outcome");
        server.wrap(create, [create, reply](const Json &body, CentralServerStandIn &s,
                                            const CentralServerStandIn::Handler &take,
                                            CentralServerStandIn::Responder answer) {
            s.unwrap(create);
            take(body, s);
            answer(reply);
        });
        finish(store->docsShortSendingSynchronize());
        settle();
        ASSERT_FALSE(repo->getDocOutcome(id)->serverId);
        EXPECT_EQ(repo->getDocOutcome(id)->error, Outbox::waitsForServerText(false));
        const QString named = Outbox::waitsForServerText(false) + QStringLiteral(" (вид документа 13, №%1)").arg(id);
        EXPECT_EQ(controller->waitingCreates.value(), QStringList{named});
        ASSERT_TRUE(view->unstoredRecords());
        EXPECT_FALSE(view->unstoredRecords()->isHidden());
        EXPECT_EQ(view->unstoredRecords()->text(), QString::fromUtf8("Записи, требующие внимания:\n") + named);

        clock.advanceMs(60 * 1000);
        finish(store->docsBaseSynchronize());
        settle();
        EXPECT_TRUE(repo->getDocOutcome(id)->serverId) << "the download found the server's record";
        EXPECT_TRUE(controller->waitingCreates.value().isEmpty());
        EXPECT_TRUE(view->unstoredRecords()->isHidden());
    }
}

// While the server takes its time to answer, the sending row says which
// entry's request the send waits on, in the words of the sender's log; the
// words go when the answer comes.
TEST_F(WelcomeDownloadRowTest, aSendWaitingForTheServer_saysWhichRequestItWaitsOn)
{
    const qint64 id = repo->addDocOutcome(closedShipment(8));
    finish(store->docsShortSendingSynchronize());
    ASSERT_TRUE(repo->getDocOutcome(id)->serverId);
    repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = true});
    const qint64 record = repo->getModIntroduceFromDoc(id, IDocumentType::outcome)->id;
    auto *line = view->findChild<QLabel *>(QStringLiteral("vm.sendingNow"));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isHidden());

    const QString posting = QStringLiteral("introduce_doc");
    std::function<void()> answerNow;
    server.wrap(posting, [&](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                             CentralServerStandIn::Responder answer) {
        s.unwrap(posting);
        answerNow = [body, &s, take, answer] { answer(take(body, s)); };
    });
    auto sending = start(store->docsShortSendingSynchronize());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(answerNow); }, 10000)) << "the posting was not asked";
    const QString words = QStringLiteral("Отправляется: Проведение (вид записи 15, №%1)").arg(record);
    EXPECT_EQ(controller->sendingNow.value(), words);
    EXPECT_EQ(line->text(), words);
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(status(SyncRow::sending), QStringLiteral("progress"));

    answerNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, 10000));
    EXPECT_TRUE(sending->value.value_or(false));
    EXPECT_EQ(controller->sendingNow.value(), QString());
    EXPECT_TRUE(line->isHidden());
}

} // namespace
} // namespace vm::test
