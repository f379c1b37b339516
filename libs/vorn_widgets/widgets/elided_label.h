#pragma once

#include <QLabel>

namespace vw {

// One line of text cut with an ellipsis when it does not fit; the whole text
// stays in the tooltip. `fade` draws the end fading out instead of an ellipsis.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }
    void setFade(bool fade);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateElided();
    QString m_full;
    bool m_fade = false;
};

} // namespace vw
