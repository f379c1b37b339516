#pragma once

#include "utils/zone/unhandled_error.h"

#include <QCoro/QCoroTask>

namespace vm {

// Lets a started task run on with nobody waiting for it (a timer's work, a
// send the page does not wait for). Its failure goes to the process's
// handler of unhandled errors instead of vanishing.
inline QCoro::Task<> runDetached(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
}

} // namespace vm
