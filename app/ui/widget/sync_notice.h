#pragma once

#include "utils/obs.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace vm {

class AppController;
enum class SyncNoticeKind;

// The notice of a running download or send at the bottom of the window: its
// title and a green bar that follows the run's progress, shown while the
// application controller holds it open (every kit button is locked meanwhile).
class SyncNotice final : public QWidget {
public:
    SyncNotice(AppController &controller, QWidget *window);
    ~SyncNotice() override;

    QString title() const;
    int progress() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(std::optional<SyncNoticeKind> kind);
    void place();

    AppController &m_controller;
    QLabel *m_title;
    QProgressBar *m_bar;
    Subscription m_open;
    Subscription m_progress;
};

} // namespace vm
