// The application log page and the document change log page: how records
// and entries read, the sorting, the preset filter of a document, the
// navigation to a document, and the entry view's field table.

#include "browser_test_support.h"

#include "domain/store/wp_sys_store.h"
#include "ui/page/logging/doc_change_log/doc_change_entry.h"
#include "ui/page/logging/doc_change_log/doc_change_log_page.h"
#include "ui/page/logging/doc_change_log/doc_change_log_page_controller.h"
#include "ui/page/logging/global_log/global_log_page.h"
#include "ui/page/logging/global_log/global_log_page_controller.h"
#include "utils/json.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_switcher.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QThread>

#include <atomic>

namespace vm::test {
namespace {

// Checks the application log and the document change log, from the functions that make their texts
// up to the pages as shown. For the first, a test writes a file or hands in a reader, and the
// controller reads on another thread, so records are looked at only after the loaded property
// turns true. For the second, entries are stored through the repository and a controller is then
// built over them. Value texts and the difference between two JSON documents are tested as plain
// functions first and then through the page, where clicks open entries and the visible labels are
// read. The last fixture fills the session's references before it builds a page, since ids are
// turned into names through them.
SysLogModel record(const QString &level, const QString &message, std::optional<qint64> number = std::nullopt)
{
    SysLogModel r;
    r.level = level;
    r.message = message;
    r.errorNumber = number;
    r.createTimestamp = DateTime::fromParts(2024, 5, 10, 12);
    return r;
}

TEST(GlobalLogTexts, levels_numbers_andInfoTexts)
{
    struct LevelCase {
        const char *level;
        QString text;
        bool coloured;
        vw::Icon icon;
    };
    // Some levels have a text of their own and others read as their own name. TRACE gets neither
    // colour nor icon, but its name is still shown instead of an empty text.
    const LevelCase levels[] = {
        {"SEVERE", QStringLiteral("Ошибка"), true, vw::Icon::Error},
        {"WARNING", QStringLiteral("Предупреждение"), true, vw::Icon::Error},
        {"INFO", QStringLiteral("Информационное сообщение"), true, vw::Icon::Info},
        {"CONFIG", QStringLiteral("CONFIG"), true, vw::Icon::Settings},
        {"FINE", QStringLiteral("Сообщение об успешной операции"), true, vw::Icon::CheckCircle},
        {"FINEST", QStringLiteral("FINEST"), true, vw::Icon::CheckCircle},
        {"TRACE", QStringLiteral("TRACE"), false, vw::Icon::None},
    };
    for (const LevelCase &c : levels) {
        const LogLevelInfo info = logLevelInfo(QString::fromLatin1(c.level));
        EXPECT_EQ(info.text, c.text) << c.level;
        EXPECT_EQ(info.color.has_value(), c.coloured) << c.level;
        EXPECT_EQ(info.icon, c.icon) << c.level;
    }
    // WARNING and SEVERE share an icon, so the exact colour of a warning is pinned here.
    EXPECT_EQ(logLevelInfo(QStringLiteral("WARNING")).color, QColor(0xFF, 0xA0, 0x00));

    // Numbers are padded with zeros to six digits and are not cut: 2 becomes 000002, while 1234567
    // keeps its seven digits. A missing number gives an empty text, not zeros.
    EXPECT_EQ(errorNumberText(2), QStringLiteral("000002"));
    EXPECT_EQ(errorNumberText(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(errorNumberText(std::nullopt), QString());

    SysLogModel onlyError = record(QStringLiteral("SEVERE"), QString());
    onlyError.error = QStringLiteral("boom");
    // With an empty message the info text falls back to the error. Once a description is set, the
    // description is preferred to the error.
    EXPECT_EQ(infoText(onlyError), QStringLiteral("boom"));
    EXPECT_EQ(fullText(onlyError), QStringLiteral("boom"));
    onlyError.errorDescription = QStringLiteral("described");
    EXPECT_EQ(infoText(onlyError), QStringLiteral("described"));

    // Both "Debug mode::something" and "Debug mode:other" are shortened to "Debug mode", but only
    // the double colon marks the record as a debug one in the level text. The last record shows
    // that a colon as such cuts nothing: "wp_store : logout" stays whole.
    const SysLogModel debug = record(QStringLiteral("INFO"), QStringLiteral("Debug mode::something"));
    EXPECT_EQ(infoText(debug), QStringLiteral("Debug mode"));
    EXPECT_EQ(levelText(debug), QStringLiteral("Информационное сообщение - Отладка"));
    const SysLogModel oneColon = record(QStringLiteral("INFO"), QStringLiteral("Debug mode:other"));
    EXPECT_EQ(infoText(oneColon), QStringLiteral("Debug mode"));
    EXPECT_EQ(levelText(oneColon), QStringLiteral("Информационное сообщение"));
    const SysLogModel plain = record(QStringLiteral("FINE"), QStringLiteral("wp_store : logout"));
    EXPECT_EQ(infoText(plain), QStringLiteral("wp_store : logout"));
}

// The same request parts can be followed by a response code alone or by the response's headers and
// body. The first form gives three parts and the second four, so the third part has a different
// title in each.
TEST(GlobalLogTexts, serverExchange_splitsBothForms_andShowsAShortRecordAsItStands)
{
    const QString failure = QStringLiteral("Debug mode::RESTAPI: :request_headers[{\"a\":1}]: :request_body[{\"m\":2}]: "
                                           ":response_code[500]");
    const std::vector<ExchangePart> three = serverExchangeParts(failure);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], (ExchangePart{QStringLiteral("Запрос (Заголовки):"), QStringLiteral("{\"a\":1}")}));
    EXPECT_EQ(three[1], (ExchangePart{QStringLiteral("Запрос (Тело):"), QStringLiteral("{\"m\":2}")}));
    // Titles are compared to the character: the last part's title ends without a colon, while
    // those before it have one.
    EXPECT_EQ(three[2], (ExchangePart{QStringLiteral("Ответ (Код)"), QStringLiteral("500")}));

    const QString response = QStringLiteral("Debug mode::RESTAPI: :request_headers[{}]: :request_body[{}]: "
                                            ":response_headers[{\"h\":1}]: :response_body[{\"ok\":true}]");
    const std::vector<ExchangePart> four = serverExchangeParts(response);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[2], (ExchangePart{QStringLiteral("Ответ (Заголовки):"), QStringLiteral("{\"h\":1}")}));
    EXPECT_EQ(four[3], (ExchangePart{QStringLiteral("Ответ (Тело)"), QStringLiteral("{\"ok\":true}")}));

    // Not in a written form: never a failure, short pieces whole.
    EXPECT_TRUE(serverExchangeParts(QStringLiteral("Debug mode::RESTAPI")).empty());
    // Between the ": :" separators stand "abc]" and "x". The first reads as abc without its
    // bracket and the second as an empty text, yet both come back as parts, so a cut record still
    // shows something.
    const std::vector<ExchangePart> shortOnes = serverExchangeParts(QStringLiteral("Debug mode::RESTAPI: :abc]: :x"));
    ASSERT_EQ(shortOnes.size(), 2u);
    EXPECT_EQ(shortOnes[0].text, QStringLiteral("abc"));
    EXPECT_EQ(shortOnes[1].text, QString());
}

using LogPagesTest = BrowserTest;

TEST_F(LogPagesTest, globalLog_newestFirst_andTheTimeHeaderFlipsIt)
{
    const QString file = path(QStringLiteral("app.log"));
    {
        // The inner block ends the file's life before the controller opens it: closing writes out
        // what is still buffered, and without that the reader could find a short file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line of the file is not a record. Three records are written after it, one JSON
        // object to a line, and three are expected back.
        f.write("1\n");
        // The hours run 8, 10, 9, so neither the file's order nor its reverse is the sorted order,
        // and a list that was not sorted cannot pass.
        const std::pair<const char *, int> records[] = {{"SEVERE", 8}, {"INFO", 10}, {"FINER", 9}};
        for (const auto &[level, hour] : records) {
            SysLogModel r = record(QString::fromLatin1(level), QStringLiteral("m"));
            r.createTimestamp = DateTime::fromParts(2024, 5, 10, hour);
            f.write(QByteArray::fromStdString(r.toJson().dump()) + '\n');
        }
    }
    GlobalLogPageController page(file);
    // The records arrive after the constructor has returned, so nothing is read from the page
    // before it reports itself loaded.
    ASSERT_TRUE(waitFor([&] { return page.loaded.value(); }));
    ASSERT_EQ(page.records().size(), 3u);
    const auto levels = [&page] {
        QStringList out;
        for (const SysLogModel &r : page.records())
            out << r.level;
        return out;
    };
    EXPECT_EQ(levels(), (QStringList{QStringLiteral("INFO"), QStringLiteral("FINER"), QStringLiteral("SEVERE")}));
    // The sign of the sort column holds the direction: 2 is newest first and -2 oldest first. A
    // tap on the same column flips the sign, so the second tap returns to 2.
    page.onSortTap(2);
    EXPECT_EQ(page.sortColumn.value(), -2);
    EXPECT_EQ(levels(), (QStringList{QStringLiteral("SEVERE"), QStringLiteral("FINER"), QStringLiteral("INFO")}));
    page.onSortTap(2);
    EXPECT_EQ(page.sortColumn.value(), 2);
    EXPECT_EQ(page.tableController().rows().size(), 3u);
    // The records in the file carry no error number, so a row is built from one made here to check
    // the number's cell and the tooltip.
    const vw::TableRow row = page.rowBuilder(record(QStringLiteral("SEVERE"), QStringLiteral("x"), 2), 0);
    EXPECT_EQ(row.elements[2].stringView(), QStringLiteral("000002"));
    EXPECT_EQ(row.actionTooltip, QStringLiteral("Ошибка"));

    // A file that does not exist ends as an empty list with loaded set, so the page does not stay
    // busy waiting for it.
    GlobalLogPageController missing(path(QStringLiteral("none.log")));
    ASSERT_TRUE(waitFor([&] { return missing.loaded.value(); }));
    EXPECT_TRUE(missing.records().empty());
}

// A log near its size limit takes seconds to read: the page opens at once,
// shows its busy indicator meanwhile, and the table comes when the records do.
TEST_F(LogPagesTest, globalLog_opensAtOnce_andShowsTheBusyIndicatorUntilTheRecordsAreRead)
{
    const QString file = path(QStringLiteral("app.log"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n");
        for (int i = 0; i < 500; ++i) {
            SysLogModel r = record(QStringLiteral("INFO"), QStringLiteral("record %1").arg(i));
            // The records are one second apart, so the last one written, record 499, is the newest
            // and has to come first.
            r.createTimestamp = DateTime::fromParts(2024, 5, 10, 12).addSeconds(i);
            f.write(QByteArray::fromStdString(r.toJson().dump()) + '\n');
        }
    }
    GlobalLogPageController controller(file);
    // Nothing between the constructor and this check runs the event loop, so a result delivered
    // through it cannot have arrived yet, however fast the reading is.
    EXPECT_FALSE(controller.loaded.value()) << "the constructor only starts the reading";
    EXPECT_TRUE(controller.records().empty());
    GlobalLogPage page(controller, services, [] {});
    page.resize(640, 480);
    // Shown without settle(), which would process events and might let the records in before the
    // busy indicator has been looked at.
    page.show();
    auto *busy = page.findChild<QWidget *>(QStringLiteral("vm.globalLogBusy"));
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isVisible());
    auto *table = page.findChild<vw::AppTable *>(QStringLiteral("vm.globalLogTable"));
    // The table may be missing or only hidden. Either is accepted, because what counts is that the
    // user sees none.
    EXPECT_TRUE(!table || !table->isVisible()) << "no table before the records";

    ASSERT_TRUE(waitFor([&] { return controller.loaded.value(); }));
    settle();
    ASSERT_EQ(controller.records().size(), 500u);
    EXPECT_EQ(controller.records().front().message, QStringLiteral("record 499")) << "newest first";
    EXPECT_EQ(controller.tableController().rows().size(), 500u);
    EXPECT_FALSE(busy->isVisible());
    // Looked up again, since the table may be made only when the records come and the earlier
    // pointer may be null.
    table = page.findChild<vw::AppTable *>(QStringLiteral("vm.globalLogTable"));
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->isVisible());
}

TEST_F(LogPagesTest, globalLog_readsOffTheWindowsThread_andAPageClosedMeanwhileEndsTheReading)
{
    // The reader runs on another thread, so what it shares with the test is atomic. The flags
    // stand outside the inner block and so outlive the first controller and its reader.
    std::atomic<QThread *> readOn{nullptr};
    std::atomic<bool> release{false};
    std::atomic<bool> sawStop{false};
    // Stands in for the reading of the file. It notes its thread and then holds until the test
    // releases it or the page asks it to stop, which lets the test look at the page in the middle
    // of a reading without relying on time.
    const GlobalLogPageController::Reader reader = [&](const QString &, const std::function<bool()> &stopped) {
        readOn = QThread::currentThread();
        // Held until the test lets it go or the page goes.
        while (!release && !stopped())
            QThread::yieldCurrentThread();
        // Sampled after the wait is over: true means the page ended the reading, false that the
        // test let it finish.
        sawStop = stopped();
        QList<SysLogModel> out;
        out << record(QStringLiteral("INFO"), QStringLiteral("one"));
        return out;
    };
    {
        GlobalLogPageController held(path(QStringLiteral("app.log")), reader);
        // Waits until the reader has really begun. Closing earlier would not show that a running
        // reader is stopped.
        ASSERT_TRUE(waitFor([&] { return readOn.load() != nullptr; }));
        EXPECT_NE(readOn.load(), QThread::currentThread());
        settle();
        EXPECT_FALSE(held.loaded.value()) << "the window's thread goes on while the reader holds";
        // release is still false here, so the reader can leave its loop only through the stop
        // signal. If close() did not give it, the test would hang instead of passing.
        held.close();
        EXPECT_TRUE(sawStop) << "closing waits for the reader, which was told to stop";
    }
    // Gives whatever the closed controller left in the event queue the chance to arrive, now that
    // the controller is gone.
    settle();

    // The flags are set back for a second run with the same reader. release has not been touched
    // yet, so this reader holds as well.
    readOn = nullptr;
    sawStop = false;
    GlobalLogPageController let(path(QStringLiteral("app.log")), reader);
    let.onSortTap(2);   // while reading: the order asked for comes with the records
    EXPECT_EQ(let.sortColumn.value(), -2);
    release = true;
    ASSERT_TRUE(waitFor([&] { return let.loaded.value(); }));
    EXPECT_FALSE(sawStop);
    ASSERT_EQ(let.records().size(), 1u);
    EXPECT_EQ(let.tableController().rows().size(), 1u);
}

// The type column shows every level whole ("WARNING", not "WARNI…"), also
// in the smallest window.
TEST_F(LogPagesTest, globalLog_theTypeColumnShowsEveryLevelWhole)
{
    const QString file = path(QStringLiteral("app.log"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n");
        // One record is enough for the table to appear. The width is then compared with the
        // measured text of every level, whether or not the file has a record of it.
        f.write(QByteArray::fromStdString(record(QStringLiteral("WARNING"), QStringLiteral("m")).toJson().dump()) + '\n');
    }
    GlobalLogPageController controller(file);
    ASSERT_TRUE(waitFor([&] { return controller.loaded.value(); }));
    GlobalLogPage page(controller, services, [] {});
    page.resize(640, 480);
    page.show();
    settle();
    auto *table = page.findChild<vw::AppTable *>(QStringLiteral("vm.globalLogTable"));
    ASSERT_TRUE(table);
    const vw::TableColumn *type = nullptr;
    // The columns are the children of the table's root. The one wanted is found by its title, so
    // the test does not depend on its position.
    for (const vw::TableColumn &c : *table->root().children) {
        if (c.label == QStringLiteral("Тип"))
            type = &c;
    }
    ASSERT_TRUE(type);
    // The needed width is measured with the theme's labelLarge font. Had the cells another font,
    // the comparison would say nothing about what is cut on the screen.
    const QFontMetricsF cells(vw::theme().theme().labelLarge.font());
    for (const char *level : {"SEVERE", "WARNING", "INFO", "CONFIG", "FINE", "FINER", "FINEST"})
        EXPECT_GE(type->width, cells.horizontalAdvance(QString::fromLatin1(level))) << level;
}

// A record's details table has a row for each error detail it carries, in
// their order, and none for a detail it lacks.
TEST_F(LogPagesTest, globalLog_aRecordsDetailsHaveARowForEachErrorDetailItCarries)
{
    // The label and value texts of the record view's details table.
    const auto detailRows = [](const SysLogModel &r) {
        // recordView() returns a widget that no one else deletes, so the pointer takes it over and
        // frees it when the lambda returns.
        std::unique_ptr<QWidget> view(GlobalLogPage::recordView(r));
        QStringList out;
        // The kit's widgets have no meta-object of their own: found by their type.
        vw::AppContentTable *table = nullptr;
        for (QWidget *w : view->findChildren<QWidget *>())
            if (!table)
                table = dynamic_cast<vw::AppContentTable *>(w);
        // No table counts as no rows, which is what the record without any detail is expected to
        // give.
        if (!table)
            return out;
        auto *grid = qobject_cast<QGridLayout *>(table->layout());
        for (int row = 0; grid && row < table->rowCount(); ++row) {
            // Column 0 holds the label itself, and column 1 a widget with the value's label
            // inside. Both cells of each row must be filled, because itemAtPosition() gives null
            // for an empty one.
            auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget());
            auto *value = grid->itemAtPosition(row, 1)->widget()->findChild<QLabel *>();
            out << (label ? label->text() : QString()) + u' ' + (value ? value->text() : QString());
        }
        return out;
    };
    SysLogModel full = record(QStringLiteral("SEVERE"), QStringLiteral("m"), 7);
    full.errorDescription = QStringLiteral("описание");
    full.error = QStringLiteral("StoreError: нет связи");
    full.httpResponseContentType = QStringLiteral("text/html");
    // Has neither a number nor a description, so one row is expected. A row with an empty value
    // would make the lists differ.
    SysLogModel errorOnly = record(QStringLiteral("SEVERE"), QStringLiteral("m"));
    errorOnly.error = QStringLiteral("StoreError: нет связи");
    const struct {
        const char *name;
        SysLogModel record;
        QStringList rows;
    } cases[] = {
        {"every detail", full,
         {QStringLiteral("Номер ошибки: 000007"), QStringLiteral("Описание ошибки: описание"),
          QStringLiteral("Ошибка: StoreError: нет связи"), QStringLiteral("Тип содержимого ответа сервера: text/html")}},
        {"the error alone", errorOnly, {QStringLiteral("Ошибка: StoreError: нет связи")}},
        {"no detail", record(QStringLiteral("INFO"), QStringLiteral("m")), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detailRows(c.record), c.rows) << c.name;
}

// ---- the change log

DocChangeModel entry(int kind, qint64 localId, std::optional<qint64> serverId, QString before, QString after)
{
    // What the tests do not vary is fixed, so two entries differ by kind, ids and their two JSON
    // texts. A test that needs an order in time overwrites createTimestamp afterwards.
    DocChangeModel e;
    e.buildNumber = 121;
    e.userId = 1001;
    e.description = QStringLiteral("docs (1), save (status)");
    e.docId = localId;
    e.docServerId = serverId;
    e.docType = IDocumentType::fromIndex(kind);
    e.createTimestamp = DateTime::fromParts(2024, 5, 10, 12);
    e.prevDocJson = std::move(before);
    e.newDocJson = std::move(after);
    return e;
}

TEST(DocChangeEntry, labels_kindOwnBeforeCommon_andKeysWithoutAliases)
{
    // Pins the size of the label table, so a label lost or added by accident is noticed even when
    // no check below uses it.
    EXPECT_EQ(docChangeLabelCount(), 115);
    // A key is looked up among the labels of its document kind, then among the common ones, and is
    // shown as it stands when neither has it. parentId reads differently for kinds 7 and 13 and
    // has no label for 26, while brutto of kind 26 gets the common one. With the first argument
    // false the raw key is returned.
    EXPECT_EQ(docChangeKeyLabel(true, 7, QStringLiteral("parentId")), QStringLiteral("Реестр весовщика"));
    EXPECT_EQ(docChangeKeyLabel(true, 13, QStringLiteral("parentId")), QStringLiteral("Родительская отгрузка"));
    EXPECT_EQ(docChangeKeyLabel(true, 26, QStringLiteral("parentId")), QStringLiteral("parentId"));
    EXPECT_EQ(docChangeKeyLabel(true, 26, QStringLiteral("brutto")), QStringLiteral("Брутто"));
    EXPECT_EQ(docChangeKeyLabel(false, 13, QStringLiteral("brutto")), QStringLiteral("brutto"));
    EXPECT_EQ(docChangeKeyLabel(true, 4, QStringLiteral("userId")), QStringLiteral("Весовщик"));
}

TEST(DocChangeEntry, userText_withTheIdSuffix_orTheIdAlone)
{
    PersonModel p;
    p.name = QStringLiteral("Иванов");
    p.userId = 7;
    // The person is matched by userId. For an unknown user the text still gives the id, while the
    // name alone is empty, so the fallback belongs to the text and not to the name.
    EXPECT_EQ(docChangeUserText(7, {p}), QStringLiteral("Иванов\t\t/\t\t(ID: 7)"));
    EXPECT_EQ(docChangeUserText(8, {p}), QStringLiteral("ID: 8"));
    EXPECT_EQ(docChangeUserName(8, {p}), QString());
}

TEST_F(LogPagesTest, valueTexts_byKey_withLookupsAndTheirFallbacks)
{
    StoreModel storeTwelve;
    storeTwelve.id = 7;
    // The id 7 and the number "12" differ, so a text made from the wrong one of the two shows up.
    storeTwelve.stNum = QStringLiteral("12");
    store->storeList.assign({storeTwelve});
    // The second lookup source is null, so the keys in these cases must be readable without it.
    const DocChangeLookups l{store.get(), nullptr};
    struct Case {
        const char *key;
        const char *json;
        QString text;
    };
    // The key decides the form: the same stored time is a bare day for docDate and goes down to
    // milliseconds for createTimestamp. A value that does not fit its key, such as the date
    // "yesterday" or the status "x", is shown as its text. 12500.0 keeps its fraction, and null
    // reads NULL.
    const Case cases[] = {
        {"stFromId", "7", QStringLiteral("12\t\t/\t\t(ID: 7)")},
        {"stFromId", "8", QStringLiteral("ID: 8")},
        {"parentLocalId", "12", QStringLiteral("ID: 12")},
        {"serverId", "555", QStringLiteral("555")},
        {"id", "5", QStringLiteral("5")},
        {"brutto", "12500.0", QStringLiteral("12500.0")},
        {"docDate", "\"2024-05-06T00:00:00\"", QStringLiteral("06.05.2024")},
        {"createTimestamp", "\"2024-05-06T00:00:00\"", QStringLiteral("06.05.2024 00:00:00.000")},
        {"docDate", "\"yesterday\"", QStringLiteral("yesterday")},
        {"status", "3", QStringLiteral("Закрыт\t\t/\t\t(ID: 3)")},
        {"status", "\"x\"", QStringLiteral("x")},
        {"docPref", "\"ОТ\"", QStringLiteral("ОТ")},
        {"error", "null", QStringLiteral("NULL")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(docChangeValueText(QString::fromLatin1(c.key), QString::fromUtf8(c.json), l), c.text) << c.key << " " << c.json;
}

TEST_F(LogPagesTest, fieldTable_differenceOrAll_inThePreviousDocumentsOrder)
{
    const DocChangeLookups l{store.get(), nullptr};
    // id is equal on both sides, while brutto, signDel and error differ. extra exists only in the
    // new document and so tests which side the rows are taken from.
    const DocChangeModel update = entry(13, 12, 555, QStringLiteral(R"({"id":12,"brutto":12000,"signDel":false,"error":"x"})"),
                                        QStringLiteral(R"({"id":12,"brutto":12500,"signDel":true,"error":null,"extra":1})"));
    // The first flag asks for all fields instead of the difference, the second for labels instead
    // of raw keys. Here that gives three labelled rows, and further down four rows with the bare
    // keys.
    const DocChangeTable changed = docChangeTable(update, false, true, l);
    ASSERT_TRUE(changed.readable);
    ASSERT_EQ(changed.rows.size(), 3u);
    EXPECT_EQ(changed.rows[0].label, QStringLiteral("Брутто: "));
    EXPECT_EQ(changed.rows[0].before.text, QStringLiteral("12000"));
    EXPECT_EQ(changed.rows[0].after.text, QStringLiteral("12500"));
    // A boolean is kept as a flag with an empty text and a null has a kind of its own, so neither
    // can be mistaken for a string that reads the same.
    EXPECT_EQ(changed.rows[1].before, (DocChangeValue{DocChangeValue::Kind::flag, false, {}}));
    EXPECT_EQ(changed.rows[1].after, (DocChangeValue{DocChangeValue::Kind::flag, true, {}}));
    EXPECT_EQ(changed.rows[2].after.kind, DocChangeValue::Kind::null);
    const DocChangeTable all = docChangeTable(update, true, false, l);
    ASSERT_EQ(all.rows.size(), 4u) << "keys only in the new document are not shown";
    EXPECT_EQ(all.rows[0].label, QStringLiteral("id: "));
    EXPECT_EQ(all.rows[1].label, QStringLiteral("brutto: "));

    // An added document has an empty object as its previous text. The rows follow the previous
    // document's keys, so there are none, whether all fields or the difference is asked for.
    const DocChangeModel added = entry(13, 12, std::nullopt, QStringLiteral("{}"), QStringLiteral(R"({"id":12})"));
    EXPECT_TRUE(docChangeTable(added, true, true, l).rows.empty());
    EXPECT_TRUE(docChangeTable(added, false, true, l).rows.empty());
    // 5 and "5" are equal by their text forms.
    EXPECT_TRUE(docChangeTable(entry(13, 1, {}, QStringLiteral(R"({"a":5})"), QStringLiteral(R"({"a":"5"})")), false, true, l).rows.empty());

    // Texts that are not JSON objects read as their raw text, never a failure.
    for (const QString &broken : {QStringLiteral("not json"), QStringLiteral("[1,2]"), QString()}) {
        // An array is valid JSON but not an object, so it counts as unreadable, just like the
        // broken text and the empty one.
        const DocChangeTable t = docChangeTable(entry(13, 1, {}, broken, QStringLiteral("{}")), true, true, l);
        EXPECT_FALSE(t.readable) << broken.toStdString();
        EXPECT_TRUE(t.rows.empty());
    }
}

// "Разница" of a real save lists only what the store changed, compared as
// stored: a time the column keeps to the second, a date-only field by its
// day, and a time the write stamps itself when the page sends none.
TEST_F(LogPagesTest, fieldTable_difference_listsOnlyWhatTheStoreChanged)
{
    // Logging is switched on and the settings are reloaded before the first write, because the
    // entries examined below are made by the repository's own saves and not by the test.
    settings.m_docs.baseDocChangeLogging = true;
    runVoid(settingsStore->realoadSettings({.all = true}));
    const DateTime day = DateTime::fromParts(2026, 12, 27, 10, 0, 38);
    OutcomeModel shipment;
    shipment.status = DocStatuses::inWork;
    shipment.docDate = day;
    shipment.brutto = 25000;
    shipment.bruttoDate = day;
    shipment.id = repo->addDocOutcome(shipment);
    // Read back from the store instead of reusing the model above: only the stored document
    // carries the change time that the write stamped on it.
    OutcomeModel page = *repo->getDocOutcome(shipment.id);
    ASSERT_TRUE(page.changeTimestamp);
    // As a page holds it: the same day at another hour, the scale's time to
    // the millisecond, no change time of its own; only the gross is new.
    page.docDate = day.addSeconds(3600);
    // 466000 microseconds are 466 ms: 10:00:38.466 is 10:00:38 again once it is kept to the
    // second.
    page.bruttoDate = day.addMicroseconds(466000);
    page.changeTimestamp.reset();
    page.brutto = 25500;
    repo->updateDocOutcome(page, false);
    const QList<DocChangeModel> entries = repo->getDocChangeList();
    ASSERT_FALSE(entries.isEmpty());
    const DocChangeModel &update = entries.back();
    // An entry for an added document has {} before the change. This makes sure that the last entry
    // is the update and not the addition.
    ASSERT_NE(update.prevDocJson, u"{}"_s);
    const DocChangeTable changed = docChangeTable(update, false, false, {store.get(), nullptr});
    QStringList keys;
    for (const DocChangeRow &row : changed.rows)
        keys << row.key;
    EXPECT_EQ(keys, QStringList{u"brutto"_s});

    // What did change still shows: another day, another second, a cleared value.
    page = *repo->getDocOutcome(shipment.id);
    // 86400 seconds are one day, so this date falls on 28 December. One second more on the
    // weighing time below is likewise enough to count as a change.
    page.docDate = day.addSeconds(86400);
    page.bruttoDate = day.addSeconds(1);
    page.brutto.reset();
    repo->updateDocOutcome(page, false);
    keys.clear();
    for (const DocChangeRow &row : docChangeTable(repo->getDocChangeList().back(), false, false, {store.get(), nullptr}).rows)
        keys << row.key;
    // The keys come in the stored document's order, with brutto before bruttoDate, and not in the
    // order in which the fields were set above.
    EXPECT_EQ(keys, (QStringList{u"docDate"_s, u"brutto"_s, u"bruttoDate"_s}));
}

TEST_F(LogPagesTest, openedFromADocument_presetsTheFilter_andOffersNoNavigation)
{
    raw();   // the schema
    // Each further entry departs from the first in one point: no server id, another server id,
    // another kind, another local id. A filter that ignored one of these would therefore give a
    // different count.
    for (const DocChangeModel &e : {entry(13, 12, 555, QStringLiteral("{}"), QStringLiteral("{}")),
                                    entry(13, 12, std::nullopt, QStringLiteral("{}"), QStringLiteral("{}")),
                                    entry(13, 12, 556, QStringLiteral("{}"), QStringLiteral("{}")),
                                    entry(4, 12, 555, QStringLiteral("{}"), QStringLiteral("{}")),
                                    entry(13, 13, 555, QStringLiteral("{}"), QStringLiteral("{}"))})
        repo->addDocChange(e);
    const RouteArgs fromOutcome(QVariantMap{{QStringLiteral("docType"), QVariant::fromValue(IDocumentType::outcome)},
                                            {QStringLiteral("docServerId"), qint64(555)},
                                            {QStringLiteral("docId"), qint64(12)}});
    DocChangeLogPageController page(services, *navigator, fromOutcome);
    // Prepares the table controller without any widget: the filter names come from the columns, a
    // shape is attached, and only then is the filter applied. Before that the filtered count would
    // not reflect the preset.
    const auto shown = [](DocChangeLogPageController &p) {
        vw::AppTableController &t = p.tableController();
        t.filterNamesRefresh(docChangeLogColumns(p));
        t.attach(vw::TableShape{});
        t.onFilter();
        return t.filteredCount();
    };
    vw::AppTableController &table = page.tableController();
    const std::size_t filtered = shown(page);
    EXPECT_TRUE(page.openedFromDoc());
    // All five entries stay loaded: the preset narrows what the table shows, not what is read from
    // the repository.
    EXPECT_EQ(table.rows().size(), 5u);
    EXPECT_EQ(filtered, 2u) << "server id 555 or empty, kind 13, local id 12";
    EXPECT_FALSE(page.offersGoToDoc(page.entries().front()));

    const RouteArgs newDoc(QVariantMap{{QStringLiteral("docType"), QVariant::fromValue(IDocumentType::outcome)},
                                       {QStringLiteral("docId"), qint64(12)}});
    DocChangeLogPageController fresh(services, *navigator, newDoc);
    // The entries with server id 555, with 556 and with none share kind 13 and local id 12, which
    // makes three. Another kind and another local id drop the remaining two.
    EXPECT_EQ(shown(fresh), 3u) << "without a server id only kind and local id";

    DocChangeLogPageController all(services, *navigator, RouteArgs());
    EXPECT_FALSE(all.openedFromDoc());
    EXPECT_EQ(shown(all), 5u);
    // None of these entries has a stored document behind it, so the offer depends on the kind
    // alone. Whether the document exists comes out later, in goToDoc().
    for (int kind : {5, 6, 21})
        EXPECT_FALSE(all.offersGoToDoc(entry(kind, 1, {}, {}, {})));
    for (int kind : {23, 24, 25, 13})
        EXPECT_TRUE(all.offersGoToDoc(entry(kind, 1, {}, {}, {})));
}

TEST_F(LogPagesTest, changeLog_opensNewestFirst_andTheTimeHeaderFlipsIt)
{
    raw();   // the schema
    for (const int hour : {9, 14, 11}) {
        // The hour also serves as the local document id, so the ids read from the page tell the
        // order in time. Written as 9, 14, 11, they are sorted neither as stored nor in reverse.
        DocChangeModel e = entry(13, hour, std::nullopt, QStringLiteral("{}"), QStringLiteral("{}"));
        e.createTimestamp = DateTime::fromParts(2024, 5, 10, hour);
        repo->addDocChange(e);
    }
    DocChangeLogPageController page(services, *navigator, RouteArgs());
    const auto order = [&] {
        QList<qint64> ids;
        for (const DocChangeModel &e : page.entries())
            ids.append(e.docId);
        return ids;
    };
    EXPECT_EQ(page.sortColumn.value(), 1);
    EXPECT_EQ(order(), (QList<qint64>{14, 11, 9}));
    // A second look at the same page object: the tap has to reorder the entries already loaded,
    // from 14, 11, 9 to 9, 11, 14.
    page.onSortTap(1);
    EXPECT_EQ(order(), (QList<qint64>{9, 11, 14}));
}

TEST_F(LogPagesTest, goToDoc_ofAMissingDocument_saysSo_perKind)
{
    raw();
    DocChangeLogPageController page(services, *navigator, RouteArgs());
    QStringList said;
    // The page's message is replaced by a coroutine that notes the text and ends at once, so
    // goToDoc() does not wait for a user to answer.
    page.attention = [&said](QString text) -> QCoro::Task<> {
        said << text;
        co_return;
    };
    // Document 999 is stored for none of these kinds. runVoid() finishes one call before the next
    // begins, so the messages are gathered in order.
    for (int kind : {7, 8, 4, 3, 13, 20, 23})
        runVoid(page.goToDoc(entry(kind, 999, {}, {}, {})));
    const QString notFound = QStringLiteral("Документ не найден!");
    EXPECT_EQ(said, (QStringList{notFound, notFound, notFound, notFound, notFound, notFound}))
        << "kind 23 opens nothing and says nothing";
    // A missing document must not leave an empty page behind, so the navigator's stack is still
    // empty after all the kinds.
    EXPECT_EQ(navigator->depth(), 0);
}

// ---- the change log page, as a weigher opens its entries

// The session's references, one item each lookup of an entry's values finds.
void fillLookups(WpStore &store, WpSysStore &sys)
{
    // The ids in this function are the ones shownFields() refers to, so the two have to be changed
    // together. An item missing here would be shown by its bare id, and the expected text would
    // not be found.
    store.zskList.assign({ZskModel{.id = 3, .name = u"ЗСК Юг"_s}});
    WeightZoneModel wp;
    // This id is 12, but the entry's jurpersonId is 5: the name is found by the jurpersonId field
    // of this list and not by the item's own id.
    wp.id = 12;
    wp.jurpersonId = 5;
    wp.jurpersonName = u"ООО Зерно"_s;
    store.wpList.assign({wp});
    store.cargoPointList.assign({CargoPointModel{.id = 70, .name = u"Причал"_s}});
    FondModel fund;
    fund.id = 61;
    fund.fndName = u"Урожай 2024"_s;
    store.fondList.assign({fund});
    store.agnList.assign({AgnlistModel{.id = 900, .agnName = u"Своё хозяйство"_s}});
    store.faceaccList.assign({FaceaccModel{.id = 80, .facName = u"Счёт 1"_s}});
    // One list serves transportId, trailerId and techId alike. Items 11 and 12 are the vehicle
    // before and after the change.
    store.allTechList.assign({TechModel{.id = 11, .classname = u"Грузовик"_s, .regnumb = u"А123ВС"_s, .techModelName = u"МАЗ"_s},
                              TechModel{.id = 12, .classname = u"Грузовик"_s, .regnumb = u"В222ВВ"_s, .techModelName = u"КАМАЗ"_s},
                              TechModel{.id = 21, .classname = u"Прицеп"_s, .regnumb = u"ПР 21"_s, .techModelName = u"СЗАП"_s},
                              TechModel{.id = 15, .classname = u"Комбайн"_s, .regnumb = u"КЗ 0001"_s, .techModelName = u"Акрос"_s}});
    store.techoperList.assign({TechoperModel{.id = 90, .opername = u"Сушка"_s}});
    store.driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр"_s}});
    store.storeList.assign({StoreModel{.id = 51, .stNum = u"С-1"_s}});
    // A cell is shown by its number, 2, and not by its id 55.
    store.storeplaceList.assign({StoreplaceModel{.id = 55, .parentId = 51, .num = 2}});
    // A field is found by fieldId, 120 or 130, and not by the plan's own id. The second plan has
    // no department, so its text is the bare number 13 without parentheses.
    store.harvPlanList.assign({HarvPlanModel{.id = 1, .fieldId = 120, .fieldNum = u"12"_s, .deptName = u"Отделение 1"_s},
                               HarvPlanModel{.id = 2, .fieldId = 130, .fieldNum = u"13"_s}});
    store.storeoperList.assign({StoreoperModel{.id = 95, .opername = u"Отгрузка покупателю"_s}});
    store.materialList.assign({MaterialModel{.id = 41, .matname = u"Пшеница"_s}});
    store.dicmountList.assign({DicmountModel{.id = 1, .dmcode = u"кг"_s}});
    store.workShiftList.assign({WorkShiftModel{.id = 4, .zskId = 3, .shiftNumb = 1}});
    PersonModel weigher;
    weigher.userId = 1001;
    weigher.name = u"Иванов Иван"_s;
    store.personList.assign({weigher});
    collections::DocModel kind;
    kind.id = 1;
    // The kind is found by its doctype 13 and not by its id 1. It is the one reference here that
    // is kept in the system store.
    kind.doctype = 13;
    kind.unitName = u"Отгрузка"_s;
    sys.docKindList.assign({kind});
}

// One field of an entry: its key, its value before and after, and the texts
// the page shows for them.
struct ShownField {
    const char *key;
    // Written as a piece of JSON, so a string carries its own quotes. documentText() can then join
    // the values as they stand.
    const char *before;
    const char *after;
    QString beforeText;
    QString afterText;
};

// Builds the form a looked-up value is shown in: the name, a slash between double tabs, and the id
// in parentheses. «Закрыт» with 3 ends in "(ID: 3)".
QString withId(const QString &text, const char *id)
{
    return text + u"\t\t/\t\t(ID: "_s + QString::fromLatin1(id) + u')';
}

// Every lookup of a value's text, each reached; what changed is the
// vehicle, the field (one with its department, one without) and the gross.
const std::vector<ShownField> &shownFields()
{
    // Static, so the returned reference stays good for the whole run. A field that does not change
    // must not share its text with one that does, because the test asks only whether a text stands
    // somewhere in the table.
    static const std::vector<ShownField> fields = {
        {"docDate", "\"2024-05-06T00:00:00\"", "\"2024-05-06T00:00:00\"", u"06.05.2024"_s, u"06.05.2024"_s},
        {"bruttoDate", "\"2024-05-06T10:00:00\"", "\"2024-05-06T10:00:00\"", u"06.05.2024 10:00:00.000"_s,
         u"06.05.2024 10:00:00.000"_s},
        {"status", "3", "3", withId(u"Закрыт"_s, "3"), withId(u"Закрыт"_s, "3")},
        {"docType", "13", "13", withId(u"Отгрузка"_s, "13"), withId(u"Отгрузка"_s, "13")},
        {"zskId", "3", "3", withId(u"ЗСК Юг"_s, "3"), withId(u"ЗСК Юг"_s, "3")},
        {"jurpersonId", "5", "5", withId(u"ООО Зерно"_s, "5"), withId(u"ООО Зерно"_s, "5")},
        {"cargoPointFromId", "70", "70", withId(u"Причал"_s, "70"), withId(u"Причал"_s, "70")},
        {"partyFondId", "61", "61", withId(u"Урожай 2024"_s, "61"), withId(u"Урожай 2024"_s, "61")},
        {"partyAgnId", "900", "900", withId(u"Своё хозяйство"_s, "900"), withId(u"Своё хозяйство"_s, "900")},
        {"faceaccId", "80", "80", withId(u"Счёт 1"_s, "80"), withId(u"Счёт 1"_s, "80")},
        {"transportId", "11", "12", withId(u"МАЗ (Грузовик): А123ВС"_s, "11"), withId(u"КАМАЗ (Грузовик): В222ВВ"_s, "12")},
        {"trailerId", "21", "21", withId(u"СЗАП (Прицеп): ПР 21"_s, "21"), withId(u"СЗАП (Прицеп): ПР 21"_s, "21")},
        {"techId", "15", "15", withId(u"Акрос (Комбайн): КЗ 0001"_s, "15"), withId(u"Акрос (Комбайн): КЗ 0001"_s, "15")},
        {"techoperId", "90", "90", withId(u"Сушка"_s, "90"), withId(u"Сушка"_s, "90")},
        {"driverId", "31", "31", withId(u"Петров Пётр"_s, "31"), withId(u"Петров Пётр"_s, "31")},
        {"storageId", "51", "51", withId(u"С-1"_s, "51"), withId(u"С-1"_s, "51")},
        {"cellToId", "55", "55", withId(u"2"_s, "55"), withId(u"2"_s, "55")},
        {"fieldId", "120", "130", withId(u"12 (Отделение 1)"_s, "120"), withId(u"13"_s, "130")},
        {"stoperId", "95", "95", withId(u"Отгрузка покупателю"_s, "95"), withId(u"Отгрузка покупателю"_s, "95")},
        {"materialId", "41", "41", withId(u"Пшеница"_s, "41"), withId(u"Пшеница"_s, "41")},
        {"dicmountId", "1", "1", withId(u"кг"_s, "1"), withId(u"кг"_s, "1")},
        {"wshiftId", "4", "4", withId(u"1"_s, "4"), withId(u"1"_s, "4")},
        {"weightUserId", "1001", "1001", withId(u"Иванов Иван"_s, "1001"), withId(u"Иванов Иван"_s, "1001")},
        {"brutto", "12000", "12500", u"12000"_s, u"12500"_s},
    };
    return fields;
}

// Makes the previous or the new document from the same list that holds the expected texts, so the
// two cannot drift apart. The members come in the list's order.
QString documentText(bool after)
{
    QStringList members;
    for (const ShownField &f : shownFields())
        members << u"\""_s + QString::fromLatin1(f.key) + u"\":"_s + QString::fromLatin1(after ? f.after : f.before);
    return u"{"_s + members.join(u',') + u"}"_s;
}

// The texts an entry view's field table shows, each once, visible ones only.
QSet<QString> shownTexts(QWidget *entry)
{
    QSet<QString> texts;
    for (QWidget *table : entry->findChildren<QWidget *>()) {
        if (!dynamic_cast<vw::AppContentTable *>(table))
            continue;
        for (QLabel *l : table->findChildren<QLabel *>()) {
            // isVisibleTo() asks whether the label would show if the entry did. A row hidden by
            // the difference view is left out, while a label that is merely scrolled away still
            // counts.
            if (l->isVisibleTo(entry))
                texts.insert(l->text());
        }
    }
    return texts;
}

// Fixture for the change log page as shown on the screen. The system store is put into the
// services and both stores are filled before show() builds the controller. A test stores its
// entries first, then calls show(), and after that works with the rows by clicks.
class ChangeLogPageTest : public LogPagesTest {
protected:
    void SetUp() override
    {
        LogPagesTest::SetUp();
        raw();   // the schema
        // Built over the fixture's own repository and clock, which are passed in without being
        // owned, so both have to outlive this store.
        sys = std::make_shared<WpSysStore>(unowned<WpCollectionsRepository>(*repo), ks, nullptr, unowned<const Clock>(clock));
        services.put<WpSysStore>(sys);
        fillLookups(*store, *sys);
    }
    void TearDown() override
    {
        // The view was made from the controller, so it goes first. settle() then runs what both
        // left queued, before the base takes down the stores.
        view.reset();
        page.reset();
        settle();
        LogPagesTest::TearDown();
    }
    // The page over every entry stored, shown at the size given.
    void show(QSize size = {1200, 800})
    {
        page = std::make_unique<DocChangeLogPageController>(services, *navigator, RouteArgs());
        view = std::make_unique<DocChangeLogPage>(*page, services, [] {});
        view->resize(size);
        view->show();
        // The rows have their places when show() returns, which clickRow() relies on when it aims
        // by rowRect().
        settle();
    }
    vw::TableBody *body() const
    {
        auto *table = dynamic_cast<vw::AppTable *>(view->findChild<QWidget *>(u"vm.docChangeLogTable"_s));
        // Gives null when the page has no table. Tests check that once after show(), because
        // clickRow() and openEntries() use the result directly.
        return table ? table->body() : nullptr;
    }
    // Clicks the row's line, as a weigher opens or closes an entry.
    void clickRow(std::size_t position)
    {
        vw::TableBody *b = body();
        // An opened row's rectangle takes in its details, so the press is measured from the top:
        // 10 pixels down is still the row's own line. The line has to be in view, since the point
        // is in viewport coordinates.
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, QPoint(60, b->rowRect(position).top() + 10));
        settle();
    }
    // The open entry views, by the kind their header names.
    std::map<QString, QWidget *> openEntries() const
    {
        std::map<QString, QWidget *> entries;
        for (QWidget *w : body()->viewport()->findChildren<QWidget *>(u"vm.docChangeEntry"_s)) {
            const QList<QLabel *> header = w->findChildren<QLabel *>(u"vm.docChangeHeaderValue"_s);
            // An entry's header has four values, and the last one, the kind's name, becomes the
            // key. Two open entries of one kind would overwrite each other, so a test needs one
            // entry for each kind.
            if (header.size() == 4)
                entries[header[3]->text()] = w;
        }
        return entries;
    }
    // Clicks one of the entry's two switches ("Разница" / "Всё" the first).
    static void toggle(QWidget *entry, int which)
    {
        std::vector<QWidget *> switches;
        for (QWidget *w : entry->findChildren<QWidget *>()) {
            if (dynamic_cast<vw::AppSwitcher *>(w))
                switches.push_back(w);
        }
        // A failed ASSERT leaves only this function, not the test that called it. which counts the
        // switches in the order they stand in the tree, and 0 is the one between difference and
        // all.
        ASSERT_EQ(switches.size(), 2u);
        QTest::mouseClick(switches[std::size_t(which)], Qt::LeftButton);
        settle();
    }

    // The store, the controller and the view are declared in the order they are built, so if
    // TearDown is not reached they are still destroyed from the view down.
    std::shared_ptr<WpSysStore> sys;
    std::unique_ptr<DocChangeLogPageController> page;
    std::unique_ptr<DocChangeLogPage> view;
};

TEST_F(ChangeLogPageTest, anEntryOfEveryKind_showsAllItsFieldsAndTheirDifference_byTheirLookedUpTexts)
{
    const std::vector<int> &kinds = docChangeFilterKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        DocChangeModel e = entry(kinds[i], qint64(100 + i), 500 + qint64(i), documentText(false), documentText(true));
        // One minute for each kind gives every entry a time of its own, so the order of the list
        // is settled.
        e.createTimestamp = DateTime::fromParts(2024, 5, 10, 8, int(i));
        repo->addDocChange(e);
    }
    show();
    ASSERT_TRUE(body());
    ASSERT_EQ(page->entries().size(), kinds.size());
    for (std::size_t position = 0; position < kinds.size(); ++position) {
        // The list opens newest first, so position 0 holds the kind stored last. The kind is
        // therefore read from the entry on the page and not from kinds[position].
        const int kind = page->entries()[position].docType.value();
        SCOPED_TRACE(kind);
        clickRow(position);
        ASSERT_TRUE(body()->isExpanded(position));
        // A kind that is not open gives null here, because the map's [] adds an empty pointer, and
        // the next assertion stops on it.
        QWidget *entryView = openEntries()[docKindLabel(kind)];
        ASSERT_TRUE(entryView);
        // Checks in both directions: an expected text must be there and any other must not.
        // brutto, 12000 to 12500, is shown in either view, while status, 3 on both sides, appears
        // only with all the fields.
        const auto check = [&](bool all) {
            const QSet<QString> shown = shownTexts(entryView);
            for (const ShownField &f : shownFields()) {
                const bool changed = qstrcmp(f.before, f.after) != 0;
                const bool expected = all || changed;
                EXPECT_EQ(shown.contains(f.beforeText), expected) << f.key << (all ? " all" : " difference");
                EXPECT_EQ(shown.contains(f.afterText), expected) << f.key << (all ? " all" : " difference");
            }
        };
        check(false);
        toggle(entryView, 0);   // "Всё"
        check(true);
        // Switching back shows that the full table leaves nothing behind: the unchanged fields
        // must be gone from view again.
        toggle(entryView, 0);   // "Разница" again
        check(false);
        // Without this the opened entries would pile up, push the rows below out of the window,
        // and the next click would miss its line.
        clickRow(position);   // closed again
    }
}

// Entries opened one after another each stand alone under their own row: one
// that "Всё" grows pushes the rows under it down, one that shrinks pulls them
// up, and one scrolled out of view lies over nothing in view.
TEST_F(ChangeLogPageTest, entriesOpenedOneAfterAnother_eachStandAloneUnderItsOwnRow)
{
    const int kinds[] = {13, 4, 7, 8};
    for (int i = 0; i < 4; ++i) {
        DocChangeModel e = entry(kinds[i], 100 + i, 500 + i, documentText(false), documentText(true));
        // The minutes fall from 10 to 7, so the newest-first list has the same order as kinds,
        // with kind 13 at position 0.
        e.createTimestamp = DateTime::fromParts(2024, 5, 10, 8, 10 - i);   // the list's order
        repo->addDocChange(e);
    }
    // The smallest window as well: there the values of a field wrap under each other.
    for (const QSize size : {QSize(1200, 800), QSize(640, 480)}) {
        SCOPED_TRACE(size.width());
        show(size);
        vw::TableBody *b = body();
        ASSERT_TRUE(b);
        // The opened rows' details by their row: the widget each stands in.
        const auto details = [&] {
            std::map<std::size_t, QWidget *> found;
            const std::map<QString, QWidget *> entries = openEntries();
            for (std::size_t position = 0; position < page->entries().size(); ++position) {
                // The page gives no link from a row to its details, so the two are matched by the
                // kind's label.
                const auto it = entries.find(docKindLabel(page->entries()[position].docType.value()));
                if (it == entries.end())
                    continue;
                QWidget *detail = it->second;
                // Climbs from the entry to the widget placed directly on the viewport. Only its
                // geometry is in the same coordinates as rowRect(), so only it can be compared
                // with the rows.
                while (detail->parentWidget() != b->viewport())
                    detail = detail->parentWidget();
                found[position] = detail;
            }
            return found;
        };
        // Run after each step over every open entry: it has to lie under its own line, have room
        // for its content, and cover neither another entry nor the line of any row.
        const auto standAlone = [&](const char *step) {
            SCOPED_TRACE(step);
            const std::map<std::size_t, QWidget *> open = details();
            for (const auto &[position, detail] : open) {
                ASSERT_TRUE(b->isExpanded(position));
                const QRect row = b->rowRect(position);
                const QRect place = detail->geometry();
                // A row's rectangle holds its line, kRowHeight high, with the details below. The
                // details have to begin after the line and end inside the rectangle, or they would
                // reach into the next row.
                EXPECT_GE(place.top(), row.top() + vw::TableBody::kRowHeight) << position << ": under its row's line";
                EXPECT_LE(place.bottom(), row.bottom()) << position << ": within its row";
                // The height needed depends on the width: in the small window the values wrap and
                // take more lines, so it is asked for at the width the details really have.
                EXPECT_GE(place.height(), detail->heightForWidth(place.width())) << position << ": its whole content";
                for (QWidget *w : detail->findChildren<QWidget *>()) {
                    if (!w->isVisibleTo(detail))
                        continue;
                    const QRect inParent = w->geometry();
                    // A widget that reaches out of its parent is cut off when painted, so its
                    // rectangle has to lie wholly inside. The message gives both sizes to find the
                    // one that does not.
                    EXPECT_TRUE(w->parentWidget()->rect().contains(inParent))
                        << position << ": " << w->metaObject()->className() << " cut at " << inParent.x() << "," << inParent.y()
                        << " " << inParent.width() << "x" << inParent.height() << " in " << w->parentWidget()->width() << "x"
                        << w->parentWidget()->height();
                }
                for (const auto &[other, otherDetail] : open) {
                    if (other == position)
                        continue;
                    // Entries scrolled out of view are compared too: one that did not move with
                    // the rows would show up here as lying over another.
                    EXPECT_FALSE(place.intersects(otherDetail->geometry())) << position << " over " << other;
                }
                for (std::size_t line = 0; line < page->entries().size(); ++line) {
                    // Only the line is taken, without the details under it, so an entry can be
                    // held against all the rows, its own included.
                    const QRect lineRect(0, b->rowRect(line).top(), b->viewport()->width(), vw::TableBody::kRowHeight);
                    EXPECT_FALSE(place.intersects(lineRect)) << position << " over the line of row " << line;
                }
            }
        };
        const auto scrollTo = [&](std::size_t position) {
            QScrollBar *bar = b->verticalScrollBar();
            // rowRect() is relative to the viewport, so adding the row's top to the present value
            // brings it to the upper edge: from 300, a row at 150 needs 450. Near the end of the
            // list the bar stops at its maximum.
            bar->setValue(bar->value() + b->rowRect(position).top());
            settle();
        };

        clickRow(0);
        ASSERT_EQ(details().size(), 1u);
        standAlone("the first opened");
        // details() is asked anew after each step, as the widgets may have changed. at() throws
        // when the entry is not open, where [] would quietly hand on a null.
        toggle(details().at(0), 0);   // "Всё"
        standAlone("the first grown by all its fields");
        scrollTo(1);
        clickRow(1);
        ASSERT_EQ(details().size(), 2u);
        toggle(details().at(1), 0);
        standAlone("the second opened and grown, the first out of view");
        // The second row stood at the upper edge, so going back 120 pixels shows the lower end of
        // the first entry directly above it.
        b->verticalScrollBar()->setValue(b->verticalScrollBar()->value() - 120);
        settle();
        standAlone("the first's end back in view");
        scrollTo(2);
        clickRow(2);
        ASSERT_EQ(details().size(), 3u);
        standAlone("the third opened");
        // The first entry's switch has to be in view before it can be clicked, and the third row
        // had been scrolled to the top.
        b->verticalScrollBar()->setValue(0);
        settle();
        toggle(details().at(0), 0);   // "Разница" again
        standAlone("the first shrunk back to its difference");
        // This click also needs the second row's line inside the window, which relies on the first
        // entry having given its height back when it shrank.
        clickRow(1);
        EXPECT_EQ(details().size(), 2u) << "the second closed";
        standAlone("the second closed");
    }
}

} // namespace
} // namespace vm::test
