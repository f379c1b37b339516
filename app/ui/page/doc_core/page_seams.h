#pragma once

#include "ui/router/navigator.h"

namespace vw {
class Clipboard;
}

namespace vm {

class Clock;
class PageDialogs;
class PagePrint;
class TimerFactory;

// The outside effects of a page, taken from the container through its
// RouteContext. Every one is required: a missing one fails the opening of
// the page with a RouteError naming it, never a silent stand-in (a page
// without timers would save at once, a page without dialogs would answer
// nothing). The application registers the real ones at start-up; tests
// register FakeClock, FakeTimerFactory, RecordingPageDialogs, RecordingPrint
// and a clipboard of their own.
struct PageSeams {
    PageDialogs &dialogs;
    PagePrint &print;
    vw::Clipboard &clipboard;
    const Clock &clock;
    TimerFactory &timers;

    static PageSeams of(const RouteContext &context);
    static PageSeams of(const Services &services);
};

} // namespace vm
