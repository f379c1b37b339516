/*
 * The shift alert is a controller that reads an observable clock and document status and tells
 * whether a work shift is outside its hours or about to end. A banner shows the answer as text,
 * and showAlert() asks the user in a dialog. Tests change the observables and read the result back
 * from the same objects, which shows that values are not fixed at construction. The rest covers
 * SyncWidget, the line that turns a progress number and a last-sync time into a status and a text,
 * including its layout in narrow windows.
 */
#include "indicator/coro_outcome.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace vm {
namespace {

using namespace Qt::StringLiterals;
using std::chrono::hours;

// Takes whole hours of the day. For a night shift the end is smaller than the start, as in
// shift(20, 8, true), and belongs to the day after the shift date.
WorkShiftModel shift(int from, int to, bool night)
{
    WorkShiftModel s;
    s.timefrom = hours(from);
    s.timeto = hours(to);
    s.signNight = night;
    return s;
}

TEST(WorkShiftAlert, dayAndNightBoundaries)
{
    const DateTime today = DateTime::fromParts(2026, 12, 17);
    const DateTime yesterday = DateTime::fromParts(2026, 12, 16);
    struct Case {
        const char *name;
        WorkShiftModel shift;
        DateTime shiftDate;
        DateTime now;
        bool notActual;
        bool runningOut;
    };
    const auto at = [](int day, int h, int m = 0, int s = 0) { return DateTime::fromParts(2026, 12, day, h, m, s); };
    // "Not actual" covers both sides of the shift: before it begins and after it ends. The last 30
    // minutes count from 19:30:00 inclusive, so 19:29:59 is still quiet. A night shift dated the
    // 16th runs to 08:00 on the 17th: 07:30 on the 17th is its last half hour, and 21:00 that
    // evening is past it. In no row are both answers true.
    const std::vector<Case> cases = {
        {"day, 19:30 ends within 30 minutes", shift(8, 20, false), today, at(17, 19, 30), false, true},
        {"day, 19:29:59 not yet", shift(8, 20, false), today, at(17, 19, 29, 59), false, false},
        {"day, 20:00:01 over", shift(8, 20, false), today, at(17, 20, 0, 1), true, false},
        {"day, 07:59 not begun", shift(8, 20, false), today, at(17, 7, 59), true, false},
        {"day, shift date yesterday", shift(8, 20, false), yesterday, at(17, 10), true, false},
        {"night, 03:00 after the shift date", shift(20, 8, true), yesterday, at(17, 3), false, false},
        {"night, 07:30 ends soon", shift(20, 8, true), yesterday, at(17, 7, 30), false, true},
        {"night, 21:00 the next evening", shift(20, 8, true), yesterday, at(17, 21), true, false},
        {"night, 21:00 on the shift date", shift(20, 8, true), yesterday, at(16, 21), false, false},
        {"night, two days later", shift(20, 8, true), DateTime::fromParts(2026, 12, 15), at(17, 3), true, false},
    };
    for (const Case &c : cases) {
        Obs<std::optional<DateTime>> now{c.now};
        Obs<DocStatuses> status{DocStatuses::inWork};
        AppWshiftAlertController controller(now, c.shift, c.shiftDate, status);
        EXPECT_EQ(controller.isNotActualWshift(), c.notActual) << c.name;
        EXPECT_EQ(controller.isWshiftRunningOut(), c.runningOut) << c.name;
        // The clock is left as it was, so the change of status alone must silence both answers,
        // also in the rows that were true a moment ago.
        status.set(DocStatuses::closed);
        EXPECT_FALSE(controller.isNotActualWshift()) << c.name << ", closed";
        EXPECT_FALSE(controller.isWshiftRunningOut()) << c.name << ", closed";
    }
}

class WorkShiftAlertView : public test::UiTest {};

TEST_F(WorkShiftAlertView, bannerFollowsTheClockAndAClosedRegistryAsksNothing)
{
    Obs<std::optional<DateTime>> now{DateTime::fromParts(2026, 12, 17, 12)};
    Obs<DocStatuses> status{DocStatuses::inWork};
    AppWshiftAlertController controller(now, shift(8, 20, false), DateTime::fromParts(2026, 12, 17), status);
    AppWshiftAlert banner(controller);
    // At noon the shift is neither over nor ending, so the banner has no text.
    EXPECT_EQ(banner.shownText(), QString());
    // 15 minutes before the end at 20:00, inside the last half hour.
    now.set(DateTime::fromParts(2026, 12, 17, 19, 45));
    EXPECT_EQ(banner.shownText(), u"Данная смена подходит к концу!"_s);
    now.set(DateTime::fromParts(2026, 12, 17, 21));
    EXPECT_EQ(banner.shownText(), u"Необходимо закрыть смену!"_s);
    // The call stays suspended while the dialog is open and completes with the user's answer.
    auto asked = test::start(controller.showAlert());
    EXPECT_FALSE(asked->done) << "a dialog asks";
    QTest::mouseClick(window->findChild<QWidget *>(u"vm.alertAccept"_s), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return asked->done; }));
    EXPECT_TRUE(*asked->value);
    // The time is still 21:00, past the end, so the empty text comes from the closed status.
    status.set(DocStatuses::closed);
    EXPECT_EQ(banner.shownText(), QString());
    auto closed = test::start(controller.showAlert());
    // Done at once, without a dialog, and with the same true that accepting gives.
    ASSERT_TRUE(closed->done);
    EXPECT_TRUE(*closed->value);
}

TEST_F(WorkShiftAlertView, syncLineByProgress)
{
    // A progress of 100 is not enough for success: without a time of the last synchronisation the
    // line reports an error.
    Obs<int> progress{100};
    Obs<std::optional<DateTime>> time;
    SyncWidget line(progress, time);
    EXPECT_EQ(line.indicator()->status(), ProgressStatus::error);
    EXPECT_EQ(line.indicator()->text(), u"Нет данных!"_s);
    progress.set(40);
    EXPECT_EQ(line.indicator()->status(), ProgressStatus::inProcess);
    EXPECT_EQ(line.indicator()->percent(), 40);
    time.set(DateTime::fromParts(2026, 12, 17, 9, 5, 7));
    progress.set(100);
    EXPECT_EQ(line.indicator()->text(), u"Синхронизировано: 17.12.2026 09:05:07"_s);
    // A negative progress means failure. The last good time is kept and follows the error text
    // after a tab, so the user still sees how old the data is.
    progress.set(-1);
    EXPECT_EQ(line.indicator()->text(), u"Ошибка синхронизации!\tСинхронизировано: 17.12.2026 09:05:07"_s);
}

// The welcome screen's error line in the narrow window: the time of the
// last synchronisation stays whole beside the error's button.
TEST_F(WorkShiftAlertView, syncErrorLine_keepsItsTimeWholeWhenNarrow)
{
    Obs<int> progress{-1};
    Obs<std::optional<DateTime>> time{DateTime::fromParts(2026, 12, 17, 9, 5, 7)};
    const QString stamp = u"17.12.2026 09:05:07"_s;
    for (const int width : {640, 285, 200}) {
        SCOPED_TRACE(width);
        auto *holder = new QWidget(window.get());
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto *line = new SyncWidget(progress, time);
        column->addWidget(line);
        column->addStretch(1);
        holder->setGeometry(0, 0, width, 200);
        holder->show();
        // Several rounds of events, because a layout change can post further layout requests that
        // are handled only in a later round.
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(0);
            QApplication::processEvents();
        }
        auto *label = line->findChild<QLabel *>(u"vm.progressErrorTime"_s);
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(label->text().endsWith(stamp)) << label->text().toStdString();
        // The label's text stays complete even when it is painted cut off, so checking the text is
        // not enough: the width must also hold it.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        // Both rectangles are mapped to the line's coordinates, since a widget's own position is
        // relative to its direct parent, which may be a nested one.
        const QRect inLine(label->mapTo(line, QPoint(0, 0)), label->size());
        EXPECT_TRUE(line->rect().contains(inLine)) << "the time lies within its line";
        auto *button = line->findChild<QWidget *>(u"vm.progressError"_s);
        ASSERT_TRUE(button);
        const QRect buttonInLine(button->mapTo(line, QPoint(0, 0)), button->size());
        EXPECT_FALSE(buttonInLine.intersects(inLine)) << "nothing overlaps";
        // Deletes the line along with its holder before the next width is tried, while the
        // observables it was given still exist.
        delete holder;
    }
}

} // namespace
} // namespace vm
