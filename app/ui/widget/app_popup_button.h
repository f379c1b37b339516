#pragma once

#include "vorn_widgets/widgets/app_popup_menu.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace vm {

// Turns any control into the trigger of a popup menu (the weighing-zone
// caption, the user's name): a click opens the menu where the pointer went down.
class AppPopupButton final : public QWidget {
public:
    AppPopupButton(QWidget *child, std::vector<vw::PopupEntry> items, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }
    const std::vector<vw::PopupEntry> &items() const { return m_items; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWidget *m_child;
    std::vector<vw::PopupEntry> m_items;
    std::optional<QPoint> m_lastPointerDown;
    bool m_hover = false;
};

} // namespace vm
