/*
 * Drives the document list of one shift for two journals, receipts and movements, from a single
 * template whose differences are settled at compile time. Documents are read into m_docs, narrowed
 * by the chosen registry and production order into m_rows, then sorted and turned into table rows.
 * Row taps start coroutines that remove or open a document and afterwards re-read either that row
 * or the whole list. The sort column and the chosen order live in signals that may be shared
 * through the links, with the controller's own as a fallback.
 */
#include "ui/page/journals/docs_prod_income/shift_docs_controller.h"

#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/widget/app_wshift_alert.h"
#include "utils/date_format.h"
#include "utils/name_operations.h"

#include <type_traits>

namespace vm {

namespace {

// Every model other than ProdIncomeModel takes the movement branch, which holds because only the
// two journals at the end of the file are instantiated.
template <typename Model>
constexpr bool kIsReceipt = std::is_same_v<Model, ProdIncomeModel>;

template <typename Model>
const journal::JournalPolicy &policyOf()
{
    return kIsReceipt<Model> ? journal::JournalPolicy::prodIncome() : journal::JournalPolicy::inmove();
}

// Copies the fields both models have in common into the type runRemoval takes, so the removal
// rules need not know which journal the document came from.
template <typename Model>
journal::JournalDoc shiftJournalDoc(const Model &m)
{
    return {.id = m.id, .serverId = m.serverId, .status = m.status, .docDate = m.docDate, .docPref = m.docPref,
            .docNum = m.docNum, .introduceStatus = m.introduceStatus, .lockDate = m.lockDate, .signDel = m.signDel};
}

} // namespace

// The two pointers use the linked signals if given, which shares the sort and the order with other
// holders, and otherwise point to members of this object. Copying or moving the controller would
// leave such a pointer at the old address.
template <typename Kind>
ShiftDocsController<Kind>::ShiftDocsController(ShiftJournalLinks links, std::optional<IreestrModel> ireestr)
    : m_links(std::move(links)), m_ireestr(std::move(ireestr)),
      m_sortColumn(m_links.sortColumn ? m_links.sortColumn : &m_ownSort),
      m_selectedProdOrder(m_links.selectedProdOrder ? m_links.selectedProdOrder : &m_ownOrder)
{
    // Only a journal with a positive id has a stored counterpart to read. This comes first so that
    // the status, shift and date used further down are taken from the journal as it stands after
    // the read.
    if (m_ireestr && m_ireestr->id > 0 && m_links.docs) {
        readStoredIreestr();
        m_followStored = followStoredParent(m_links.session, [this] { readStoredIreestr(); });
    }
    if (m_ireestr)
        ireestrStatus.set(m_ireestr->status);
    // The old-trips entry gathers documents of no shift journal: it is never edited here.
    if (isOldTrips())
        ireestrStatus.set(DocStatuses::closed);
    if (m_ireestr && m_ireestr->id > 0) {
        if (const WorkShiftModel *w = journal::findIn(journal::listOf(m_links.session.workShiftList), m_ireestr->wshiftId))
            m_workShift = *w;
    }
    // Built after m_workShift and ireestrStatus have been filled, since both are passed in here.
    // Without a linked clock the controller's own time value is used.
    m_wshiftAlert = std::make_unique<AppWshiftAlertController>(
        m_links.actualDateTime ? *m_links.actualDateTime : m_ownTime, m_workShift,
        m_ireestr ? std::optional(m_ireestr->docDate) : std::nullopt, ireestrStatus);
    // Only orders with orderStatus 1 are offered. The list is a snapshot taken at construction, so
    // later changes in the linked list do not reach it from here.
    if constexpr (Kind::kProdOrders) {
        std::vector<ProdOrderModel> open;
        for (const ProdOrderModel &o : journal::listOf(m_links.prodOrderList)) {
            if (o.orderStatus == 1)
                open.push_back(o);
        }
        prodOrderList.assign(std::move(open));
    }
}

template <typename Kind>
ShiftDocsController<Kind>::~ShiftDocsController() = default;

template <typename Kind>
std::optional<ZskModel> ShiftDocsController<Kind>::site() const
{
    return m_links.session.currentZsk ? m_links.session.currentZsk->value() : std::nullopt;
}

template <typename Kind>
bool ShiftDocsController<Kind>::isAdmin() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->signAdmin;
}

// Compares the journal's own date, not that of a document, with the site's lock date for this kind
// of document. Without a journal or a current site there is nothing to compare and the result is
// false.
template <typename Kind>
bool ShiftDocsController<Kind>::locked() const
{
    if (!m_ireestr)
        return false;
    const std::optional<ZskModel> zsk = site();
    if (!zsk)
        return false;
    return isLockedByDate(m_ireestr->docDate, policyOf<Model>().siteLockDate(*zsk));
}

// Any one of three reasons is enough: a closed journal, a locked date, or a user without signDocs.
// A missing user counts as one without the right, so the list is read-only until somebody is
// signed in.
template <typename Kind>
bool ShiftDocsController<Kind>::readonly() const
{
    const auto *user = m_links.session.currentUser;
    const bool signDocs = user && user->value() && user->value()->signDocs;
    return ireestrStatus.value() == DocStatuses::closed || locked() || !signDocs;
}

// A journal with production orders also needs a chosen order, because openDocument hands that
// order to the new document's page.
template <typename Kind>
bool ShiftDocsController<Kind>::addEnabled() const
{
    if (ireestrStatus.value() == DocStatuses::closed)
        return false;
    if constexpr (Kind::kProdOrders)
        return m_selectedProdOrder->value().has_value();
    return true;
}

// Shift number 2 gives "Смена № 2 за " followed by the journal's date. If the shift is not in the
// loaded list, the number is left blank and the rest of the title still appears.
template <typename Kind>
QString ShiftDocsController<Kind>::title() const
{
    if (!m_ireestr)
        return {};
    if (isOldTrips())
        return QStringLiteral("Старые рейсы");
    QString shift;
    for (const WorkShiftModel &w : journal::listOf(m_links.session.workShiftList)) {
        if (w.id == m_ireestr->wshiftId)
            shift = QString::number(w.shiftNumb);
    }
    return QStringLiteral("Смена № ") + shift + QStringLiteral(" за ") + kDateFormatter.format(m_ireestr->docDate);
}

// Returns a copy of the document made ready for the list, with its error mark, posting flag and
// lock date worked out; the stored document is not changed. A caller that already has the posting
// request passes it as introduce and saves a repository read.
template <typename Kind>
auto ShiftDocsController<Kind>::summInfoFromDoc(const Model &doc, WpDocsStore &docs,
                                               const std::optional<ZskModel> &site, bool errors,
                                               const std::optional<ModIntroduceModel> &introduce) -> Model
{
    WpCollectionsRepository &repo = docs.repository();
    const IDocumentType kind = policyOf<Model>().kind;
    const std::optional<ModIntroduceModel> posting = introduce ? introduce : repo.getModIntroduceFromDoc(doc.id, kind);
    bool failed = false;
    // A document with an error of its own needs no search. Otherwise the posting, update, delete
    // and registry-link requests are checked in that order, and the chain stops at the first
    // failed one so that the remaining reads are skipped.
    if (!doc.error && errors) {
        if (posting && posting->error) {
            failed = true;
        } else if (const auto u = repo.getModDocUpdateFromDoc(doc.id, kind); u && u->error) {
            failed = true;
        } else if (const auto d = repo.getModDocDeleteFromDoc(doc.id, kind); d && d->error) {
            failed = true;
        } else {
            if constexpr (kIsReceipt<Model>) {
                const auto link = repo.getModProdIncomeSetDreestrFromDoc(doc.id);
                failed = link && link->error;
            } else {
                const auto link = repo.getModInmoveSetDreestrFromDoc(doc.id);
                failed = link && link->error;
            }
        }
    }
    Model out = doc;
    // A request with introduceDirection set, or one without a sendingTimestamp, shows the document
    // as posted. A request with the direction off and a timestamp leaves the document's own flag
    // as it was; this step never clears it.
    if (posting && (posting->introduceDirection || !posting->sendingTimestamp))
        out.introduceStatus = true;
    // The dot is a mark for the list only: getTableRow needs just the presence of an error, and
    // openDocument strips the dot again. It cannot overwrite a real message, since failed stays
    // false when the document has one.
    if (failed)
        out.error = QStringLiteral(".");
    // Replaces the document's own lock date with the one worked out for the list. From here on its
    // mere presence drives the status text and the lock icon.
    out.lockDate = journal::listLockDate(doc.docDate, doc.lockDate, site, policyOf<Model>());
    return out;
}

// Reads the journal's documents afresh and rebuilds the rows. A negative journal id is passed to
// the repository as no id at all: -1 becomes an empty optional, while 15 stays 15. With a journal
// set, m_links.docs must be present.
template <typename Kind>
void ShiftDocsController<Kind>::getData()
{
    if (m_ireestr) {
        WpCollectionsRepository &repo = m_links.docs->repository();
        const std::optional<qint64> id = m_ireestr->id < 0 ? std::nullopt : std::optional<qint64>(m_ireestr->id);
        QList<Model> read;
        if constexpr (kIsReceipt<Model>)
            read = repo.getDocProdIncomeListFromIreestr(id);
        else
            read = repo.getDocInmoveListFromIreestr(id);
        m_docs.clear();
        const std::optional<ZskModel> zsk = site();
        for (const Model &m : read)
            m_docs.push_back(summInfoFromDoc(m, *m_links.docs, zsk));
    }
    // Goes through the same path as a tap on a registry, so the present filters are applied again
    // and the table returns to its first page. With no documents left, the registry selection is
    // dropped as well.
    onDreestrInmoveItemTap(m_docs.empty() ? std::nullopt : selectedDreestrItem.value());
}

// Narrows m_docs to the chosen registry and returns all of it when none is chosen. It reads only
// the loaded documents, so switching registries costs no repository access.
template <typename Kind>
auto ShiftDocsController<Kind>::registryDocs() const -> std::vector<Model>
{
    const std::optional<DreestrInmoveItemInfo> &item = selectedDreestrItem.value();
    if (!item)
        return m_docs;
    std::vector<Model> out;
    // The registry's driver decides, not the document's registry link.
    for (const Model &m : m_docs) {
        // Either pair of driver ids may match, since a driver not yet sent has only a local one.
        // Both sides must be present: two empty optionals compare equal, and without these checks
        // a document with no driver would match a registry with none.
        if ((m.driverId && item->driverId && *m.driverId == *item->driverId)
            || (m.driverLocalId && item->driverLocalId && *m.driverLocalId == *item->driverLocalId))
            out.push_back(m);
    }
    return out;
}

// The number stored with each document is its position before sorting. It travels with the row
// through every sort, which lets reloadRow find the row again. Numbering restarts at 0 on each
// build, so an index belongs to the rows of one build only.
template <typename Kind>
void ShiftDocsController<Kind>::buildRows(const std::vector<Model> &from)
{
    m_rows.clear();
    int i = 0;
    for (const Model &m : from)
        m_rows.emplace_back(m, i++);
}

// Applies the registry filter and then sorts once. For journals with production orders the rows
// are built by onProdOrderTap, so both filters apply together; it is told not to sort because that
// follows here.
template <typename Kind>
void ShiftDocsController<Kind>::onDreestrInmoveItemTap(std::optional<DreestrInmoveItemInfo> item)
{
    selectedDreestrItem.set(item);
    if constexpr (Kind::kProdOrders) {
        onProdOrderTap(m_selectedProdOrder->value(), false);
    } else {
        buildRows(registryDocs());
    }
    sortRows(true);
}

// Without an order all documents of the chosen registry are shown; with one, documents that carry
// no order id drop out too. When push is false the rows are left unsorted and the table unchanged,
// so the caller must run sortRows afterwards.
template <typename Kind>
void ShiftDocsController<Kind>::onProdOrderTap(std::optional<ProdOrderModel> order, bool push)
{
    m_selectedProdOrder->set(order);
    std::vector<Model> shown;
    for (const Model &m : registryDocs()) {
        if (!order || (m.prodOrderId && *m.prodOrderId == order->id))
            shown.push_back(m);
    }
    buildRows(shown);
    if (push)
        sortRows(true);
}

// Sorts m_rows in place and then rebuilds the table rows from it, so this is also how changed rows
// reach the screen. Pass false to stay on the current page after a small change.
template <typename Kind>
void ShiftDocsController<Kind>::sortRows(bool goToFirstPage)
{
    const auto stNum = [this](const std::optional<qint64> &id) {
        const StoreModel *s = journal::findIn(journal::listOf(m_links.session.storeList), id);
        return s ? s->stNum : QString();
    };
    journal::sortSigned(m_rows, m_sortColumn->value(),
                        [&](int column, const std::pair<Model, int> &r) -> std::optional<journal::SortKey> {
                            const Model &m = r.first;
                            // Weights are compared as whole numbers: 12.2 and 12.7 both become 12
                            // and count as equal. A missing weight sorts as 0.
                            const auto weight = [](const std::optional<double> &w) { return qint64(w.value_or(0)); };
                            // The case numbers are the sort numbers that columns() gives its
                            // headers, and the two must be changed together. They differ by
                            // journal: 3 is the document number for receipts but the date for
                            // movements.
                            if constexpr (kIsReceipt<Model>) {
                                switch (column) {
                                case 1: return qint64(m.status.value());
                                case 2: return qint64(m.introduceStatus);
                                case 3: return m.docNum;
                                case 4: return m.docDate.microsecondsSinceEpoch();
                                case 5: return weight(m.brutto);
                                case 6: return weight(m.tara);
                                case 7: return weight(m.netto);
                                default: return std::nullopt;
                                }
                            } else {
                                switch (column) {
                                case 1: return qint64(m.status.value());
                                case 2: return m.docNum;
                                case 3: return m.docDate.microsecondsSinceEpoch();
                                case 4: return stNum(m.stFromId);
                                case 5: return stNum(m.stToId);
                                default: return std::nullopt;
                                }
                            }
                        });
    std::vector<vw::TableRow> rows;
    rows.reserve(m_rows.size());
    for (const auto &[doc, index] : m_rows)
        rows.push_back(getTableRow(doc, index));
    table.show(std::move(rows), goToFirstPage);
}

template <typename Kind>
void ShiftDocsController<Kind>::onSortTap(int column)
{
    m_sortColumn->set(journal::nextSortColumn(m_sortColumn->value(), column));
    sortRows(true);
}

// The cells must follow the order of the leaf columns in columns(): twelve for receipts, which
// have the extra cargo type, and eleven for movements. The number/ID switch swaps two cells for
// two others, so the count does not depend on it.
template <typename Kind>
vw::TableRow ShiftDocsController<Kind>::getTableRow(const Model &m, int index) const
{
    const JournalSession &s = m_links.session;
    vw::TableRow row;
    const bool ids = table.docNumOrIdSwitch.value() == 1;
    row.elements.push_back(vw::TableCell::label(journal::statusText(m.status, m.lockDate.has_value())));
    row.elements.push_back(vw::TableCell::label(journal::postingMark(m.introduceStatus, m.status, policyOf<Model>())));
    if (ids) {
        row.elements.push_back(vw::TableCell::label(m.serverId ? QString::number(*m.serverId) : QString()));
        row.elements.push_back({qint64(m.id), QString::number(m.id)});
    } else {
        row.elements.push_back({m.docNum, QString::number(m.docNum)});
        row.elements.push_back({m.docDate, kDateFormatter.format(m.docDate)});
    }
    const TechModel *vehicle = journal::findIn(journal::listOf(s.transportList), m.transportId);
    row.elements.push_back(vw::TableCell::label(vehicle ? vehicle->regnumb : QString()));
    // A driver known by driverId is looked up first; one entered here and not yet sent is found
    // only by local id. If neither lookup succeeds the cell stays empty and the name formatting is
    // skipped.
    QString driver;
    if (const DriverModel *d = journal::findIn(journal::listOf(s.driverList), m.driverId))
        driver = d->driverfio;
    else if (const DriverModel *n = journal::findIn(journal::listOf(s.unsentNewDriverList), m.driverLocalId))
        driver = n->driverfio;
    row.elements.push_back(vw::TableCell::label(
        driver.isEmpty() ? QString() : NameOperations::toFio(NameOperations::toNormalRegister(driver))));
    // The cell's value is 0 for a missing weight, while weightText is given the optional itself
    // and can still tell missing from zero.
    for (const std::optional<double> &w : {m.brutto, m.tara, m.netto})
        row.elements.push_back({w.value_or(0.0), journal::weightText(w)});
    const auto stNum = [&](const std::optional<qint64> &id) {
        const StoreModel *st = journal::findIn(journal::listOf(s.storeList), id);
        return st ? st->stNum : QString();
    };
    if constexpr (kIsReceipt<Model>) {
        const MaterialModel *material = journal::findIn(journal::listOf(m_links.session.materialList), m.materialId);
        // Only the first word of the material name is shown, as the column is narrow: "Песок
        // речной" becomes "Песок".
        row.elements.push_back(
            vw::TableCell::label(material ? material->matname.section(QLatin1Char(' '), 0, 0) : QString()));
        row.elements.push_back(vw::TableCell::label(stNum(m.pStoreId)));
        row.elements.push_back(vw::TableCell::label(stNum(m.hStoreId)));
    } else {
        row.elements.push_back(vw::TableCell::label(stNum(m.stFromId)));
        row.elements.push_back(vw::TableCell::label(stNum(m.stToId)));
    }
    row.warning = m.error.has_value();
    row.deleted = m.signDel;
    if (m.signDel)
        row.backgroundColor = QColor(0xFFD6D6D6);
    // This method is const, but the callbacks start coroutines that change the controller. They
    // hold the document and index by value, because m_rows may be re-sorted or rebuilt before the
    // tap comes.
    auto *self = const_cast<ShiftDocsController *>(this);
    // Drafts can be removed by whoever may edit the journal, other statuses only by an
    // administrator, and a document already marked deleted by nobody. The delete icon has
    // precedence: the lock icon appears only on rows where removal is not offered.
    const bool removable = !m.signDel && !readonly() && (m.status == DocStatuses::draft || isAdmin());
    if (removable) {
        row.actionIcon = vw::Icon::Delete;
        row.actionIconColor = QColor(Qt::red);
        row.onActionTap = m_life.bind([self, m, index] { self->m_life.spawn(self->removeRow(m, index)); });
    } else if (m.lockDate) {
        row.actionIcon = vw::Icon::Lock;
        row.actionIconColor = QColor(0xFFFF9800);
    }
    row.onRowTap = m_life.bind([self, m, index] { self->m_life.spawn(self->openDocument(m, index)); });
    return row;
}

// Builds the grouped headers from the current sort column and number/ID switch, so it has to be
// called again after either changes.
template <typename Kind>
std::vector<vw::TableColumn> ShiftDocsController<Kind>::columns()
{
    using vw::TableColumn;
    using vw::TableColumnConfig;
    using vw::TableCellValue;
    const int sort = m_sortColumn->value();
    // A sortNumber of 0 leaves the header without a tap handler or sort icon. Any other value must
    // have a case in sortRows for the same journal.
    const auto leaf = [this, sort](QString label, int flex, TableColumnConfig config, int sortNumber = 0) {
        TableColumn::ExpandedOpts o{.config = config, .flex = flex, .label = label};
        if (sortNumber) {
            o.onTap = [this, sortNumber] { onSortTap(sortNumber); };
            o.suffixIcon = journal::sortIcon(sort, sortNumber);
        }
        return TableColumn::expanded(o);
    };
    const bool receipt = kIsReceipt<Model>;
    // The offset moves the movement keys up by one, so net weight is 8 for receipts and 9 for
    // movements. Receipts use the freed 9 for the cargo type, and the store columns are 10 and 11
    // in both.
    const int k = receipt ? 0 : 1;   // the filter keys of receipts run from 0
    // The receipt journal's headers follow the interface language; the
    // movement journal's are fixed texts.
    const auto header = [receipt](QStringView key, const QString &fixed) {
        return receipt ? l10n::text(key) : fixed;
    };
    namespace t = l10n::key;
    std::vector<TableCellValue> statuses;
    for (const DocStatuses st : {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed}) {
        const QString t = l10n::text(st.labelKey());
        statuses.push_back({t, t, std::nullopt});
    }
    // Added by hand because a lock is not one of the DocStatuses values: getTableRow derives it
    // from the presence of a lock date.
    statuses.push_back({QStringLiteral("Заблокирован"), QStringLiteral("Заблокирован"), std::nullopt});
    // The posting column sorts only for receipts. For movements sort number 2 already means the
    // document number, so that header gets an empty tap.
    std::vector<TableColumn> document{
        leaf(header(t::browserPage_docsConcreteProdIncome_st_0, QStringLiteral("Статус")), 1, {k, QStringLiteral("Статус документа"), statuses}, 1),
        journal::postingColumn(k + 1, receipt ? journal::sortableHeader(sort, 2, [this] { onSortTap(2); })
                                              : journal::HeaderTap{})};
    if (table.docNumOrIdSwitch.value() == 0) {
        document.push_back(leaf(header(t::browserPage_docsConcreteProdIncome_st_1, QStringLiteral("Номер")), 1, {k + 2, QStringLiteral("Номер документа"), std::nullopt, true},
                                receipt ? 3 : 2));
        document.push_back(leaf(header(t::browserPage_docsConcreteProdIncome_st_2, QStringLiteral("Дата")), 2, {k + 3, QStringLiteral("Дата"), std::nullopt, false, true},
                                receipt ? 4 : 3));
    } else {
        // The ID columns have filter keys of their own, 12 and 13, so a filter on them is not
        // confused with one on the number or date they replace.
        std::vector<TableColumn> ids{
            leaf(QStringLiteral("Сервер"), 3, {12, QStringLiteral("Серверный ID документа")}),
            leaf(QStringLiteral("Локальный"), 2, {13, QStringLiteral("Локальный ID документа"), std::nullopt, true})};
        document.push_back(TableColumn::expanded({.children = ids, .flex = 3, .label = QStringLiteral("ID")}));
    }
    std::vector<TableColumn> transport{leaf(QStringLiteral("Номер"), 1, {k + 4, QStringLiteral("Номер транспорта")}),
                                       leaf(header(t::browserPage_docsConcreteProdIncome_st_9, QStringLiteral("Водитель")), 1, {k + 5, QStringLiteral("Водитель")})};
    // Weights sort by 5, 6 and 7 for receipts. For movements the 0 turns sorting off, since 5
    // there already means the receiving store.
    std::vector<TableColumn> cargo{
        leaf(header(t::browserPage_docsConcreteProdIncome_st_3, QStringLiteral("Брутто")), 1, {k + 6, QStringLiteral("Брутто"), std::nullopt, true}, receipt ? 5 : 0),
        leaf(header(t::browserPage_docsConcreteProdIncome_st_4, QStringLiteral("Тара")), 1, {k + 7, QStringLiteral("Тара"), std::nullopt, true}, receipt ? 6 : 0),
        leaf(header(t::browserPage_docsConcreteProdIncome_st_5, QStringLiteral("Нетто")), 1, {k + 8, QStringLiteral("Нетто"), std::nullopt, true}, receipt ? 7 : 0)};
    std::vector<TableColumn> store;
    if (receipt) {
        cargo.push_back(TableColumn::sized(30, {.config = TableColumnConfig{9, QStringLiteral("Тип груза")},
                                                .label = QStringLiteral("Тип")}));
        store = {leaf(QStringLiteral("Отпр."), 1, {10, QStringLiteral("Склад оборудования")}),
                 leaf(QStringLiteral("Получ."), 1, {11, QStringLiteral("Склад размещения")})};
    } else {
        store = {leaf(QStringLiteral("Отправитель"), 1, {10, QStringLiteral("Склад отправитель")}, 4),
                 leaf(QStringLiteral("Получатель"), 1, {11, QStringLiteral("Склад получатель")}, 5)};
    }
    return {TableColumn::expanded({.children = document, .flex = 3, .label = header(t::browserPage_docsConcreteProdIncome_t_0, QStringLiteral("Документ"))}),
            TableColumn::expanded({.children = transport, .flex = 3, .label = header(t::browserPage_docsConcreteProdIncome_t_2, QStringLiteral("Транспорт"))}),
            TableColumn::expanded({.children = cargo, .flex = 3, .label = header(t::browserPage_docsConcreteProdIncome_t_1, QStringLiteral("Груз"))}),
            TableColumn::expanded({.children = store, .flex = 1, .label = header(t::browserPage_docsConcreteProdIncome_t_3, QStringLiteral("Склад"))})};
}

// The switch is set first because both columns() and getTableRow read it. The rows are only drawn
// again, in their present order and on the same page; nothing is read from the repository.
template <typename Kind>
void ShiftDocsController<Kind>::onDocNumOrIdSwitchTap(int value)
{
    table.docNumOrIdSwitch.set(value);
    table.controller.filterNamesRefresh(columns());
    std::vector<vw::TableRow> rows;
    for (const auto &[doc, index] : m_rows)
        rows.push_back(getTableRow(doc, index));
    table.show(std::move(rows), false);
    if (!m_rows.empty())
        table.controller.refreshSummList();
}

// Refreshes one document without reading the journal again. If the repository no longer has it,
// the list stays as it is.
template <typename Kind>
void ShiftDocsController<Kind>::reloadRow(const Model &doc, int index)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    std::optional<Model> fresh;
    if constexpr (kIsReceipt<Model>)
        fresh = repo.getDocProdIncome(doc.id);
    else
        fresh = repo.getDocInmove(doc.id);
    if (!fresh)
        return;
    const Model shown = summInfoFromDoc(*fresh, *m_links.docs, site());
    // Both copies are updated: m_docs, matched by id, feeds later filtering, while m_rows, matched
    // by index, is what is shown now. The filters are not run again, so the row stays visible
    // until the next build even if it no longer fits them.
    for (Model &m : m_docs) {
        if (m.id == shown.id)
            m = shown;
    }
    for (auto &r : m_rows) {
        if (r.second == index)
            r.first = shown;
    }
    sortRows(false);
}

// The deletion is handed to runRemoval as a callback, and the result is true only when there was
// no refusal. The document is taken by value to survive suspension, but docs and dialogs are
// references and must outlive the coroutine.
template <typename Kind>
QCoro::Task<bool> ShiftDocsController<Kind>::removeDoc(Model doc, WpDocsStore &docs,
                                                       const journal::JournalDialogs &dialogs)
{
    const journal::RemovalRefusal refusal =
        co_await journal::runRemoval(shiftJournalDoc(doc), policyOf<Model>(), false, dialogs, [&docs, id = doc.id] {
            if constexpr (kIsReceipt<Model>)
                docs.repository().removeDocProdIncomeList(QList<qint64>{id});
            else
                docs.repository().removeDocInmoveList(QList<qint64>{id});
        });
    co_return refusal == journal::RemovalRefusal::none;
}

// For callers that await the removal; the table's own rows start removeRow through m_life instead.
template <typename Kind>
QCoro::Task<> ShiftDocsController<Kind>::onRowRemoveTap(Model doc, int index)
{
    return PageLife::quietly(removeRow(std::move(doc), index));
}

template <typename Kind>
QCoro::Task<> ShiftDocsController<Kind>::removeRow(Model doc, int index)
{
    if (!co_await m_life.guard(removeDoc(doc, *m_links.docs, m_links.dialogs)))
        co_return;
    // The row is read again before the send is awaited, so the list shows the removal while the
    // send is still running. The full read at the end then picks up whatever the send changed in
    // the store.
    reloadRow(doc, index);
    if (m_links.reloadRegistries)
        m_links.reloadRegistries();
    if (m_links.shortSend)
        co_await m_life.guard(m_links.shortSend());
    getData();
}

template <typename Kind>
QCoro::Task<> ShiftDocsController<Kind>::onRowTap(Model doc, int index)
{
    return PageLife::quietly(openDocument(std::move(doc), index));
}

// Opens the page for an existing document or, when doc is empty, for a new one. The chosen
// registry and order go along as arguments, so a new document can start from them. Without an
// openRoute link nothing happens.
template <typename Kind>
QCoro::Task<> ShiftDocsController<Kind>::openDocument(std::optional<Model> doc, std::optional<int> index)
{
    if (!m_links.openRoute)
        co_return;
    QVariantMap args;
    if (m_ireestr)
        args.insert(QStringLiteral("parentId"), m_ireestr->id);
    if (doc) {
        Model handed = *doc;
        // The list's error mark never reaches the page.
        if (handed.error == QStringLiteral("."))
            handed.error.reset();
        args.insert(kIsReceipt<Model> ? QStringLiteral("prodIncomeDoc") : QStringLiteral("inmoveDoc"),
                    QVariant::fromValue(handed));
    }
    // The templates are taken from the current linked list by dreestrId and not from the picked
    // item, which is a copy made at selection time. If several items share the id, the later one's
    // template replaces the earlier one's.
    if (const auto &picked = selectedDreestrItem.value()) {
        for (const DreestrInmoveItemInfo &item : journal::listOf(m_links.dreestrItems)) {
            if (item.dreestrId != picked->dreestrId)
                continue;
            if (item.inmoveDocTemplate)
                args.insert(QStringLiteral("inmoveDocTemplate"), QVariant::fromValue(*item.inmoveDocTemplate));
            if (item.prodIncomeDocTemplate)
                args.insert(QStringLiteral("prodIncomeDocTemplate"), QVariant::fromValue(*item.prodIncomeDocTemplate));
        }
    }
    if constexpr (Kind::kProdOrders) {
        if (const auto &order = m_selectedProdOrder->value())
            args.insert(QStringLiteral("prodOrder"), QVariant::fromValue(*order));
    }
    // A false result ends the work here, without reading anything again.
    if (!co_await journal::openPage(m_life, m_links.openRoute, policyOf<Model>().route, RouteArgs(args), actionError))
        co_return;
    // A new document may fall anywhere: the whole journal is read again.
    if (doc && index)
        reloadRow(*doc, *index);
    else
        getData();
}

template <typename Kind>
QCoro::Task<> ShiftDocsController<Kind>::onCreateDocumentTap()
{
    return PageLife::quietly(createDocument());
}

template <typename Kind>
QCoro::Task<> ShiftDocsController<Kind>::createDocument()
{
    // A new document needs a real shift journal, so without one the user is only offered the way
    // to the journal where a shift is chosen. On a blocked site even that dialog is left out and
    // the tap has no effect.
    if (!m_ireestr || isOldTrips()) {
        const std::optional<ZskModel> zsk = site();
        if (!zsk || !zsk->zskBlocked) {
            const bool go = co_await m_life.guard(m_links.dialogs.warnWithLink(
                QStringLiteral("Внимание!"),
                QStringLiteral("Для продолжения необходимо выбрать смену весовщика в  «Журнале внутренних работ»!"),
                QStringLiteral("Перейти в «Журнал внутренних работ»")));
            if (go)
                toShiftJournal();
        }
        co_return;
    }
    if (!addEnabled())
        co_return;
    // A trip of another shift than the weigher's current one is asked about.
    if (m_wshiftAlert->isNotActualWshift()) {
        if (!co_await m_life.guard(m_links.dialogs.confirm(l10n::text(l10n::key::browserPage_wshiftAlertTitle),
                                                          l10n::text(l10n::key::browserPage_wshiftAlertMessage),
                                                          std::nullopt)))
            co_return;
    }
    // Passing neither document nor index makes openDocument treat it as new and read the whole
    // journal afterwards.
    co_await openDocument(std::nullopt, std::nullopt);
}

// Raises the counter only when takeStoredIreestr reports a change. Text such as idsText() is
// computed from m_ireestr on demand, so its readers need this signal to know when to ask again.
template <typename Kind>
void ShiftDocsController<Kind>::readStoredIreestr()
{
    // The journal handed over may be a copy taken before a send gave it its
    // server id; while the lists are open a send or a download may give it.
    if (takeStoredIreestr(*m_links.docs, *m_ireestr))
        ireestrRead.setForced(ireestrRead.value() + 1);
}

// Server id 120 and local id 15 give "Srv: 120 Local: 15"; before the journal has a server id only
// "Local: 15" is shown.
template <typename Kind>
QString ShiftDocsController<Kind>::idsText() const
{
    if (!m_ireestr)
        return {};
    QString text;
    if (m_ireestr->serverId)
        text = QStringLiteral("Srv: ") + QString::number(*m_ireestr->serverId) + QStringLiteral(" ");
    return text + QStringLiteral("Local: ") + QString::number(m_ireestr->id);
}

// Offers a journal in work or closed only its present status, so there is nothing to switch to;
// for any other status, draft included, the list is empty.
template <typename Kind>
std::vector<DocStatuses> ShiftDocsController<Kind>::statusList() const
{
    const DocStatuses s = ireestrStatus.value();
    if (s == DocStatuses::inWork || s == DocStatuses::closed)
        return {s};
    return {};
}

// The member bodies are in this source file, so other files can link only against the journals
// named here. A further Kind needs its own line.
template class ShiftDocsController<ProdIncomeJournal>;
template class ShiftDocsController<InmoveJournal>;

} // namespace vm
