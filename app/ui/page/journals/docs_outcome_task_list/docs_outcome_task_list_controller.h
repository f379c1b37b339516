/*
 * Gives the generic registry list template what it needs to show outcome tasks, as static members
 * of a traits struct: reading rows, the lock date, sort keys, cells and columns. Functions that
 * depend on list state take the list as an argument, so the struct holds none itself. The alias at
 * the end is the controller type that the view works with.
 */
#pragma once
// The shipment order list: the first list on the registry-list base.

#include "domain/model/reference/material_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "ui/page/journals/journal/registry_list.h"

namespace vm {

struct OutcomeTaskListKind {
    using Model = OutcomeTaskModel;
    static constexpr IDocumentType kind = IDocumentType::outcomeTask;
    static constexpr int kDefaultSort = 4;
    static QString route();
    static QString argKey();
    static QList<Model> read(WpCollectionsRepository &repo);
    static std::optional<Model> readOne(WpCollectionsRepository &repo, qint64 id);
    static std::optional<DateTime> lockDate(const ZskModel &site);
    static void prepare(journal::RegistryList<OutcomeTaskListKind> &list);
    static std::optional<journal::SortKey> sortKey(const journal::RegistryList<OutcomeTaskListKind> &list, int column,
                                                   const Model &m);
    static QStringList cells(const journal::RegistryList<OutcomeTaskListKind> &list, const Model &m);
    static std::vector<vw::TableColumn> columns(journal::RegistryList<OutcomeTaskListKind> &list);
    // "Исходящий" or "Входящий", with " (из производства)" for an order of production.
    static QString direction(const Model &m, qint64 zskId);
};

using DocsOutcomeTaskListController = journal::RegistryList<OutcomeTaskListKind>;

// Stops including files from instantiating the template themselves, so exactly one source file has
// to hold the matching explicit instantiation.
extern template class journal::RegistryList<OutcomeTaskListKind>;

} // namespace vm
