#pragma once
// The schema of version 57: every table and index in creation order.

#include "data/source/local/sqlite/schema_entity.h"

#include <span>

namespace vm::db {

inline constexpr int kSchemaVersion57 = 57;

std::span<const SchemaEntity> schemaV57Entities();

} // namespace vm::db

namespace vm::db {

// A delete in `parent` deletes the rows of `child` whose `column` names it.
// SQLite performs these cascades itself (foreign keys are on); the list tells
// which tables a delete may touch.
struct DeleteRule {
    std::string_view parent;
    std::string_view child;
    std::string_view column;
};

inline constexpr DeleteRule kV57DeleteRules[] = {
    {"doc_new_outcome", "doc_fgis_mercury", "outcome_id"},
    {"doc_new_hreestr_reis", "doc_mod_hreestrreis_set_dreestr", "hreestr_reis_local_id"},
    {"doc_new_dreestr", "doc_mod_hreestrreis_set_dreestr", "dreestr_local_id"},
    {"doc_new_prod_income", "doc_mod_prod_income_set_dreestr", "doc_local_id"},
    {"doc_new_dreestr", "doc_mod_prod_income_set_dreestr", "dreestr_local_id"},
    {"doc_new_inmove", "doc_mod_inmove_set_dreestr", "doc_local_id"},
    {"doc_new_dreestr", "doc_mod_inmove_set_dreestr", "dreestr_local_id"},
};

} // namespace vm::db
