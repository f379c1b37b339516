/*
 * Lays out a refresh row and rebuilds it whole whenever the running flag, the last time, the error
 * or the row progress changes. The constructor creates the controller, subscribes rebuild() to
 * those four observables and builds the first row. rebuild() then chooses between the icon form
 * and the full form, and between a progress indicator and the idle state. A press on the refresh
 * button runs the controller's onSyncTap(), whose effects come back through the same
 * subscriptions.
 */
#include "ui/widget/sync_row/sync_row_components.h"

#include "domain/store/store_tasks.h"
#include "ui/l18n/app_localization.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vm {

SyncRowComponent::SyncRowComponent(WpStore &store, Setup setup, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)),
      m_controller(std::make_unique<SyncRowController>(store, m_setup.kind, m_setup.onBoxListChanged))
{
    // The button goes under the status line when the row is narrow.
    auto *row = new vw::FlowLayout(this, 8, 4);
    row->setContentsMargins(0, 0, 0, 0);
    const auto refresh = [this](const auto &) { rebuild(); };
    m_subscriptions.push_back(m_controller->isRunned().subscribe(refresh));
    m_subscriptions.push_back(m_controller->syncTimestamp().subscribe(refresh));
    m_subscriptions.push_back(m_controller->exception().subscribe(refresh));
    m_subscriptions.push_back(m_controller->rowProgress.subscribe(refresh));
    rebuild();
}

SyncRowComponent::~SyncRowComponent()
{
    // The subscriptions go before the controller, since one of them is on its own rowProgress and
    // must not call rebuild() on a row being destroyed.
    m_subscriptions.clear();
    m_controller->dispose();
}

void SyncRowComponent::rebuild()
{
    QLayout *row = layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        // Deletion waits for the event loop because a rebuild can start inside a press of the very
        // button being replaced, when the refresh switches the running flag.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Not every form sets all three pointers, so they are cleared lest they point at the widgets
    // just discarded.
    m_button = nullptr;
    m_status = nullptr;
    m_errorIcon = nullptr;
    SyncRowController *c = m_controller.get();
    const auto onError = [c] {
        // The error is read at the press, not at the build, and nothing opens if it has gone by
        // then.
        if (std::exception_ptr error = c->shownError())
            runDetached(AppExceptionDialog::from(error));
    };
    const bool running = c->isRunned().value();
    if (m_setup.isIconOnly) {
        const bool failed = bool(c->shownError());
        const auto errorButton = [&] {
            vw::ButtonSetup e{.isPadding = false, .prefixIcon = vw::Icon::Warning, .textButton = true};
            e.onPressed = onError;
            auto *b = new vw::AppButton(std::move(e));
            b->setObjectName(QStringLiteral("vm.syncRowError"));
            // Building the icon also records it, which is what errorIconShown() reports.
            m_errorIcon = b;
            return b;
        };
        if (failed && m_setup.isErrorIconFirst)
            row->addWidget(errorButton());
        if (running) {
            m_status = ProgressWidget::progress(std::nullopt);
            m_status->setFixedSize(24, 24);
            row->addWidget(m_status);
        } else {
            vw::ButtonSetup s{.isPadding = false, .prefixIcon = vw::Icon::Refresh, .textButton = true};
            s.onPressedAsync = [c] { return c->onSyncTap(); };
            m_button = new vw::AppButton(std::move(s));
            row->addWidget(m_button);
        }
        if (failed && !m_setup.isErrorIconFirst)
            row->addWidget(errorButton());
        // The icon form ends here; when idle it has no status widget, so statusText() is empty.
        return;
    }
    if (running)
        m_status = ProgressWidget::progress(std::nullopt);
    else
        m_status = new SyncWidget(c->rowProgress, c->syncTimestamp(), onError);
    row->addWidget(m_status);
    vw::ButtonSetup s{.text = l10n::text(l10n::key::buttons_synchronize),
                      .backgroundColor = QColor(0x43, 0xA0, 0x47),
                      .prefixIcon = vw::Icon::Refresh};
    s.onPressedAsync = [c] { return c->onSyncTap(); };
    m_button = new vw::AppButton(std::move(s));
    m_button->setObjectName(QStringLiteral("vm.syncRowButton"));
    row->addWidget(m_button);
}

QString SyncRowComponent::statusText() const
{
    // The type of the status widget tells the states apart: a SyncWidget gives its indicator's
    // text, any other widget means that a refresh is running.
    if (auto *sync = dynamic_cast<SyncWidget *>(m_status))
        return sync->indicator() ? sync->indicator()->text() : QString();
    return m_status ? QStringLiteral("progress") : QString();
}

bool SyncRowComponent::errorIconShown() const
{
    return m_errorIcon != nullptr;
}

} // namespace vm
