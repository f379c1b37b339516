/*
 * Checks the frozen schema history against fixed facts about single versions and against the live
 * definitions of the current schema. Each test materialises the versions it needs and looks at
 * their entities, columns, generated SQL or cascade rules, so no state is shared and the order of
 * tests does not matter. The expected names, counts and places are written out by hand: a change
 * to an old version's description fails here, and so does a change to the live tables that the
 * history does not repeat.
 */
#include "data/source/local/sqlite/migration/ml_57/schema_v57.h"
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/schema_history.h"
#include "data/source/local/sqlite/table_engine.h"

#include <gtest/gtest.h>

#include <string>

namespace vm::test {
namespace {

using db::FrozenSchema;
using db::materialiseSchema;

// Positions count from 1 in creation order, so position 19 reads index 18. The position must lie
// between 1 and the number of entities, as it is not checked.
std::string at(const FrozenSchema &s, int position)
{
    return std::string(s.entities()[std::size_t(position - 1)].name);
}

// Also counted from 1. An unknown column has a negative index and so gives 0 or less, which cannot
// equal an expected place.
int positionOf(const FrozenSchema::Entity &table, std::string_view column)
{
    return table.decl().indexOf(column) + 1;
}

TEST(SchemaHistoryTest, everyTable_keysOnItsFirstColumnId)
{
    // Both ends are included, so a newly frozen version is covered as soon as the last version
    // number moves.
    for (int v = db::firstFrozenVersion(); v <= db::lastFrozenVersion(); ++v) {
        const FrozenSchema s = materialiseSchema(v);
        EXPECT_EQ(s.version(), v);
        for (const FrozenSchema::Entity &e : s.entities()) {
            // front() needs at least one column, so index entities are passed over.
            if (e.isTable()) {
                EXPECT_EQ(e.columns.front().sqlName, "id") << v << ' ' << e.name;
            }
        }
    }
}

// Version 35 never had a frozen schema: its step took the three columns from
// the live tables, whose definitions every later version repeats.
TEST(SchemaHistoryTest, columnsOfVersion35_areThoseOfTheLiveTables)
{
    // Compares the three columns at 35 with the live tables and makes sure that 34 lacks them,
    // which shows that they enter the history at exactly this version.
    const FrozenSchema v35 = materialiseSchema(35);
    const FrozenSchema v34 = materialiseSchema(34);
    const std::pair<std::string_view, std::string_view> added[] = {
        {"doc_new_hreestr_reis", "barcode"}, {"doc_new_outcome", "barcode"}, {"doc_outcome_task", "lock_date"}};
    for (const auto &[table, column] : added) {
        // A negative index means that the column is not there.
        EXPECT_LT(v34.table(table).decl().indexOf(column), 0);
        const db::ColumnDecl &frozen = v35.table(table).column(column);
        // Points into the live entity list and stays null when no entity has this name; the
        // assertion after the loop stops the test before it is used.
        const db::SchemaEntity *live = nullptr;
        for (const db::SchemaEntity &e : db::schemaV57Entities())
            if (e.sqlName == table)
                live = &e;
        ASSERT_NE(live, nullptr);
        const db::ColumnDecl &current = live->table->columns[std::size_t(live->table->indexOf(column))];
        EXPECT_EQ(frozen.type, current.type) << column;
        EXPECT_EQ(frozen.constraint, current.constraint) << column;
        EXPECT_EQ(frozen.fieldName, current.fieldName) << column;
    }
}

// The history ends at the current schema, entity for entity and column for
// column (name, field, type, constraint, place).
TEST(SchemaHistoryTest, lastFrozenVersion_isTheCurrentSchema)
{
    // An assertion rather than an expectation: if the history ended at another version, the
    // comparisons below would only list the differences between two versions.
    ASSERT_EQ(db::lastFrozenVersion(), db::Database::kSchemaVersion);
    const FrozenSchema last = materialiseSchema(db::lastFrozenVersion());
    const std::span<const db::SchemaEntity> current = db::schemaV57Entities();
    // The loop indexes both lists with the same number, so equal lengths have to be settled first.
    // The column lists are treated the same way further down.
    ASSERT_EQ(last.entities().size(), current.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        const FrozenSchema::Entity &frozen = last.entities()[i];
        const db::SchemaEntity &live = current[i];
        // Stops at the first name that differs, since after one shifted entity the rest would be
        // compared with unrelated ones.
        ASSERT_EQ(frozen.name, live.sqlName) << i;
        // An entity without a table is an index, and its CREATE text is the only thing left to
        // compare.
        if (!live.table) {
            EXPECT_EQ(frozen.indexSql, live.indexSql);
            continue;
        }
        const std::span<const db::ColumnDecl> expected = live.table->columns;
        ASSERT_EQ(frozen.columns.size(), expected.size()) << live.sqlName;
        for (std::size_t c = 0; c < expected.size(); ++c) {
            EXPECT_EQ(frozen.columns[c].sqlName, expected[c].sqlName) << live.sqlName;
            EXPECT_EQ(frozen.columns[c].fieldName, expected[c].fieldName) << live.sqlName;
            EXPECT_EQ(frozen.columns[c].type, expected[c].type) << live.sqlName << '.' << expected[c].sqlName;
            EXPECT_EQ(frozen.columns[c].constraint, expected[c].constraint)
                << live.sqlName << '.' << expected[c].sqlName;
        }
    }
    // Version 50 lacks only what the steps to 51, 52, 53, 54, 55 and 57 add (56 adds no column).
    const FrozenSchema v50 = materialiseSchema(50);
    // The terms stand in the order of the steps named above: 2 + 4 + 2 + 4 + 2 + 1 = 15 columns
    // more in the last version than in 50. A later step that adds columns needs its own term here.
    EXPECT_EQ(v50.columnCount() + 2 + 4 + 2 + 4 + 2 + 1, last.columnCount());
}

// Pins the whole list of one version, so an entity that is put in the wrong place shows up with
// its position.
TEST(SchemaHistoryTest, version26_listsItsEntitiesInCreationOrder)
{
    // Name and column count of every entity; 0 marks an index.
    const std::pair<const char *, int> expected[] = {
        {"colls_w_points", 12}, {"colls_harv_plans", 6}, {"colls_crops", 3}, {"colls_faceacc", 6},
        {"colls_dicmounts", 7}, {"colls_materials", 7}, {"colls_mat_groups", 4}, {"colls_work_shifts", 6},
        {"colls_tech_list", 14}, {"colls_max_vehile_weight", 4}, {"colls_drivers", 8}, {"colls_agnlist", 12},
        {"colls_equipment", 3}, {"colls_stores", 9}, {"colls_storeplaces", 5}, {"colls_store_oper", 4},
        {"colls_tech_oper", 3}, {"colls_fonds", 5}, {"colls_parties", 6}, {"colls_cargo_points", 8},
        {"colls_docs", 8}, {"sys_docnum_reserve", 5}, {"sys_docnum_cursor", 4}, {"doc_new_drivers", 16},
        {"doc_new_parties", 10}, {"doc_new_tara_weight_jurn", 16}, {"doc_new_weight_corrections", 7},
        {"doc_new_prod_income", 42}, {"doc_prod_order", 17}, {"doc_new_hreestr", 14}, {"doc_new_dreestr", 16},
        {"doc_new_hreestr_reis", 31}, {"doc_new_hreestr_ticket", 23}, {"ix_doc_new_hreestr_ticket_pid_local", 0},
        {"doc_ireestr", 10}, {"doc_new_inmove", 43}, {"doc_new_outcome", 49}, {"doc_outcome_task", 22},
        {"sys_sending_queue", 4}, {"sys_sending_short_queue", 4}, {"doc_mod_hreestrreis_set_dreestr", 7},
        {"doc_mod_prod_income_set_dreestr", 5}, {"doc_mod_inmove_set_dreestr", 5}, {"doc_mod_introduce", 7},
        {"ix_doc_mod_introduce_doc", 0}, {"doc_mod_doc_delete", 6}, {"doc_mod_doc_update", 5},
        {"ix_doc_mod_update_doc", 0},
    };
    const FrozenSchema s = materialiseSchema(26);
    // The list has 48 entries, and the loop reads both sides by index, so a different length must
    // end the test here.
    ASSERT_EQ(s.entities().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const FrozenSchema::Entity &e = s.entities()[i];
        // The message gives the position counted from 1, as the at helper does.
        EXPECT_EQ(e.name, expected[i].first) << i + 1;
        EXPECT_EQ(e.isTable() ? int(e.columns.size()) : 0, expected[i].second) << e.name;
    }
}

TEST(SchemaHistoryTest, addedEntitiesAndColumns_standWhereTheirVersionPutsThem)
{
    // The base for the versions below: each block checks entities or columns whose place depends
    // on the changes of that version.
    const FrozenSchema v22 = materialiseSchema(22);
    EXPECT_EQ(at(v22, 41), "doc_mod_inmove_mod_ststus");
    EXPECT_EQ(at(v22, 43), "doc_mod_prod_income_mod_ststus");
    EXPECT_EQ(v22.table("doc_new_outcome").columns.size(), 43u);

    const FrozenSchema v23 = materialiseSchema(23);
    // The new table takes place 19 instead of the end, which moves later entities by one:
    // doc_mod_inmove_mod_ststus goes from 41 to 42 and doc_mod_prod_income_mod_ststus from 43 to
    // 44.
    EXPECT_EQ(at(v23, 19), "colls_cargo_points");
    EXPECT_EQ(at(v23, 42), "doc_mod_inmove_mod_ststus");
    EXPECT_EQ(at(v23, 44), "doc_mod_prod_income_mod_ststus");
    const auto &outcome23 = v23.table("doc_new_outcome");
    // Three more than the 43 of version 22, matching the three columns whose places are checked
    // next.
    EXPECT_EQ(outcome23.columns.size(), 46u);
    EXPECT_EQ(positionOf(outcome23, "agn_from"), 13);
    EXPECT_EQ(positionOf(outcome23, "cargo_point_from_id"), 18);
    EXPECT_EQ(positionOf(outcome23, "cargo_point_to_id"), 19);
    EXPECT_EQ(positionOf(v23.table("doc_outcome_task"), "cargo_point_from_id"), 15);
    EXPECT_EQ(positionOf(v23.table("doc_outcome_task"), "cargo_point_to_id"), 16);

    const FrozenSchema v24 = materialiseSchema(24);
    // The count and the last position agree, so the index on doc_mod_doc_update closes the list.
    EXPECT_EQ(v24.entities().size(), 47u);
    EXPECT_EQ(at(v24, 33), "ix_doc_new_hreestr_ticket_pid_local");
    EXPECT_EQ(at(v24, 44), "ix_doc_mod_introduce_doc");
    EXPECT_EQ(at(v24, 47), "ix_doc_mod_update_doc");
    // The status table must be gone from the schema itself, not merely moved within it.
    EXPECT_FALSE(v24.hasTable("doc_mod_outcome_mod_ststus"));
    EXPECT_EQ(v24.indexSql("ix_doc_mod_update_doc"),
              "CREATE INDEX IF NOT EXISTS ix_doc_mod_update_doc ON doc_mod_doc_update (doc_type, doc_local_id)");

    const FrozenSchema v25 = materialiseSchema(25);
    EXPECT_EQ(v25.table("doc_outcome_task").columns.size(), 22u);
    EXPECT_EQ(positionOf(v25.table("doc_outcome_task"), "prod_order_id"), 18);
    // One more than the 46 of version 23. The new column stands at place 43, so it is not simply
    // appended to the end.
    EXPECT_EQ(v25.table("doc_new_outcome").columns.size(), 47u);
    EXPECT_EQ(positionOf(v25.table("doc_new_outcome"), "prod_income_local_id"), 43);

    const FrozenSchema v26 = materialiseSchema(26);
    // A column put in at place 9 moves every later one by one, so what stood at 43 in version 25
    // would now be at 44. A wrong insertion point therefore shows in the later places too.
    EXPECT_EQ(positionOf(v26.table("doc_new_outcome"), "ttn_number"), 9);
    EXPECT_EQ(positionOf(v26.table("doc_new_outcome"), "overload_local_id"), 45);
    EXPECT_EQ(positionOf(v26.table("colls_tech_list"), "axes_count"), 13);
}

// Compares the SQL text itself, so quoting, spacing and the order of columns and constraints are
// all part of the check.
TEST(SchemaHistoryTest, tablesAreCreatedWithTheirVersionsDefinitions)
{
    const auto create = [](int version, std::string_view table) {
        // The schema is a temporary that lives until the end of this statement, long enough for
        // the SQL to be built from its declarations. Only the finished text is returned.
        return db::createTableSql(materialiseSchema(version).table(table).decl());
    };
    EXPECT_EQ(create(22, "colls_crops"),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"colls_crops\" (\"id\" INTEGER NOT NULL PRIMARY KEY, "
                             "\"name\" TEXT NOT NULL, \"ks_id\" INTEGER NOT NULL);"));
    EXPECT_EQ(create(23, "colls_cargo_points"),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"colls_cargo_points\" (\"id\" INTEGER NOT NULL PRIMARY KEY, "
                             "\"name\" TEXT, \"address\" TEXT NOT NULL, \"code\" TEXT NOT NULL, \"agn_id\" INTEGER, "
                             "\"zsk_id\" INTEGER, \"create_timestamp\" INTEGER NOT NULL, \"change_timestamp\" INTEGER "
                             "NOT NULL);"));
    EXPECT_EQ(create(26, "colls_max_vehile_weight"),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"colls_max_vehile_weight\" (\"id\" INTEGER NOT NULL PRIMARY "
                             "KEY, \"axes_count\" INTEGER NOT NULL, \"sign_trailer\" INTEGER NOT NULL, \"value\" REAL "
                             "NOT NULL);"));
    // The same table on both sides of a change: at 22 pid and pid_local refer to the trip table,
    // while at 23 both references are gone and pid_local has become NOT NULL.
    const QString ticket22 = create(22, "doc_new_hreestr_ticket");
    const QString ticket23 = create(23, "doc_new_hreestr_ticket");
    // The missing space before ON belongs to the constraint text and has to stay in the expected
    // string.
    EXPECT_TRUE(ticket22.contains(QStringLiteral(
        "\"pid\" INTEGER REFERENCES doc_new_hreestr_reis(server_id)ON DELETE CASCADE, \"pid_local\" INTEGER "
        "REFERENCES doc_new_hreestr_reis(id)ON DELETE CASCADE, ")));
    EXPECT_TRUE(ticket23.contains(QStringLiteral("\"pid\" INTEGER, \"pid_local\" INTEGER NOT NULL, ")));
    // Checking the end of the text also shows that no column follows change_timestamp.
    EXPECT_TRUE(ticket23.endsWith(QStringLiteral(
        "\"sign_del\" INTEGER NOT NULL DEFAULT 0, \"change_timestamp\" INTEGER NOT NULL DEFAULT 1657007850);")));

    // An aliased copy names the alias; the columns stay those of the table.
    EXPECT_TRUE(db::createTableSql(materialiseSchema(23).table("doc_new_hreestr_ticket").decl("tmp_for_copy_x"))
                    .startsWith(QStringLiteral("CREATE TABLE IF NOT EXISTS \"tmp_for_copy_x\" (\"id\" INTEGER NOT "
                                               "NULL PRIMARY KEY AUTOINCREMENT, ")));
}

TEST(SchemaHistoryTest, insertRequirements_followFromTheConstraintTexts)
{
    const FrozenSchema v22 = materialiseSchema(22);
    // These views point into the schema's field names, so the schema has to outlive the list.
    std::vector<std::string_view> required;
    for (const db::ColumnDecl &c : v22.table("doc_mod_introduce").columns)
        if (c.requiredOnInsert())
            required.push_back(c.fieldName);
    // The comparison keeps column order and uses field names, not SQL names. The key column is not
    // in the list, so an insert may leave it out.
    EXPECT_EQ(required, (std::vector<std::string_view>{"docType", "docLocalId", "introduceDirection",
                                                       "createTimestamp"}));
    // A default in the constraint text is enough for an insert to omit the column, and traits()
    // exposes that default as the SQL text it was written in.
    const db::ColumnDecl &changed = v22.table("doc_new_outcome").column("change_timestamp");
    EXPECT_EQ(changed.type, db::ValueType::DateTime);
    EXPECT_FALSE(changed.requiredOnInsert());
    EXPECT_EQ(changed.traits().defaultSql, "1657007850");
    EXPECT_TRUE(v22.table("doc_new_outcome").column("id").autoincrement());
    // The key of colls_crops is a plain INTEGER PRIMARY KEY, so autoincrement() must look for the
    // keyword and not just for a primary key.
    EXPECT_FALSE(v22.table("colls_crops").column("id").autoincrement());
    // Camel-case SQL names keep their own spelling as field names.
    EXPECT_EQ(v22.table("colls_tech_list").column("prodName").fieldName, "prodName");
    EXPECT_EQ(v22.table("colls_storeplaces").column("parentId").fieldName, "parentId");
}

// Rules are compared as ordered lists, so their order counts as well as their content. The
// expected lists are put together from three groups, because versions differ in which groups they
// still have.
TEST(SchemaHistoryTest, cascadeRules_followTheReferencesOfEachVersion)
{
    using Rule = db::CascadeRule;
    // The ticket table refers to its parent twice, through the server id and through the local id,
    // and each reference gives a rule of its own.
    const Rule reisTicketServer{"doc_new_hreestr_reis", "doc_new_hreestr_ticket", "pid"};
    const Rule reisTicket{"doc_new_hreestr_reis", "doc_new_hreestr_ticket", "pid_local"};
    const std::vector<Rule> setDreestr = {
        {"doc_new_hreestr_reis", "doc_mod_hreestrreis_set_dreestr", "hreestr_reis_local_id"},
        {"doc_new_dreestr", "doc_mod_hreestrreis_set_dreestr", "dreestr_local_id"},
        {"doc_new_prod_income", "doc_mod_prod_income_set_dreestr", "doc_local_id"},
        {"doc_new_dreestr", "doc_mod_prod_income_set_dreestr", "dreestr_local_id"},
        {"doc_new_inmove", "doc_mod_inmove_set_dreestr", "doc_local_id"},
        {"doc_new_dreestr", "doc_mod_inmove_set_dreestr", "dreestr_local_id"},
    };
    const std::vector<Rule> status = {
        {"doc_new_inmove", "doc_mod_inmove_mod_ststus", "inmove_local_id"},
        {"doc_new_outcome", "doc_mod_outcome_mod_ststus", "doc_local_id"},
        {"doc_new_prod_income", "doc_mod_prod_income_mod_ststus", "doc_local_id"},
    };
    // Version 22 has all three groups: 2 + 6 + 3 = 11 rules, with the ticket rules first.
    std::vector<Rule> v22 = {reisTicketServer, reisTicket};
    v22.insert(v22.end(), setDreestr.begin(), setDreestr.end());
    v22.insert(v22.end(), status.begin(), status.end());
    // Without the ticket references 6 + 3 = 9 rules remain.
    std::vector<Rule> v23 = setDreestr;
    v23.insert(v23.end(), status.begin(), status.end());

    EXPECT_EQ(db::cascadeRulesOf(materialiseSchema(22)), v22);
    EXPECT_EQ(db::cascadeRulesOf(materialiseSchema(23)), v23);
    // From 24 on the status rules are gone too, and the six for the set_dreestr tables are what is
    // left.
    for (int v : {24, 25, 26})
        EXPECT_EQ(db::cascadeRulesOf(materialiseSchema(v)), setDreestr) << v;

    // The hand-kept list of the current schema says what its references say.
    std::vector<db::TableDecl> current;
    // Indexes carry no table and cannot hold a reference, so only tables are collected.
    for (const db::SchemaEntity &e : db::schemaV57Entities())
        if (e.table)
            current.push_back(*e.table);
    std::vector<Rule> declared;
    // Copied in the order of the hand-kept list. That list must therefore follow the order in
    // which the references are found, or the comparison fails even with the same rules.
    for (const db::DeleteRule &r : db::kV57DeleteRules)
        declared.push_back({r.parent, r.child, r.column});
    EXPECT_EQ(db::cascadeRulesOf(current), declared);
}

// Covers four ways for a change to miss its schema: a column that already exists, a table that
// does not, an insertion point that does not, and an index name given where a table is expected.
TEST(SchemaHistoryTest, aChangeThatDoesNotFit_namesItsVersion)
{
    using db::ValueType;
    const db::SchemaChange addTwice[] = {
        db::change::addColumn("colls_crops", {}, {"name", "name", ValueType::Text, ""})};
    const db::SchemaChange unknownTable[] = {db::change::dropColumn("colls_nothing", "id")};
    const db::SchemaChange badPlace[] = {
        db::change::addColumn("colls_crops", "nowhere", {"x", "x", ValueType::Int, ""})};
    // This index does exist in version 26, so the failure comes from its kind and not from an
    // unknown name.
    const db::SchemaChange dropIndexAsTable[] = {db::change::dropTable("ix_doc_mod_update_doc")};
    for (std::span<const db::SchemaChange> changes : {std::span<const db::SchemaChange>(addTwice),
                                                      std::span<const db::SchemaChange>(unknownTable),
                                                      std::span<const db::SchemaChange>(badPlace),
                                                      std::span<const db::SchemaChange>(dropIndexAsTable)}) {
        // A fresh schema for each case, so that whatever a failed change leaves behind cannot
        // affect the next one.
        FrozenSchema s = materialiseSchema(26);
        try {
            s.apply({27, changes});
            // Reached only when apply did not throw.
            ADD_FAILURE() << "the change was taken";
        } catch (const std::logic_error &e) {
            // The prefix carries the number passed to apply, 27, and not that of the schema it was
            // applied to, 26.
            EXPECT_TRUE(std::string(e.what()).starts_with("schema version 27: ")) << e.what();
        }
    }
    // One below the first frozen version and one above the last: both ends refuse a version
    // instead of returning the nearest one.
    EXPECT_THROW(materialiseSchema(21), std::out_of_range);
    EXPECT_THROW(materialiseSchema(db::lastFrozenVersion() + 1), std::out_of_range);
    EXPECT_THROW((void)materialiseSchema(26).table("doc_mod_inmove_mod_ststus"), std::out_of_range);
}

} // namespace
} // namespace vm::test
