#pragma once
// The table of a parent's journal (the shipments of an order, the trips of a
// harvest registry): its columns, the journal's rows, the summary line under
// them, the options menu (list or pages, number or IDs), the paging from the
// documents' settings and sideways scrolling.

#include "domain/model/settings/docs_settings_model.h"
#include "ui/page/journals/journal/journal_core.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <functional>
#include <vector>

class QWidget;

namespace vm {

class Services;

namespace journal {

struct ParentJournalTable {
    std::vector<vw::TableColumn> columns;
    JournalTable *table = nullptr;
    // The documents' setting that turns this journal's paging off.
    bool DocsSettingsModel::*pagingDisabled = nullptr;
    std::function<void()> onPagingInvert;
    std::function<void(int)> onNumOrId;
    std::function<QWidget *(const std::vector<double> &sums)> summLine;
};

vw::AppTableSetup parentJournalTable(Services &services, ParentJournalTable table);

// The same for a journal controller with a `table`, `tablePerPageStatusInvert`
// and `onDocNumOrIdSwitchTap`; the controller outlives its view's table.
template <class Controller>
vw::AppTableSetup parentJournalTable(Services &services, Controller &controller, std::vector<vw::TableColumn> columns,
                                     bool DocsSettingsModel::*pagingDisabled,
                                     std::function<QWidget *(const std::vector<double> &sums)> summLine)
{
    Controller *c = &controller;
    return parentJournalTable(services, {.columns = std::move(columns),
                                         .table = &controller.table,
                                         .pagingDisabled = pagingDisabled,
                                         .onPagingInvert = [c] { c->tablePerPageStatusInvert(); },
                                         .onNumOrId = [c](int v) { c->onDocNumOrIdSwitchTap(v); },
                                         .summLine = std::move(summLine)});
}

} // namespace journal
} // namespace vm
