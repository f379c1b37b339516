#pragma once

#include <QAbstractButton>

#include <functional>

namespace vw {

// A tick box: the box outline, ticked or not, in the theme's primary colour
// (grey while it cannot be changed). The value is the caller's; a click or
// Space asks for the other value through onChanged, and the caller sets it.
class AppTickBox final : public QAbstractButton {
public:
    struct Setup {
        bool value = false;
        bool enabled = true;
        std::function<void(bool)> onChanged;
    };
    explicit AppTickBox(Setup setup, QWidget *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    void setChangeable(bool changeable);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Setup m_setup;
    bool m_value = false;
};

} // namespace vw
