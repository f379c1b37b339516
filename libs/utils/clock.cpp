/*
 * Supplies the computer's start id and timers that run on Qt's event loop.
 */
#include "utils/clock.h"

#include "utils/boot_id.h"

#include <QTimer>

namespace vm {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer(bool singleShot, std::function<void()> onTimeout)
    {
        m_timer.setSingleShot(singleShot);
        m_timer.setTimerType(Qt::PreciseTimer);
        // The timer is also the context object, so the callback runs in its thread and is
        // disconnected when it is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(onTimeout));
    }
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

// The id is looked up once; a failed lookup becomes an empty array and is kept as well.
QByteArray SystemClock::bootId() const
{
    // One start of the computer lasts the whole run.
    static const QByteArray id = vm::bootId().value_or(QByteArray());
    return id;
}

std::unique_ptr<Timer> QtTimerFactory::create(bool singleShot, std::function<void()> onTimeout)
{
    return std::make_unique<QtTimer>(singleShot, std::move(onTimeout));
}

} // namespace vm
