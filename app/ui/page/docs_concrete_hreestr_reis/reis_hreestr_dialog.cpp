/*
 * Builds the dialog in which a trip's harvest registry is chosen. Taps go to the shared
 * ReisHreestrMove, whose selectedHreestr then repaints the cards. The caller reads the choice from
 * that object and learns from the dialog's result only whether OK was pressed.
 */
#include "ui/page/docs_concrete_hreestr_reis/reis_hreestr_dialog.h"

#include "ui/page/docs_concrete_hreestr_reis/reis_page_controller.h"
#include "ui/widget/app_button_tr.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vm {

namespace {

// Keeps the dialog's state and its subscriptions as long as the dialog's body lives.
class ReisMoveHolder final : public QObject {
public:
    ReisMoveHolder(std::shared_ptr<ReisHreestrMove> move, QObject *parent) : QObject(parent), move(std::move(move)) {}
    // The subscriptions hang on an observable inside the move object, so they go while this holder
    // still keeps that object.
    ~ReisMoveHolder() override { subscriptions.clear(); }
    std::shared_ptr<ReisHreestrMove> move;
    std::vector<Subscription> subscriptions;
};

// Runs for the card that loses the choice as well as for the one that gains it: going from 5 to 8
// repaints 5 as off and 8 as on.
void reisMovePaintCard(vw::TapArea *card, QLabel *mark, bool selected)
{
    const vw::AppThemeI &t = vw::theme();
    mark->setPixmap(vw::iconPixmap(selected ? vw::Icon::CheckCircle : vw::Icon::RadioOff,
                                   selected ? t.primaryColor() : t.greyTextColor(), 24, mark->devicePixelRatioF()));
    card->setHighlight(selected ? t.tableRowSelectedColor() : QColor());
}

} // namespace

vw::AppDialog *buildReisHreestrDialog(std::shared_ptr<ReisHreestrMove> move)
{
    // Taken before the shared pointer is moved into the holder, which leaves `move` empty. The raw
    // pointer stays valid in the tap handlers because the holder and the cards are all children of
    // the body.
    ReisHreestrMove *m = move.get();
    auto *body = new QWidget;
    body->setMinimumWidth(360);
    auto *holder = new ReisMoveHolder(std::move(move), body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const ReisHreestrMove::Card &entry : m->cards) {
        const qint64 id = entry.id;
        auto *card = new vw::TapArea([m, id] { m->selectHreestr(id); }, true);
        card->setObjectName(QStringLiteral("vm.reisMove.") + QString::number(id));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        auto *mark = new QLabel;
        mark->setObjectName(QStringLiteral("vm.reisMove.mark"));
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(entry.title);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setWordWrap(true);
        auto *subtitle = new QLabel(entry.subtitle);
        subtitle->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        column->addWidget(card);
        reisMovePaintCard(card, mark, m->selectedHreestr.value() == id);
        // The mark sits in the card's layout and is the card's child, so a living card means a
        // living mark and one guard covers both.
        QPointer<vw::TapArea> guard = card;
        holder->subscriptions.push_back(m->selectedHreestr.subscribe([guard, mark, id](const std::optional<qint64> &v) {
            if (guard)
                reisMovePaintCard(guard, mark, v == id);
        }));
    }

    // The buttons are made before the dialog they close, so their handlers share a slot that is
    // filled once the dialog exists. It is a QPointer, so it turns null when the dialog is
    // deleted.
    auto slot = std::make_shared<QPointer<vw::AppDialog>>();
    auto *cancel = new vw::AppButton(AppButtonTr::cancel([slot] {
        if (*slot)
            (*slot)->close();
    }));
    cancel->setObjectName(QStringLiteral("vm.reisMove.cancel"));
    auto *ok = new vw::AppButton(AppButtonTr::ok([slot] {
        if (*slot)
            (*slot)->close(QVariant(true));
    }));
    ok->setObjectName(QStringLiteral("vm.reisMove.ok"));
    auto *shown = new vw::AppDialog({.title = QStringLiteral("Изменить реестр весовщика"),
                                     .children = {body},
                                     .actions = {cancel, ok}});
    shown->setObjectName(QStringLiteral("vm.reisMoveDialog"));
    *slot = shown;
    return shown;
}

} // namespace vm
