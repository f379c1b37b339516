/*
 * Gathers the bindings of four groups of sections into one registry, which is filled on the first
 * request and read-only afterwards.
 */
#include "ui/page/browser/section_table.h"

#include "ui/page/browser/components/welcome/welcome_component_controller.h"
#include "ui/page/browser_core/browser_sections.h"
#include "ui/page/journals/docs_hreestr/harvest_sections.h"
#include "ui/page/journals/journal/journal_sections.h"
#include "ui/page/viewers/viewer_views.h"

namespace vm {

void registerBrowserSections(SectionRegistry &sections)
{
    registerWelcomeSection(sections);
    registerJournalSections(sections);
    registerHarvestSections(sections);
    registerViewerSections(sections);
}

const SectionRegistry &appSections()
{
    // If a registration throws, the static stays uninitialised and the next call tries again.
    static const SectionRegistry registry = [] {
        SectionRegistry r;
        registerBrowserSections(r);
        return r;
    }();
    return registry;
}

} // namespace vm
