#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

namespace vw {

class OverlayLayer;

struct LayerOptions {
    // A press outside the content dismisses the layer.
    bool barrierDismissible = true;
    QColor barrierColor = Qt::transparent;
    bool closeOnEscape = true;
    // Where the content goes within the host's rectangle; default: centred at
    // its size hint, kept inside the window.
    std::function<QRect(const QRect &host, QWidget *content)> place;
    // Told when the barrier or Esc dismissed the layer (not on close()).
    std::function<void()> onDismiss;
    // The raised look drawn around the content.
    qreal elevation = 0;
    qreal radius = 4;
    int fadeInMs = 150;
    // The content takes the focus (its first focusable child); off for a
    // drop-down list whose field keeps typing.
    bool takeFocus = true;
};

// The one layer of overlays over a window: dialogs, popup menus and drop-down
// lists stack here, above every page. Only the top layer takes input: its
// barrier covers the window, Esc dismisses it and Tab stays inside it.
class OverlayHost final : public QWidget {
public:
    // The host of the window of `widget` (created on first use); with no
    // widget, that of the main window (vw::setMainWindow). Null when neither exists.
    static OverlayHost *of(QWidget *widget);

    // Puts the content on a new top layer; the layer takes ownership.
    OverlayLayer *push(QWidget *content, LayerOptions options = {});
    OverlayLayer *top() const;
    int count() const { return int(m_layers.size()); }
    const std::vector<QPointer<OverlayLayer>> &layers() const { return m_layers; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OverlayHost(QWidget *window);
    friend class OverlayLayer;
    void removeLayer(OverlayLayer *layer);

    std::vector<QPointer<OverlayLayer>> m_layers;
};

// One layer: a barrier over the whole window and its content on it.
class OverlayLayer final : public QWidget {
public:
    QWidget *content() const { return m_content; }
    OverlayHost *host() const { return m_host; }
    bool isTop() const;

    // Barrier or Esc: onDismiss, then the layer goes.
    void dismiss();
    // The layer goes without onDismiss.
    void close();
    // Places the content again (its size changed).
    void relayout();
    bool isClosed() const { return m_closed; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;

private:
    friend class OverlayHost;
    OverlayLayer(OverlayHost *host, QWidget *content, LayerOptions options);
    void fadeIn();

    OverlayHost *m_host;
    QPointer<QWidget> m_content;
    LayerOptions m_options;
    QPointer<QWidget> m_previousFocus;
    bool m_closed = false;
};

// Closes the overlay layer that holds `widget` (an entry of a popup menu
// ending its menu); false when it is on no layer.
bool closeEnclosingLayer(QWidget *widget);
OverlayLayer *enclosingLayer(QWidget *widget);

} // namespace vw
