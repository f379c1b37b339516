#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace vm {

// The process's last line for failures that nothing else handles (detached
// asynchronous tasks, answers of worker threads). The start-up installs the
// application log's handler; until then such failures are written to the
// "vellmora.shell.zone" category. Call on the user-interface thread.
using UnhandledErrorHandler = std::function<void(std::exception_ptr error, const QString &stackTrace)>;

void setUnhandledErrorHandler(UnhandledErrorHandler handler);
void reportUnhandledError(std::exception_ptr error, const QString &stackTrace = {});

} // namespace vm
