#pragma once

#include <QCoro/QCoroTask>
#include <QMargins>
#include <QPoint>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vw {

// Where a popup card goes: its rectangle in the window and the margins
// around it (never negative). The card starts at the position and moves left
// or up by exactly what it would overflow; until its entries are measured it
// may use all the room right of and below the position.
struct PopupPlacement {
    QRectF card;
    QMarginsF margins;
};
PopupPlacement placePopup(const QSizeF &window, qreal topInset, const QPointF &position, const QSizeF &content,
                          bool ready);

// One entry of a menu: a control, made anew for each opening, or a titled
// group of entries (nested to any depth).
struct PopupEntry {
    std::function<QWidget *()> make;
    QString groupLabel;
    std::vector<PopupEntry> children;

    static PopupEntry control(std::function<QWidget *()> make) { return {std::move(make), {}, {}}; }
    static PopupEntry group(QString label, std::vector<PopupEntry> children)
    {
        return {{}, std::move(label), std::move(children)};
    }
    bool isGroup() const { return !make; }
};
// A group: its title as a caption and its entries below, indented 16 per level.
QWidget *buildPopupGroup(const PopupEntry &group);
std::vector<QWidget *> buildPopupEntries(const std::vector<PopupEntry> &entries);

// A menu that opens at the pointer on a card in its own overlay layer, sized
// to its entries and kept inside the window. It has no close action of its
// own: a press outside the card, Esc, or an entry (closeEnclosingLayer) ends it.
struct AppPopUpModalMenu {
    std::function<std::vector<QWidget *>()> itemsBuilder;
    std::function<QCoro::Task<std::vector<QWidget *>>()> asyncItemsBuilder;
    QMargins insets;
    std::optional<int> maxWidth;
    bool isDoubleTap = false;

    // Opens with the card's top-left corner at the global position, over the
    // window of `context`; completes once the menu is open (after the
    // asynchronous builder, even when the trigger has gone meanwhile).
    QCoro::Task<> show(QPoint globalPosition, QWidget *context) const;
    // Makes `trigger` open the menu at the pointer on a right press, a long
    // press and, with isDoubleTap, a double click.
    void attachTo(QWidget *trigger) const;
};

// The kit's more-actions button (three dots) of journals and lists. It opens
// its menu where the pointer last pressed it; a press from the keyboard
// before any pointer press opens nothing.
class AppPopupMenu final : public QWidget {
public:
    AppPopupMenu(std::vector<PopupEntry> items, std::optional<int> maxWidth = std::nullopt,
                 QString tooltipMessage = {}, QWidget *parent = nullptr);
    QWidget *button() const { return m_button; }
    const std::vector<PopupEntry> &items() const { return m_items; }
    std::optional<QPoint> lastPointerDown() const { return m_lastPointerDown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    std::vector<PopupEntry> m_items;
    std::optional<int> m_maxWidth;
    QWidget *m_button;
    std::optional<QPoint> m_lastPointerDown;
};

} // namespace vw
