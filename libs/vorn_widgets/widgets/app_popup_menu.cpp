/*
 * Opens pointer menus as cards on the window's overlay. A trigger, either a widget watched by an
 * event filter or the kit's own button, hands a global position to show(), which builds the entry
 * widgets and passes them to openMenu(). That wraps them in a scrolling card and pushes it as a
 * layer, with placePopup() choosing the rectangle. Entries have no parent until the card adopts
 * them, so the steps before that must delete them when the menu cannot open.
 */
#include "vorn_widgets/widgets/app_popup_menu.h"

#include "utils/clock.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_content.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

namespace vw {

PopupPlacement placePopup(const QSizeF &window, qreal topInset, const QPointF &position, const QSizeF &content,
                          bool ready)
{
    const qreal usableHeight = window.height() - topInset;
    const qreal x = position.x();
    const qreal y = position.y();
    if (!ready) {
        return {QRectF(x, y, std::max(0.0, window.width() - x), std::max(0.0, usableHeight - y)),
                QMarginsF(x, y, window.width() - x, usableHeight - y)};
    }
    // The size is cut to the window before the shift below; a wider card would otherwise be pushed
    // to a negative left edge.
    qreal width = std::min(content.width(), window.width());
    const qreal height = std::min(content.height(), usableHeight);
    // Even 0.1 rounds outward to at least one pixel when openMenu() aligns the rectangle.
    if (width == 0)
        width = 0.1;
    PopupPlacement placement;
    const qreal freeX = window.width() - x - width;
    // When negative, freeX is exactly the overflow, so adding it moves the card left until its
    // right edge meets the window's. In a window 800 wide, a card 200 wide at x 700 has freeX
    // -100, starts at 600 and gets a right margin of 0.
    const qreal left = freeX >= 0 ? x : x + freeX;
    const qreal freeY = usableHeight - y - height;
    const qreal top = freeY >= 0 ? y : y + freeY;
    placement.card = QRectF(left, top, width, height);
    placement.margins = QMarginsF(left, top, std::max(0.0, freeX), std::max(0.0, freeY));
    return placement;
}

namespace {

// The card of an open menu: its entries in a column inside the insets,
// scrolling when the window cuts it.
class PopupCard final : public QWidget {
public:
    PopupCard(const std::vector<QWidget *> &entries, QMargins insets, std::optional<int> maxWidth)
    {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(insets);
        layout->setSpacing(0);
        // The layout makes each entry a child of the column, so from here on the entries are
        // destroyed with the card.
        for (QWidget *entry : entries)
            layout->addWidget(entry, 0, Qt::AlignLeft);
        layout->addStretch(1);
        // The limit applies to the entries alone, so the insets are added: 200 with insets of 8 on
        // both sides lets the column reach 216.
        if (maxWidth)
            column->setMaximumWidth(*maxWidth + insets.left() + insets.right());
        m_column = column;
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setWidget(column);
        m_scroll->viewport()->setAutoFillBackground(false);
        // setWidget() turns background filling on for its widget, so this has to come after it;
        // otherwise the column would cover the rounded card drawn in paintEvent().
        column->setAutoFillBackground(false);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(m_scroll);
    }

    QSize sizeHint() const override
    {
        // Asks the column because a scroll area caps its own hint and would cut a long menu early.
        // Without a maxWidth the column's maximum is Qt's huge default, and the check below
        // changes nothing.
        QSize s = m_column->sizeHint();
        if (m_column->maximumWidth() < s.width())
            s.setWidth(m_column->maximumWidth());
        return s;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme().theme().cardColor);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }

private:
    QWidget *m_column;
    QScrollArea *m_scroll;
};

void openMenu(const AppPopUpModalMenu &menu, QPoint globalPosition, QWidget *context, std::vector<QWidget *> entries)
{
    OverlayHost *host = OverlayHost::of(context);
    if (!host) {
        qDeleteAll(entries);
        return;
    }
    auto *card = new PopupCard(entries, menu.insets, menu.maxWidth);
    LayerOptions options;
    options.elevation = 4;
    options.radius = 4;
    // Maps the press into the coordinates of the card's parent and places by the size hint, since
    // the card's current size may not be laid out yet. The entries are already built, so ready is
    // true. Rounding outward can pass the area's edge by a pixel, which the intersection takes
    // off.
    options.place = [globalPosition](const QRect &area, QWidget *content) {
        const QPoint local = content->parentWidget() ? content->parentWidget()->mapFromGlobal(globalPosition)
                                                     : globalPosition;
        const PopupPlacement placed =
            placePopup(QSizeF(area.size()), 0, QPointF(local), QSizeF(content->sizeHint()), true);
        return placed.card.toAlignedRect().intersected(area);
    };
    host->push(card, options);
}

// Opens a menu from a pointer event of its trigger.
class PopupTrigger final : public QObject {
public:
    // As a child of the trigger, the filter goes when the trigger does and needs no other owner.
    PopupTrigger(QWidget *trigger, AppPopUpModalMenu menu) : QObject(trigger), m_trigger(trigger), m_menu(std::move(menu))
    {
        trigger->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_trigger)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->globalPosition().toPoint();
            if (mouse->button() == Qt::RightButton) {
                // A QCoro task starts at once and runs on when its result is dropped, so nothing
                // waits here. Returning true keeps the right press from the trigger.
                m_menu.show(at, m_trigger);
                return true;
            }
            if (mouse->button() == Qt::LeftButton) {
                QPointer<QWidget> trigger = m_trigger;
                // The left press still reaches the trigger, so a short click keeps its normal
                // effect. Release or leave drops the timer, and a new press replaces it.
                m_longPress = timerFactory().create(true, [this, trigger, at] {
                    if (trigger)
                        m_menu.show(at, trigger);
                });
                m_longPress->start(500);
            }
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
            m_longPress.reset();
            break;
        case QEvent::MouseButtonDblClick:
            // Qt sends this event in place of the second press, so that press starts no timer of
            // its own. Without isDoubleTap it passes on to the trigger.
            if (m_menu.isDoubleTap) {
                m_longPress.reset();
                m_menu.show(static_cast<QMouseEvent *>(event)->globalPosition().toPoint(), m_trigger);
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *m_trigger;
    AppPopUpModalMenu m_menu;
    std::unique_ptr<vm::Timer> m_longPress;
};

} // namespace

QCoro::Task<> AppPopUpModalMenu::show(QPoint globalPosition, QWidget *context) const
{
    // The window is found before waiting: the trigger may be gone afterwards.
    QPointer<QWidget> window = context ? context->window() : mainWindow();
    // A coroutine holds `this` only as a pointer, and AppPopupMenu::open() calls with a local
    // menu. The copy lives in the coroutine's frame and keeps the builder alive across the wait.
    const AppPopUpModalMenu menu = *this;
    std::vector<QWidget *> entries;
    // The asynchronous builder wins when both are set; with neither, the menu opens without
    // entries.
    if (menu.asyncItemsBuilder)
        entries = co_await menu.asyncItemsBuilder();
    else if (menu.itemsBuilder)
        entries = menu.itemsBuilder();
    // The pointer turns null if the window was destroyed during the wait; the entries still have
    // no owner then and would leak.
    if (!window) {
        qDeleteAll(entries);
        co_return;
    }
    openMenu(menu, globalPosition, window, std::move(entries));
}

void AppPopUpModalMenu::attachTo(QWidget *trigger) const
{
    new PopupTrigger(trigger, *this);
}

// Two margins add up here: the caption moves in by 16 and the entries by 16 more. By these margins
// alone, a top-level group has its entries at 32, and a group nested in it has its caption at 48
// and entries at 64.
QWidget *buildPopupGroup(const PopupEntry &group)
{
    auto *children = new QWidget;
    auto *column = new QVBoxLayout(children);
    column->setContentsMargins(16, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *child : buildPopupEntries(group.children))
        column->addWidget(child, 0, Qt::AlignLeft);
    auto *content = new AppContent(ContentSetup{.title = group.groupLabel,
                                               .content = children,
                                               .divider = false,
                                               .crossAxisAlignment = CrossAxis::Start,
                                               .mainAxisSize = MainAxisSize::Min});
    auto *indent = new QWidget;
    auto *l = new QVBoxLayout(indent);
    l->setContentsMargins(16, 0, 0, 0);
    l->addWidget(content);
    return indent;
}

std::vector<QWidget *> buildPopupEntries(const std::vector<PopupEntry> &entries)
{
    std::vector<QWidget *> built;
    built.reserve(entries.size());
    // Recurses through buildPopupGroup() and keeps the given order. An entry without a make
    // function counts as a group, even when it has no children.
    for (const PopupEntry &entry : entries)
        built.push_back(entry.isGroup() ? buildPopupGroup(entry) : entry.make());
    return built;
}

AppPopupMenu::AppPopupMenu(std::vector<PopupEntry> items, std::optional<int> maxWidth, QString tooltipMessage,
                           QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_maxWidth(maxWidth)
{
    auto *button = new AppButton(ButtonSetup{.onPressed = [this] { open(); },
                                            .prefixIcon = Icon::MoreVert,
                                            .textButton = true,
                                            .tooltipMessage = std::move(tooltipMessage)});
    m_button = button;
    // The filter sees the press before the button does, so the position is stored by the time
    // onPressed runs open().
    button->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
}

bool AppPopupMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && event->type() == QEvent::MouseButtonPress)
        m_lastPointerDown = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    return QWidget::eventFilter(watched, event);
}

void AppPopupMenu::open()
{
    // The point is not cleared after use, so a later keyboard press opens the menu where the
    // pointer last pressed.
    if (!m_lastPointerDown)
        return;
    const auto items = m_items;
    AppPopUpModalMenu menu{.itemsBuilder = [items] { return buildPopupEntries(items); },
                           .insets = {},
                           .maxWidth = m_maxWidth};
    menu.show(*m_lastPointerDown, this);
}

} // namespace vw
