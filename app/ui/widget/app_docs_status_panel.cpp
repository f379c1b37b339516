/*
 * Shows a document's status as a strip of lock icon, status name and operation buttons on a
 * painted card. A change of the status, the blocked statuses, the tooltips, the theme or the
 * language leads to rebuild, which creates the whole row again from the setup. A tap only reports
 * the old and the new status; the row changes when the page sets its status value and the
 * subscription fires. The observables are held as plain pointers and have to stay valid as long as
 * the panel uses them.
 */
#include "ui/widget/app_docs_status_panel.h"

#include "ui/l18n/app_localization.h"
#include "ui/theme/app_themes.h"
#include "utils/date_format.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/paint.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/flow_layout.h"

#include <QLabel>
#include <QPainter>

namespace vm::status_panel {

QList<DocStatusOperations> buttons(DocStatuses status, const QList<DocStatuses> &statusList, bool locked,
                                   bool closableLock)
{
    // A lock alone removes all buttons. With closableLock the call goes on, and offered receives
    // the flag to narrow the operations.
    if (statusList.isEmpty() || (locked && !closableLock))
        return {};
    return DocStatusOperations::offered(status, statusList, closableLock);
}

QString lockLabel(const std::optional<DateTime> &lockDate, DocStatuses status)
{
    QString text = l10n::text(l10n::key::glabels_lockedLabel);
    // Without a date this part is left out and the status in brackets follows the label directly.
    if (lockDate)
        text += QStringLiteral(" от ") + kDateFormatter.format(*lockDate);
    return text + QStringLiteral(" (") + l10n::text(status.labelKey()) + QLatin1Char(')');
}

QString tooltipHtml(const StatusTooltips &rows, DocStatuses target, const QColor &good, const QColor &bad)
{
    QStringList lines;
    for (const StatusButtonTooltip &row : rows) {
        // Rows beyond the target are skipped: for a target of value 2, rows with statusNum 0, 1
        // and 2 stay and a row with 3 is dropped.
        if (row.statusNum > target.value())
            continue;
        QString line;
        for (const auto &part : row.row) {
            // The tooltip is rich text, so a character such as < in the data has to be escaped or
            // it would be read as markup.
            const QString escaped = part.text.toHtmlEscaped();
            if (part.type == 2)
                line += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(good.name(), escaped);
            else if (part.type == 1)
                line += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(bad.name(), escaped);
            else
                line += escaped;
        }
        lines.append(line);
    }
    // The pre style keeps runs of spaces and stops the lines from wrapping. An empty string means
    // that the button has no tooltip.
    return lines.isEmpty() ? QString() : QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br/>")) + QStringLiteral("</p>");
}

void tap(const Obs<DocStatuses> &status, const DocStatusOperations &operation,
         const std::function<void(DocStatuses, DocStatuses)> &onStatusChanged)
{
    // The status is read at the moment of the tap, and the operation is run on that value. An
    // unchanged result means that there is nothing to report.
    const DocStatuses before = status.value();
    const DocStatuses after = operation.run(before);
    if (after == before)
        return;
    if (onStatusChanged)
        onStatusChanged(before, after);
}

} // namespace vm::status_panel

namespace vm {

AppDocsStatusPanel::AppDocsStatusPanel(StatusPanelSetup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    // rebuild and the button handlers dereference the status without a check, so a missing one is
    // refused here. The other observables are optional and are tested before use.
    if (!m_setup.status)
        throw std::invalid_argument("the status panel needs the document's status");
    m_row = new vw::FlowLayout(this, 8, 4);
    // The shadowMargin part leaves room for the card's shadow and must match the inset in
    // paintEvent; the added 16, 8 and 4 pixels are the padding inside the card.
    m_row->setContentsMargins(vw::shadowMargin(4) + 16, vw::shadowMargin(4) + 4, vw::shadowMargin(4) + 8,
                              vw::shadowMargin(4) + 4);
    // m_row is already set at this point, which matters because the callbacks registered from here
    // on run rebuild.
    m_subscriptions.push_back(m_setup.status->subscribe([this](const DocStatuses &) { rebuild(); }));
    if (m_setup.blockedStatuses)
        m_subscriptions.push_back(m_setup.blockedStatuses->subscribe([this](const QList<DocStatuses> &) { rebuild(); }));
    if (m_setup.statusButtonTooltipStrings)
        m_subscriptions.push_back(m_setup.statusButtonTooltipStrings->subscribe([this](const StatusTooltips &) { rebuild(); }));
    vw::followThemeAndLanguage(this, [this] { rebuild(); });
}

void AppDocsStatusPanel::rebuild()
{
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // These pointers refer to the widgets just scheduled for deletion, so they must not outlive
    // the old row.
    m_buttons.clear();
    const MyAppThemeI &t = appTheme();
    const DocStatuses status = m_setup.status->value();
    const vw::TextStyle style = t.theme().titleMedium;
    if (m_setup.locked) {
        auto *lock = new QLabel;
        lock->setPixmap(vw::iconPixmap(vw::Icon::Lock, t.lockIconColor(), 22, devicePixelRatioF()));
        m_row->addWidget(lock);
    }
    auto *name = new vw::AppButton(vw::ButtonSetup{
        .text = m_setup.locked ? status_panel::lockLabel(m_setup.lockDate, status) : l10n::text(status.labelKey()),
        .isMaxDence = true,
        .textStyle = style,
        .textButton = true});
    name->setObjectName(QStringLiteral("vm.statusName"));
    m_row->addWidget(name);
    // An operation whose target status is blocked still gets its button, but a disabled one.
    const QList<DocStatuses> blocked = m_setup.blockedStatuses ? m_setup.blockedStatuses->value() : QList<DocStatuses>{};
    const auto operations = status_panel::buttons(status, m_setup.statusList, m_setup.locked, m_setup.closableLock);
    if (!operations.isEmpty()) {
        auto *gap = new QWidget;
        gap->setFixedSize(8, 1);
        m_row->addWidget(gap);
    }
    for (const DocStatusOperations &op : operations) {
        // The operation is captured by value because the operations list is local and ends with
        // this method, while the button lives on.
        vw::ButtonSetup setup{.onPressed = [this, op] {
                                status_panel::tap(*m_setup.status, op, m_setup.onStatusChanged);
                            },
                            .text = l10n::text(op.labelKey()),
                            .enabled = !blocked.contains(op.to())};
        // An operation without a colour of its own leaves the background at the button's default.
        if (op.color())
            setup.backgroundColor = QColor::fromRgba(*op.color());
        if (op.isBackward())
            setup.prefixIcon = vw::Icon::ChevronLeft;
        else
            setup.suffixIcon = vw::Icon::ChevronRight;
        auto *button = new vw::AppButton(std::move(setup));
        button->setObjectName(QStringLiteral("vm.statusOperation.") + QString::number(op.id()));
        if (m_setup.statusButtonTooltipStrings) {
            button->setToolTip(status_panel::tooltipHtml(m_setup.statusButtonTooltipStrings->value(), op.to(),
                                                         t.goodColor(), t.badColor()));
        }
        m_row->addWidget(button);
        m_buttons.emplace_back(op.id(), button);
    }
    // Repaints the card as well, since its colour comes from the theme and may have changed.
    update();
}

void AppDocsStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int m = vw::shadowMargin(4);
    vw::paintSurface(p, QRectF(rect()).adjusted(m, m, -m, -m), vw::theme().theme().cardColor, 4, 4);
}

} // namespace vm
