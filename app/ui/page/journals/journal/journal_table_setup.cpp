/*
 * Turns a parent journal's columns, rows and callbacks, together with the stored document
 * settings, into one table setup.
 */
#include "ui/page/journals/journal/journal_table_setup.h"

#include "domain/store/settings/settings_store.h"
#include "ui/page/journals/journal/journal_widgets.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "utils/services.h"

namespace vm::journal {

vw::AppTableSetup parentJournalTable(Services &services, ParentJournalTable t)
{
    // Without a settings store the defaults of DocsSettingsModel decide the paging.
    const SettingsStore *settings = services.find<SettingsStore>();
    const DocsSettingsModel docs = settings ? settings->docs() : DocsSettingsModel();
    // The caller's member pointer picks which setting is read. When it is true, the row limit is
    // empty and the automatic limit is off, whatever the other two settings say.
    const bool pagingOff = docs.*t.pagingDisabled;
    return vw::AppTableSetup{
        .columns = std::move(t.columns),
        .controller = &t.table->controller,
        .actionColumn = true,
        .numberColumn = true,
        .filtered = true,
        .isEndDivider = true,
        .summLineBuilder = std::move(t.summLine),
        .actions = {tableOptionsMenu(pagingOff, std::move(t.onPagingInvert), &t.table->docNumOrIdSwitch,
                                     std::move(t.onNumOrId))},
        .maxRowsPerPage = pagingOff ? std::nullopt : std::optional<int>(docs.maxRowsPerPage),
        .isAutomaticMaxRowsPerPage = !pagingOff && docs.autoMaxRowsPerPage,
        .profile = appTableProfile(services),
        .horizontalScroll = true,
    };
}

} // namespace vm::journal
