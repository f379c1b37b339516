/*
 * Small builders that the sections and dialogs of the trip lists share. They return widgets
 * without a parent, so the caller must put them into a layout or give them a parent. Two of them
 * also carry behaviour: tripClosingDialog ties a dialog to its state's callback, and
 * showTripSectionAction decides how a section's button disappears.
 */
#include "ui/page/boxes/trip_view_parts.h"

#include "utils/ascii_digit.h"

#include "ui/widget/styled_label.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vm {

namespace {

} // namespace

vw::TextInputFormatters tripListChars(std::function<bool(QChar)> allowed, int maxLength)
{
    return vw::keepChars(std::move(allowed), maxLength);
}

bool tripListAsciiDigit(QChar c) { return isAsciiDigit(c); }

QWidget *tripListGap(int height)
{
    auto *w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

TripSectionHead tripSectionHead()
{
    TripSectionHead head;
    head.widget = new QWidget;
    head.row = new QHBoxLayout(head.widget);
    head.row->setContentsMargins(8, 4, 8, 4);
    head.title = styledLabel(QString(), valueStyle);
    head.row->addWidget(head.title);
    // The stretch comes last, so whatever a caller adds to `row` afterwards lands at the right
    // edge.
    head.row->addStretch(1);
    return head;
}

vw::AppButton *tripSectionAddButton(const QString &text, std::function<void()> onPressed)
{
    return new vw::AppButton({.onPressed = std::move(onPressed),
                              .text = text,
                              .isMaxDence = true,
                              .prefixIcon = vw::Icon::Add,
                              .textButton = true});
}

QWidget *tripIdCard(const QString &text, std::function<void()> onHistory, const QString &historyText,
                    const QString &historyName)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("vm.tripIdCard"));
    card->setAutoFillBackground(true);
    auto *inner = new QHBoxLayout(card);
    inner->setContentsMargins(6, 2, 6, 2);
    // Grey 500 under near-black text: readable in the light and the dark theme alike.
    inner->addWidget(styledLabel(
        text, [](const vw::AppThemeI &t) { return t.theme().bodySmall.withColor(QColor(0x21, 0x21, 0x21)); }, true));
    // The fill comes from the Window role, which is painted only because auto-fill was switched on
    // above.
    QPalette p = card->palette();
    p.setColor(QPalette::Window, QColor(0x9E, 0x9E, 0x9E));
    card->setPalette(p);
    row->addWidget(card);
    if (onHistory) {
        auto *history = new vw::AppButton(
            {.onPressed = std::move(onHistory), .text = historyText, .isMaxDence = true, .textButton = true});
        history->setObjectName(historyName);
        row->addWidget(history);
    }
    return holder;
}

vw::AppDialog *tripClosingDialog(vw::DialogSetup setup, std::function<void(bool saved)> &onClosed)
{
    auto *shown = new vw::AppDialog(std::move(setup));
    QPointer<vw::AppDialog> slot(shown);
    // The state may outlive the dialog, so the callback holds a QPointer and does nothing once the
    // dialog is gone. It replaces whatever `onClosed` held before, and `saved` becomes the
    // dialog's result.
    onClosed = [slot](bool saved) {
        if (slot)
            slot->close(QVariant(saved));
    };
    return shown;
}

void showTripSectionAction(vw::AppButton *button, bool readonly, bool editable)
{
    QSizePolicy policy = button->sizePolicy();
    // Set before hiding, as the policy decides whether a hidden button still takes room. Not
    // read-only and not editable: hidden, its gap stays and the head doesn't shift. Read-only:
    // hidden, and the gap closes.
    policy.setRetainSizeWhenHidden(!readonly);
    button->setSizePolicy(policy);
    button->setActionEnabled(editable);
    button->setVisible(!readonly && editable);
}

} // namespace vm
