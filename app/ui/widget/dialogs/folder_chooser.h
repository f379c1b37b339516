#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace vm {

// Asks for a folder in a window of its own, without a nested event loop;
// none when cancelled.
QCoro::Task<std::optional<QString>> chooseFolderDialog(QString title, QString start = {});

} // namespace vm
