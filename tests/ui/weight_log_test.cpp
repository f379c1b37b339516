/*
 * Runs are written by the real ByteLogger under a hand-driven clock and read back by
 * WeightLogPageController, so the tests cover the log's writer and reader together. A controller
 * holds nothing useful until load() has run: it then splits the file into runs, decodes each run's
 * lines and fills the table that WeightLogPage shows. The view tests go one step further and click
 * through the table, or open the page by its route inside a whole App. Each test has its own
 * temporary folder, so no log carries over to another test.
 */
#include "indicator/coro_outcome.h"
#include "domain/store/settings/settings_store.h"
#include "fake_time.h"
#include "file_bytes.h"
#include "log_capture.h"
#include "memory_settings_repository.h"
#include "ui/app_frame.h"
#include "ui/page/pages.h"
#include "ui/router/page_stack_view.h"
#include "temp_dir.h"
#include "ui/page/weight_log/weight_log_page.h"
#include "ui_test_support.h"
#include "utils/byte_logger.h"
#include "utils/services.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// One clock serves every logger of a test, so runs written one after another get later start
// times.
class WeightLogTest : public test::TempDirTest {
protected:
    QString logFile() const { return path(u"weighing_log_0.log"_s); }
    // Writes runs through the real byte logger, one minute apart.
    void writeRuns(const std::vector<std::vector<QByteArray>> &runs, bool endLast = true)
    {
        // A new logger per run, because constructing one is what writes a start line and so opens
        // a new run in the same file.
        for (std::size_t r = 0; r < runs.size(); ++r) {
            ByteLogger logger(logFile(), clock);
            for (std::size_t i = 0; i < runs[r].size(); ++i) {
                clock.advanceMs(250);
                // Direction alternates by position: entries 0, 2, 4 go out through writeTo and
                // decode with a leading "0", entries 1, 3, 5 come in through writeRe and decode
                // with "1". The message after the loop decodes with "2".
                if (i % 2 == 0)
                    logger.writeTo(runs[r][i]);
                else
                    logger.writeRe(runs[r][i]);
            }
            logger.writeMesage(u"нет ответа"_s);
            // The condition on r holds for all runs but the last, so endLast decides only whether
            // the final run is closed by dispose().
            if (endLast || r + 1 < runs.size())
                logger.dispose();
            clock.advanceMs(60000);
        }
    }
    test::FakeClock clock{DateTime::fromParts(2026, 12, 17, 8)};
};

TEST_F(WeightLogTest, runsTheirLinesAndSorting)
{
    // Lengths are given to QByteArray explicitly, so the arrays do not depend on finding a
    // terminating zero. The three runs hold 2, 1 and 2 transfers, which leaves run 1 as the single
    // smallest for the sort by count below.
    writeRuns({{QByteArray("\x02\x05", 2), QByteArray("\x02\x30\x31\x03", 4)}, {QByteArray()}, {QByteArray(1200, 'A'), QByteArray("\x01", 1)}});
    WeightLogPageController c(logFile());
    c.load();
    ASSERT_TRUE(c.loaded.value());
    ASSERT_EQ(c.runs().size(), 3u);
    EXPECT_EQ(c.runs()[0].index, 2) << "newest first";
    // run() takes the run's index in file order, whereas runs() is in sorted order: after load()
    // runs()[0] is run 2, yet run(0) is still the first one written.
    const WeightLogRun &first = *c.run(0);
    EXPECT_EQ(first.byteLines, 2);
    // Stops here if the lines are too few, since lines[2] is read below. More than three are
    // allowed, so closing a run may add lines of its own.
    ASSERT_GE(first.lines.size(), 3u);
    EXPECT_EQ(first.lines[0].content, u"0x02x05"_s);
    EXPECT_EQ(first.lines[1].content, u"1x02x30x31x03"_s);
    EXPECT_TRUE(first.lines[2].content.startsWith(u"2нет ответа"_s));
    const WeightLogRun &big = *c.run(2);
    // One direction digit, then three characters for each byte ("x41"): 1 + 3600 = 3601.
    EXPECT_EQ(big.lines[0].content.size(), 1 + 1200 * 3) << "a count above 999 keeps every byte";
    EXPECT_TRUE(big.lines[0].content.startsWith(u"0x41x41"_s));
    EXPECT_EQ(c.run(1)->lines[0].content, u"0"_s) << "a transfer of no bytes";

    // The log opens newest first with sortColumn at -1. A tap on column 1 turns that order round
    // and leaves sortColumn at -1, so -1 stands for the order by start and not for "unsorted".
    c.onSortTap(1);
    EXPECT_EQ(c.sortColumn.value(), -1);
    EXPECT_EQ(c.runs()[0].index, 0) << "ascending: the oldest first";
    // The first tap on another column sorts it in descending order: the counts 2, 1, 2 put run 1
    // at the back.
    c.onSortTap(3);
    EXPECT_EQ(c.sortColumn.value(), 3);
    EXPECT_EQ(c.runs().back().index, 1) << "fewest byte lines last";
}

TEST_F(WeightLogTest, markerPositionTornLinesAndEmptyLogs)
{
    // The start line yields no entry, so four lines of text give three. In a whole line the 23
    // characters of the time put " - out - " at position 23. In the long message it starts at 28,
    // too late to count. In the torn line it starts at 15, early enough, but the text before it is
    // no complete time.
    const QString log = u"start - 2026-12-17 08:00:00.000\r\n"
                        "2026-12-17 08:00:01.000 - out -  1 - x05\r\n"
                        "a long message that mentions - out - late in the line\r\n"
                        "2026-12-17 08:0 - out -  1 - x05\r\n"_s;
    int bytes = 0;
    const auto lines = WeightLogPageController::parseRun(log, &bytes);
    ASSERT_EQ(lines.size(), 3u);
    // Only the whole transfer line is counted. The two lines that fall back to messages are kept
    // for display but leave the count alone.
    EXPECT_EQ(bytes, 1);
    EXPECT_TRUE(lines[1].content.startsWith(u"2"_s)) << "a marker at position 27 or later: a message";
    EXPECT_TRUE(lines[2].content.startsWith(u"2"_s)) << "a torn time: a message, not the end of the log";

    WeightLogPageController missing(path(u"nothing.log"_s));

    missing.load();
    EXPECT_TRUE(missing.loaded.value()) << "no file: an empty table, not a spinner";
    EXPECT_TRUE(missing.runs().empty());

    {
        ByteLogger only(logFile(), clock);   // a run with its start line alone
    }
    WeightLogPageController startOnly(logFile());
    startOnly.load();
    EXPECT_TRUE(startOnly.loaded.value());
    // The run exists but has no lines, so it gets no table row: runs() and rows() may differ in
    // size.
    EXPECT_EQ(startOnly.runs().size(), 1u);
    EXPECT_EQ(startOnly.tableController().rows().size(), 0u);
}

TEST_F(WeightLogTest, runsWithTheSameStartAreKeptApart)
{
    {
        // The clock is not advanced between the two loggers, so both start lines carry the same
        // time. Runs must therefore be split by their place in the file; keyed by start time, they
        // would collapse into one.
        ByteLogger a(logFile(), clock);
        a.writeTo(QByteArray("\x01", 1));
        a.dispose();
        ByteLogger b(logFile(), clock);   // the same moment
        b.writeTo(QByteArray("\x02", 1));
        b.writeRe(QByteArray("\x03", 1));
        b.dispose();
    }
    WeightLogPageController c(logFile());
    c.load();
    ASSERT_EQ(c.runs().size(), 2u);
    EXPECT_NE(c.run(0)->text, c.run(1)->text);
    // The differing counts, 1 and 2, show that each run kept its own transfers and that file order
    // was preserved.
    EXPECT_EQ(c.run(0)->byteLines, 1);
    EXPECT_EQ(c.run(1)->byteLines, 2);
}

class WeightLogView : public test::UiTest {};

TEST_F(WeightLogView, theTableOpensARunAndCopiesIt)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(u"w.log"_s);
    test::FakeClock clock{DateTime::fromParts(2026, 12, 17, 8)};
    {
        ByteLogger logger(file, clock);
        logger.writeTo(QByteArray("\x02\x05", 2));
        logger.writeRe(QByteArray());
        logger.dispose();
    }
    WeightLogPageController c(file);
    c.load();
    Services services;
    auto *page = new WeightLogPage(c, services, [] {}, window.get());
    page->resize(900, 600);
    page->show();
    test::settle();
    auto *table = static_cast<vw::AppTable *>(page->table());
    ASSERT_EQ(c.tableController().rows().size(), 1u);
    vw::TableBody *body = table->body();
    // The click goes to the viewport, the widget that receives mouse events in a scroll area. The
    // point is taken from rowRect(0), 10 pixels below the row's top, so it hits the row whatever
    // the header's height.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(60, body->rowRect(0).top() + 10));
    EXPECT_TRUE(body->isExpanded(0));
    auto *copy = body->viewport()->findChild<vw::AppButton *>(u"vm.logCopy"_s);
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    // What is copied is the run's raw text from the log, start and end lines included, not the
    // decoded form such as "0x02x05".
    EXPECT_EQ(clipboard.text(), c.run(0)->text);
    EXPECT_TRUE(clipboard.text().startsWith(u"start - "_s));
    EXPECT_TRUE(clipboard.text().contains(u"end"_s));
    const auto cards = body->viewport()->findChildren<QLabel *>(u"vm.logByte"_s);
    EXPECT_EQ(cards.size(), 2) << "02 and 05; the empty read has none";
}

// The page as the browser's menu opens it: by its route, from the log file the
// settings name.
TEST_F(WeightLogView, opensUnderItsRoute_andAnEmptyFileShowsAnEmptyTableWithoutError)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(u"weighing_log_0.log"_s);
    {
        // Opening for writing creates the file with no bytes. The inner scope closes it before the
        // application reads it.
        QFile empty(file);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(QFileInfo(file).size(), 0);
    QStringList errors;
    // Errors that escape into the widget library are collected here, so that the test can require
    // that there were none.
    vw::setUnhandledErrorSink([&](std::exception_ptr) { errors << u"unhandled"_s; });
    auto repo = std::make_shared<test::MemorySettingsRepository>();
    repo->m_global.weighingLogPath = file;
    Services services;
    services.put<SettingsStore>(std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = repo}));
    PageRegistry pages;
    registerAppPages(pages);
    // The window's geometry file goes to the temporary folder too, so the test neither reads nor
    // changes a real one.
    App app(services, pages, timers, QDir(folder.path()).filePath(u"window_state.txt"_s));
    app.showWindow();
    test::settle();
    // Starts after the window has settled, so only messages from opening the page are judged.
    test::LogCapture log;
    // The started push ends when the page is closed, not when it is shown; closed->done is
    // therefore awaited only after pop().
    auto closed = test::start(app.navigator().push(u"/weighing_log"_s));
    auto *opened = dynamic_cast<WeightLogPageController *>(app.navigator().currentController());
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->loaded.value()) << "the opening does not wait for the file: it is read once the page shows";
    test::settle();
    EXPECT_TRUE(opened->loaded.value());
    EXPECT_EQ(app.navigator().currentName(), u"/weighing_log"_s);
    auto *page = dynamic_cast<WeightLogPage *>(app.window().pages().currentView());
    ASSERT_NE(page, nullptr);
    auto *table = dynamic_cast<vw::AppTable *>(page->table());
    ASSERT_NE(table, nullptr) << "a table, not a progress that never ends";
    EXPECT_TRUE(table->isVisible());
    EXPECT_FALSE(table->controller().isLoading());
    EXPECT_EQ(table->controller().rows().size(), 0u);
    EXPECT_TRUE(table->countsLabel()->text().contains(u" 0"_s)) << table->countsLabel()->text().toStdString();
    EXPECT_EQ(vw::OverlayHost::of(&app.window())->count(), 0) << "no error dialog";
    EXPECT_TRUE(errors.isEmpty());
    // Debug and info messages are allowed; a warning or worse fails the test even when the page
    // looks right.
    for (const test::LogCapture::Entry &e : log.entries())
        EXPECT_TRUE(e.type == QtDebugMsg || e.type == QtInfoMsg) << e.message.toStdString();
    EXPECT_EQ(QFileInfo(file).size(), 0) << "reading leaves the log as it was";

    app.navigator().pop();
    ASSERT_TRUE(test::waitFor([&] { return closed->done; }));
    // The sink refers to the local errors list, so it is replaced before that list goes out of
    // scope.
    vw::setUnhandledErrorSink({});
}

} // namespace
} // namespace vm
