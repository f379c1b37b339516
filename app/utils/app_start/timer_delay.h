#pragma once

#include "utils/clock.h"

#include <QCoro/QCoroTask>

namespace vm {

// Waits `ms` on the given timers (fake ones in tests) without blocking the
// event loop. The waiting coroutine resumes from the event loop, after the
// timer's own callback has returned.
QCoro::Task<> delayMs(TimerFactory &timers, int ms);

} // namespace vm
