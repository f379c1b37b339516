/*
 * Gathers the registration functions of separate pages into one call, which passes the same
 * registry to each in turn.
 */
#include "ui/page/pages.h"

#include "ui/page/browser/browser_page.h"
#include "ui/page/docs_concrete_new_driver/new_driver_page.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page.h"
#include "ui/page/docs_concrete_new_party/new_party_page.h"
#include "ui/page/docs_concrete_tare/tare_page.h"
#include "ui/page/logging/doc_change_log/doc_change_log_page_controller.h"
#include "ui/page/logging/global_log/global_log_page_controller.h"
#include "ui/page/login/login_page.h"
#include "ui/page/settings/settings_page.h"
#include "ui/page/viewers/viewer_views.h"
#include "ui/page/weight_log/weight_log_page.h"

namespace vm {

// A page missing from this list is not registered by this call. Adding one takes its header above
// and a line here; each page's own function decides what it enters in the registry.
void registerAppPages(PageRegistry &pages)
{
    registerLoginPage(pages);
    registerBrowserPage(pages);
    registerWeightLogPage(pages);
    registerSettingsPage(pages);
    registerTarePage(pages);
    registerGlobalLogPage(pages);
    registerDocChangeLogPage(pages);
    registerViewerPages(pages);
    registerNewDriverPage(pages);
    registerNewPartyPage(pages);
    registerHreestrReisPage(pages);
}

} // namespace vm
