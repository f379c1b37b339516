// The kinds' links table held against the schema of a real database file:
// every column that holds the local id of another row is named by the table
// at the kind whose rows hold it, or is listed below as no link of a
// document, with the reason; every column the table names is there.

#include "data_test_support.h"

#include "domain/model/document_links.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vm::test {
namespace {

using Column = std::pair<std::string, std::string>;   // table, column

// The table of each kind whose rows hold links.
const std::map<int, std::string> &tableOfKind()
{
    using T = IDocumentType;
    static const std::map<int, std::string> tables = {
        {T::outcome.value(), "doc_new_outcome"},
        {T::prodIncome.value(), "doc_new_prod_income"},
        {T::prodincomeBox.value(), "doc_prodincome_boxes"},
        {T::inmove.value(), "doc_new_inmove"},
        {T::inmoveBox.value(), "doc_inmove_boxes"},
        {T::tara.value(), "doc_new_tara_weight_jurn"},
        {T::hreestrReis.value(), "doc_new_hreestr_reis"},
        {T::hreestrTicket.value(), "doc_new_hreestr_ticket"},
        {T::hreestrConGroup.value(), "doc_hreestr_con_groups"},
        {T::hreestrBox.value(), "doc_hreestr_boxes"},
        {T::modProdIncomeSetDreestr.value(), "doc_mod_prod_income_set_dreestr"},
        {T::modInmoveSetDreestr.value(), "doc_mod_inmove_set_dreestr"},
        {T::hreestrReisModDreestr.value(), "doc_mod_hreestrreis_set_dreestr"},
    };
    return tables;
}

// Columns that hold a local id and are no link of one kind's document to
// another's, each with why.
struct NotALink {
    const char *table;
    const char *column;
    const char *why;
};
const NotALink kNotLinks[] = {
    {"doc_mod_doc_update", "doc_local_id", "an update record: the row's doc_type says whose row it names"},
    {"doc_mod_doc_delete", "doc_local_id", "a deletion record: the row's doc_type says whose row it names"},
    {"doc_mod_introduce", "doc_local_id", "a posting record: the row's doc_type says whose row it names"},
    {"doc_mod_repaid_vsd", "doc_local_id", "a certificate repayment: a change of a shipment the outbox sends"},
    {"sys_sending_queue", "doc_local_id", "a queue entry: the row's doc_type says whose row it names"},
    {"sys_sending_short_queue", "doc_local_id", "a queue entry: the row's doc_type says whose row it names"},
    // Local ids under other names, kept here only.
    {"doc_fgis_mercury", "outcome_id", "a shipment's certificate record: never sent as a document"},
    {"doc_change_log", "doc_id", "the change log: the row's doc_type says whose row it names"},
};

// Whether a column's name says it holds a local id: a word "local" in it
// (`*_local_id`, `pid_local`, `driver_local`, `tara_jrn_local`, ...).
bool namedLocal(const std::string &column)
{
    std::size_t at = 0;
    while (at <= column.size()) {
        const std::size_t end = column.find('_', at);
        if (column.substr(at, end == std::string::npos ? std::string::npos : end - at) == "local")
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

class DocumentLinksTest : public RepositoryTest {
protected:
    // Every column of every table of the file.
    std::set<Column> schemaColumns()
    {
        std::vector<std::string> tables;
        {
            db::Query q = raw().query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
            while (q.next())
                tables.push_back(q.text(0).toStdString());
        }
        std::set<Column> out;
        for (const std::string &table : tables) {
            db::Query q = raw().query("SELECT name FROM pragma_table_info(?)",
                                      {db::DbValue(QString::fromStdString(table))});
            while (q.next())
                out.insert({table, q.text(0).toStdString()});
        }
        return out;
    }
};

TEST_F(DocumentLinksTest, everyLocalIdColumnOfTheSchema_isNamedByTheLinksTableOrListedAsNoLinkWithItsReason)
{
    const std::set<Column> schema = schemaColumns();
    ASSERT_GT(schema.size(), 100u) << "the schema is in the file";

    std::set<Column> named;
    for (const StoredLink &link : storedLinks()) {
        const auto table = tableOfKind().find(link.of.value());
        ASSERT_NE(table, tableOfKind().end()) << "a link of kind " << link.of.value() << " whose table is not known here";
        const Column column{table->second, link.column};
        EXPECT_TRUE(schema.contains(column)) << "the links table names " << column.first << "." << column.second
                                             << ", which the schema does not hold";
        EXPECT_TRUE(named.insert(column).second) << column.first << "." << column.second << " is named twice";
    }

    std::set<Column> listed;
    for (const NotALink &n : kNotLinks) {
        const Column column{n.table, n.column};
        EXPECT_TRUE(schema.contains(column)) << n.table << "." << n.column << " is listed but not in the schema";
        EXPECT_FALSE(named.contains(column)) << n.table << "." << n.column << " is both named and listed (" << n.why
                                             << ")";
        listed.insert(column);
    }

    for (const Column &column : schema) {
        if (!namedLocal(column.second))
            continue;
        EXPECT_TRUE(named.contains(column) || listed.contains(column))
            << column.first << "." << column.second
            << " holds a local id, and the links table names it at no kind, nor is it listed as no link";
    }
}

// The word test itself: the names the schema uses for local ids, and names
// that only look alike.
TEST(DocumentLinkColumnNames, aLocalIdColumnIsOneWithTheWordLocal)
{
    for (const char *yes : {"pid_local", "parent_local_id", "dreestr_local_id", "driver_local", "tara_jrn_local"})
        EXPECT_TRUE(namedLocal(yes)) << yes;
    for (const char *no : {"pid", "parent_id", "server_id", "locality", "dislocal_id", "tara_jrn"})
        EXPECT_FALSE(namedLocal(no)) << no;
}

} // namespace
} // namespace vm::test
