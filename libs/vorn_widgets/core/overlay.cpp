/*
 * Stacks input-blocking layers over a window. OverlayHost::of() finds or makes the one host child
 * of a window, and push() wraps the content in an OverlayLayer, sizes it, moves the focus and
 * starts the fade. A layer ends through close(), or through dismiss(), which adds the callback;
 * either way it leaves the host's list, gives the focus back and deletes itself later. Host and
 * layers are recognised by object name, and the host stays hidden while its list is empty so that
 * the window below gets its input.
 */
#include "vorn_widgets/core/overlay.h"

#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/core/paint.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vw {

namespace {

// These names are the only check made before a static_cast to OverlayHost or OverlayLayer, so no
// other widget in the window may carry them.
const char *const kHostName = "vw.overlayHost";
const char *const kLayerName = "vw.overlayLayer";

// Keeps 24 pixels free on each side: in an 800 x 600 host the content gets at most 752 x 552. The
// height is worked out again after the width is cut, because wrapped text grows taller when
// narrower, and is then capped once more.
QRect centred(const QRect &host, QWidget *content)
{
    const int margin = 24;
    QSize size = content->sizeHint().expandedTo(content->minimumSizeHint());
    size = size.boundedTo(host.size() - QSize(2 * margin, 2 * margin)).expandedTo(QSize(1, 1));
    if (content->hasHeightForWidth())
        size.setHeight(std::min(content->heightForWidth(size.width()), host.height() - 2 * margin));
    return QRect(host.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

// A widget with a focus proxy is left out because focusing it would only pass the focus on to
// another widget. Visibility is tested relative to the root, so the answer does not depend on the
// window being shown yet.
bool focusable(const QWidget *w, const QWidget *root)
{
    return w && w != root && w->isEnabled() && w->isVisibleTo(root) && (w->focusPolicy() & Qt::TabFocus)
           && !w->focusProxy();
}

} // namespace

OverlayHost *OverlayHost::of(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : mainWindow();
    if (!window)
        return nullptr;
    if (auto *existing = window->findChild<QWidget *>(QLatin1String(kHostName), Qt::FindDirectChildrenOnly))
        return static_cast<OverlayHost *>(existing);
    return new OverlayHost(window);
}

OverlayHost::OverlayHost(QWidget *window) : QWidget(window)
{
    setObjectName(QLatin1String(kHostName));
    setGeometry(window->rect());
    hide();
    // The host is a plain child in no layout, so it must watch the window to follow its size.
    window->installEventFilter(this);
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        for (const auto &layer : m_layers) {
            if (layer) {
                layer->setGeometry(rect());
                layer->relayout();
            }
        }
    }
    // Never consumes the event: the window still has to handle its own resize.
    return false;
}

// The order matters: the layer gets its size before relayout() places the content in it, and the
// focus is chosen once the content is in place and shown. With no focusable child the layer itself
// takes the focus, so that Esc still reaches it.
OverlayLayer *OverlayHost::push(QWidget *content, LayerOptions options)
{
    auto *layer = new OverlayLayer(this, content, std::move(options));
    m_layers.emplace_back(layer);
    setGeometry(parentWidget()->rect());
    show();
    raise();
    layer->setGeometry(rect());
    layer->show();
    layer->raise();
    layer->relayout();
    if (layer->m_options.takeFocus) {
        QWidget *first = nullptr;
        // The focus chain is a ring through the whole window, so the walk ends on coming back to
        // the layer and skips widgets outside it.
        for (QWidget *w = layer->nextInFocusChain(); w && w != layer; w = w->nextInFocusChain()) {
            if (layer->isAncestorOf(w) && focusable(w, layer)) {
                first = w;
                break;
            }
        }
        // A control that asked for the focus wins over the first one.
        for (QWidget *w : content->findChildren<QWidget *>()) {
            if (w->property("vw.autofocus").toBool() && focusable(w, layer)) {
                first = w;
                break;
            }
        }
        (first ? first : static_cast<QWidget *>(layer))->setFocus(Qt::PopupFocusReason);
    }
    layer->fadeIn();
    return layer;
}

// Searches from the newest layer down, passing over deleted and closed ones; null when none is
// open.
OverlayLayer *OverlayHost::top() const
{
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        if (*it && !(*it)->isClosed())
            return *it;
    }
    return nullptr;
}

// Also drops entries whose layer was destroyed without close(), as these would otherwise keep the
// host shown.
void OverlayHost::removeLayer(OverlayLayer *layer)
{
    std::erase_if(m_layers, [layer](const QPointer<OverlayLayer> &l) { return !l || l == layer; });
    if (m_layers.empty())
        hide();
}

OverlayLayer::OverlayLayer(OverlayHost *host, QWidget *content, LayerOptions options)
    : QWidget(host), m_host(host), m_content(content), m_options(std::move(options))
{
    setObjectName(QLatin1String(kLayerName));
    // Must be read here, before push() moves the focus, so that close() can give it back.
    m_previousFocus = QApplication::focusWidget();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    content->setParent(this);
    content->show();
}

bool OverlayLayer::isTop() const
{
    return m_host->top() == this;
}

void OverlayLayer::relayout()
{
    if (!m_content)
        return;
    const QRect area = rect();
    m_content->setGeometry(m_options.place ? m_options.place(area, m_content) : centred(area, m_content));
    update();
}

void OverlayLayer::fadeIn()
{
    // With animations off this is 0 and the content stays fully opaque from the start.
    const int ms = animationMs(m_options.fadeInMs);
    if (ms <= 0 || !m_content)
        return;
    auto *effect = new QGraphicsOpacityEffect(m_content);
    effect->setOpacity(0);
    // The content owns the effect from here on and deletes it when another is set. The animation
    // therefore compares the pointer with the current effect before using it.
    m_content->setGraphicsEffect(effect);
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    QPointer<QWidget> content = m_content;
    QObject::connect(animation, &QVariantAnimation::valueChanged, this, [effect, content](const QVariant &v) {
        if (content && content->graphicsEffect() == effect)
            effect->setOpacity(v.toDouble());
    });
    QObject::connect(animation, &QVariantAnimation::finished, this, [content] {
        if (content)
            content->setGraphicsEffect(nullptr);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void OverlayLayer::dismiss()
{
    if (m_closed)
        return;
    // Copied first so that the call does not depend on the layer after close(). The callback runs
    // with this layer already off the stack and the focus given back, so it can push a new layer.
    auto onDismiss = m_options.onDismiss;
    close();
    if (onDismiss)
        onDismiss();
}

void OverlayLayer::close()
{
    if (m_closed)
        return;
    // Set before anything else: hiding and focus changes can run other code, which must find this
    // layer closed, and a second close() then returns at once.
    m_closed = true;
    hide();
    m_host->removeLayer(this);
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::PopupFocusReason);
    // Deletion waits for the event loop because close() is often reached from an event handler of
    // this layer, such as a mouse press, which still has to return.
    deleteLater();
}

void OverlayLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_options.barrierColor.alpha() > 0)
        p.fillRect(rect(), m_options.barrierColor);
    // A parent paints before its children, so the shadow lies beneath the content and shows only
    // around it.
    if (m_content && m_options.elevation > 0)
        paintShadow(p, QRectF(m_content->geometry()), m_options.elevation, m_options.radius);
}

void OverlayLayer::mousePressEvent(QMouseEvent *event)
{
    // Presses the content did not take also arrive here; only those outside it dismiss.
    if (m_content && m_content->geometry().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    // Accepted even when nothing is dismissed; otherwise the press would travel on to the parent
    // widgets.
    event->accept();
    if (m_options.barrierDismissible && isTop())
        dismiss();
}

void OverlayLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_options.closeOnEscape && isTop()) {
        event->accept();
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool OverlayLayer::event(QEvent *event)
{
    // Shortcuts of the pages below must not fire while a layer is up.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            // Accepting the override makes Qt send Esc as an ordinary key press instead of firing
            // a shortcut, and keyPressEvent() can then act on it.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Collects the layer's focusable widgets afresh on each Tab and wraps at both ends. Returning true
// even with none to go to keeps Qt from looking for a target outside the layer.
bool OverlayLayer::focusNextPrevChild(bool next)
{
    std::vector<QWidget *> chain;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && focusable(w, this))
            chain.push_back(w);
    }
    if (chain.empty())
        return true;
    QWidget *current = QApplication::focusWidget();
    auto it = std::find(chain.begin(), chain.end(), current);
    // When the focus is on none of them, Tab starts at the first and Backtab at the last: with
    // three widgets, -1 + 1 gives 0, and (0 - 1 + 3) % 3 gives 2.
    std::ptrdiff_t index = it == chain.end() ? (next ? -1 : 0) : std::distance(chain.begin(), it);
    const auto size = std::ptrdiff_t(chain.size());
    index = next ? (index + 1) % size : (index - 1 + size) % size;
    chain[std::size_t(index)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The search starts at the widget itself and climbs its parents, so the innermost layer wins; a
// null widget gives null.
OverlayLayer *enclosingLayer(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String(kLayerName))
            return static_cast<OverlayLayer *>(w);
    }
    return nullptr;
}

bool closeEnclosingLayer(QWidget *widget)
{
    if (OverlayLayer *layer = enclosingLayer(widget)) {
        layer->close();
        return true;
    }
    return false;
}

} // namespace vw
