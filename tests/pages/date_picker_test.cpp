// The kit's date picker: its range, and the day it closes with.

#include "ui/ui_test_support.h"
#include "indicator/coro_outcome.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/dialogs/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace vm::test {
namespace {

// Covers the date picker at two levels: the range logic on plain dates without a widget, and the
// dialog in a window, driven through child widgets found by object name. In the dialog tests
// pick() is started as a coroutine, settle() lets the dialog come up, and pressing a button
// completes the result, which holds a day after OK and none after Cancel. The language test also
// changes the default locale and the kit's main window, and gives the kit its fixture window back
// at the end of each case.
TEST(DatePickerLogicTest, rangeIsOrderedAndTheFirstDayShownIsInsideIt)
{
    struct Case {
        const char *name;
        QDate initial, first, last;
        QDate wantFirst, wantLast, wantInitial;
    };
    const QDate d1(2024, 1, 1), d2(2024, 6, 15), d3(2024, 12, 31);
    // A day outside the range moves to the nearer bound: 1 May 2023 becomes 1 January 2024, and 1
    // May 2025 becomes 31 December 2024. Bounds in the wrong order are swapped, not refused.
    const Case cases[] = {
        {"inside", d2, d1, d3, d1, d3, d2},
        {"before the range", QDate(2023, 5, 1), d1, d3, d1, d3, d1},
        {"after the range", QDate(2025, 5, 1), d1, d3, d1, d3, d3},
        {"bounds given the wrong way round", d2, d3, d1, d1, d3, d2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const vw::DatePickerLogic logic({c.initial, c.first, c.last});
        EXPECT_EQ(logic.first(), c.wantFirst);
        EXPECT_EQ(logic.last(), c.wantLast);
        EXPECT_EQ(logic.initial(), c.wantInitial);
        // Both ends belong to the range: 31 December 2023 is refused while 31 December 2024 is
        // allowed.
        EXPECT_FALSE(logic.allows(c.wantFirst.addDays(-1)));
        EXPECT_TRUE(logic.allows(c.wantLast));
    }
}

class DatePickerDialogTest : public UiTest {};

TEST_F(DatePickerDialogTest, okClosesWithTheChosenDayAndCancelWithNone)
{
    const vw::DatePickerSetup setup{QDate(2024, 6, 15), QDate(2024, 6, 1), QDate(2024, 6, 30)};
    auto picked = start(vw::DatePickerDialog::pick(setup, window.get()));
    settle();
    auto *calendar = window->findChild<QCalendarWidget *>(QStringLiteral("vw.datePickerCalendar"));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 6, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2024, 6, 30));
    calendar->setSelectedDate(QDate(2024, 7, 5));   // outside: the calendar keeps it in range
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 6, 30));
    calendar->setSelectedDate(QDate(2024, 6, 20));
    auto *ok = window->findChild<vw::AppButton *>(QStringLiteral("vw.datePickerOk"));
    ASSERT_TRUE(ok);
    ok->press();
    ASSERT_TRUE(waitFor([&] { return picked->done; }));
    // Two layers are unwrapped: the outcome of the coroutine, then the optional day inside it. An
    // absent day becomes an invalid QDate and fails the comparison.
    EXPECT_EQ(picked->value->value_or(QDate()), QDate(2024, 6, 20));

    auto dismissed = start(vw::DatePickerDialog::pick(setup, window.get()));
    settle();
    auto *cancel = window->findChild<vw::AppButton *>(QStringLiteral("vw.datePickerCancel"));
    ASSERT_TRUE(cancel);
    cancel->press();
    ASSERT_TRUE(waitFor([&] { return dismissed->done; }));
    EXPECT_FALSE(dismissed->value->has_value());
}

// The calendar names its month and the days of the week in the interface
// language, also when its window was made while another language held (the
// program's window is made before the settings choose the language), and it
// follows a change of the language while open.
TEST_F(DatePickerDialogTest, monthAndDayNames_followTheInterfaceLanguage_notTheWindows)
{
    struct Case {
        const char *name;
        const char *windowLocale;
        const char *interfaceLocale;
    };
    const Case cases[] = {
        {"Russian interface in a window made in English", "en_US", "ru_RU"},
        {"English interface in a window made in Russian", "ru_RU", "en_US"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the host is made, so that the window starts out under the other language; the
        // interface language is chosen only afterwards, before pick().
        QLocale::setDefault(QLocale(QString::fromLatin1(c.windowLocale)));
        auto host = std::make_unique<QWidget>();
        host->resize(800, 600);
        host->show();
        vw::setMainWindow(host.get());
        const QLocale language(QString::fromLatin1(c.interfaceLocale));
        QLocale::setDefault(language);

        auto picked = start(vw::DatePickerDialog::pick({QDate(2026, 12, 17), QDate(2025, 12, 17), QDate(2027, 12, 17)},
                                                       host.get()));
        settle();
        auto *calendar = host->findChild<QCalendarWidget *>(QStringLiteral("vw.datePickerCalendar"));
        ASSERT_TRUE(calendar);
        // This name and the table view's belong to children that QCalendarWidget makes itself, so
        // the asserts also catch a Qt that names them differently.
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_TRUE(month);
        EXPECT_EQ(month->text(), language.standaloneMonthName(12)) << qPrintable(month->text());
        // Shows that the two languages really differ here, so the check above cannot pass by
        // coincidence.
        EXPECT_NE(month->text(), QLocale(QString::fromLatin1(c.windowLocale)).standaloneMonthName(12));
        auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_TRUE(days);
        // The week starts on Monday; the first row holds the day names.
        EXPECT_EQ(days->model()->index(0, 0).data().toString(), language.dayName(1, QLocale::ShortFormat));
        // Column 6 is the seventh day, Sunday, which Qt numbers 7.
        EXPECT_EQ(days->model()->index(0, 6).data().toString(), language.dayName(7, QLocale::ShortFormat));

        // The language changes while the picker is open: the names follow.
        const QLocale other(QString::fromLatin1(c.windowLocale));
        QLocale::setDefault(other);
        // Changing the default locale sends no signal to open widgets, so the kit has to be told.
        vw::notifyLanguageChanged();
        settle();
        EXPECT_EQ(month->text(), other.standaloneMonthName(12));

        auto *cancel = host->findChild<vw::AppButton *>(QStringLiteral("vw.datePickerCancel"));
        ASSERT_TRUE(cancel);
        cancel->press();
        ASSERT_TRUE(waitFor([&] { return picked->done; }));
        // The kit gets the fixture's window back before the host is destroyed, so that it is not
        // left with a main window that is gone.
        vw::setMainWindow(window.get());
        host.reset();
        settle();
    }
}

} // namespace
} // namespace vm::test
