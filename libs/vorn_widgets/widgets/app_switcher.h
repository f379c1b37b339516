#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <array>
#include <functional>

class QVariantAnimation;

namespace vw {

// A two-way switch: two labels with an arrow between them and a green bar
// under the active one. The side is the caller's observable (0 the first,
// anything else the second); a click turns it into |value - 1|.
class AppSwitcher final : public QWidget {
public:
    struct Setup {
        vm::Obs<int> *value = nullptr;
        std::array<QString, 2> labels;
        std::array<qreal, 2> widths{0.5, 0.5};   // share of the track under each label
        std::function<void(int)> onChanged;
    };
    explicit AppSwitcher(Setup setup, QWidget *parent = nullptr);

    // Where the bar stands now, as a share of the track: [left, right].
    std::pair<qreal, qreal> barSpan() const { return {m_barLeft, m_barRight}; }
    void setLabels(std::array<QString, 2> labels);
    const std::array<QString, 2> &labels() const { return m_setup.labels; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::pair<qreal, qreal> target() const;
    void follow();

    Setup m_setup;
    qreal m_barLeft = 0;
    qreal m_barRight = 0;
    QVariantAnimation *m_animation = nullptr;
    vm::Subscription m_subscription;
};

} // namespace vw
