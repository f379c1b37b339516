#pragma once
// The parts of a journal's screen every journal shares: the error panel of
// coded lines, the pulsing date banner and the table's options menu.

#include "utils/obs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace vw {
class AppTable;
}

namespace vm::journal {

// The error panel: one row per line ("000…", "010…", "020…"/"021…"), a red
// sign before loading problems, "Показать" on "021"; none without lines.
QWidget *errorPanel(const QStringList &lines, std::function<void()> onShowProblems);

// The support user's amber "Очистить обновления" on the "01…" line.
struct ClearUpdatesButton {
    bool shown = false;
    bool enabled = true;
    std::function<void()> onClear;
};
// The same panel, with the clear button on the update error's line.
QWidget *errorPanel(const QStringList &lines, std::function<void()> onShowProblems, ClearUpdatesButton clear);

// "Ошибки при загрузке документов": each message in a card of its own, selectable.
void showLoadingProblems(QWidget *over, const QStringList &messages);

// A box with a red border holding a red warning between two signs.
QWidget *dateBanner(const QString &text);

// The "Доп. действия" menu: "Отобразить списком" and the number/ID switch.
QWidget *tableOptionsMenu(bool pagingDisabled, std::function<void()> onPagingInvert, Obs<int> *numOrId,
                          std::function<void(int)> onNumOrId);

// Shows each failure of a journal's action as an error alert over the view,
// while the view lives.
Subscription alertOnActionError(QWidget *view, Obs<std::optional<QString>> &actionError);

// A journal's bold, selectable title.
QLabel *titleLabel(const QString &text);
// Empties a holder layout before it is filled again; its widgets go later,
// so a tap being handled in one of them finishes first.
void clearHolder(QVBoxLayout *layout);

// "Итого:" and the sums of the three weights (gross, tare, net) whose cells
// start at `firstCell` of a row, each standing under its own column of the
// table `table` gives, and scrolling sideways with it. The line is named
// `name` + "SummaryLine", its sums `name` + "Sum".
QWidget *summaryLine(std::function<vw::AppTable *()> table, const std::vector<double> &sums, int firstCell,
                     const QString &name);

} // namespace vm::journal
