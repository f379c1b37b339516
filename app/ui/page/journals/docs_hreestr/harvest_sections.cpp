/*
 * Wires the harvest pages: for each page it registers a controller factory and a view factory, and
 * it fills the link structs through which the controllers reach stores, dialogs and navigation. A
 * controller factory builds the links from the section context, creates and loads the controller,
 * and returns it inside a HarvestSection; the view factory then gets that section as a base
 * pointer and casts it back to the same type. Sort columns, list filters and the opened registry
 * or journal live in the browser page, so a section built anew finds them as they were left.
 * Bindings added with SectionForm::opened show the contents of one chosen document, the others
 * show lists.
 */
#include "ui/page/journals/docs_hreestr/harvest_sections.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "ui/page/browser_core/browser_sections.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_view.h"
#include "ui/page/journals/docs_hreestr_list/harvest_registry_lists.h"
#include "ui/page/journals/docs_ireestr/driver_registry_tables.h"
#include "ui/page/journals/docs_ireestr/harvest_list_views.h"
#include "ui/page/journals/journal/journal_links.h"
#include "ui/router/navigator.h"
#include "ui/widget/app_wshift_alert.h"
#include "utils/clock.h"
#include "utils/services.h"

namespace vm {

namespace {

// A controller held as the browser holds a section's, with the shift check
// its screen and its actions share.
template <typename C>
class HarvestSection final : public SectionController {
public:
    // The controller may be null here: the opened harvest registry needs the section's address for
    // its callbacks before its controller can be built, and fills the field in afterwards.
    explicit HarvestSection(std::unique_ptr<C> c) : controller(std::move(c)) {}
    // Stays null in the list sections, which have no shift to check.
    std::unique_ptr<AppWshiftAlertController> wshiftAlert;
    // Declared last, so it is destroyed first: the shift check handed to a controller calls the
    // alert, which therefore has to outlive it.
    std::unique_ptr<C> controller;
};

// The cast is unchecked. C must be the type that the makeController of the same binding wrapped;
// with another type the behaviour is undefined, not a null result.
template <typename C>
HarvestSection<C> &harvestHeld(SectionController *s)
{
    return *static_cast<HarvestSection<C> *>(s);
}

std::function<QCoro::Task<QVariant>(QString, RouteArgs)> harvestOpener(Navigator &navigator)
{
    // The closure keeps only this address, so the navigator has to outlive every controller that
    // is given the opener.
    Navigator *nav = &navigator;
    return [nav](QString route, RouteArgs args) { return nav->push(route, std::move(args)); };
}

JournalSession harvestSessionOf(Services &services)
{
    // Without a registered WpStore the caller gets an empty session instead of an error.
    WpStore *store = services.find<WpStore>();
    return store ? JournalSession::of(*store) : JournalSession{};
}

// The closure shares ownership of the store, so the store stays alive as long as the links are
// kept. Without a store the returned function is empty, and calling an empty std::function throws,
// so callers test it first, as DocsIreestrController::onSaveStatusTap() does.
std::function<QCoro::Task<bool>()> harvestShortSend(Services &services)
{
    if (std::shared_ptr<WpStore> store = services.shared<WpStore>())
        return [store]() -> QCoro::Task<bool> { co_return co_await store->docsShortSendingSynchronize(true); };
    return {};
}

// Gives -1 in three cases: there is no store, nobody is the current user, or the current user has
// no id.
qint64 harvestUserId(Services &services)
{
    const WpStore *store = services.find<WpStore>();
    const std::optional<PersonModel> user = store ? store->currentUser.value() : std::nullopt;
    return user && user->userId ? *user->userId : -1;
}

// Fills what both kinds of registry list need. What happens when a registry is chosen differs per
// page, so openInSection is left for harvestRegistryListSection() to set.
template <typename Kind>
journal::RegistryListLinks<typename Kind::Model> harvestListLinks(const SectionContext &c, Obs<int> &sort,
                                                                  const TableFilterMemory &filters)
{
    journal::RegistryListLinks<typename Kind::Model> l;
    l.session = harvestSessionOf(c.services);
    // The prepare() of both kinds dereferences this pointer, so WpDocsStore must be registered
    // before a list section is made.
    l.docs = c.services.shared<WpDocsStore>();
    // With no settings store the field keeps the default of the links struct.
    if (const SettingsStore *settings = c.services.find<SettingsStore>())
        l.zskId = settings->global().zskId;
    l.openRoute = harvestOpener(c.navigator);
    // Points at the browser page's own observable: a sort chosen in the list is written there and
    // is still set on the next visit. The observable must outlive the list.
    l.sortColumn = &sort;
    // The filters live in the browser page: they outlast this list's visit.
    l.filters = {filters.names, filters.values, filters.expression};
    // A raw pointer into the store. Unlike the shared docs pointer above, it does not keep its
    // owner alive.
    if (WpStore *store = c.services.find<WpStore>())
        l.personList = &store->personList;
    return l;
}

// A registry list's section: the list, its sort and filters kept in the
// browser, and where a chosen registry opens.
template <typename List, typename Kind, typename Open>
std::unique_ptr<SectionController> harvestRegistryListSection(const SectionContext &c, Obs<int> &sort,
                                                              const TableFilterMemory &filters, Open openInSection)
{
    auto l = harvestListLinks<Kind>(c, sort, filters);
    l.openInSection = std::move(openInSection);
    // The default sort is 6 for harvest registries and 3 for shift journals; in both kinds that
    // number is the shift date column.
    auto list = std::make_unique<List>(std::move(l), Kind::kDefaultSort);
    // The load is requested here and not by the view, so the section is already under way when the
    // view factory receives it.
    list->getData();
    return std::make_unique<HarvestSection<List>>(std::move(list));
}

// A registry list's screen: its table, the number/ID switch and "add" where
// the user may add.
template <typename List>
QWidget *harvestRegistryListView(SectionController *s, const SectionContext &c, const QString &objectName)
{
    // The lambdas and addresses below refer to this controller, which the section owns, so the
    // section has to outlive the widget. The right to add is asked once, while the view is built;
    // without it onAdd is an empty function.
    List *list = harvestHeld<List>(s).controller.get();
    return new HarvestTableView(
        HarvestTableSetup{.objectName = objectName,
                          .columns = [list] { return list->columns(); },
                          .controller = &list->tableController(),
                          .sortColumn = &list->sortColumnMemory(),
                          .showIds = &list->showIds,
                          .onSwitch = [list](int v) { list->onDocNumOrIdSwitchTap(v); },
                          .onAdd = list->canAdd()
                                       ? std::function<QCoro::Task<>()>([list] { return list->onCreateDocumentTap(); })
                                       : std::function<QCoro::Task<>()>(),
                          .actionError = &list->actionError},
        c.services);
}

// Serves both the driver registry list and the contents of a shift journal. The two share one sort
// memory, so a column chosen in one is also chosen in the other: 2, 3 and 4 are number, date and
// driver in both, while 5 has its own meaning in each controller.
DriverRegistryLinks driverRegistryLinks(const SectionContext &c)
{
    DriverRegistryLinks l;
    l.session = harvestSessionOf(c.services);
    l.docs = c.services.shared<WpDocsStore>();
    l.dialogs = journal::programDialogs();
    l.openRoute = harvestOpener(c.navigator);
    l.shortSend = harvestShortSend(c.services);
    l.sortColumn = &c.browser.dreestrSortColumn;
    l.chooseStatus = [](DocStatuses selected) { return chooseHarvestStatus(selected); };
    // The callbacks run long after the factory has returned, so they capture the browser page
    // itself and not the context, which is only a reference parameter. The page must outlive the
    // controller.
    BrowserPageController *browser = &c.browser;
    // The journal controller passes its saved model here after a status change, and an empty value
    // when the user goes back.
    l.setOpenedIreestr = [browser](std::optional<IreestrModel> m) { browser->setOpenedIreestr(std::move(m)); };
    l.toPage = [browser](Pages p) { browser->currentPage.set(p); };
    return l;
}

} // namespace

// Sets only the links that depend on the container and the navigator. The sort column, the opened
// registry, the shift check and the print choice belong to a browser page and a section, so the
// section binding adds them.
HarvestJournalLinks harvestJournalLinks(Services &services, Navigator &navigator)
{
    HarvestJournalLinks l;
    l.session = harvestSessionOf(services);
    if (WpStore *store = services.find<WpStore>()) {
        // The list is positional: its order has to follow the member order of the struct being
        // filled. These are raw pointers into WpStore, which must outlive the links.
        l.lists = {&store->agnList,      &store->fondList,    &store->cropList,  &store->materialSortList,
                   &store->harvPlanList, &store->allTechList, &store->personList};
    }
    // These services are held by shared pointers, so a controller keeps the ones it uses alive;
    // one that is not registered has to be expected as null.
    l.docs = services.shared<WpDocsStore>();
    l.numbers = services.shared<WpSysStore>();
    l.settings = services.shared<SettingsStore>();
    l.clock = services.shared<Clock>();
    l.print = services.shared<PagePrint>();
    l.dialogs = journal::programDialogs();
    l.openRoute = harvestOpener(navigator);
    l.shortSend = harvestShortSend(services);
    l.chooseStatus = [](DocStatuses selected) { return chooseHarvestStatus(selected); };
    return l;
}

// The factories capture nothing themselves and take all they need from the SectionContext, so one
// registration serves every later visit to a page.
void registerHarvestSections(SectionRegistry &sections)
{
    sections.add(Pages::docsHreestr,
                 SectionBinding{
                     .makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                         BrowserPageController *browser = &c.browser;
                         return harvestRegistryListSection<DocsHreestrListController, HreestrListKind>(
                             c, c.browser.hreestrListSortColumn, c.browser.hreestrListFilter,
                             [browser](std::optional<HreestrModel> m, std::optional<qint64> id) {
                                 // Here both the model and the id go to the browser page; the
                                 // shift journal list further down passes the model alone.
                                 browser->setOpenedReestr(std::move(m), id);
                             });
                     },
                     .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
                         return harvestRegistryListView<DocsHreestrListController>(
                             s, c, QStringLiteral("vm.docsHreestrList"));
                     }});
    // A second binding for the same page, told apart from the list by SectionForm::opened.
    sections.add(
        Pages::docsHreestr,
        SectionBinding{
            .makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                HarvestJournalLinks l = harvestJournalLinks(c.services, c.navigator);
                l.sortColumn = &c.browser.hreestrSortColumn;
                BrowserPageController *browser = &c.browser;
                l.setOpenedReestr = [browser](std::optional<HreestrModel> m) {
                    // A changed registry is written straight into the field. Only closing goes
                    // through setOpenedReestr(), which then receives an empty model together with
                    // an empty id.
                    if (m)
                        browser->openedReestr = std::move(m);
                    else
                        browser->setOpenedReestr(std::nullopt, std::nullopt);
                };
                // A copy, because the shift date is still needed for the alert after the
                // controller has been given the model. With no registry opened, a
                // default-constructed model is used.
                const HreestrModel reestr = c.browser.openedReestr.value_or(HreestrModel{});
                // The order matters from here on: the section comes first so that the callbacks
                // can hold its address, then the controller that takes those callbacks, then the
                // alert that needs the controller. The section is on the heap, so its address
                // stays the same when the unique_ptr is returned.
                auto section = std::make_unique<HarvestSection<DocsHreestrController>>(nullptr);
                HarvestSection<DocsHreestrController> *held = section.get();
                // Until the alert exists the check answers true, so nothing is held back while the
                // section is being put together.
                l.shiftCheck = [held]() -> QCoro::Task<bool> {
                    if (!held->wshiftAlert)
                        co_return true;
                    const bool go = co_await held->wshiftAlert->showAlert();
                    co_return go;
                };
                // The controller is still null when this closure is made. It is looked up through
                // the section only when a print request comes back from the choice.
                l.showPrintChoice = [held](HarvestPrintChoice choice) {
                    return showHarvestPrintChoice(std::move(choice), [held](PrintRequest r) { held->controller->print(r); });
                };
                // The links are moved away here, so every callback has to be set above this line.
                section->controller = std::make_unique<DocsHreestrController>(std::move(l), reestr);
                // Takes the shift and the saved flag from the controller, so it cannot be built
                // earlier.
                section->wshiftAlert = std::make_unique<AppWshiftAlertController>(
                    c.browser.actualDateTime, section->controller->wshift(), reestr.whiftDate,
                    section->controller->flow.saved);
                // Comes last, so that the load runs with both the controller and the alert in
                // place.
                section->controller->reload();
                return section;
            },
            .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
                auto &section = harvestHeld<DocsHreestrController>(s);
                // Without the store the view gets empty session lists. The alert is passed as a
                // plain pointer and stays owned by the section.
                WpStore *store = c.services.find<WpStore>();
                return new DocsHreestrView(*section.controller, c.services,
                                           store ? SessionLists::of(*store) : SessionLists{}, section.wshiftAlert.get());
            }},
        SectionForm::opened);
    sections.add(Pages::docsIreestr,
                 SectionBinding{
                     .makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                         BrowserPageController *browser = &c.browser;
                         return harvestRegistryListSection<DocsIreestrListController, IreestrListKind>(
                             c, c.browser.ireestrListSortColumn, c.browser.ireestrListFilter,
                             [browser](std::optional<IreestrModel> m, std::optional<qint64>) {
                                 // The browser page's slot for a journal takes the model alone, so
                                 // the id is dropped.
                                 browser->setOpenedIreestr(std::move(m));
                             });
                     },
                     .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
                         return harvestRegistryListView<DocsIreestrListController>(
                             s, c, QStringLiteral("vm.docsIreestrList"));
                     }});
    sections.add(
        Pages::docsIreestr,
        SectionBinding{
            .makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                // The value() reads the browser page's slot, and value_or() then turns an empty
                // slot into a default-constructed journal.
                const IreestrModel ireestr = c.browser.openedIreestr.value().value_or(IreestrModel{});
                const WpStore *store = c.services.find<WpStore>();
                // With no store or no current user, the controller is told that the user is not an
                // administrator.
                const std::optional<PersonModel> user = store ? store->currentUser.value() : std::nullopt;
                auto journal = std::make_unique<DocsIreestrController>(driverRegistryLinks(c), ireestr,
                                                                       user && user->signAdmin, harvestUserId(c.services));
                // No callback of this controller needs the section's address, so the controller
                // can be built first and moved in, unlike the opened harvest registry above.
                auto section = std::make_unique<HarvestSection<DocsIreestrController>>(std::move(journal));
                section->wshiftAlert = std::make_unique<AppWshiftAlertController>(
                    c.browser.actualDateTime, section->controller->wshift(), ireestr.docDate,
                    section->controller->flow.saved);
                section->controller->getData();
                return section;
            },
            .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
                auto &section = harvestHeld<DocsIreestrController>(s);
                DocsIreestrController *j = section.controller.get();
                // The header works on the same controller and alert as the table; both stay owned
                // by the section.
                auto *header = new ShiftJournalHeader(*j, section.wshiftAlert.get());
                // The rows of this table set neither an action icon nor an action tap, so the
                // action column is switched off. No onAdd is given either: the rows are derived
                // from the journal's documents.
                return new HarvestTableView(HarvestTableSetup{.objectName = QStringLiteral("vm.docsIreestr"),
                                                              .columns = [j] { return j->columns(); },
                                                              .controller = &j->tableController,
                                                              .sortColumn = &j->sortColumnMemory(),
                                                              .showIds = &j->showIds,
                                                              .onSwitch = [j](int v) { j->onDocNumOrIdSwitchTap(v); },
                                                              .actionColumn = false,
                                                              .actionError = &j->actionError},
                                            c.services, header);
            }},
        SectionForm::opened);
    // This page has a list binding only. A chosen registry opens through the navigator, in
    // DocsDreestrListController::openRegistry().
    sections.add(Pages::docsDriverReestr,
                 SectionBinding{
                     .makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                         auto list = std::make_unique<DocsDreestrListController>(driverRegistryLinks(c));
                         list->getData();
                         return std::make_unique<HarvestSection<DocsDreestrListController>>(std::move(list));
                     },
                     .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
                         DocsDreestrListController *list = harvestHeld<DocsDreestrListController>(s).controller.get();
                         // There is no number/ID switch here, so showIds and onSwitch are left
                         // out. The action column keeps its default, as draft rows carry a delete
                         // icon.
                         return new HarvestTableView(
                             HarvestTableSetup{.objectName = QStringLiteral("vm.docsDreestrList"),
                                               .columns = [list] { return list->columns(); },
                                               .controller = &list->tableController,
                                               .sortColumn = &list->sortColumnMemory(),
                                               .actionError = &list->actionError},
                             c.services);
                     }});
}

} // namespace vm
