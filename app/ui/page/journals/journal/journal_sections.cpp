/*
 * Registers the journal pages as pairs of functions: one builds a controller from the section
 * context, the other builds a widget over it. The controller travels between them inside a
 * SectionController wrapper that owns it, and the view function casts the wrapper back without a
 * check, so both halves of a binding must name the same type. The links given to a controller mix
 * the program's wiring with pointers into the browser's own fields, so the browser has to outlive
 * the section. All controllers here but the tare journal's are told to load before they are
 * wrapped.
 */
#include "ui/page/journals/journal/journal_sections.h"

#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "ui/page/browser_core/browser_sections.h"
#include "ui/page/journals/docs_outcome/docs_outcome_view.h"
#include "ui/page/journals/docs_outcome_task_list/docs_outcome_task_list_view.h"
#include "ui/page/journals/docs_prod_income/shift_docs_view.h"
#include "ui/page/journals/docs_tara/docs_tara_view.h"
#include "ui/page/journals/journal/journal_links.h"
#include "ui/page/journals/viewing_all_docs/viewing_all_docs_view.h"
#include "ui/router/navigator.h"
#include "utils/services.h"

namespace vm {

namespace {

// A journal's controller as the browser holds a section's.
template <typename C>
class JournalSection final : public SectionController {
public:
    explicit JournalSection(std::unique_ptr<C> c) : controller(std::move(c)) {}
    void close() override
    {
        // The test is made at compile time: for a controller type without close() the call is left
        // out, and closing the section then does nothing until the destructor frees the
        // controller.
        if constexpr (requires { controller->close(); })
            controller->close();
    }
    std::unique_ptr<C> controller;
};

// The all-documents list also answers the welcome screen's refresh.
class AllDocsSection final : public SectionController {
public:
    explicit AllDocsSection(std::unique_ptr<ViewingAllDocsController> c) : controller(std::move(c)) {}
    void close() override { controller->close(); }
    void refresh() override { controller->refresh(); }
    std::unique_ptr<ViewingAllDocsController> controller;
};

// The cast is unchecked, so `C` must be the very type the same binding's makeController wrapped.
// Ownership stays with the section; callers get a reference.
template <typename C>
C &held(SectionController *s)
{
    return *static_cast<JournalSection<C> *>(s)->controller;
}

// Without a session store the view gets default-made lists instead of failing.
SessionLists sessionListsOf(Services &services)
{
    WpStore *store = services.find<WpStore>();
    return store ? SessionLists::of(*store) : SessionLists{};
}

// `sort` is a pointer to a member, not to a value: it is applied to the browser of the context
// when a section is made, so one template serves both shift journals and each keeps its own sort
// column.
template <typename Kind>
SectionBinding shiftSection(Obs<int> BrowserPageController::*sort)
{
    using Controller = ShiftDocsController<Kind>;
    return SectionBinding{
        .makeController = [sort](const SectionContext &c) -> std::unique_ptr<SectionController> {
            // The shift journals have a links type of their own, so the shared wiring is copied
            // field by field; a link that is not copied here keeps its default.
            ShiftJournalLinks l;
            const OutcomeJournalLinks base = outcomeJournalLinks(c.services, c.navigator);
            l.session = base.session;
            l.docs = base.docs;
            l.settings = base.settings;
            l.clock = base.clock;
            l.dialogs = base.dialogs;
            l.openRoute = base.openRoute;
            l.shortSend = base.shortSend;
            l.actualDateTime = &c.browser.actualDateTime;
            if (WpStore *store = c.services.find<WpStore>())
                l.prodOrderList = &store->prodOrderList;
            // Taken once, so that the store below and the controller start from the same shift
            // journal; it may be empty when none is opened.
            const std::optional<IreestrModel> ireestr = c.browser.openedIreestr.value();
            if (std::shared_ptr<WpDocsInmoveStore> inmove = c.services.shared<WpDocsInmoveStore>()) {
                // This comes before getData() below, so the store already has the shift journal
                // when the controller first loads.
                inmove->serIreestr(ireestr);
                l.dreestrItems = &inmove->dreestrItemsList;
                // The captured shared pointer keeps the store alive as long as this callback
                // exists, and with it the list `dreestrItems` points into.
                l.reloadRegistries = [inmove] { inmove->reload(); };
            }
            l.sortColumn = &(c.browser.*sort);
            l.selectedProdOrder = &c.browser.selectedProdOrder;
            // The callback outlives this call, so it captures the browser's address and not the
            // context, which is only a parameter here.
            BrowserPageController *browser = &c.browser;
            l.toShiftJournal = [browser] { browser->currentPage.set(Pages::docsIreestr); };
            auto controller = std::make_unique<Controller>(std::move(l), ireestr);
            controller->getData();
            return std::make_unique<JournalSection<Controller>>(std::move(controller));
        },
        .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
            return new ShiftDocsView<Kind>(held<Controller>(s), c.services, sessionListsOf(c.services));
        }};
}

} // namespace

// Pages::docsOutcome is added twice on purpose: the binding without a form is the list of orders,
// the one with SectionForm::opened shows the shipments of a single order.
void registerJournalSections(SectionRegistry &sections)
{
    sections.add(Pages::docsOutcome,
                 SectionBinding{
                     .makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                         const OutcomeJournalLinks base = outcomeJournalLinks(c.services, c.navigator);
                         journal::RegistryListLinks<OutcomeTaskModel> l;
                         l.session = base.session;
                         l.docs = base.docs;
                         l.zskId = base.zskId;
                         l.openRoute = base.openRoute;
                         BrowserPageController *browser = &c.browser;
                         // A tap in the list hands the order and its id to the browser; the opened
                         // form's binding below reads the order back from `openedOutcomeTask`.
                         l.openInSection = [browser](std::optional<OutcomeTaskModel> m, std::optional<qint64> id) {
                             browser->setOpenedOutcomeTask(std::move(m), id);
                         };
                         l.sortColumn = &c.browser.outcomeTaskListSortColumn;
                         // The sort column and the filter live in the browser and not in the
                         // list's controller, which is made anew with each section.
                         const TableFilterMemory &f = c.browser.outcomeTaskListFilter;
                         l.filters = {f.names, f.values, f.expression};
                         auto list = std::make_unique<DocsOutcomeTaskListController>(std::move(l),
                                                                                      OutcomeTaskListKind::kDefaultSort);
                         list->getData();
                         return std::make_unique<JournalSection<DocsOutcomeTaskListController>>(std::move(list));
                     },
                     .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
                         return new DocsOutcomeTaskListView(held<DocsOutcomeTaskListController>(s), c.services);
                     }});
    sections.add(
        Pages::docsOutcome,
        SectionBinding{
            .makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                OutcomeJournalLinks l = outcomeJournalLinks(c.services, c.navigator);
                l.sortColumn = &c.browser.outcomeSortColumn;
                l.actualDateTime = &c.browser.actualDateTime;
                BrowserPageController *browser = &c.browser;
                // The order's status changed here: the browser keeps the same id.
                l.setOpenedOrder = [browser](const OutcomeTaskModel &m) { browser->openedOutcomeTask = m; };
                // With no opened order the controller gets an empty OutcomeTaskModel, so the
                // reload below runs in that case too.
                const std::optional<OutcomeTaskModel> order = c.browser.openedOutcomeTask;
                auto journal = std::make_unique<DocsOutcomeController>(std::move(l), order.value_or(OutcomeTaskModel{}));
                journal->reload();
                return std::make_unique<JournalSection<DocsOutcomeController>>(std::move(journal));
            },
            .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
                BrowserPageController *browser = &c.browser;
                // Two empty values tell the browser that no order is opened any more, neither by
                // model nor by id.
                return new DocsOutcomeView(held<DocsOutcomeController>(s), c.services, sessionListsOf(c.services),
                                           [browser] { browser->setOpenedOutcomeTask(std::nullopt, std::nullopt); });
            }},
        SectionForm::opened);
    sections.add(Pages::docsProdIncome, shiftSection<ProdIncomeJournal>(&BrowserPageController::prodIncomeSortColumn));
    sections.add(Pages::docsInmove, shiftSection<InmoveJournal>(&BrowserPageController::inmoveSortColumn));
    sections.add(Pages::viewingAllDocs,
                 SectionBinding{
                     .makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                         const OutcomeJournalLinks base = outcomeJournalLinks(c.services, c.navigator);
                         AllDocsLinks l;
                         l.session = base.session;
                         l.docs = base.docs;
                         l.dialogs = base.dialogs;
                         l.openRoute = base.openRoute;
                         l.shortSend = base.shortSend;
                         // Read from the section's arguments while the controller is being made,
                         // so it is settled before the first refresh() below.
                         l.wrongAccountingOnly = c.args.isTrue(QStringLiteral("wrongAccountingOnly"));
                         auto list = std::make_unique<ViewingAllDocsController>(std::move(l));
                         list->refresh();
                         return std::make_unique<AllDocsSection>(std::move(list));
                     },
                     .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
                         // held() would cast to JournalSection, which is not what this binding
                         // made, so the cast to AllDocsSection is written out.
                         return new ViewingAllDocsView(*static_cast<AllDocsSection *>(s)->controller, c.services);
                     }});
    sections.add(Pages::docsTare,
                 SectionBinding{
                     .makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                         // The tare links are used as they come, with nothing added from the
                         // browser, and no load is started here.
                         return std::make_unique<JournalSection<DocsTaraController>>(
                             std::make_unique<DocsTaraController>(taraJournalLinks(c.services, c.navigator)));
                     },
                     .makeView = [](SectionController *s, const SectionContext &c) -> QWidget * {
                         return new DocsTaraView(held<DocsTaraController>(s), c.services);
                     }});
}

} // namespace vm
