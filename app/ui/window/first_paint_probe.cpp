/*
 * Reports two start-up moments, each once. For the first paint, an application-wide event filter
 * waits for the named widget, removes itself and reports from the event loop. For the sign-in
 * card, a process-wide slot holds one callback until the page reports.
 */
#include "ui/window/first_paint_probe.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace vm {

namespace {

class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QString objectName, std::function<void(const QSize &)> painted)
        : m_objectName(std::move(objectName)), m_painted(std::move(painted))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the events of every object in the application, so the cheap type test
        // comes before the name comparison.
        if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType()
            || watched->objectName() != m_objectName)
            return false;
        m_seen = true;
        qApp->removeEventFilter(this);
        // The paint event is being delivered now: the report waits until the
        // whole paint (children, the window's flush) is done.
        QPointer<QWidget> widget = static_cast<QWidget *>(watched);
        // The widget may be destroyed before this runs; the size reported is then an invalid
        // QSize.
        QTimer::singleShot(0, this, [this, widget] {
            const QSize size = widget ? widget->window()->size() : QSize();
            const auto painted = std::move(m_painted);
            deleteLater();
            painted(size);
        });
        return false;
    }

private:
    QString m_objectName;
    std::function<void(const QSize &)> m_painted;
    bool m_seen = false;
};

} // namespace

namespace {
std::function<void(int)> &signInUsableWatch()
{
    static std::function<void(int)> watch;
    return watch;
}
} // namespace

void watchSignInUsable(std::function<void(int animationMs)> usable)
{
    signInUsableWatch() = std::move(usable);
}

void reportSignInUsable(int animationMs)
{
    // The slot is emptied before the call, so a second report finds nothing and the callback may
    // set a new watch.
    if (auto usable = std::exchange(signInUsableWatch(), {}))
        usable(animationMs);
}

void watchFirstPaint(const QString &objectName, std::function<void(const QSize &windowSize)> painted)
{
    auto *watch = new FirstPaintWatch(objectName, std::move(painted));
    // The application owns the watch in case the paint never comes.
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
}

} // namespace vm
