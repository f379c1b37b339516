#pragma once

#include "domain/enums/doc_statuses.h"
#include "domain/model/reference/work_shift_model.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace vm {

// Whether a registry belongs to the weigher's current shift, asked of the
// current time each time (the browser page's clock, server time when known).
class AppWshiftAlertController final {
public:
    AppWshiftAlertController(Obs<std::optional<DateTime>> &currentTime, std::optional<WorkShiftModel> wshift,
                             std::optional<DateTime> wshiftDate, Obs<DocStatuses> &status);

    // The registry is not of the current shift (a closed one never is flagged).
    bool isNotActualWshift() const;
    // The current shift ends within 30 minutes.
    bool isWshiftRunningOut() const;
    // True when the caller may go on: at once for a current shift, else when
    // the user accepts the warning.
    QCoro::Task<bool> showAlert() const;

    Obs<std::optional<DateTime>> &currentTime() const { return m_currentTime; }
    Obs<DocStatuses> &status() const { return m_status; }
    bool hasEverything() const;

private:
    Obs<std::optional<DateTime>> &m_currentTime;
    std::optional<WorkShiftModel> m_wshift;
    std::optional<DateTime> m_wshiftDate;
    Obs<DocStatuses> &m_status;
};

// Pulses its child's opacity, 1500 ms each way, without end.
class AppFlashing final : public QWidget {
public:
    explicit AppFlashing(QWidget *child, QWidget *parent = nullptr);
};

// The banner over a registry journal: flashing when the registry is not of
// the current shift, steady when the shift ends within 30 minutes.
class AppWshiftAlert final : public QWidget {
public:
    explicit AppWshiftAlert(AppWshiftAlertController &controller, QWidget *parent = nullptr);
    QString shownText() const;

private:
    void refresh();
    AppWshiftAlertController &m_controller;
    QWidget *m_current = nullptr;
    QString m_text;
    std::vector<Subscription> m_subscriptions;
};

enum class ProgressStatus { ok, error, inProcess };

// One line of a state: ok with a check, an error that can be tapped, or a bar.
class ProgressWidget final : public QWidget {
public:
    static ProgressWidget *ok(const QString &text);
    static ProgressWidget *error(const QString &text, std::function<void()> onErrorTap = {});
    static ProgressWidget *progress(std::optional<int> percent);

    ProgressStatus status() const { return m_status; }
    QString text() const { return m_text; }
    std::optional<int> percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProgressWidget(ProgressStatus status, QString text, std::function<void()> onErrorTap, std::optional<int> percent);
    ProgressStatus m_status;
    QString m_text;
    std::optional<int> m_percent;
    double m_sweep = 0;   // where the moving segment of a bar without a share is, 0..1
};

// The synchronisation line of the welcome screen: a bar while it runs
// (0..99; at 0 without a share), the error after a failure (below 0), else
// the last time.
// What an error line says before its time ("Не получены: ВСД."), read at
// each redraw; the line is drawn anew when `changes` does.
struct SyncErrorDetail {
    Obs<QStringList> *changes = nullptr;
    std::function<QString()> text;
};

class SyncWidget final : public QWidget {
public:
    SyncWidget(Obs<int> &syncProgress, Obs<std::optional<DateTime>> &syncTimestamp,
               std::function<void()> onErrorTap = {}, QWidget *parent = nullptr, SyncErrorDetail errorDetail = {});
    ProgressWidget *indicator() const { return m_indicator; }

private:
    void refresh();
    Obs<int> &m_progress;
    Obs<std::optional<DateTime>> &m_timestamp;
    std::function<void()> m_onErrorTap;
    SyncErrorDetail m_errorDetail;
    ProgressWidget *m_indicator = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
