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
    // Shorter forms of the text, longest first, shown in turn when the one
    // before does not fit; the last one is cut only when even it does not fit
    // the label's minimum. The tooltip gives the whole text.
    void setShortForms(const QStringList &forms);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateElided();
    QString m_full;
    QStringList m_shortForms;
    bool m_fade = false;
};

} // namespace vw
