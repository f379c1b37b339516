/*
 * Lays out the moved box card as widgets and shows it in a dialog. show loads the card, build
 * stacks the error panel, the caption row, a warning or the sections, and adds the button that
 * closes the dialog; show then waits for the dialog. The card's ownership goes to an object tied
 * to the body widget, while the panel's callbacks hold a plain pointer to the card, so the card
 * must live as long as the panel. The sections are laid out once; only the error panel follows
 * later changes.
 */
#include "ui/widget/dialogs/inmove_box_dialog.h"

#include "ui/widget/app_button_tr.h"
#include "ui/widget/model_variant.h"
#include "ui/widget/record_error_panel.h"
#include "ui/widget/styled_label.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace vm {

namespace {

// The small grey card of record ids beside a title.
QWidget *idCard(const QString &text)
{
    auto *card = new QWidget;
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // colour set below would not show.
    card->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(6, 2, 6, 2);
    auto *label = styledLabel(text, [](const vw::AppThemeI &t) { return t.theme().bodySmall.withColor(t.greyTextColor()); },
                              true);
    layout->addWidget(label);
    // The colour is looked up inside the callback, not once at creation, so the card can follow a
    // change of theme.
    vw::followThemeAndLanguage(card, [card] {
        QPalette p = card->palette();
        p.setColor(QPalette::Window, vw::NorvTheme::instance().data().tableRowSelectedColor());
        card->setPalette(p);
    });
    return card;
}

// Wraps the synchronous withdrawal in a coroutine, the form the panel's onWithdrawAsync takes. The
// returned flag is not needed here: a successful withdrawal reaches the panel through
// deletionWithdrawn.
QCoro::Task<> withdraw(InmoveBoxCard *card)
{
    card->withdrawDeletion();
    co_return;
}

// The error panel: rebuilt when a pending record's error arrives.
RecordErrorPanel *boxCardErrorPanel(InmoveBoxCard *card)
{
    // The panel is given functions rather than ready lines, so a rebuild asks the card again and
    // picks up errors that came or went since.
    auto *panel = new RecordErrorPanel({.objectName = QStringLiteral("vm.boxCard.errors"),
                                        .withdrawName = QStringLiteral("vm.boxCard.withdraw"),
                                        .lines =
                                            [card] {
                                                std::vector<RecordErrorLine> out;
                                                for (const BoxCardError &l : card->errorLines())
                                                    out.push_back({l.text, l.withdrawButton});
                                                return out;
                                            },
                                        .withdrawn = [card] { return card->deletionWithdrawn(); },
                                        .withdrawColor = QColor::fromRgba(0xFFFFA000),
                                        .onWithdrawAsync = [card] { return withdraw(card); }});
    // A change of either error rebuilds the whole list, because errorLines decides which lines
    // exist and in what order. A withdrawal only switches the panel's withdrawn state.
    panel->keep(card->updateError.subscribe([panel](const auto &) { panel->rebuild(); }));
    panel->keep(card->deleteError.subscribe([panel](const auto &) { panel->rebuild(); }));
    panel->keep(card->deletionWithdrawn.subscribe([panel](bool done) { panel->setWithdrawn(done); }));
    // The errors present at opening were set when the card was constructed, before these
    // subscriptions existed, so the first fill is asked for here.
    panel->rebuild();
    return panel;
}

QWidget *section(const BoxCardSection &s)
{
    auto *w = new QWidget;
    auto *grid = new QHBoxLayout(w);
    grid->setContentsMargins(0, 4, 0, 4);
    // Aligned to the top so that the caption stays beside the first line when the section has
    // several.
    grid->addWidget(styledLabel(s.caption, captionStyle), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    for (const BoxCardLine &line : s.lines) {
        // The flag is copied into the style function, which may run again on a theme change, when
        // the section this line belongs to is long gone.
        auto *label = styledLabel(line.text, [unknown = line.unknown](const vw::AppThemeI &t) {
            return unknown ? t.theme().titleMedium.withColor(t.badColor()) : t.theme().titleMedium;
        });
        lines->addWidget(label);
    }
    grid->addLayout(lines, 1);
    return w;
}

} // namespace

namespace InmoveBoxDialog {

vw::AppDialog *build(std::unique_ptr<InmoveBoxCard> owned)
{
    // The plain pointer is taken before the move below empties owned; everything after it works
    // through card.
    InmoveBoxCard *card = owned.get();
    auto *body = new QWidget;
    // Created with the body, so the card lives with the widgets that use it and needs no delete
    // here.
    new OwnedBy<InmoveBoxCard>(std::move(owned), body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(boxCardErrorPanel(card));
    auto *spacer = new QWidget;
    spacer->setFixedHeight(8);
    column->addWidget(spacer);

    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 4);
    headRow->addWidget(styledLabel(card->boxCaption(), [](const vw::AppThemeI &t) { return t.theme().titleLarge; }));
    if (const std::optional<QString> id = card->stockBoxId())
        headRow->addWidget(idCard(*id));
    headRow->addStretch(1);
    column->addWidget(head);

    // Without a stock box sections() is empty, so this warning is all that stands under the
    // caption; the loop below then adds nothing.
    if (!card->stockBoxFound()) {
        column->addWidget(vw::makeDivider());
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 8, 0, 8);
        auto *icon = new QLabel;
        // The pixmap has its colour and pixel density baked in, so it is drawn anew in the
        // callback instead of being set once.
        vw::followThemeAndLanguage(icon, [icon] {
            icon->setPixmap(vw::iconPixmap(vw::Icon::Warning, vw::NorvTheme::instance().data().badColor(), 20,
                                           icon->devicePixelRatioF()));
        });
        row->addWidget(icon);
        row->addWidget(styledLabel(InmoveBoxCard::notFoundText(), [](const vw::AppThemeI &t) {
            return t.theme().titleMedium.withColor(t.badColor());
        }));
        row->addStretch(1);
        column->addWidget(line);
    }
    for (const BoxCardSection &s : card->sections()) {
        column->addWidget(vw::makeDivider());
        column->addWidget(section(s));
    }

    // The dialog needs the button when it is constructed, and the button needs the dialog to close
    // it. The shared slot breaks the circle: the button's callback holds it empty at first, and it
    // is filled once the dialog exists. The QPointer inside turns null if the dialog is destroyed,
    // so a late click does nothing.
    auto slot = std::make_shared<QPointer<vw::AppDialog>>();
    auto *ok = new vw::AppButton(AppButtonTr::continue_([slot] {
        if (*slot)
            (*slot)->close();
    }));
    ok->setObjectName(QStringLiteral("vm.boxCard.continue"));
    // The record ids are added beside the title for an administrator only; others get no suffix
    // widget.
    auto *dialog = new vw::AppDialog({.title = InmoveBoxCard::title(),
                                      .children = {body},
                                      .actions = {ok},
                                      .buildVersionShow = true,
                                      .titleSuffix = card->isAdmin() ? idCard(card->recordIds()) : nullptr});
    *slot = dialog;
    return dialog;
}

QCoro::Task<> show(qint64 boxLocalId, SessionLists session, std::shared_ptr<WpDocsStore> docs, QWidget *over)
{
    std::unique_ptr<InmoveBoxCard> card = InmoveBoxCard::load(boxLocalId, session, std::move(docs));
    // Nothing has been built yet at this point, so a missing record ends the call without a
    // window.
    if (!card)
        co_return;
    vw::AppDialog *dialog = build(std::move(card));
    co_await dialog->show(over);
}

} // namespace InmoveBoxDialog
} // namespace vm
