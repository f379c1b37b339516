/*
 * Finds harvest registries and trips whose ticket weights need checking and shows them on two
 * pages, one for registries and one for the trips of a single registry. Both controllers go
 * through the base class's loading(), which runs the subclass's search(), publishes the ids and
 * hands them to showFound(), with isLoading raised around the whole sequence. The view watches
 * isLoading to swap a progress bar for the table. Tapping a row pushes another page and repeats
 * loading() once that page returns. Both pages share one widget class, which chooses its title,
 * actions and table from the controller's dynamic type.
 */
#include "ui/page/data_warn/data_warn_pages.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_view.h"
#include "ui/page/journals/docs_ireestr/harvest_list_views.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/styled_label.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace vm {

// The stores and the navigator are kept as references, so they must outlive each controller built
// from the result.
DataWarnPageLinks DataWarnPageLinks::of(const RouteContext &context)
{
    const Services &s = context.services;
    return DataWarnPageLinks{s.get<WpStore>(), s.get<WpDocsStore>(), PageSeams::of(context), context.navigator};
}

// A trip without netto returns before the ticket query, which saves one read per such trip. One
// ticket whose culcWeight tests false is enough for true; a trip with no tickets gives false,
// because any_of on an empty range is false.
bool dataWarnTripNeedsCheck(WpDocsStore &docs, const HreestrReisModel &trip)
{
    if (!trip.netto)
        return false;
    const QList<HreestrTicketModel> tickets = docs.repository().getDocHreestrTicketListFromReis(trip.id);
    return std::any_of(tickets.begin(), tickets.end(), [](const HreestrTicketModel &t) { return !t.culcWeight; });
}

DataWarnPageCore::DataWarnPageCore(DataWarnPageLinks links) : m_links(links), m_life(links.seams.timers) {}

DataWarnPageCore::~DataWarnPageCore() = default;

// The row coroutines and the failure dialog are started through m_life, so this is where their
// work is tied to the closing of the page.
void DataWarnPageCore::close()
{
    m_life.end();
}

JournalSession DataWarnPageCore::journalSession() const
{
    return JournalSession::of(m_links.session);
}

// Uses the aliasing constructor with an empty owner: the pointer is set but the use count is 0, so
// dropping the last copy deletes nothing. Copies must therefore not be used after the store itself
// is gone.
std::shared_ptr<WpDocsStore> DataWarnPageCore::docsStore() const
{
    // The page does not own the store: the container does, for longer.
    return std::shared_ptr<WpDocsStore>(std::shared_ptr<WpDocsStore>(), &m_links.docs);
}

// The search and the display run synchronously, one after the other, and an exception from either
// ends in the same handler.
void DataWarnPageCore::loading()
{
    isLoading.set(true);
    try {
        // Held in a local first, so a search() that throws leaves warnIdList untouched.
        const QList<qint64> found = search();
        warnIdList.set(found);
        showFound(found);
    } catch (...) {
        // The last list stays; the failure is shown.
        isLoading.set(false);
        // The exception is captured while the handler is still active, because the dialog
        // coroutine may run on after the handler has been left.
        m_life.spawn(m_links.seams.dialogs.failure(std::current_exception(), QStringLiteral("DataWarn, search")));
        return;
    }
    // Lowered only after showFound(), since the view builds its table on this change and the trips
    // page has no journal until showFound() has made one.
    isLoading.set(false);
}

// The list controller is made here, before the first search, so list() can be dereferenced from
// the start.
DataWarnHreestrListPageController::DataWarnHreestrListPageController(DataWarnPageLinks links)
    : DataWarnPageCore(links)
{
    journal::RegistryListLinks<HreestrModel> l;
    l.session = journalSession();
    l.docs = docsStore();
    l.personList = &m_links.session.personList;
    // The callback uses this and m_life. The list that holds it is a member of the derived class
    // and is destroyed before m_life in the base.
    l.onRowTap = [this](HreestrModel registry) { m_life.spawn(onRowPressed(std::move(registry))); };
    // Starts with no ids; showFound() supplies them after each successful search.
    l.idList = QList<qint64>{};
    l.isWarningList = true;
    m_list = std::make_unique<DocsHreestrListController>(std::move(l), HreestrListKind::kDefaultSort);
}

DataWarnHreestrListPageController::~DataWarnHreestrListPageController() = default;

// Keeps a registry's id as soon as one of its trips needs a check; any_of stops there, so the
// tickets of the remaining trips are not read. The cost grows with the data: 3 registries of 10
// trips take 1 registry query, 3 trip queries and up to 30 ticket queries.
QList<qint64> DataWarnHreestrListPageController::search()
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    QList<qint64> ids;
    for (const HreestrModel &registry : repo.getDocHreestrList()) {
        const QList<HreestrReisModel> trips = repo.getDocHreestrReisListFromReestrAsMod(registry.id);
        if (std::any_of(trips.begin(), trips.end(),
                        [this](const HreestrReisModel &t) { return dataWarnTripNeedsCheck(m_links.docs, t); }))
            ids << registry.id;
    }
    return ids;
}

void DataWarnHreestrListPageController::showFound(const QList<qint64> &ids)
{
    m_list->didUpdateWidget(ids);
}

QCoro::Task<> DataWarnHreestrListPageController::onRowPressed(HreestrModel registry)
{
    // The key must match the one the trips controller reads in its constructor, which otherwise
    // falls back to -1.
    RouteArgs args(QVariantMap{{QStringLiteral("parentId"), QVariant::fromValue(registry.id)}});
    co_await m_life.guard(m_links.navigator.push(route::dataWarnHreestrReisList, std::move(args)));
    // Tickets may have changed while the other page was open, so the whole search is repeated and
    // not just this registry's part.
    loading();
}

// A missing parentId becomes -1, which search() then looks up like any other id.
DataWarnHreestrReisListPageController::DataWarnHreestrReisListPageController(DataWarnPageLinks links,
                                                                             const RouteArgs &args)
    : DataWarnPageCore(links), m_parentId(args.integer(QStringLiteral("parentId")).value_or(-1))
{
}

DataWarnHreestrReisListPageController::~DataWarnHreestrReisListPageController() = default;

// The registry and its work shift are read once and kept, while the trips are read anew on each
// run. The label therefore keeps showing the registry as it was first read, even after a trip was
// edited.
QList<qint64> DataWarnHreestrReisListPageController::search()
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    if (!m_hreestr) {
        m_hreestr = repo.getDocHreestr(m_parentId);
        // Throwing here keeps loading() from reaching showFound(), which dereferences m_hreestr
        // without a test. The member stays empty, so the next search reads the registry again.
        if (!m_hreestr)
            throw std::runtime_error(kNoRegistry.toStdString());
    }
    // The shift comes from the session's list, not from the repository. Not finding it is no
    // error: label() leaves the number blank, and the next search looks again.
    if (!m_workShift)
        for (const WorkShiftModel &s : m_links.session.workShiftList.value())
            if (s.id == m_hreestr->wshiftId) {
                m_workShift = s;
                break;
            }
    // Collected in locals and stored after the loop, so an exception halfway leaves m_found as the
    // last complete search set it.
    std::vector<HreestrReisModel> found;
    QList<qint64> ids;
    for (const HreestrReisModel &trip : repo.getDocHreestrReisListFromReestrAsMod(m_parentId))
        if (dataWarnTripNeedsCheck(m_links.docs, trip)) {
            found.push_back(trip);
            ids << trip.id;
        }
    m_found = std::move(found);
    return ids;
}

// The first successful search creates the journal and later ones only pass it new ids. The view
// keeps a reference to that journal, so it must not be replaced while the page is open.
void DataWarnHreestrReisListPageController::showFound(const QList<qint64> &ids)
{
    if (m_journal) {
        m_journal->didUpdateWidget(ids);
        return;
    }
    // Only the table of the journal: no actions, a warning on every row, and
    // a row opens the trip here.
    HarvestJournalLinks l;
    l.session = journalSession();
    l.lists.personList = &m_links.session.personList;
    l.docs = docsStore();
    HarvestJournalMode mode{.isJournal = false,
                            .isWarningList = true,
                            .onRowTap = [this](HreestrReisModel trip) { m_life.spawn(onRowPressed(std::move(trip))); },
                            .reisIdList = ids};
    m_journal = std::make_unique<DocsHreestrController>(std::move(l), *m_hreestr, std::move(mode));
    m_journal->reload();
}

// Empty until the registry is read. A missing document number or shift leaves a gap while the
// words around it stay: number 12 without a shift starts "№ 12, смена № " and goes straight on to
// " за " and the date.
QString DataWarnHreestrReisListPageController::label() const
{
    if (!m_hreestr)
        return {};
    return QStringLiteral("№ ") + (m_hreestr->docNum ? QString::number(*m_hreestr->docNum) : QString())
           + QStringLiteral(", смена № ") + (m_workShift ? QString::number(m_workShift->shiftNumb) : QString())
           + QStringLiteral(" за ") + kDateFormatter.format(m_hreestr->whiftDate);
}

// Without a server id the whole "Srv" part goes, so local id 7 alone gives "Local: 7".
QString DataWarnHreestrReisListPageController::idsText() const
{
    if (!m_hreestr)
        return {};
    return (m_hreestr->serverId ? QStringLiteral("Srv: %1 ").arg(*m_hreestr->serverId) : QString())
           + QStringLiteral("Local: %1").arg(m_hreestr->id);
}

QCoro::Task<> DataWarnHreestrReisListPageController::onRowPressed(HreestrReisModel trip)
{
    // The whole trip record travels in the arguments here, unlike the registry list, which passes
    // just an id.
    RouteArgs args(QVariantMap{{QStringLiteral("hreestrReisDoc"), QVariant::fromValue(trip)}});
    co_await m_life.guard(m_links.navigator.push(route::docsConcreteHreestrReis, std::move(args)));
    loading();
}

namespace {

using namespace vw;

// Adding the label to the layout makes the card its parent. The card itself is returned without a
// parent, so the caller has to place it.
QWidget *dataWarnCard(QLabel *text, const QColor &color)
{
    auto *card = new QWidget;
    // A plain child widget does not paint its palette's Window colour unless this is on.
    card->setAutoFillBackground(true);
    QPalette p = card->palette();
    p.setColor(QPalette::Window, color);
    card->setPalette(p);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(text);
    return card;
}

QWidget *dataWarnRedCard(const QString &text)
{
    // The white text is fixed, not taken from the theme, because the red behind it is fixed too.
    return dataWarnCard(styledLabel(text, [](const AppThemeI &t) { return t.getCaptionTextStyle().withColor(Qt::white); },
                                    true),
                        QColor(0xFFD32F2F));
}

// The body: the progress bar while searching, the list otherwise. The list's
// screen is made once there is something to show it with.
QWidget *dataWarnBody(DataWarnPageCore &c, std::function<QWidget *()> makeList, std::vector<Subscription> &subscriptions)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *progress = new QProgressBar;
    // An empty range makes the bar a busy indicator, as the search reports no progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    layout->addWidget(progress);
    // Shared by the copies of refresh, the subscribed one and the one called below, so that they
    // see the same table. The QPointer turns null if the table is deleted, and the next finished
    // search then makes a new one.
    auto list = std::make_shared<QPointer<QWidget>>();
    const auto refresh = [layout, progress, list, makeList](bool loading) {
        progress->setVisible(loading);
        if (!*list && !loading) {
            // makeList may return null, as on the trips page when the registry could not be read;
            // the next finished search tries again.
            if (QWidget *made = makeList()) {
                *list = made;
                layout->addWidget(made, 1);
            }
        }
        if (*list)
            (*list)->setVisible(!loading);
    };
    subscriptions.push_back(c.isLoading.subscribe(refresh));
    // Applies the current value by hand, so the body is right even if the search ended before the
    // view was built.
    refresh(c.isLoading.value());
    return body;
}

class DataWarnPage final : public QWidget {
public:
    DataWarnPage(DataWarnPageCore &c, Services &services, std::function<void()> close)
    {
        // The branches below test registries alone and take anything else for the trips
        // controller, so another subclass of DataWarnPageCore would need a branch of its own.
        auto *registries = dynamic_cast<DataWarnHreestrListPageController *>(&c);
        auto *trips = dynamic_cast<DataWarnHreestrReisListPageController *>(&c);
        setObjectName(registries ? QStringLiteral("DataWarnHreestrListPage") : QStringLiteral("DataWarnHreestrReisListPage"));
        std::vector<QWidget *> actions;
        std::function<QWidget *()> makeList;
        QString title;
        Services *s = &services;
        if (registries) {
            title = vw::tr(QStringLiteral("Harvest arrival registers"), QStringLiteral("Реестры прихода урожая"));
            actions.push_back(dataWarnRedCard(vw::tr(QStringLiteral("Requiring verification!"), QStringLiteral("Требующие проверки!"))));
            makeList = [registries, s]() -> QWidget * {
                // Runs when the table is made. The callbacks keep this raw pointer, so the
                // controller must outlive the table.
                DocsHreestrListController *list = &registries->list();
                return new HarvestTableView(
                    HarvestTableSetup{.objectName = QStringLiteral("vm.dataWarnTable"),
                                      .columns = [list] { return list->columns(); },
                                      .controller = &list->tableController(),
                                      .sortColumn = &list->sortColumnMemory(),
                                      .showIds = &list->showIds,
                                      .onSwitch = [list](int v) { list->onDocNumOrIdSwitchTap(v); },
                                      .actionError = &list->actionError},
                    *s);
            };
        } else {
            title = vw::tr(QStringLiteral("Harvest arrival register"), QStringLiteral("Реестр прихода урожая"));
            auto *ids = styledLabel(QString(), captionStyle, true);
            auto *idsCard = dataWarnCard(ids, theme().tableDividerColor());
            actions.push_back(idsCard);
            actions.push_back(dataWarnRedCard(vw::tr(QStringLiteral("Requiring verification!"), QStringLiteral("Требующий проверки!"))));
            auto *label = styledLabel(QString(), valueStyle);
            label->setObjectName(QStringLiteral("vm.dataWarnLabel"));
            actions.push_back(label);
            // The ids and the label stay hidden during a search and also after a failed first one,
            // when there is no registry to describe; the red card remains.
            const auto refresh = [trips, ids, idsCard, label](bool loading) {
                const bool shown = !loading && trips->hreestr().has_value();
                ids->setText(trips->idsText());
                label->setText(trips->label());
                idsCard->setVisible(shown);
                label->setVisible(shown);
            };
            m_subscriptions.push_back(c.isLoading.subscribe(refresh));
            refresh(c.isLoading.value());
            makeList = [trips, s]() -> QWidget * {
                DocsHreestrController *journal = trips->journal();
                if (!journal)
                    return nullptr;
                WpStore *store = s->find<WpStore>();
                return new DocsHreestrView(*journal, *s, store ? SessionLists::of(*store) : SessionLists{}, nullptr);
            };
        }
        QWidget *body = dataWarnBody(c, std::move(makeList), m_subscriptions);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ModalWrapper({.title = title,
                                            .child = body,
                                            .actions = std::move(actions),
                                            .closeRoute = std::move(close),
                                            .services = &services}));
    }

private:
    // The callbacks capture raw pointers to child widgets. As a member of the derived class, this
    // vector is destroyed before the QWidget base deletes those children.
    std::vector<Subscription> m_subscriptions;
};

template <typename Controller, bool withArgs>
PageBinding dataWarnBinding()
{
    // The branch not taken is discarded at compile time, so a controller needs only the
    // constructor form that its withArgs flag selects.
    return PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                           if constexpr (withArgs)
                               return std::make_unique<Controller>(DataWarnPageLinks::of(context), context.args);
                           else
                               return std::make_unique<Controller>(DataWarnPageLinks::of(context));
                       },
                       .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                           // The close callback runs after this call has returned, so it captures
                           // the navigator's address and not the context reference.
                           Navigator *navigator = &context.navigator;
                           return new DataWarnPage(*static_cast<Controller *>(controller), context.services,
                                                   [navigator] { navigator->pop(); });
                       }};
}

} // namespace

void registerDataWarnPages(PageRegistry &pages)
{
    // The flag must agree with the controller's constructor, true for the one taking RouteArgs; a
    // wrong flag does not compile.
    pages.add(route::dataWarnHreestrList, dataWarnBinding<DataWarnHreestrListPageController, false>());
    pages.add(route::dataWarnHreestrReisList, dataWarnBinding<DataWarnHreestrReisListPageController, true>());
}

} // namespace vm
