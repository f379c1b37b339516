/*
 * Declares the logging categories so that several source files share them.
 */
#pragma once

#include <QLoggingCategory>

namespace vm::db {

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
Q_DECLARE_LOGGING_CATEGORY(lcMigration)

} // namespace vm::db
