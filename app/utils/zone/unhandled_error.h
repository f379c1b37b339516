#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace vm {

// Thrown into a page's coroutine that resumes after its page has closed: the
// quiet end of that coroutine, not a failure. Whoever catches it last (the
// page's own spawn, a button's action, a detached task) drops it, so a view
// may start a page's task any of these ways. It is not a std::exception, so a
// page's `catch (const std::exception &)` lets it pass.
struct PageClosed {};

// The process's last line for failures that nothing else handles (detached
// asynchronous tasks, answers of worker threads). The start-up installs the
// application log's handler; until then such failures are written to the
// "vellmora.shell.zone" category. A PageClosed is dropped before either.
// Call on the user-interface thread.
using UnhandledErrorHandler = std::function<void(std::exception_ptr error, const QString &stackTrace)>;

void setUnhandledErrorHandler(UnhandledErrorHandler handler);
void reportUnhandledError(std::exception_ptr error, const QString &stackTrace = {});

} // namespace vm
