#pragma once
// The parts of the sign-in page: the start-up progress and the weighing-point
// selection of a first set-up.

#include "utils/obs.h"

#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace vw {
class AppButton;
class AppTextField;
}

namespace vm {

class AppStartup;
class LoginPageController;

// The circular start-up progress, four times its usual size, over the card
// with the message of the step being run; after a failed step, the failure
// and a way to leave.
class StartupProgressView final : public QWidget {
public:
    StartupProgressView(LoginPageController &controller, AppStartup *startup, QWidget *parent = nullptr);
    double progress() const { return m_progress; }
    QString message() const;
    QString failureText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Ring;
    class FailureText;
    void ensureFailureText();
    void styleFailureText();
    Ring *m_ring;
    QWidget *m_messageCard;
    QLabel *m_message;
    FailureText *m_failure = nullptr;
    vw::AppButton *m_exit;
    double m_progress = 0;
    std::vector<Subscription> m_subscriptions;
};

// The weighing points offered at first set-up: a filter, the list, and the
// cancel and accept buttons.
class WeighingSelectionView final : public QWidget {
public:
    explicit WeighingSelectionView(LoginPageController &controller, QWidget *parent = nullptr);
    vw::AppTextField *filterField() const { return m_filter; }
    vw::AppButton *acceptButton() const { return m_accept; }
    vw::AppButton *cancelButton() const { return m_cancel; }
    // The tiles shown now, in order.
    std::vector<QWidget *> tiles() const { return m_tiles; }

private:
    void rebuildTiles();

    LoginPageController &m_controller;
    vw::AppTextField *m_filter;
    QVBoxLayout *m_list;
    std::vector<QWidget *> m_tiles;
    vw::AppButton *m_cancel;
    vw::AppButton *m_accept;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
