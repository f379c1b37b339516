/*
 * Keeps what the kit takes from its surroundings in one process-wide record. The getters for
 * timers, clock and clipboard return the replacement when one is set and the built-in default
 * otherwise. Those replacements are plain pointers that are not deleted here, so they must outlive
 * their use or be reset with nullptr first.
 */
#include "vorn_widgets/core/kit_env.h"

#include "utils/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

namespace vw {

namespace {

Q_LOGGING_CATEGORY(lcKit, "vellmora.kit")

struct Env {
    vm::QtTimerFactory qtTimers;
    vm::TimerFactory *timers = nullptr;
    vm::SystemClock systemClock;
    const vm::Clock *clock = nullptr;
    bool animations = true;
    ErrorSink sink;
    Clipboard *clipboard = nullptr;
    // Turns null by itself when the window is destroyed, and mainWindow() then returns null.
    QPointer<QWidget> mainWindow;
};

// The record is built on the first call, so a setter also works from another file's static
// initialiser.
Env &env()
{
    static Env e;
    return e;
}

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString &text) override
    {
        if (auto *board = QGuiApplication::clipboard())
            board->setText(text);
    }
    QString text() const override
    {
        auto *board = QGuiApplication::clipboard();
        return board ? board->text() : QString();
    }
};

} // namespace

vm::TimerFactory &timerFactory()
{
    return env().timers ? *env().timers : env().qtTimers;
}

void setTimerFactory(vm::TimerFactory *factory)
{
    env().timers = factory;
}

const vm::Clock &clock()
{
    return env().clock ? *env().clock : env().systemClock;
}

void setClock(const vm::Clock *clock)
{
    env().clock = clock;
}

int animationMs(int ms)
{
    return env().animations ? ms : 0;
}

void setAnimationsEnabled(bool enabled)
{
    env().animations = enabled;
}

bool animationsEnabled()
{
    return env().animations;
}

void setUnhandledErrorSink(ErrorSink sink)
{
    env().sink = std::move(sink);
}

void reportUnhandled(std::exception_ptr error)
{
    if (env().sink) {
        env().sink(error);
        return;
    }
    // Rethrowing is how the type behind the pointer is found. The error must not be null, since
    // rethrow_exception has no defined behaviour for that.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCCritical(lcKit) << "unhandled error:" << e.what();
    } catch (...) {
        qCCritical(lcKit) << "unhandled error of an unknown kind";
    }
}

Clipboard &clipboard()
{
    static SystemClipboard system;
    return env().clipboard ? *env().clipboard : system;
}

void setClipboard(Clipboard *clipboard)
{
    env().clipboard = clipboard;
}

void setMainWindow(QWidget *window)
{
    env().mainWindow = window;
}

QWidget *mainWindow()
{
    return env().mainWindow;
}

} // namespace vw
