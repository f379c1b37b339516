#pragma once

#include <QWidget>

#include <functional>

namespace vw {

// A plain area that reacts to a click with a light veil: chips, menu
// entries, anything drawn of other controls that must be pressable. With
// `raised` it draws itself as a small card.
class TapArea final : public QWidget {
public:
    explicit TapArea(std::function<void()> onTap, bool raised = false, QWidget *parent = nullptr);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    void setHighlight(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_raised;
    bool m_hover = false;
    QColor m_highlight;
};

} // namespace vw
