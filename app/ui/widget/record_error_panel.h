#pragma once

#include "utils/obs.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace vw {
class AppButton;
}

namespace vm {

// One line of a box record's pending errors.
struct RecordErrorLine {
    QString text;
    bool withdrawButton = false;   // "Отменить удаление", for an administrator
};

// The warning panel of a box record's pending errors, hidden while there are
// none; the line that offers it carries the withdrawal of the deletion.
class RecordErrorPanel final : public QWidget {
public:
    struct Setup {
        QString objectName, withdrawName;
        std::function<std::vector<RecordErrorLine>()> lines;
        std::function<bool()> withdrawn;   // the withdrawal is done
        QColor withdrawColor;
        QString withdrawText;   // none: "Отменить удаление"
        // One of the two runs the withdrawal.
        std::function<void()> onWithdraw;
        std::function<QCoro::Task<>()> onWithdrawAsync;
        std::shared_ptr<const void> owner;   // kept alive with the panel
    };
    explicit RecordErrorPanel(Setup setup);

    // Builds the lines again (a pending record's error arrived).
    void rebuild();
    // The withdrawal finished: its button stays, disabled.
    void setWithdrawn(bool done);
    // Keeps a subscription (usually on the owner) as long as the panel.
    void keep(Subscription subscription);

private:
    Setup m_setup;
    QVBoxLayout *m_layout;
    vw::AppButton *m_withdraw = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
