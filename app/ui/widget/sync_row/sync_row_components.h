#pragma once
// The stock-balance and box refresh rows: a status line (a bar while the
// refresh runs, else the last time) and the refresh button; the boxes also
// in an icon form (refresh icon, and a red warning icon after a failure).

#include "ui/widget/sync_row/sync_row_controller.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace vw {
class AppButton;
}

namespace vm {

class SyncWidget;

class SyncRowComponent final : public QWidget {
public:
    struct Setup {
        SyncRowController::Kind kind = SyncRowController::Kind::stockBalance;
        bool isIconOnly = false;         // boxes only
        bool isErrorIconFirst = false;   // icon form only
        std::function<void()> onBoxListChanged;
    };
    SyncRowComponent(WpStore &store, Setup setup, QWidget *parent = nullptr);
    ~SyncRowComponent() override;

    SyncRowController &controller() const { return *m_controller; }
    vw::AppButton *syncButton() const { return m_button; }
    // The status line's text, or "progress" while a bar shows (tests, screens).
    QString statusText() const;
    bool errorIconShown() const;

private:
    void rebuild();

    Setup m_setup;
    std::unique_ptr<SyncRowController> m_controller;
    vw::AppButton *m_button = nullptr;
    QWidget *m_status = nullptr;
    QWidget *m_errorIcon = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
