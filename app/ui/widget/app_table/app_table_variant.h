#pragma once

#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QMargins>

#include <optional>

namespace vm {

class Services;

struct AppTableOptions {
    std::optional<QMargins> contentPadding;
    std::optional<vw::OrderedMap<QString, std::shared_ptr<vw::FilterExpression>>> customFilterExpressions;
    bool isFilterViewHide = false;
};

// The application's variant of the data table as a profile of the kit's one:
// texts the pages show in Russian whatever the language, selected rows
// painted, no action tooltip, and wheel paging by the document settings of
// the settings store (read at each wheel step; defaults without a store).
vw::TableProfile appTableProfile(Services &services, AppTableOptions options = {});

struct AppTableSubOptions {
    bool actionColumn = false;
    std::vector<QWidget *> actions;
    std::optional<QMargins> contentPadding;
    bool expanded = false;
    bool filtered = false;
    bool isAutomaticMaxRowsPerPage = false;
    std::optional<int> maxRowsPerPage;
    std::function<QWidget *(const std::vector<double> &)> summLineBuilder;
};

// A table placed inside other content (the box tables of document pages):
// no number column, the summary strip below it, no preset expressions.
vw::AppTableSetup appTableSub(Services &services, std::vector<vw::TableColumn> columns,
                             vw::AppTableController *controller, AppTableSubOptions options = {});

} // namespace vm
