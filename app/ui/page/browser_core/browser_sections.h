#pragma once
// The sections of the browser page and how each is made. A section is a pair
// of a controller and a view, registered like a route: the code that builds
// a section adds its binding with its own registerXxxSection(SectionRegistry&),
// and registerBrowserSections collects them all. The browser page makes a
// section's controller when the section is shown and disposes of it (view
// first) when another section, or another opened parent, is shown. The
// table of every section is the browser page's (browser/section_table.h).

#include "ui/router/routes.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace vm {

class BrowserPageController;
class Navigator;
class SectionRegistry;
class Services;

// The 15 sections, in their order: the index is the value's position.
enum class Pages {
    main,
    oldCollections,
    collectionsHarvPlan,
    collectionsHarvLot,
    collectionsMaterialSort,
    collsStockBalance,
    boxList,
    docsInmove,
    docsIreestr,
    docsOutcome,
    docsProdIncome,
    docsTare,
    docsHreestr,
    docsDriverReestr,
    viewingAllDocs,
};
inline constexpr int kPagesCount = 15;
// Every section in index order.
std::array<Pages, kPagesCount> allPages();
// "main", "docsOutcome", ...
QString pagesName(Pages page);
// "Pages.main": the value's text form.
QString pagesText(Pages page);

// The three two-level sections show either their list or the component of an
// opened parent (a harvest registry, a shift journal, a shipment order); the
// opened form is registered apart, so that each may come from its own code.
enum class SectionForm { list, opened };

// What a section's binding is given when its section is shown.
struct SectionContext {
    Pages page;
    SectionForm form;
    // The opened parent's local id of a two-level section (the shift journal's
    // for the internal movements and production receipts); none in the list.
    std::optional<qint64> openedId;
    // Named options of a section embedded elsewhere, read like route arguments:
    // the welcome screen shows the all-documents section with
    // {"wrongAccountingOnly": true}. Empty in the browser's body.
    const RouteArgs &args;
    Services &services;
    Navigator &navigator;
    BrowserPageController &browser;
    // The registry this section came from, for a section that embeds another.
    const SectionRegistry &sections;
};

// A section's controller: plain C++ over observables, made when its section
// is shown, closed and released when it is left. It includes no widget header.
class SectionController {
public:
    virtual ~SectionController() = default;
    // Disposal: stop timers, drop subscriptions, cancel pending work.
    virtual void close() {}
    // Reads the section's rows again (the welcome screen's refresh of the
    // all-documents list it embeds). Sections without rows do nothing.
    virtual void refresh() {}
};

struct SectionBinding {
    // The controller of one showing; empty when the view makes its own.
    std::function<std::unique_ptr<SectionController>(const SectionContext &)> makeController;
    // The section's view, owned by the browser page from then on.
    std::function<QWidget *(SectionController *controller, const SectionContext &)> makeView;
};

class SectionError final : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class SectionRegistry final {
public:
    // Throws SectionError for a form registered twice, an empty view maker,
    // or an opened form of a section that has no parent.
    void add(Pages page, SectionBinding binding, SectionForm form = SectionForm::list);
    const SectionBinding *find(Pages page, SectionForm form = SectionForm::list) const;

    // True for the sections that show an opened parent's component.
    static bool hasOpenedForm(Pages page);

private:
    std::map<std::pair<Pages, SectionForm>, SectionBinding> m_sections;
};

} // namespace vm
