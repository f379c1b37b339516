/*
 * Builds the settings that give the kit's tables the look and behaviour of this program. One
 * function fills a profile from its options; the other packs columns, controller and options into
 * a whole table setup and takes its profile from the first. Wheel paging is not fixed at that
 * moment, since the profile carries a callback that asks the settings store anew on each call.
 */
#include "ui/widget/app_table/app_table_variant.h"

#include "domain/store/settings/settings_store.h"
#include "utils/services.h"

namespace vm {

vw::TableProfile appTableProfile(Services &services, AppTableOptions options)
{
    vw::TableProfile profile;
    profile.russianTexts = true;
    profile.paintSelected = true;
    profile.actionTooltip = false;
    profile.contentPadding = options.contentPadding;
    profile.customFilterExpressions = std::move(options.customFilterExpressions);
    profile.isFilterViewHide = options.isFilterViewHide;
    // The container is captured by reference, so it must outlive every table that uses this
    // profile.
    profile.wheel = [&services] {
        const SettingsStore *store = services.find<SettingsStore>();
        if (!store)
            return vw::WheelPaging{};
        const DocsSettingsModel &docs = store->docs();
        return vw::WheelPaging{.enabled = docs.mouseScrollingPage,
                               .minLength = docs.mouseScrollingMinLengthFromTable,
                               .minDurationMs = docs.mouseScrollingMinDurationFromTable};
    };
    return profile;
}

vw::AppTableSetup appTableSub(Services &services, std::vector<vw::TableColumn> columns,
                             vw::AppTableController *controller, AppTableSubOptions options)
{
    // Only the padding reaches the profile; the hidden filter view and the custom filter
    // expressions keep their defaults here.
    return vw::AppTableSetup{.columns = std::move(columns),
                            .controller = controller,
                            .actionColumn = options.actionColumn,
                            .numberColumn = false,
                            .filtered = options.filtered,
                            .expanded = options.expanded,
                            .isEndDivider = true,
                            .summLineBuilder = std::move(options.summLineBuilder),
                            .actions = std::move(options.actions),
                            .maxRowsPerPage = options.maxRowsPerPage,
                            .isAutomaticMaxRowsPerPage = options.isAutomaticMaxRowsPerPage,
                            .profile = appTableProfile(services, {.contentPadding = options.contentPadding})};
}

} // namespace vm
