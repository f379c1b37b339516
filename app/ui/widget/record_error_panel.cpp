/*
 * Shows a column of error lines, with a divider between neighbours, taken from callbacks in the
 * setup. The constructor only prepares the layout and the background; the lines appear with the
 * first rebuild(), which discards the old widgets and asks the callbacks again. setWithdrawn()
 * changes the button left by the latest rebuild, and keep() ties a subscription's life to the
 * panel's.
 */
#include "ui/widget/record_error_panel.h"

#include "ui/widget/styled_label.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/divider.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vm {

RecordErrorPanel::RecordErrorPanel(Setup setup) : m_setup(std::move(setup))
{
    setObjectName(m_setup.objectName);
    setAutoFillBackground(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(8, 8, 8, 8);
    m_layout->setSpacing(4);
    vw::followThemeAndLanguage(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, vw::NorvTheme::instance().data().tableRowWarningColor());
        setPalette(p);
    });
}

void RecordErrorPanel::setWithdrawn(bool done)
{
    // The pointer is null before the first rebuild and whenever no line offered the withdrawal.
    if (m_withdraw)
        m_withdraw->setActionEnabled(!done);
}

void RecordErrorPanel::keep(Subscription subscription)
{
    m_subscriptions.push_back(std::move(subscription));
}

void RecordErrorPanel::rebuild()
{
    // takeAt() gives up the layout item but not the widget it shows, which is still a child of the
    // panel, so each is deleted separately, the widget first.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old button has just been deleted, and the new lines may bring none to replace the
    // pointer.
    m_withdraw = nullptr;
    const std::vector<RecordErrorLine> lines = m_setup.lines();
    setVisible(!lines.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            m_layout->addWidget(vw::makeDivider());
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto *text = styledLabel(lines[i].text, [](const vw::AppThemeI &t) { return t.theme().bodyMedium; }, true);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        if (lines[i].withdrawButton) {
            // The enabled state is asked from withdrawn() on each rebuild, so a finished
            // withdrawal stays disabled in the new button too.
            m_withdraw = new vw::AppButton({.onPressed = m_setup.onWithdraw,
                                            .text = m_setup.withdrawText.isEmpty() ? QStringLiteral("Отменить удаление")
                                                                                   : m_setup.withdrawText,
                                            .backgroundColor = m_setup.withdrawColor,
                                            .enabled = !m_setup.withdrawn(),
                                            .onPressedAsync = m_setup.onWithdrawAsync});
            m_withdraw->setObjectName(m_setup.withdrawName);
            row->addWidget(m_withdraw);
        }
        m_layout->addWidget(line);
    }
}

} // namespace vm
