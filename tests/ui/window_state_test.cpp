/*
 * AppWindowController is run against a window that records its calls, timers advanced by hand and
 * a state file in a temporary folder. restore() reads the file and applies size, then position or
 * centring, then maximizing. After that, window events update the state and start a delayed save,
 * which is written by the timer or at once by flush(). The file holds five values separated by
 * CRLF: maximized flag, x, y, width and height. Further tests kill a process while it saves and
 * feed damaged texts to the reader.
 */
#include "fake_time.h"
#include "file_bytes.h"
#include "fuzz.h"
#include "temp_dir.h"
#include "ui/window/app_window_controller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <csignal>
#include <thread>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// The window as the controller sees it. Controls: maximized, bounds, screenList;
// calls lists what the controller did, in order.
class FakeWindow final : public WindowPort {
public:
    // QString's default number format drops a zero fraction, so 1024.0 is recorded as "size
    // 1024x768" and the expected lists can use whole numbers.
    void setSize(double w, double h) override { calls.append(u"size %1x%2"_s.arg(w).arg(h)); }
    void setPosition(double x, double y) override { calls.append(u"move %1,%2"_s.arg(x).arg(y)); }
    void centre() override { calls.append(u"centre"_s); }
    // Records the request but does not change maximized. A test that needs a maximized window sets
    // the field itself.
    void maximize() override { calls.append(u"maximize"_s); }
    bool isMaximized() const override { return maximized; }
    QRectF normalBounds() const override { return bounds; }
    QList<QRectF> screens() const override { return screenList; }

    QStringList calls;
    bool maximized = false;
    QRectF bounds{0, 0, 640, 480};
    QList<QRectF> screenList{QRectF(0, 0, 1920, 1080)};
};

class WindowStateTest : public test::TempDirTest {
protected:
    QString file() const { return path(u"settings/window_state.txt"_s); }
    void writeFile(const QByteArray &bytes)
    {
        // QFile does not create missing folders, so the settings folder has to exist before the
        // file is opened.
        QDir().mkpath(path(u"settings"_s));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Each call gives a controller with fresh state, while the timers and the window stay those of
    // the fixture.
    std::unique_ptr<AppWindowController> controller()
    {
        return std::make_unique<AppWindowController>(file(), timers, window);
    }

    test::FakeTimerFactory timers;
    FakeWindow window;
};

TEST_F(WindowStateTest, restoreAppliesTheFileLineByLine)
{
    struct Case {
        const char *name;
        QByteArray file;
        QStringList calls;
    };
    // An absent line and an unusable one differ for the position. With only "0" in the file, x and
    // y keep their default and the window moves to -1,-1; with "null", "nan" or a value out of
    // range the coordinate is missing and the window is centred. One missing coordinate is enough:
    // "nan" with 20.0 centres. A bad width or height falls back alone, so "wide" with 600.0 gives
    // 640x600. Without a file the window is also maximized.
    const std::vector<Case> cases = {
        {"no file", {}, {u"size 640x480"_s, u"move -1,-1"_s, u"maximize"_s}},
        {"normal window", "0\r\n100.0\r\n50.0\r\n1024.0\r\n768.0", {u"size 1024x768"_s, u"move 100,50"_s}},
        {"maximized, no position", "1\r\nnull\r\nnull\r\n800.0\r\n600.0",
         {u"size 800x600"_s, u"centre"_s, u"maximize"_s}},
        {"only the first line", "0", {u"size 640x480"_s, u"move -1,-1"_s}},
        {"a width that is no number", "0\r\n10.0\r\n20.0\r\nwide\r\n600.0", {u"size 640x600"_s, u"move 10,20"_s}},
        {"LF line ends", "0\n10.0\n20.0\n700.0\n500.0", {u"size 700x500"_s, u"move 10,20"_s}},
        {"nan and inf read as missing", "0\r\nnan\r\n20.0\r\ninf\r\nNaN", {u"size 640x480"_s, u"centre"_s}},
        {"Infinity position", "0\r\nInfinity\r\n-Infinity\r\n700.0\r\n500.0", {u"size 700x500"_s, u"centre"_s}},
        {"maximized flag other than 1", "2\r\n10.0\r\n20.0\r\n700.0\r\n500.0", {u"size 700x500"_s, u"move 10,20"_s}},
        {"sizes of zero and below read as missing", "0\r\n10.0\r\n20.0\r\n0.0\r\n-500.0",
         {u"size 640x480"_s, u"move 10,20"_s}},
        {"sizes past any screen read as missing", "0\r\n10.0\r\n20.0\r\n1e300\r\n2000000.0",
         {u"size 640x480"_s, u"move 10,20"_s}},
        {"a position past any screen reads as missing", "0\r\n1e300\r\n-1e300\r\n700.0\r\n500.0",
         {u"size 700x500"_s, u"centre"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        // A null array means "no file". The file of the previous case is removed first, or this
        // case would read it.
        if (!c.file.isNull())
            writeFile(c.file);
        window.calls.clear();
        auto wc = controller();
        wc->restore();
        EXPECT_EQ(window.calls, c.calls);
        if (c.file.isNull()) {
            EXPECT_FALSE(QFile::exists(file())) << "restore writes nothing";
        }
    }
}

TEST_F(WindowStateTest, positionOnAScreenThatIsGoneIsCentred)
{
    struct Case {
        const char *name;
        QRectF window;
        QList<QRectF> screens;
        bool visible;
    };
    const QRectF primary(0, 0, 1920, 1040);
    const QRectF right(1920, 0, 1280, 1024);
    // The window must show enough to be grabbed. On a screen 1920 wide, a window at x 1900 shows a
    // strip of 20 pixels, too little, while at 1800 it shows 120. A window of 50 by 20 passes
    // because all of it is visible, so the need cannot be a fixed size larger than the window.
    const std::vector<Case> cases = {
        {"inside the primary screen", {100, 50, 1024, 768}, {primary}, true},
        {"on an unplugged right screen", {2200, 100, 800, 600}, {primary}, false},
        {"on the right screen while it is there", {2200, 100, 800, 600}, {primary, right}, true},
        {"far above", {100, -900, 800, 600}, {primary}, false},
        {"only a thin edge visible", {1900, 100, 800, 600}, {primary}, false},
        {"a corner large enough to grab", {1800, 100, 800, 600}, {primary}, true},
        {"a small window wholly visible", {10, 10, 50, 20}, {primary}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isVisibleOnScreens(c.window, c.screens), c.visible) << c.name;

    // The same rule through restore(): x 2200 lies beyond the only screen, so the saved position
    // is dropped but the saved size is kept.
    writeFile("0\r\n2200.0\r\n100.0\r\n800.0\r\n600.0");
    window.screenList = {primary};
    controller()->restore();
    EXPECT_EQ(window.calls, (QStringList{u"size 800x600"_s, u"centre"_s}));
}

TEST_F(WindowStateTest, savedFileMatchesTheFormatByteForByte)
{
    auto wc = controller();
    wc->restore();
    window.bounds = QRectF(312, 50.5, 1024, 768);
    wc->onWindowMove();
    wc->onWindowResize();
    // With no file the state starts as maximized, so this event is what turns the first line of
    // the saved text into "0".
    wc->onWindowUnmaximize();
    timers.advanceMs(500);
    // Whole numbers keep one decimal, values are joined by CRLF, and nothing follows the last one.
    EXPECT_EQ(test::readFileBytes(file()), QByteArray("0\r\n312.0\r\n50.5\r\n1024.0\r\n768.0"));

    WindowState state;
    // The default position is -1,-1, so the coordinates must be cleared to get the "null" form,
    // which has to read back as missing.
    state.x.reset();
    state.y.reset();
    EXPECT_EQ(state.toFileText(), QByteArray("1\r\nnull\r\nnull\r\n640.0\r\n480.0"));
    WindowState back;
    WindowState::readFileText(state.toFileText(), back);
    EXPECT_EQ(back, state);
}

TEST_F(WindowStateTest, aBurstOfMovesWritesOnceHalfASecondAfterTheLast)
{
    auto wc = controller();
    wc->restore();
    for (int i = 0; i < 20; ++i) {
        window.bounds.moveTo(i * 10, i);
        wc->onWindowMove();
        // The moves come 100 ms apart, less than the delay of 500 ms. If a move did not restart
        // the delay, the first save would appear at step 4, after five advances.
        timers.advanceMs(100);
        EXPECT_FALSE(QFile::exists(file())) << "written during the burst, at step " << i;
    }
    // The loop already advanced 100 ms after the last move, so this reaches 499 ms and the next
    // single millisecond completes the 500.
    timers.advanceMs(399);
    EXPECT_FALSE(QFile::exists(file()));
    timers.advanceMs(1);
    // The last move is i = 19, hence 190 and 19. The flag stays 1 because no unmaximize event
    // came.
    EXPECT_EQ(test::readFileBytes(file()), QByteArray("1\r\n190.0\r\n19.0\r\n640.0\r\n480.0"));
    EXPECT_FALSE(wc->isSavePending());
}

TEST_F(WindowStateTest, movesWhileMaximizedKeepTheNormalGeometry)
{
    writeFile("0\r\n100.0\r\n50.0\r\n1024.0\r\n768.0");
    auto wc = controller();
    wc->restore();
    window.maximized = true;
    wc->onWindowMaximize();
    window.bounds = QRectF(0, 0, 1920, 1040);   // what a maximized window reports
    wc->onWindowMove();
    wc->onWindowResize();
    timers.advanceMs(500);
    // Only the flag changes. Had the reported 1920x1040 been stored, un-maximizing after a restart
    // would give a window of full screen size.
    EXPECT_EQ(test::readFileBytes(file()), QByteArray("1\r\n100.0\r\n50.0\r\n1024.0\r\n768.0"));
}

TEST_F(WindowStateTest, aPendingSaveIsWrittenAtExit)
{
    {
        auto wc = controller();
        wc->restore();
        window.bounds = QRectF(5, 6, 700, 500);
        // Only a resize is reported, so only the size is taken from the bounds: the saved position
        // stays at -1,-1 although the window is at 5,6.
        wc->onWindowResize();
        EXPECT_TRUE(wc->isSavePending());
        wc->flush();
        EXPECT_FALSE(wc->isSavePending());
        wc->flush();   // nothing left to write
    }
    EXPECT_EQ(test::readFileBytes(file()), QByteArray("1\r\n-1.0\r\n-1.0\r\n700.0\r\n500.0"));
}

#ifndef _WIN32
// A process killed at any moment of a run of saves leaves the old or a new
// whole file, never a torn one.
TEST_F(WindowStateTest, processKilledWhileSaving_leavesAWholeFile)
{
    // In this style the child process starts the test program anew and runs this test from its
    // beginning up to the death statement, instead of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeFile("0\r\n1.0\r\n2.0\r\n640.0\r\n480.0");
    // The child gets a temporary folder of its own, so file() differs there. The parent sets the
    // variable first; the child finds it set, leaves it alone and writes to the parent's file.
    if (qEnvironmentVariableIsEmpty("VELLMORA_TEST_WINDOW_FILE"))
        qputenv("VELLMORA_TEST_WINDOW_FILE", file().toLocal8Bit());
    for (const int killAfterMs : {3, 17, 40}) {
        SCOPED_TRACE(killAfterMs);
        qputenv("VELLMORA_TEST_KILL_MS", QByteArray::number(killAfterMs));
        EXPECT_EXIT(
            {
                const QString target = QString::fromLocal8Bit(qgetenv("VELLMORA_TEST_WINDOW_FILE"));
                test::FakeTimerFactory childTimers;
                FakeWindow childWindow;
                AppWindowController wc(target, childTimers, childWindow);
                const int delay = qgetenv("VELLMORA_TEST_KILL_MS").toInt();
                std::thread([delay] {
                    // The kill comes from a second thread while the main thread goes on saving, so
                    // it can land at any point of a write.
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    // SIGKILL cannot be caught and no destructor runs, so nothing gets a chance to
                    // finish or tidy the file.
                    std::raise(SIGKILL);
                }).detach();
                for (int i = 0;; ++i) {
                    // The bounds change on every pass, so that there is something new to save.
                    // Widths run from 640 to 939, which the check on the width below relies on.
                    childWindow.bounds = QRectF(i % 997, 7, 640 + i % 300, 480);
                    wc.onWindowMove();
                    wc.onWindowResize();
                    // The child's timers are never advanced, so flush() is what makes each pass
                    // write.
                    wc.flush();
                }
            },
            testing::KilledBySignal(SIGKILL), "");
        const QByteArray bytes = test::readFileBytes(file());
        WindowState state;
        state.isMaximized = true;
        WindowState::readFileText(bytes, state);
        // Five values have four line ends; a file cut short would have fewer.
        EXPECT_EQ(bytes.count("\r\n"), 4) << bytes.constData();
        EXPECT_TRUE(state.x.has_value() && state.y.has_value()) << bytes.constData();
        EXPECT_GE(state.width, 640);
    }
    // Cleared so that a repeated run in the same process does not keep the path of a folder that
    // is gone.
    qunsetenv("VELLMORA_TEST_WINDOW_FILE");
    qunsetenv("VELLMORA_TEST_KILL_MS");
}
#endif

} // namespace
TEST(WindowStateFile, randomDamage_readsAsAStateTheWindowCanTake)
{
    const WindowState sample{false, 100.0, 50.0, 1024.0, 768.0};
    test::Mutator mutator(0x3140D, {sample.toFileText(), WindowState{}.toFileText()}, {"1e300", "-1e300", "0.0", "-0.0"});
    test::fuzzCases(mutator, 20000, [](const QByteArray &bytes) {
        WindowState state;
        WindowState::readFileText(bytes, state);
        const auto fits = [](double v) { return std::isfinite(v) && std::fabs(v) <= 1000000.0; };
        // Width and height must always hold a usable value, while a coordinate may be missing.
        // Coordinates may be negative, as on a screen left of the primary one, but no value may
        // exceed 1000000 in size.
        if (!(fits(state.width) && state.width > 0 && fits(state.height) && state.height > 0)
            || (state.x && !fits(*state.x)) || (state.y && !fits(*state.y)))
            ADD_FAILURE() << "geometry no window can take: " << test::describeInput(bytes);
    });
}

} // namespace vm
