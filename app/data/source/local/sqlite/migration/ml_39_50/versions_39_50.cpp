#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/db_logging.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"

// Schema versions 39 to 50, each as its changes against the version before,
// and the steps that bring a file from one to the next. Frozen: a later
// change of the schema never edits this file. Every column added here has
// the definition and the place that the current schema gives it.

namespace vm::db {

// Named, not anonymous: the build joins several files into one unit.
namespace v39_50 {

using enum ValueType;

// Version 43 requires a ticket's driver. A file holding tickets without one
// keeps its ticket table as it is (every ticket stays; the table only keeps
// accepting an empty driver) and the upgrade goes on: losing tickets or
// refusing the file would be worse than a table looser than the current one.
void rebuildTicketsNamingTheirDriver(StepContext &context)
{
    SqliteConnection &conn = context.migrator.connection();
    const qint64 withoutDriver =
        std::get<qint64>(conn.scalar("SELECT count(*) FROM \"doc_new_hreestr_ticket\" WHERE \"driver\" IS NULL"));
    if (withoutDriver > 0) {
        qCWarning(lcMigration).noquote()
            << QStringLiteral("Миграция БД на 43: таблица doc_new_hreestr_ticket оставлена в прежнем виде, талонов без "
                              "водителя: %1")
                   .arg(withoutDriver);
        return;
    }
    context.migrator.rebuildTable(context.schema.table("doc_new_hreestr_ticket").decl());
}

// 39: the full box list, shaped like the box table.
constexpr SchemaChange kV39[] = {
    change::addTableLike("colls_full_box_list", "colls_boxes", "colls_boxes"),
};

// 40: material sorts, container groups of harvest trips, yearly document numbering,
// the address of a site and the weighing point of a trip.
constexpr ColumnDecl kCollsMaterialSortListColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"name", "name", Text, "NOT NULL"},
    {"ks_id", "ksId", Int, ""},
    {"crop_id", "cropId", Int, ""},
};
constexpr TableDecl kCollsMaterialSortList{"colls_material_sort_list", kCollsMaterialSortListColumns, {}, {}};

constexpr ColumnDecl kDocHreestrConGroupsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"parent_local_id", "parentLocalId", Int, "NOT NULL"},
    {"field_id", "fieldId", Int, ""},
    {"harv_lot_id", "harvLotId", Int, ""},
    {"sort_id", "sortId", Int, ""},
    {"type_id", "typeId", Int, "NOT NULL"},
    {"count", "count", Int, "NOT NULL"},
    {"brutto", "brutto", Real, ""},
    {"netto", "netto", Real, ""},
    {"purt_number", "purtNumber", Int, ""},
    {"error", "error", Text, ""},
    {"sign_del", "signDel", Int, "NOT NULL"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kDocHreestrConGroups{"doc_hreestr_con_groups", kDocHreestrConGroupsColumns, {}, {}};
constexpr SchemaChange kV40[] = {
    change::addTable(kCollsMaterialSortList, "colls_materials"),
    change::addTable(kDocHreestrConGroups, "ix_doc_hreestr_boxes_pid_local"),
    change::addIndex("ix_doc_hreestr_con_groups_pid_local", "doc_hreestr_con_groups",
                     "CREATE INDEX IF NOT EXISTS ix_doc_hreestr_con_groups_pid_local ON doc_hreestr_con_groups "
                     "(parent_local_id)"),
    change::addColumn("colls_materials", "is_from_field", {"sort_id", "sortId", Int, ""}),
    change::addColumn("colls_w_points", "use_lots", {"address", "address", Text, ""}),
    change::addColumn("doc_new_hreestr_reis", "sign_del", {"wp_id", "wpId", Int, ""}),
    change::addColumn("sys_docnum_reserve", "max", {"year", "year", Int, ""}),
    change::addColumn("sys_docnum_cursor", "cur", {"year", "year", Int, ""}),
    change::addColumn("colls_docs", "unit_id", {"sign_yearly", "signYearly", Int, "NOT NULL DEFAULT 0"}),
};

// 41: a ticket gets its number as text and loses its trip's server id and the
// local ids of its drivers.
constexpr SchemaChange kV41[] = {
    change::dropColumn("doc_new_hreestr_ticket", "pid"),
    change::dropColumn("doc_new_hreestr_ticket", "driver_local"),
    change::dropColumn("doc_new_hreestr_ticket", "b_driver_local"),
    change::addColumn("doc_new_hreestr_ticket", "talon_numb", {"talon_numb_new", "talonNumbNew", Text, ""}),
};

// 42: how the gross and tare weights were taken (0 by hand, 1 from the scale).
constexpr SchemaChange kV42[] = {
    change::addColumn("doc_new_hreestr_reis", "brutto", {"brutto_input_type", "bruttoInputType", Int, ""}),
    change::addColumn("doc_new_hreestr_reis", "tara", {"tara_input_type", "taraInputType", Int, ""}),
    change::addColumn("doc_new_inmove", "brutto", {"brutto_input_type", "bruttoInputType", Int, ""}),
    change::addColumn("doc_new_inmove", "tara", {"tara_input_type", "taraInputType", Int, ""}),
    change::addColumn("doc_new_prod_income", "brutto", {"brutto_input_type", "bruttoInputType", Int, ""}),
    change::addColumn("doc_new_prod_income", "tara", {"tara_input_type", "taraInputType", Int, ""}),
    change::addColumn("doc_new_outcome", "brutto", {"brutto_input_type", "bruttoInputType", Int, ""}),
    change::addColumn("doc_new_outcome", "tara", {"tara_input_type", "taraInputType", Int, ""}),
    change::addColumn("doc_new_tara_weight_jurn", "wval", {"weight_input_type", "weightInputType", Int, ""}),
};

// 43: a ticket names its driver; its other links and weights may be empty.
constexpr SchemaChange kV43[] = {
    change::redefineColumn("doc_new_hreestr_ticket", {"pid_local", "pidLocal", Int, ""}),
    change::redefineColumn("doc_new_hreestr_ticket", {"field_id", "fieldId", Int, ""}),
    change::redefineColumn("doc_new_hreestr_ticket", {"tech_id", "techId", Int, ""}),
    change::redefineColumn("doc_new_hreestr_ticket", {"driver", "driver", Int, "NOT NULL"}),
    change::redefineColumn("doc_new_hreestr_ticket", {"bunker_fill", "bunkerFill", Real, ""}),
    change::redefineColumn("doc_new_hreestr_ticket", {"culc_weight", "culcWeight", Real, ""}),
    change::redefineColumn("doc_new_hreestr_ticket", {"talon_numb", "talonNumb", Int, ""}),
};

// 44: documents that switch to box accounting.
constexpr SchemaChange kV44[] = {
    change::addColumn("doc_new_hreestr_reis", "wp_id", {"switch_to_box", "switchToBox", Int, "NOT NULL DEFAULT 0"}),
    change::addColumn("doc_new_inmove", "sign_del", {"switch_to_box", "switchToBox", Int, "NOT NULL DEFAULT 0"}),
    change::addColumn("doc_new_prod_income", "sign_del", {"switch_to_box", "switchToBox", Int, "NOT NULL DEFAULT 0"}),
};

// 45: an outcome's material by the state standard.
constexpr SchemaChange kV45[] = {
    change::addColumn("doc_new_outcome", "material", {"material_is_gost", "materialIsGost", Int, "NOT NULL DEFAULT 0"}),
};

// 46: how the vehicle, the trailer and the driver were entered.
constexpr SchemaChange kV46[] = {
    change::addColumn("doc_new_tara_weight_jurn", "transport", {"transport_input_type", "transportInputType", Int, ""}),
    change::addColumn("doc_new_tara_weight_jurn", "trailer", {"trailer_input_type", "trailerInputType", Int, ""}),
    change::addColumn("doc_new_tara_weight_jurn", "driver", {"driver_input_type", "driverInputType", Int, ""}),
    change::addColumn("doc_new_hreestr_reis", "transport", {"transport_input_type", "transportInputType", Int, ""}),
    change::addColumn("doc_new_hreestr_reis", "trailer", {"trailer_input_type", "trailerInputType", Int, ""}),
    change::addColumn("doc_new_hreestr_reis", "driver", {"driver_input_type", "driverInputType", Int, ""}),
    change::addColumn("doc_new_inmove", "transport", {"transport_input_type", "transportInputType", Int, ""}),
    change::addColumn("doc_new_inmove", "trailer", {"trailer_input_type", "trailerInputType", Int, ""}),
    change::addColumn("doc_new_inmove", "driver", {"driver_input_type", "driverInputType", Int, ""}),
    change::addColumn("doc_new_prod_income", "transport", {"transport_input_type", "transportInputType", Int, ""}),
    change::addColumn("doc_new_prod_income", "trailer", {"trailer_input_type", "trailerInputType", Int, ""}),
    change::addColumn("doc_new_prod_income", "driver", {"driver_input_type", "driverInputType", Int, ""}),
    change::addColumn("doc_new_outcome", "transport", {"transport_input_type", "transportInputType", Int, ""}),
    change::addColumn("doc_new_outcome", "trailer", {"trailer_input_type", "trailerInputType", Int, ""}),
    change::addColumn("doc_new_outcome", "driver", {"driver_input_type", "driverInputType", Int, ""}),
};

// 47: the sort of a harvest lot.
constexpr SchemaChange kV47[] = {
    change::addColumn("colls_harv_lots", "material_id", {"sort_id", "sortId", Int, ""}),
};

// 48: an outcome no longer names its task by server id; change-log entries keep a stack trace.
constexpr SchemaChange kV48[] = {
    change::dropColumn("doc_new_outcome", "task_id"),
    change::addColumn("doc_change_log", "new_doc_json", {"stack_trace", "stackTrace", Text, ""}),
};

// 49: a comment on a weight and who changed it.
constexpr SchemaChange kV49[] = {
    change::addColumn("doc_new_hreestr_reis", "switch_to_box", {"weight_comment", "weightComment", Text, ""}),
    change::addColumn("doc_new_hreestr_reis", "weight_comment",
                      {"ch_user_weight_comment_id", "chUserWeightCommentId", Int, ""}),
    change::addColumn("doc_new_inmove", "lock_date", {"weight_comment", "weightComment", Text, ""}),
    change::addColumn("doc_new_inmove", "weight_comment",
                      {"ch_user_weight_comment_id", "chUserWeightCommentId", Int, ""}),
    change::addColumn("doc_new_prod_income", "switch_to_box", {"weight_comment", "weightComment", Text, ""}),
    change::addColumn("doc_new_prod_income", "weight_comment",
                      {"ch_user_weight_comment_id", "chUserWeightCommentId", Int, ""}),
    change::addColumn("doc_new_outcome", "error", {"weight_comment", "weightComment", Text, ""}),
    change::addColumn("doc_new_outcome", "weight_comment",
                      {"ch_user_weight_comment_id", "chUserWeightCommentId", Int, ""}),
};

// 50: an overloaded outcome.
constexpr SchemaChange kV50[] = {
    change::addColumn("doc_new_outcome", "overload_local_id", {"is_overloaded", "isOverloaded", Int, ""}),
};

constexpr SchemaVersionDecl kVersions[] = {
    {39, kV39}, {40, kV40}, {41, kV41}, {42, kV42}, {43, kV43}, {44, kV44},
    {45, kV45}, {46, kV46}, {47, kV47}, {48, kV48}, {49, kV49}, {50, kV50},
};

// The steps add only what the file lacks and fail the upgrade on anything
// else. (They used to catch every error and carry on, leaving a file short of
// the columns after the first one that failed.)
constexpr StepOp kStep39[] = {op::createTable("colls_full_box_list")};
constexpr StepOp kStep40[] = {
    op::addColumnIfMissing("colls_materials", "sort_id"),
    op::createTable("colls_material_sort_list"),
    op::createTable("doc_hreestr_con_groups"),
    // Version 40 lists this index but its step never made it; a new file has it.
    op::createIndex("ix_doc_hreestr_con_groups_pid_local"),
    op::addColumnIfMissing("colls_w_points", "address"),
    op::addColumnIfMissing("doc_new_hreestr_reis", "wp_id"),
    op::addColumnIfMissing("sys_docnum_reserve", "year"),
    op::addColumnIfMissing("sys_docnum_cursor", "year"),
    op::addColumnIfMissing("colls_docs", "sign_yearly"),
};
// The ticket table in its version-41 form; the text number starts empty. The
// rebuild keeps every ticket under its id, the table's counter and its index.
constexpr StepOp kStep41[] = {op::rebuild("doc_new_hreestr_ticket", "talon_numb_new", "NULL")};
constexpr StepOp kStep42[] = {
    op::addColumnIfMissing("doc_new_hreestr_reis", "brutto_input_type"),
    op::addColumnIfMissing("doc_new_hreestr_reis", "tara_input_type"),
    op::addColumnIfMissing("doc_new_inmove", "brutto_input_type"),
    op::addColumnIfMissing("doc_new_inmove", "tara_input_type"),
    op::addColumnIfMissing("doc_new_prod_income", "brutto_input_type"),
    op::addColumnIfMissing("doc_new_prod_income", "tara_input_type"),
    op::addColumnIfMissing("doc_new_outcome", "brutto_input_type"),
    op::addColumnIfMissing("doc_new_outcome", "tara_input_type"),
    op::addColumnIfMissing("doc_new_tara_weight_jurn", "weight_input_type"),
};
constexpr StepOp kStep43[] = {op::custom(rebuildTicketsNamingTheirDriver)};
constexpr StepOp kStep44[] = {
    op::addColumnIfMissing("doc_new_hreestr_reis", "switch_to_box"),
    op::addColumnIfMissing("doc_new_inmove", "switch_to_box"),
    op::addColumnIfMissing("doc_new_prod_income", "switch_to_box"),
};
constexpr StepOp kStep45[] = {op::addColumnIfMissing("doc_new_outcome", "material_is_gost")};
constexpr StepOp kStep46[] = {
    op::addColumnIfMissing("doc_new_tara_weight_jurn", "transport_input_type"),
    op::addColumnIfMissing("doc_new_tara_weight_jurn", "trailer_input_type"),
    op::addColumnIfMissing("doc_new_tara_weight_jurn", "driver_input_type"),
    op::addColumnIfMissing("doc_new_hreestr_reis", "transport_input_type"),
    op::addColumnIfMissing("doc_new_hreestr_reis", "trailer_input_type"),
    op::addColumnIfMissing("doc_new_hreestr_reis", "driver_input_type"),
    op::addColumnIfMissing("doc_new_inmove", "transport_input_type"),
    op::addColumnIfMissing("doc_new_inmove", "trailer_input_type"),
    op::addColumnIfMissing("doc_new_inmove", "driver_input_type"),
    op::addColumnIfMissing("doc_new_prod_income", "transport_input_type"),
    op::addColumnIfMissing("doc_new_prod_income", "trailer_input_type"),
    op::addColumnIfMissing("doc_new_prod_income", "driver_input_type"),
    op::addColumnIfMissing("doc_new_outcome", "transport_input_type"),
    op::addColumnIfMissing("doc_new_outcome", "trailer_input_type"),
    op::addColumnIfMissing("doc_new_outcome", "driver_input_type"),
};
constexpr StepOp kStep47[] = {op::addColumnIfMissing("colls_harv_lots", "sort_id")};
constexpr StepOp kStep48[] = {
    op::dropColumnIfPresent("doc_new_outcome", "task_id"),
    op::addColumnIfMissing("doc_change_log", "stack_trace"),
};
constexpr StepOp kStep49[] = {
    op::addColumnIfMissing("doc_new_hreestr_reis", "weight_comment"),
    op::addColumnIfMissing("doc_new_hreestr_reis", "ch_user_weight_comment_id"),
    op::addColumnIfMissing("doc_new_inmove", "weight_comment"),
    op::addColumnIfMissing("doc_new_inmove", "ch_user_weight_comment_id"),
    op::addColumnIfMissing("doc_new_prod_income", "weight_comment"),
    op::addColumnIfMissing("doc_new_prod_income", "ch_user_weight_comment_id"),
    op::addColumnIfMissing("doc_new_outcome", "weight_comment"),
    op::addColumnIfMissing("doc_new_outcome", "ch_user_weight_comment_id"),
};
constexpr StepOp kStep50[] = {op::addColumnIfMissing("doc_new_outcome", "is_overloaded")};

constexpr ScriptedStep kSteps[] = {
    {39, kStep39}, {40, kStep40}, {41, kStep41}, {42, kStep42}, {43, kStep43}, {44, kStep44},
    {45, kStep45}, {46, kStep46}, {47, kStep47}, {48, kStep48}, {49, kStep49}, {50, kStep50},
};

} // namespace v39_50

std::span<const SchemaVersionDecl> schemaVersions39To50() { return v39_50::kVersions; }

void addMigrationSteps39To50(MigrationSteps &steps) { addScriptedSteps(steps, v39_50::kSteps); }

} // namespace vm::db
