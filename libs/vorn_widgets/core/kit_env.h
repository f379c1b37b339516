#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace vm {
class Clock;
class TimerFactory;
}

class QWidget;

// What the kit takes from the program around it. Each has a working default;
// the application and the tests replace them once, at their start.
namespace vw {

// Timers of the kit's controls (search delays, blinking). Default: Qt timers.
vm::TimerFactory &timerFactory();
void setTimerFactory(vm::TimerFactory *factory);   // nullptr: back to the default

// The time of day of the kit (wheel paging). Default: the system clock.
const vm::Clock &clock();
void setClock(const vm::Clock *clock);   // nullptr: back to the default

// Every kit animation takes its duration from here; 0 when animations are off
// (the tests switch them off so that every change is final at once).
int animationMs(int ms);
void setAnimationsEnabled(bool enabled);
bool animationsEnabled();

// Failures that leave a kit callback (an asynchronous button action, say) go
// here. Default: the "vellmora.kit" logging category.
using ErrorSink = std::function<void(std::exception_ptr error)>;
void setUnhandledErrorSink(ErrorSink sink);
void reportUnhandled(std::exception_ptr error);

// Plain-text clipboard. Default: the system clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};
Clipboard &clipboard();
void setClipboard(Clipboard *clipboard);   // nullptr: back to the default

// The window that dialogs opened without a widget of their own (an error
// shown by a controller) appear over: the application's main window.
void setMainWindow(QWidget *window);
QWidget *mainWindow();

} // namespace vw
