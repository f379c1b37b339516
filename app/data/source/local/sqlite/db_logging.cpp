/*
 * Defines the logging categories that database and migration code write to.
 */
#include "data/source/local/sqlite/db_logging.h"

namespace vm::db {

Q_LOGGING_CATEGORY(lcDatabase, "vellmora.db")
Q_LOGGING_CATEGORY(lcMigration, "vellmora.db.migration")

} // namespace vm::db
