/*
 * Lets the user choose one day within a range and hands it back through a coroutine.
 * DatePickerLogic turns the setup into usable bounds and a starting day; build() puts a calendar
 * and two buttons into an AppDialog, and pick() shows it, waits and checks the answer against the
 * same bounds. OK and activating a day in the calendar close the dialog with a date, while a
 * cancelled or dismissed dialog gives no value.
 */
#include "vorn_widgets/widgets/dialogs/date_picker_dialog.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QPointer>
#include <QTextCharFormat>

namespace vw {

DatePickerLogic::DatePickerLogic(DatePickerSetup setup)
{
    m_first = setup.first.isValid() ? setup.first : QDate(1900, 1, 1);
    m_last = setup.last.isValid() ? setup.last : QDate(2999, 12, 31);
    // The bounds must be in order before the clamp below, because std::clamp is undefined when the
    // lower one is greater. With first 10 May, last 1 May and initial 20 May, the range becomes 1
    // to 10 May and the start 10 May.
    if (m_last < m_first)
        std::swap(m_first, m_last);
    const QDate start = setup.initial.isValid() ? setup.initial : QDate::currentDate();
    m_initial = std::clamp(start, m_first, m_last);
}

bool DatePickerLogic::allows(QDate day) const
{
    return day.isValid() && day >= m_first && day <= m_last;
}

namespace DatePickerDialog {

namespace {

void closeWith(AppDialog *dialog, QDate day)
{
    if (dialog)
        dialog->close(QVariant(day));
}

} // namespace

AppDialog *build(const DatePickerSetup &setup)
{
    const DatePickerLogic logic(setup);
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("vw.datePickerCalendar"));
    calendar->setMinimumDate(logic.first());
    calendar->setMaximumDate(logic.last());
    calendar->setSelectedDate(logic.initial());
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setMinimumSize(320, 240);
    // Month and day names in the interface language. A widget takes the
    // locale of the window it is shown in, and that window may have been made
    // before the language was chosen; so the calendar holds its own.
    calendar->setLocale(QLocale());
    // QLocale() is the program's default locale at the moment of the call, so it is read anew on
    // every change instead of being captured.
    followThemeAndLanguage(calendar, [calendar] { calendar->setLocale(QLocale()); });
    // Weekends in the theme's text colour: the default red is hard to read on the dark theme.
    QTextCharFormat weekend;
    weekend.setForeground(theme().theme().bodyMedium.color);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);

    // The buttons are made before the dialog that will contain them, so their callbacks share a
    // slot that is filled at the end. The QPointer in it turns null when the dialog is destroyed,
    // which makes a late callback harmless, and it does not own the dialog.
    auto slot = std::make_shared<QPointer<AppDialog>>();
    QPointer<QCalendarWidget> calendarPtr = calendar;
    auto *cancel = new AppButton(AppButton::cancel(
        [slot] {
            if (*slot)
                (*slot)->close();
        },
        tr(QStringLiteral("CANCEL"), QStringLiteral("ОТМЕНА"))));
    cancel->setObjectName(QStringLiteral("vw.datePickerCancel"));
    auto *ok = new AppButton(AppButton::accept(
        [slot, calendarPtr] {
            if (calendarPtr)
                closeWith(*slot, calendarPtr->selectedDate());
        },
        tr(QStringLiteral("OK"), QStringLiteral("ОК")), {.autofocus = true}));
    ok->setObjectName(QStringLiteral("vw.datePickerOk"));
    // Enter or a double click on a day, depending on the platform, accepts it at once without the
    // OK button.
    QObject::connect(calendar, &QCalendarWidget::activated, calendar, [slot](QDate day) { closeWith(*slot, day); });

    auto *dialog = new AppDialog(DialogSetup{
        .title = setup.title.isEmpty() ? tr(QStringLiteral("Select date"), QStringLiteral("Выберите дату")) : setup.title,
        .children = {calendar},
        .actions = {cancel, ok},
        .scrollable = false});
    *slot = dialog;
    return dialog;
}

QCalendarWidget *calendarOf(AppDialog *dialog)
{
    return dialog ? dialog->findChild<QCalendarWidget *>(QStringLiteral("vw.datePickerCalendar")) : nullptr;
}

// The setup is taken by value because a reference could dangle while the coroutine is suspended.
// The dialog must not be used after the wait, since it may be gone by then.
QCoro::Task<std::optional<QDate>> pick(DatePickerSetup setup, QWidget *over)
{
    const DatePickerLogic logic(setup);
    AppDialog *dialog = build(setup);
    const std::optional<QVariant> result = co_await dialog->show(over);
    // close() accepts a value of any type, so one that is not a date counts as no choice, and a
    // day outside the range is dropped in the same way.
    if (!result || !result->canConvert<QDate>())
        co_return std::nullopt;
    const QDate day = result->toDate();
    co_return logic.allows(day) ? std::optional<QDate>(day) : std::nullopt;
}

} // namespace DatePickerDialog

} // namespace vw
