#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QCalendarWidget;
class QWidget;

namespace vw {

class AppDialog;

struct DatePickerSetup {
    QDate initial;
    QDate first;   // the first day that can be chosen
    QDate last;    // the last day that can be chosen
    QString title;   // empty: "Выберите дату"/"Select date"
};

// The rules of the picker, apart from its widgets: the range is put in order
// and the day it opens on is kept inside it.
class DatePickerLogic final {
public:
    explicit DatePickerLogic(DatePickerSetup setup);
    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    QDate initial() const { return m_initial; }
    // A day the user may pick (inside the range).
    bool allows(QDate day) const;

private:
    QDate m_first;
    QDate m_last;
    QDate m_initial;
};

// The kit's date picker: a month calendar limited to a range of days, with
// cancel and OK, awaited like every other dialog. OK (or a double click /
// Enter on a day) closes it with the chosen day; cancel, Esc, the close
// button or a click outside with none.
namespace DatePickerDialog {

// The dialog, for tests and the screens; its calendar is named "vw.datePickerCalendar".
AppDialog *build(const DatePickerSetup &setup);
QCalendarWidget *calendarOf(AppDialog *dialog);

QCoro::Task<std::optional<QDate>> pick(DatePickerSetup setup, QWidget *over = nullptr);

} // namespace DatePickerDialog

} // namespace vw
