/*
 * Runs two tables of driver registries: the list of all harvest ones, and those that the documents
 * of one shift journal refer to. In both, getData() reads the registries and then the driver names
 * and counts, and sortAndShow() orders them and hands finished rows to the table controller; a
 * header tap repeats only that last step. The sort is kept in an observable lent by the links, or
 * in the controller's own when none is lent. The journal controller also changes the journal's
 * status: it asks for a choice, saves it, passes the saved journal on, and starts the short send
 * when the journal was closed.
 */
#include "ui/page/journals/docs_ireestr/driver_registry_tables.h"

#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/browser_core/browser_sections.h"
#include "utils/date_format.h"
#include "utils/name_operations.h"

namespace vm {

namespace {

using vw::TableColumn;
using vw::TableColumnConfig;

// An empty name is returned at once, so the name helpers are never given one.
QString dreestrShortName(const QString &name)
{
    return name.isEmpty() ? QString() : NameOperations::toFio(NameOperations::toNormalRegister(name));
}

TableColumn dreestrLeaf(QString label, int flex, std::optional<TableColumnConfig> config, Obs<int> *sort = nullptr,
                        int column = 0, std::function<void(int)> onSort = {})
{
    TableColumn::ExpandedOpts o{.config = std::move(config), .flex = flex, .label = std::move(label)};
    // A column sorts only when it gets both the sort memory and a number other than 0. Such a
    // caller must pass onSort too, because tapping a header with an empty function would throw.
    if (sort && column) {
        o.onTap = [onSort, column] { onSort(column); };
        o.suffixIcon = journal::sortIcon(sort->value(), column);
    }
    return TableColumn::expanded(std::move(o));
}

// Keys for the columns that mean the same in both tables. Column 5 differs, so each caller handles
// it before coming here. A registry without a stored driver name sorts as an empty string.
std::optional<journal::SortKey> dreestrCommonKey(int column, const DreestrModel &m, const QHash<qint64, QString> &names)
{
    switch (column) {
    case 2: return m.docNum;
    case 3: return m.docDate.microsecondsSinceEpoch();
    case 4: return names.value(m.id);
    default: return std::nullopt;
    }
}

} // namespace

// ---- the driver registry list

DocsDreestrListController::DocsDreestrListController(DriverRegistryLinks links)
    : m_links(std::move(links)), m_sortColumn(m_links.sortColumn ? m_links.sortColumn : &m_ownSort)
{
}

DocsDreestrListController::~DocsDreestrListController() = default;

void DocsDreestrListController::getData()
{
    // The pointer is used unchecked, so the links must carry a document store before the first
    // load.
    WpCollectionsRepository &repo = m_links.docs->repository();
    std::vector<DreestrModel> list;
    for (DreestrModel m : repo.getDocDreestrList(DreestrTypes::harvest)) {
        // Only the registries of harvest trips belong here, whatever the store gives.
        if (m.reestrType != DreestrTypes::harvest)
            continue;
        // A registry without an error of its own is still marked when any of its links to trips
        // has one. The row only asks whether an error is present, so the text is a mere mark. It
        // is set on this copy and not written to the store here.
        if (!m.error) {
            const QList<HreestrReisModDreestrModel> links = repo.getModHreestrReisModDreestrListFromDreestr(m.id);
            if (std::any_of(links.begin(), links.end(), [](const auto &l) { return l.error.has_value(); }))
                m.error = QStringLiteral(".");
        }
        list.push_back(std::move(m));
    }
    driverRegistries.assign(std::move(list));
    // Cleared first, so that names of registries no longer in the list do not stay behind.
    driverNames.clear();
    for (const DreestrModel &m : driverRegistries.value()) {
        // Ids below 1 get no name, and getRow() applies the same test and leaves their driver cell
        // blank.
        if (m.id >= 1)
            driverNames.insert(m.id, registryDriverName(m_links.session, repo.getDocHreestrReisListFromDreestrAsMod(m.id)));
    }
    // Has to come after the names are filled, since both the driver sort and the driver cell read
    // them.
    sortAndShow();
}

void DocsDreestrListController::sortAndShow()
{
    // Sorts a copy and assigns it back, because getTableRows() builds the rows from
    // driverRegistries in its current order. Nothing is read from the repository here.
    std::vector<DreestrModel> list = driverRegistries.value();
    journal::sortSigned(list, m_sortColumn->value(), [this](int column, const DreestrModel &m) -> std::optional<journal::SortKey> {
        // A registry without a sending time takes the minimum date, so it sorts as older than all
        // that have one.
        if (column == 5)
            return m.sendingTimestamp.value_or(kMinDateTime).microsecondsSinceEpoch();
        return dreestrCommonKey(column, m, driverNames);
    });
    driverRegistries.assign(std::move(list));
    tableController.setRows(getTableRows());
}

void DocsDreestrListController::onSortTap(int column)
{
    // The new sort goes into the shared memory first, because sortAndShow() reads it from there.
    m_sortColumn->set(journal::nextSortColumn(m_sortColumn->value(), column));
    sortAndShow();
}

QStringList DocsDreestrListController::getRow(const DreestrModel &m) const
{
    // The five strings stand in the order of the five leaves in columns(). The last cell is filled
    // only when the registry has a server id.
    return {m.docPref, QString::number(m.docNum), kDateFormatter.format(m.docDate),
            m.id >= 1 ? dreestrShortName(driverNames.value(m.id)) : QString(),
            m.serverId ? l10n::text(QStringLiteral("browserPage_docStatusYes")) : QString()};
}

std::vector<vw::TableRow> DocsDreestrListController::getTableRows() const
{
    std::vector<vw::TableRow> rows;
    // The method itself changes nothing, but the handlers made below later call non-const members.
    // The cast is valid only as long as the controller object itself is not declared const.
    auto *self = const_cast<DocsDreestrListController *>(this);
    for (const DreestrModel &m : driverRegistries.value()) {
        vw::TableRow::LabelOpts opts;
        opts.warning = m.error.has_value();
        // Only drafts offer deletion; removeRegistry() tests the status again before it acts.
        if (m.status == DocStatuses::draft) {
            opts.actionIcon = vw::Icon::Delete;
            opts.actionIconColor = QColor(Qt::red);
            // The handler captures the model by value, so it does not depend on driverRegistries,
            // which a reload replaces.
            opts.onActionTap = m_life.bind([self, m] { self->m_life.spawn(self->removeRegistry(m)); });
        }
        opts.onRowTap = m_life.bind([self, m] { self->m_life.spawn(self->openRegistry(m)); });
        rows.push_back(vw::TableRow::fromLabels(getRow(m), opts));
    }
    return rows;
}

std::vector<vw::TableColumn> DocsDreestrListController::columns()
{
    // One small function object is shared by the sortable headers, and each leaf adds its own
    // column number when tapped.
    const auto sort = [this](int c) { onSortTap(c); };
    std::vector<TableColumn> document{
        dreestrLeaf(QStringLiteral("Префикс"), 1, TableColumnConfig{1, QStringLiteral("Префикс документа")}),
        dreestrLeaf(QStringLiteral("Номер"), 1, TableColumnConfig{2, QStringLiteral("Номер документа"), std::nullopt, true},
                    m_sortColumn, 2, sort),
        dreestrLeaf(QStringLiteral("Дата"), 1, TableColumnConfig{3, QStringLiteral("Дата"), std::nullopt, false, true},
                    m_sortColumn, 3, sort),
        dreestrLeaf(QStringLiteral("Водитель"), 1, TableColumnConfig{4, QStringLiteral("Водитель")}, m_sortColumn, 4, sort)};
    // The last column has no TableColumnConfig, but it can still be sorted, as column 5.
    return {TableColumn::expanded({.children = document, .flex = 2, .label = QStringLiteral("Документ")}),
            dreestrLeaf(l10n::text(QStringLiteral("browserPage_docStatusSubmitted")), 1, std::nullopt, m_sortColumn, 5,
                        sort)};
}

// Does the same work as the row's own handler, as a task the caller can await.
QCoro::Task<> DocsDreestrListController::onRowTap(DreestrModel m)
{
    return PageLife::quietly(openRegistry(std::move(m)));
}

// The model is taken by value because the coroutine goes on after the caller's own copy may be
// gone.
QCoro::Task<> DocsDreestrListController::openRegistry(DreestrModel m)
{
    if (!m_links.openRoute)
        co_return;
    QVariantMap args;
    args.insert(QStringLiteral("dreestrDoc"), QVariant::fromValue(m));
    // The list is read again only when openPage() returns true.
    if (co_await journal::openPage(m_life, m_links.openRoute, route::docsConcreteDreestr, RouteArgs(args), actionError))
        getData();
}

QCoro::Task<bool> DocsDreestrListController::onRowRemoveTap(DreestrModel m)
{
    return PageLife::quietly(removeRegistry(std::move(m)), false);
}

// Returns true only after the store has removed the registry and the list has been reloaded. A
// registry that is not a draft, a refused confirmation and a failed removal all give false.
QCoro::Task<bool> DocsDreestrListController::removeRegistry(DreestrModel m)
{
    if (m.status != DocStatuses::draft)
        co_return false;
    // Prefix "А" and number 12 read as "документ: А 12, от", followed by the formatted date and a
    // question mark.
    const QString text = QStringLiteral("Вы действительно хотите удалить документ: ") + m.docPref
                         + QStringLiteral(" ") + QString::number(m.docNum) + QStringLiteral(", от ")
                         + kDateFormatter.format(m.docDate) + QStringLiteral("?");
    // The coroutine waits here for the user, before anything has been changed.
    if (!co_await m_life.guard(m_links.dialogs.confirm(QStringLiteral("Удалить?"), text, std::nullopt)))
        co_return false;
    // A failure in the store becomes a message in actionError, and the rows stay as they were.
    try {
        m_links.docs->removeDocDreestrList(QList<qint64>{m.id});
    } catch (const std::exception &e) {
        actionError.setForced(QString::fromUtf8(e.what()));
        co_return false;
    }
    getData();
    co_return true;
}

// ---- the contents of a shift journal

DocsIreestrController::DocsIreestrController(DriverRegistryLinks links, IreestrModel ireestr, bool isAdmin,
                                             qint64 userId)
    : flow(ireestr.status, ireestr.zskId != -1), m_links(std::move(links)), m_ireestr(std::move(ireestr)),
      m_isAdmin(isAdmin), m_userId(userId),
      m_localId(m_ireestr.zskId == -1 ? std::nullopt : std::optional<qint64>(m_ireestr.id)),
      m_sortColumn(m_links.sortColumn ? m_links.sortColumn : &m_ownSort)
{
    // A zskId of -1 marks the row that stands for documents without a journal. It has no stored
    // record, so its local id stays empty and there is nothing to read or follow. In the
    // initialisers above, flow reads the ireestr parameter before m_ireestr moves from it, so flow
    // has to be declared earlier in the class.
    if (m_localId) {
        // The journal handed over may be a copy taken before a send gave it its server id.
        readStoredIreestr();
        // Kept in a member, so that the following ends together with the controller that the
        // callback points to.
        m_followStored = followStoredParent(m_links.session, [this] { readStoredIreestr(); });
    }
}

DocsIreestrController::~DocsIreestrController() = default;

void DocsIreestrController::readStoredIreestr()
{
    // The value of ireestrRead carries no data. It is a counter that goes up by one each time a
    // stored journal was taken, which gives observers a change to react to.
    if (m_links.docs && takeStoredIreestr(*m_links.docs, m_ireestr))
        ireestrRead.setForced(ireestrRead.value() + 1);
}

bool DocsIreestrController::sendWaits() const
{
    // The row of documents without a journal has no local id and so never waits for a send.
    return m_localId && m_links.docs
           && m_links.docs->repository().getDocumentsWithUnsentChanges(IDocumentType::ireestr).contains(*m_localId);
}

bool DocsIreestrController::locked() const
{
    // With no current site there is no lock date to compare with, and an empty one is passed on.
    const std::optional<ZskModel> site =
        m_links.session.currentZsk ? m_links.session.currentZsk->value() : std::nullopt;
    // The journal is judged by the lock moment itself, as its list marks it;
    // the documents inside it are judged by the whole lock day.
    return isLockedUpToTheMoment(m_ireestr.docDate, site ? site->inmoveReestrLockDate() : std::nullopt);
}

// Returns a copy, so the caller does not depend on the session's list staying unchanged. An
// unknown shift gives an empty result.
std::optional<WorkShiftModel> DocsIreestrController::wshift() const
{
    if (const WorkShiftModel *w = journal::findIn(journal::listOf(m_links.session.workShiftList), m_ireestr.wshiftId))
        return *w;
    return std::nullopt;
}

QString DocsIreestrController::title() const
{
    // The artificial minimum date of this row would make a meaningless title, so a fixed one is
    // used.
    if (isOldTrips())
        return QStringLiteral("Старые рейсы");
    const std::optional<WorkShiftModel> w = wshift();
    // Shift number 2 gives "Смена № 2 за" and the date; when the shift is not found, the place of
    // the number stays empty.
    return QStringLiteral("Смена № ") + (w ? QString::number(w->shiftNumb) : QString()) + QStringLiteral(" за ")
           + kDateFormatter.format(m_ireestr.docDate);
}

QString DocsIreestrController::idCardText() const
{
    QString text;
    // Server id 15 and local id 7 give "Srv: 15 Local: 7", and without a server id only "Local: 7"
    // remains. The row of documents without a journal does carry a server id of -1, hence the
    // extra test; its text is empty.
    if (m_ireestr.serverId && !isOldTrips())
        text += QStringLiteral("Srv: ") + QString::number(*m_ireestr.serverId) + QStringLiteral(" ");
    if (m_localId)
        text += QStringLiteral("Local: ") + QString::number(*m_localId);
    return text;
}

bool DocsIreestrController::anyRegistryOpen() const
{
    // With no registries at all the answer is false, so an empty journal does not hold back
    // closing.
    return std::any_of(driverRegistries.value().begin(), driverRegistries.value().end(),
                       [](const DreestrModel &m) { return m.status != DocStatuses::closed; });
}

// The journal does not list its driver registries. They are found through its documents, each of
// which may name one, and then read one by one.
void DocsIreestrController::getData()
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    std::vector<qint64> ids;
    // Keeps each id once, in the order first met: movements naming 4, 9 and 4 followed by receipts
    // naming 9 and 2 give 4, 9, 2. Documents without a registry are skipped.
    const auto collect = [&ids](const std::optional<qint64> &id) {
        if (id && std::find(ids.begin(), ids.end(), *id) == ids.end())
            ids.push_back(*id);
    };
    // For the row of documents without a journal m_localId is empty, and the repository is asked
    // for exactly those documents.
    for (const InmoveModel &m : repo.getDocInmoveListFromIreestr(m_localId))
        collect(m.dreestrLocalId);
    for (const ProdIncomeModel &m : repo.getDocProdIncomeListFromIreestr(m_localId))
        collect(m.dreestrLocalId);
    std::vector<DreestrModel> list;
    for (const qint64 id : ids) {
        // An id whose registry the repository does not find is dropped without a message.
        if (const std::optional<DreestrModel> d = repo.getDocDreestr(id))
            list.push_back(*d);
    }
    driverRegistries.assign(std::move(list));
    driverNames.clear();
    documentCounts.clear();
    for (const DreestrModel &m : driverRegistries.value()) {
        // Such a registry gets neither a name nor a count, so its row shows a blank driver and 0
        // documents.
        if (m.id < 1)
            continue;
        // Both queries go by the registry alone, so the count covers all its documents and is not
        // limited to those of this journal.
        const QList<ProdIncomeModel> receipts = repo.getDocProdIncomeListFromDreestrAsMod(m.id);
        const QList<InmoveModel> moves = repo.getDocInmoveListFromDreestrAsMod(m.id);
        QString name = registryDriverName(m_links.session, receipts);
        // The receipts decide the driver's name; the movements are asked only when the receipts
        // give none.
        if (name.isEmpty())
            name = registryDriverName(m_links.session, moves);
        driverNames.insert(m.id, name);
        documentCounts.insert(m.id, receipts.size() + moves.size());
    }
    // A load blocks no status: the panel's close is held back only after an
    // administrator's change of status (changeStatus), while a registry is open.
    sortAndShow();
}

void DocsIreestrController::sortAndShow()
{
    std::vector<DreestrModel> list = driverRegistries.value();
    journal::sortSigned(list, m_sortColumn->value(), [this](int column, const DreestrModel &m) -> std::optional<journal::SortKey> {
        // Here column 5 is the number of documents, while in the driver registry list it is the
        // sending time.
        if (column == 5)
            return documentCounts.value(m.id);
        return dreestrCommonKey(column, m, driverNames);
    });
    driverRegistries.assign(std::move(list));
    tableController.setRows(getTableRows());
}

void DocsIreestrController::onSortTap(int column)
{
    m_sortColumn->set(journal::nextSortColumn(m_sortColumn->value(), column));
    sortAndShow();
}

QStringList DocsIreestrController::getRow(const DreestrModel &m) const
{
    QStringList out;
    // Either branch adds two strings, so a row always has five cells and the date, driver and
    // count keep their places.
    if (showIds.value() == 0)
        out << m.docPref << QString::number(m.docNum);
    else
        out << (m.serverId ? QString::number(*m.serverId) : QString()) << QString::number(m.id);
    out << kDateFormatter.format(m.docDate) << (m.id >= 1 ? dreestrShortName(driverNames.value(m.id)) : QString())
        << QString::number(documentCounts.value(m.id));
    return out;
}

std::vector<vw::TableRow> DocsIreestrController::getTableRows() const
{
    std::vector<vw::TableRow> rows;
    // Needed for the same reason as in the list above: the tap handler calls a non-const member
    // later.
    auto *self = const_cast<DocsIreestrController *>(this);
    for (const DreestrModel &m : driverRegistries.value()) {
        vw::TableRow::LabelOpts opts;
        opts.warning = m.error.has_value();
        opts.onRowTap = m_life.bind([self, m] { self->m_life.spawn(self->openRegistry(m)); });
        rows.push_back(vw::TableRow::fromLabels(getRow(m), opts));
    }
    return rows;
}

std::vector<vw::TableColumn> DocsIreestrController::columns()
{
    const auto sort = [this](int c) { onSortTap(c); };
    std::vector<TableColumn> document;
    if (showIds.value() == 0) {
        document.push_back(dreestrLeaf(QStringLiteral("Префикс"), 1, TableColumnConfig{1, QStringLiteral("Префикс документа")}));
        document.push_back(dreestrLeaf(QStringLiteral("Номер"), 1,
                                       TableColumnConfig{2, QStringLiteral("Номер документа"), std::nullopt, true},
                                       m_sortColumn, 2, sort));
    } else {
        // The ID columns are numbered 6 and 7 and take no sort. A sort by number stays in force
        // while they are shown, but without an icon.
        std::vector<TableColumn> ids{
            dreestrLeaf(QStringLiteral("Сервер"), 3, TableColumnConfig{6, QStringLiteral("Серверный ID документа")}),
            dreestrLeaf(QStringLiteral("Локальный"), 2,
                        TableColumnConfig{7, QStringLiteral("Локальный ID документа"), std::nullopt, true})};
        document.push_back(TableColumn::expanded({.children = ids, .flex = 2, .label = QStringLiteral("ID")}));
    }
    document.push_back(dreestrLeaf(QStringLiteral("Дата"), 1,
                                   TableColumnConfig{3, QStringLiteral("Дата документа"), std::nullopt, false, true},
                                   m_sortColumn, 3, sort));
    return {TableColumn::expanded({.children = document, .flex = 4, .label = QStringLiteral("Документ")}),
            dreestrLeaf(QStringLiteral("Водитель"), 4, TableColumnConfig{4, QStringLiteral("Водитель")}, m_sortColumn, 4,
                        sort),
            dreestrLeaf(QStringLiteral("Документов"), 1,
                        TableColumnConfig{5, QStringLiteral("Число документов"), std::nullopt, true}, m_sortColumn, 5,
                        sort)};
}

void DocsIreestrController::onDocNumOrIdSwitchTap(int value)
{
    // The switch has to be set first, since both columns() and getRow() read it. The headers are
    // refreshed before the rows, so that the new cells meet matching columns. No sorting is
    // needed, because the order does not depend on the mode.
    showIds.set(value);
    tableController.filterNamesRefresh(columns());
    tableController.setRows(getTableRows(), false);
}

QCoro::Task<> DocsIreestrController::onRowTap(DreestrModel m)
{
    return PageLife::quietly(openRegistry(std::move(m)));
}

QCoro::Task<> DocsIreestrController::openRegistry(DreestrModel m)
{
    if (!m_links.openRoute)
        co_return;
    // The route and the argument key differ from those used by the driver registry list, although
    // the same model is passed.
    QVariantMap args;
    args.insert(QStringLiteral("dreestrInmoveDoc"), QVariant::fromValue(m));
    if (co_await journal::openPage(m_life, m_links.openRoute, route::docsConcreteDreestrInmove, RouteArgs(args),
                                   actionError))
        getData();
}

void DocsIreestrController::toInmoveTap()
{
    if (m_links.toPage)
        m_links.toPage(Pages::docsInmove);
}

void DocsIreestrController::toProdIncomeTap()
{
    if (m_links.toPage)
        m_links.toPage(Pages::docsProdIncome);
}

void DocsIreestrController::onBackTap()
{
    // An empty value tells the browser page that no journal is open any more.
    if (m_links.setOpenedIreestr)
        m_links.setOpenedIreestr(std::nullopt);
}

QCoro::Task<> DocsIreestrController::onSaveStatusTap()
{
    // What the server gave it meanwhile (its id) stays.
    readStoredIreestr();
    // The new status goes into a copy, and m_ireestr takes it over only after the store has
    // accepted it. If saving fails, the controller still holds the journal with its former status.
    IreestrModel saved = m_ireestr;
    saved.status = flow.status.value();
    try {
        // The status given to the callback is ignored, since saved already holds the same flow
        // status.
        flow.commit([&](DocStatuses) { m_links.docs->updateDocIreestr(saved, m_userId); });
    } catch (const std::exception &e) {
        actionError.setForced(QString::fromUtf8(e.what()));
        co_return;
    }
    // The order is deliberate in effect: the controller, then the browser page, receive the saved
    // journal before the short send suspends this coroutine.
    m_ireestr = saved;
    if (m_links.setOpenedIreestr)
        m_links.setOpenedIreestr(m_ireestr);
    // Only closing a journal starts the short send; saving any other status ends here.
    if (saved.status == DocStatuses::closed && m_links.shortSend)
        co_await m_links.shortSend();
}

QCoro::Task<> DocsIreestrController::onStatusChange()
{
    return PageLife::quietly(changeStatus());
}

QCoro::Task<> DocsIreestrController::changeStatus()
{
    if (!m_links.chooseStatus)
        co_return;
    const std::optional<DocStatuses> chosen = co_await m_life.guard(m_links.chooseStatus(flow.status.value()));
    // An empty choice leaves the status and the blocked list untouched.
    if (!chosen)
        co_return;
    // Must precede the save, because onSaveStatusTap() takes the status from flow and not from an
    // argument.
    flow.status.set(*chosen);
    // Worked out anew at each change from the registries of the last load: while one of them is
    // not closed, the closed status is blocked; otherwise the block is lifted.
    flow.blockedStatuses.assign(anyRegistryOpen() ? std::vector<DocStatuses>{DocStatuses::closed}
                                                  : std::vector<DocStatuses>{});
    co_await onSaveStatusTap();
}

} // namespace vm
