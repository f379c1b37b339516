/*
 * Loads the change log, keeps it in time order, turns it into table rows and opens the document
 * behind an entry. The constructor may first set a filter for one document; refresh then reads the
 * entries, sorts them and fills the table. m_entries and m_numbers run in parallel, so a step that
 * reorders one has to reorder the other. To open a document, goToDoc reads it from the repository,
 * adjusts a copy for its introduce and lock state where the kind needs it, packs it into an
 * argument map and pushes the page for that kind. The service pointers can be null; the list is
 * then empty or the jump ends early.
 */
#include "ui/page/logging/doc_change_log/doc_change_log_page_controller.h"

#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/logging/doc_change_log/doc_change_entry.h"
#include "ui/router/outcome_page_opt.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_table/filter_expression.h"

#include <QLoggingCategory>

#include <algorithm>
#include <numeric>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcChangeLog, "vellmora.ui.changelog")

bool posts(const std::optional<ModIntroduceModel> &introduce)
{
    // No record gives false. With a record, introduceDirection alone is enough; without it the
    // record counts only while it has no sendingTimestamp.
    return introduce && (introduce->introduceDirection || !introduce->sendingTimestamp);
}

// Builds the same qint64 value and label as the type cell in getTableRow. A filter value of
// another type might not match that cell.
vw::TableCellValue kindValue(int kind)
{
    return vw::TableCellValue{qint64(kind), docKindLabel(kind), std::nullopt};
}

// The ID columns are filled from text, not numbers, so their filter values are made from text too.
vw::TableCellValue textValue(const QString &text)
{
    return vw::TableCellValue{text, text, std::nullopt};
}


// The argument maps of the document pages, built outside the coroutine.
RouteArgs tripPageArgs(const HreestrReisModel &trip, std::optional<qint64> ticketId)
{
    // An empty QVariant puts the key into the map without a value, so the key is present but holds
    // nothing.
    QVariantMap args;
    args.insert(QStringLiteral("parentId"), QVariant());
    args.insert(QStringLiteral("parentServerId"), QVariant());
    args.insert(QStringLiteral("hreestrReisDoc"), QVariant::fromValue(trip));
    args.insert(QStringLiteral("hreestrReisDocTemplate"), QVariant());
    args.insert(QStringLiteral("readonly"), true);
    // A missing ticket gives an empty value, while an id of 0 would still be passed as a number.
    args.insert(QStringLiteral("showTiket"), ticketId ? QVariant(*ticketId) : QVariant());
    args.insert(QStringLiteral("fromChLog"), true);
    return RouteArgs(args);
}

RouteArgs inmovePageArgs(const InmoveModel &doc)
{
    QVariantMap args;
    args.insert(QStringLiteral("parentId"), QVariant());
    args.insert(QStringLiteral("inmoveDoc"), QVariant::fromValue(doc));
    args.insert(QStringLiteral("inmoveDocTemplate"), QVariant());
    args.insert(QStringLiteral("prodIncomeDocTemplate"), QVariant());
    args.insert(QStringLiteral("readonly"), true);
    args.insert(QStringLiteral("fromChLog"), true);
    return RouteArgs(args);
}

RouteArgs prodIncomePageArgs(const ProdIncomeModel &doc)
{
    QVariantMap args;
    args.insert(QStringLiteral("parentId"), QVariant());
    args.insert(QStringLiteral("prodIncomeDoc"), QVariant::fromValue(doc));
    args.insert(QStringLiteral("inmoveDocTemplate"), QVariant());
    args.insert(QStringLiteral("prodIncomeDocTemplate"), QVariant());
    args.insert(QStringLiteral("prodOrder"), QVariant());
    args.insert(QStringLiteral("readonly"), true);
    args.insert(QStringLiteral("fromChLog"), true);
    return RouteArgs(args);
}

// Carries no readonly key, unlike the maps above; goToDoc sets locked on the document itself
// before calling this.
RouteArgs outcomeTaskPageArgs(const OutcomeTaskModel &doc)
{
    QVariantMap args;
    args.insert(QStringLiteral("outcomeTaskDoc"), QVariant::fromValue(doc));
    args.insert(QStringLiteral("fromChLog"), true);
    return RouteArgs(args);
}

} // namespace

// The order here is the order of the choices in the type column's filter, since
// docChangeLogColumns walks this list as it stands.
const std::vector<int> &docChangeFilterKinds()
{
    static const std::vector<int> kinds = {5, 6, 21, 20, 7, 8, 23, 25, 4, 24, 3, 13};
    return kinds;
}

// The text is looked up by a key built from the number: kind 7 reads "browserPage_type_7".
QString docKindLabel(int kind)
{
    return l10n::text(QString(QStringLiteral("browserPage_type_") + QString::number(kind)));
}


std::vector<vw::TableColumn> docChangeLogColumns(DocChangeLogPageController &controller)
{
    const int sorted = controller.sortColumn.value();
    // The tap handler keeps this pointer, so the controller must outlive the columns and the table
    // made from them.
    DocChangeLogPageController *c = &controller;
    std::vector<vw::TableCellValue> kinds;
    for (int kind : docChangeFilterKinds())
        kinds.push_back({qint64(kind), docKindLabel(kind), std::nullopt});
    // The numbers 1 to 5 identify the leaf columns: the constructor's filter refers to 3, 4 and 5,
    // and getTableRow supplies its cells in the same order. Moving a column means changing all
    // three places. The arrow follows the sign of sortColumn: 1 points down for newest first, -1
    // points up for oldest first.
    return {
        vw::TableColumn::expanded({.config = vw::TableColumnConfig{1, QStringLiteral("Момент возникновения события"), {}, false, true},
                                   .flex = 3,
                                   .label = QStringLiteral("Время"),
                                   .onTap = [c] { c->onSortTap(1); },
                                   .suffixIcon = sorted < 0 ? vw::Icon::ArrowUpward : vw::Icon::ArrowDownward}),
        vw::TableColumn::expanded({.config = vw::TableColumnConfig{2, QStringLiteral("Пользователь вызвавший событие")},
                                   .flex = 2,
                                   .label = QStringLiteral("Инициатор")}),
        vw::TableColumn::expanded(
            {.children = std::vector<vw::TableColumn>{
                 vw::TableColumn::expanded({.config = vw::TableColumnConfig{3, QStringLiteral("Тип документа"), kinds},
                                            .flex = 3,
                                            .label = QStringLiteral("Тип")}),
                 vw::TableColumn::expanded(
                     {.children = std::vector<vw::TableColumn>{
                          vw::TableColumn::expanded({.config = vw::TableColumnConfig{4, QStringLiteral("Серверный ID документа"), {}, true},
                                                     .flex = 3,
                                                     .label = QStringLiteral("Srv")}),
                          vw::TableColumn::expanded({.config = vw::TableColumnConfig{5, QStringLiteral("Локальный ID документа"), {}, true},
                                                     .flex = 2,
                                                     .label = QStringLiteral("Local")})},
                      .flex = 2,
                      .label = QStringLiteral("ID")})},
             .flex = 7,
             .label = QStringLiteral("Документ")}),
    };
}

bool isHreestrLocked(const std::optional<HreestrModel> &reestr, const std::optional<ZskModel> &zsk)
{
    // Without a registry or without a ZskModel there is nothing to compare, and the answer is
    // false.
    return reestr && zsk && isLockedByDate(reestr->whiftDate, zsk->harvLockDate);
}

HreestrReisModel tripForPage(bool registryLocked, HreestrReisModel trip, const std::optional<ModIntroduceModel> &introduce,
                             const std::optional<ZskModel> &zsk)
{
    // The flag is only ever raised: a status already true in the document stays true when there is
    // no matching record. The trip was taken by value, so the stored one is not touched.
    if (posts(introduce))
        trip.introduceStatus = true;
    // A lock date the trip already has is kept. Otherwise the trip gets one if its registry is
    // locked or it was created no later than the bound; a creation time equal to the bound counts
    // as locked. If registryLocked is true and there is no harvLockDate, lockDate is still set, to
    // kMinDateTime, so the page sees a locked trip.
    if (!trip.lockDate) {
        const std::optional<DateTime> lockDate = zsk ? zsk->harvLockDate : std::nullopt;
        const DateTime bound = lockDayEnd(lockDate.value_or(kMinDateTime));
        if (registryLocked || !trip.createTimestamp.isAfter(bound))
            trip.lockDate = lockDate.value_or(kMinDateTime);
    }
    return trip;
}

InmoveModel inmoveForPage(InmoveModel doc, const std::optional<ModIntroduceModel> &introduce, const std::optional<ZskModel> &zsk)
{
    if (posts(introduce))
        doc.introduceStatus = true;
    // Compares the document's own date, not its creation time as for trips, and against
    // inmoveLockDate. A lock date already present wins.
    const std::optional<DateTime> lockDate = zsk ? zsk->inmoveLockDate : std::nullopt;
    if (!doc.lockDate && isLockedByDate(doc.docDate, lockDate))
        doc.lockDate = lockDate;
    return doc;
}

ProdIncomeModel prodIncomeForPage(ProdIncomeModel doc, const std::optional<ModIntroduceModel> &introduce,
                                  const std::optional<ZskModel> &zsk)
{
    if (posts(introduce))
        doc.introduceStatus = true;
    // The same steps as inmoveForPage, but with prodIncomeLockDate, so the two kinds can be locked
    // up to different days.
    const std::optional<DateTime> lockDate = zsk ? zsk->prodIncomeLockDate : std::nullopt;
    if (!doc.lockDate && isLockedByDate(doc.docDate, lockDate))
        doc.lockDate = lockDate;
    return doc;
}

DocChangeLogPageController::DocChangeLogPageController(Services &services, Navigator &navigator, const RouteArgs &args)
    : m_navigator(navigator), m_store(services.find<WpStore>()), m_docs(services.find<WpDocsStore>()),
      m_settings(services.find<SettingsStore>()), m_sys(services.find<WpSysStore>())
{
    const std::optional<IDocumentType> kind = args.model<IDocumentType>(QStringLiteral("docType"));
    const std::optional<qint64> serverId = args.integer(QStringLiteral("docServerId"));
    const std::optional<qint64> localId = args.integer(QStringLiteral("docId"));
    // Both the kind and the local id are needed; a server id alone sets no filter. The flag set
    // here also makes offersGoToDoc refuse the jump for the whole list.
    if (kind && localId) {
        m_openedFromDoc = true;
        // The entries of that document, whose server id is the given one or
        // empty (written before the server knew it).
        const auto group = [&](bool emptyServerId) {
            vw::FilterValues items;
            items.set(3, vw::FilterItem::equals(kindValue(kind->value())));
            if (serverId)
                items.set(4, emptyServerId ? vw::FilterItem::empty() : vw::FilterItem::equals(textValue(QString::number(*serverId))));
            items.set(5, vw::FilterItem::equals(textValue(QString::number(*localId))));
            return vw::FilterExpression::and_(std::move(items));
        };
        // Conditions inside a group are joined by "and", the two groups by "or". For kind 7,
        // server id 120 and local id 15 this keeps type 7 with Srv 120 and Local 15, or type 7
        // with an empty Srv and Local 15. Without a server id both groups are the same and check
        // type and local id.
        m_table.setFilterExpression(vw::FilterExpression::or_({group(false), group(true)}));
    }
    // Runs before a view can set expansionBuilder, so these first rows have no expansion until
    // refreshRows is called again.
    refresh();
}

DocChangeLogPageController::~DocChangeLogPageController() = default;

void DocChangeLogPageController::refresh()
{
    m_entries.clear();
    // Without the documents store the list stays empty, and the steps below still run and clear
    // the table.
    if (m_docs) {
        const QList<DocChangeModel> list = m_docs->repository().getDocChangeList();
        m_entries.assign(list.begin(), list.end());
    }
    m_numbers.resize(m_entries.size());
    // Numbers the entries in the order they were loaded. The number becomes the row's index and
    // travels with its entry through later sorts.
    std::iota(m_numbers.begin(), m_numbers.end(), 0);
    sort();
    refreshRows(true);
}

void DocChangeLogPageController::sort()
{
    // Time is the one sortable column, as 1 or -1. Another value leaves the present order alone.
    if (std::abs(sortColumn.value()) != 1)
        return;
    const bool newestFirst = sortColumn.value() > 0;
    // Sorts positions instead of entries, so that one order can be applied to both parallel
    // vectors.
    std::vector<std::size_t> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Entries with equal times keep their present order, also when the direction flips: A 10:00, B
    // 10:00, C 09:00 becomes C, A, B, not C, B, A.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const DateTime &x = m_entries[a].createTimestamp, &y = m_entries[b].createTimestamp;
        // isAfter has to be false for equal times in both directions, since stable_sort requires a
        // strict comparison.
        return newestFirst ? x.isAfter(y) : y.isAfter(x);
    });
    std::vector<DocChangeModel> entries;
    std::vector<int> numbers;
    // With times 10:00, 12:00, 11:00 and numbers 0, 1, 2, newest first gives the order 1, 2, 0;
    // the numbers become 1, 2, 0 and the 12:00 entry keeps its 1. Each position occurs once in the
    // order, so moving the entry out is possible.
    for (std::size_t i : order) {
        entries.push_back(std::move(m_entries[i]));
        numbers.push_back(m_numbers[i]);
    }
    m_entries = std::move(entries);
    m_numbers = std::move(numbers);
}

void DocChangeLogPageController::onSortTap(int column)
{
    // A tap on the column already sorted flips its sign: 1 becomes -1, and as -1 differs from 1,
    // the next tap gives 1 again. The value must be set before sort, which reads the direction
    // from it.
    sortColumn.set(sortColumn.value() == column ? -column : column);
    sort();
    refreshRows(false);
}

vw::TableRow DocChangeLogPageController::getTableRow(const DocChangeModel &entry, int number) const
{
    static const std::vector<PersonModel> none;
    const std::vector<PersonModel> &persons = m_store ? m_store->personList.value() : none;
    // One cell per leaf column, in the order of the column numbers 1 to 5. A missing server id
    // becomes an empty text, the case the constructor's second filter group is there to keep.
    vw::TableRow row{.elements = {
                         vw::TableCell{entry.createTimestamp, kDateFullTimeFormatter.format(entry.createTimestamp)},
                         vw::TableCell::label(docChangeUserName(entry.userId, persons)),
                         vw::TableCell{qint64(entry.docType.value()), docKindLabel(entry.docType.value())},
                         vw::TableCell::label(entry.docServerId ? QString::number(*entry.docServerId) : QString()),
                         vw::TableCell::label(QString::number(entry.docId)),
                     }};
    row.crossAxisAlignment = Qt::AlignTop;
    row.index = number;
    if (expansionBuilder) {
        // The row gets its own copies of the callback and the entry. A reference into m_entries
        // would break at the next sort, which moves the entries to a new vector.
        const auto build = expansionBuilder;
        row.expansionBuilder = [build, entry] { return build(entry); };
    }
    return row;
}

void DocChangeLogPageController::refreshRows(bool goToFirstPage)
{
    std::vector<vw::TableRow> rows;
    rows.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        rows.push_back(getTableRow(m_entries[i], m_numbers[i]));
    // For true no value is passed, which leaves the choice of page to setRows; false is passed on
    // explicitly.
    m_table.setRows(std::move(rows), goToFirstPage ? std::optional<bool>() : std::optional<bool>(false));
}

bool DocChangeLogPageController::offersGoToDoc(const DocChangeModel &entry) const
{
    const int kind = entry.docType.value();
    // Kinds 5, 6 and 21 have no case in goToDoc, so no button is offered for them.
    return !m_openedFromDoc && kind != 5 && kind != 6 && kind != 21;
}

QCoro::Task<> DocChangeLogPageController::say(QString text)
{
    // Without a view that has set the callback the message is dropped and the task simply ends.
    if (attention)
        co_await attention(std::move(text));
}

QCoro::Task<> DocChangeLogPageController::open(QString route, RouteArgs args)
{
    // A page that is not part of this build fails at once, before anything was shown.
    std::optional<QCoro::Task<QVariant>> closed;
    // Only the push stands inside the try, so a RouteError from starting the page is logged, while
    // an error raised during the later wait goes on to the caller. The optional carries the task
    // out of the try block.
    try {
        closed.emplace(m_navigator.push(route, std::move(args)));
    } catch (const RouteError &e) {
        qCWarning(lcChangeLog) << e.what();
        co_return;
    }
    // Whatever value the page returns is dropped.
    co_await std::move(*closed);
}

// The entry is taken by value because the coroutine goes on after the button's handler has
// returned.
QCoro::Task<> DocChangeLogPageController::goToDoc(DocChangeModel entry)
{
    if (!m_docs)
        co_return;
    WpCollectionsRepository &repo = m_docs->repository();
    // Supplies the lock dates for the page functions below. It is a copy, so it stays valid across
    // the waits.
    const std::optional<ZskModel> zsk = m_store ? m_store->currentZsk.value() : std::nullopt;
    const QString notFound = QStringLiteral("Документ не найден!");
    switch (entry.docType.value()) {
    case 7:
    case 8: {
        // A kind 7 entry names the trip itself, a kind 8 entry a ticket that is shown on its
        // trip's page. For kind 8 with ticket 31 whose parentLocalId is 12, tripId becomes 12 and
        // ticketId 31, so trip 12 opens with showTiket set to 31.
        std::optional<qint64> ticketId;
        qint64 tripId = entry.docId;
        if (entry.docType.value() == 8) {
            const std::optional<HreestrTicketModel> ticket = repo.getDocHreestrTicket(entry.docId);
            if (!ticket) {
                co_await say(notFound);
                co_return;
            }
            // A ticket without a parent has no trip page to appear on, so the jump ends with a
            // message.
            if (!ticket->parentLocalId) {
                co_await say(QStringLiteral("Родительский документ не найден!"));
                co_return;
            }
            ticketId = ticket->id;
            tripId = *ticket->parentLocalId;
        }
        const std::optional<HreestrReisModel> trip = repo.getDocHreestrReis(tripId);
        if (!trip) {
            // For a ticket the missing trip is its parent, so the wording differs from that for a
            // trip entry.
            co_await say(entry.docType.value() == 8 ? QStringLiteral("Родительский документ не найден!") : notFound);
            co_return;
        }
        const std::optional<ModIntroduceModel> introduce = repo.getModIntroduceFromDoc(trip->id, IDocumentType::hreestrReis);
        // A trip without a registry gives an empty value here; isHreestrLocked is then false, and
        // the trip's creation time alone decides about the lock.
        const std::optional<HreestrModel> reestr =
            trip->parentLocalId ? repo.getDocHreestr(*trip->parentLocalId) : std::nullopt;
        const HreestrReisModel prepared = tripForPage(isHreestrLocked(reestr, zsk), *trip, introduce, zsk);
        co_await open(route::docsConcreteHreestrReis, tripPageArgs(prepared, ticketId));
        co_return;
    }
    case 4: {
        const std::optional<InmoveModel> doc = repo.getDocInmove(entry.docId);
        if (!doc) {
            co_await say(notFound);
            co_return;
        }
        const InmoveModel prepared = inmoveForPage(*doc, repo.getModIntroduceFromDoc(doc->id, IDocumentType::inmove), zsk);
        co_await open(route::docsConcreteInmove, inmovePageArgs(prepared));
        co_return;
    }
    case 3: {
        const std::optional<ProdIncomeModel> doc = repo.getDocProdIncome(entry.docId);
        if (!doc) {
            co_await say(notFound);
            co_return;
        }
        const ProdIncomeModel prepared =
            prodIncomeForPage(*doc, repo.getModIntroduceFromDoc(doc->id, IDocumentType::prodIncome), zsk);
        co_await open(route::docsConcreteProdIncome, prodIncomePageArgs(prepared));
        co_return;
    }
    case 13: {
        const std::optional<OutcomeModel> doc = repo.getDocOutcome(entry.docId);
        if (!doc) {
            co_await say(notFound);
            co_return;
        }
        // This page gets ids and flags in one option object instead of the document itself, so
        // there is no step that adjusts a copy. The document is read here to check that it exists
        // and to learn its task id.
        DocOutcomePageOpt opt;
        opt.fromChLog = true;
        opt.readonly = true;
        opt.currentDocId = doc->id;
        opt.parentReestrDocId = doc->taskLocalId;
        QVariantMap args;
        args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey), QVariant::fromValue(opt));
        co_await open(route::docsConcreteOutcome, RouteArgs(std::move(args)));
        co_return;
    }
    case 20: {
        std::optional<OutcomeTaskModel> doc = repo.getDocOutcomeTask(entry.docId);
        if (!doc) {
            co_await say(notFound);
            co_return;
        }
        // Marks the local copy only, before it is packed into the arguments; the repository is not
        // written to.
        doc->locked = true;
        co_await open(route::docsConcreteOutcomeTask, outcomeTaskPageArgs(*doc));
        co_return;
    }
    // Kinds without a case above end here without a message.
    default:
        co_return;
    }
}

} // namespace vm
