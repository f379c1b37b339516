/*
 * Shows a document page's errors as lines of text with optional buttons, rebuilding all of them
 * when the rows change. A click passes the row's action to the callback given at construction. A
 * helper binds such a panel to one observable failure text, converted by errorRows().
 */
#include "ui/page/doc_core/doc_error_panel.h"

#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vm {

DocErrorPanel::DocErrorPanel(std::function<void(DocErrorAction)> onAction, QWidget *parent)
    : QWidget(parent), m_onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("vm.docErrorPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(2);
    hide();
}

void DocErrorPanel::setRows(std::vector<DocErrorRow> rows)
{
    // Equal rows keep their widgets, so a repeated call does not drop the user's text selection.
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    QLayout *column = layout();
    // takeAt() gives up the item but does not delete its widget, so both are disposed of here.
    // deleteLater() matters because setRows() may be running inside a click on one of these
    // buttons.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const DocErrorRow &row = m_rows[i];
        if (i > 0)
            column->addWidget(vw::makeDivider());
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        auto *text = new QLabel(row.text);
        text->setObjectName(QStringLiteral("vm.docErrorLine"));
        // Keeps markup inside an error message from being interpreted.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setFont(vw::theme().theme().bodyMedium.font());
        layout->addWidget(text, 1);
        if (row.action != DocErrorAction::none) {
            // Copied because row refers into m_rows, which the next setRows() replaces.
            const DocErrorAction action = row.action;
            auto *button = new vw::AppButton(vw::ButtonSetup{
                .onPressed = [this, action] {
                    // The callback may be empty, as in sendFailurePanel().
                    if (m_onAction)
                        m_onAction(action);
                },
                .text = row.actionLabel,
                .backgroundColor = QColor::fromRgba(0xFFFF8F00),
                .enabled = row.actionEnabled,
                .isMaxDence = true});
            button->setObjectName(QStringLiteral("vm.docErrorAction"));
            button->setActionEnabled(row.actionEnabled);
            layout->addWidget(button, 0, Qt::AlignVCenter);
        }
        column->addWidget(line);
    }
    setVisible(!m_rows.empty());
}

void DocErrorPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), vw::theme().tableRowWarningColor());
}

DocErrorPanel *sendFailurePanel(Obs<std::optional<QString>> &text, std::vector<Subscription> &subscriptions)
{
    auto *panel = new DocErrorPanel({});
    const auto refresh = [panel](const std::optional<QString> &failure) {
        // errorRows() skips an empty text, so a failure that is present but empty hides the panel
        // too.
        panel->setRows(failure ? errorRows({{DocErrorKind::sending, *failure}}, false, false) : std::vector<DocErrorRow>{});
    };
    subscriptions.push_back(text.subscribe(refresh));
    refresh(text.value());
    return panel;
}

} // namespace vm
