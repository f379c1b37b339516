/*
 * Gathers shipments, receipts, movements and registry trips of the current site into one table.
 * `refresh` reads the documents, `preview` turns each into a summary with its posting and lock
 * state, and `showRows` makes the table rows from `m_previews`. A row's taps carry its index in
 * that list, which `reloadRow` uses to replace a single entry after a page or a removal. Cells and
 * columns depend on `showIds` and `guidShown`, so `getTableRow` and `columns` must change
 * together.
 */
#include "ui/page/journals/viewing_all_docs/viewing_all_docs_controller.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"
#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"
#include "ui/page/journals/docs_prod_income/shift_docs_controller.h"
#include "ui/page/journals/viewing_all_docs/all_docs_cells.h"
#include "ui/router/outcome_page_opt.h"
#include "utils/date_format.h"

#include <QLoggingCategory>

namespace vm {

Q_LOGGING_CATEGORY(lcAllDocs, "vellmora.ui.journal.all_docs")

namespace {

DocStatuses statusOfDoc(const AnyDocModel &doc)
{
    return std::visit(
        [](const auto &d) -> DocStatuses {
            // A document type without a `status` field counts as a draft, so it passes the draft
            // test of the removal rule and, until it has a server id, shows as not ready to send.
            if constexpr (requires { d.status; })
                return DocStatuses(d.status);
            else
                return DocStatuses::draft;
        },
        doc);
}

std::optional<qint64> serverIdOf(const AnyDocModel &doc)
{
    return std::visit([](const auto &d) -> std::optional<qint64> { return d.serverId; }, doc);
}

// Keys are the column ids given in `columns()`. Under `and_` all conditions of one set must hold.
vw::FilterValues conditions(std::initializer_list<std::pair<int, vw::FilterItem>> items)
{
    vw::FilterValues values;
    for (const auto &[id, item] : items)
        values.set(id, item);
    return values;
}

vw::FilterItem equalsText(const QString &text)
{
    // The same text serves as value and label, since the cells are compared by the text they
    // carry.
    return vw::FilterItem::equals({text, text, std::nullopt});
}

} // namespace

ViewingAllDocsController::ViewingAllDocsController(AllDocsLinks links) : m_links(std::move(links))
{
    // The filter is set before any rows are loaded, so the first `refresh` already shows them
    // through it.
    if (m_links.wrongAccountingOnly)
        tableController.setFilterExpression(wrongAccountingFilterExpression());
}

ViewingAllDocsController::~ViewingAllDocsController() = default;

std::shared_ptr<vw::FilterExpression> ViewingAllDocsController::wrongAccountingFilterExpression()
{
    // Built once on the first call and shared by every controller after it. The ids are those of
    // `columns()`: 6 sent, 7 send error, 8 posted, 9 posting sent, 10 posting error; renumbering a
    // column there means changing it here too.
    static const std::shared_ptr<vw::FilterExpression> expression = [] {
        const QString plus = QStringLiteral("+"), minus = QStringLiteral("-"), none = QStringLiteral(" ");
        const QString waiting = waitsForServerWords();
        // A row is kept when one of the five sets matches: posted but the posting unsent with an
        // error; not posted and no posting record; not posted although the posting was sent; not
        // posted, unsent, with an error; or the document itself unsent and waiting for the server.
        // So "+", "-" with no posting error is left out by the first set: that posting is merely
        // on its way.
        return vw::FilterExpression::or_({
            vw::FilterExpression::and_(conditions(
                {{8, equalsText(plus)}, {9, equalsText(minus)}, {10, vw::FilterItem::notEmpty()}})),
            vw::FilterExpression::and_(conditions({{8, equalsText(minus)}, {9, equalsText(none)}})),
            vw::FilterExpression::and_(conditions({{8, equalsText(minus)}, {9, equalsText(plus)}})),
            vw::FilterExpression::and_(conditions(
                {{8, equalsText(minus)}, {9, equalsText(minus)}, {10, vw::FilterItem::notEmpty()}})),
            // Not sent, its create perhaps on the server unanswered: it waits for a download to tell.
            vw::FilterExpression::and_(conditions(
                {{6, equalsText(minus)}, {7, vw::FilterItem::contains({waiting, waiting, std::nullopt})}})),
        });
    }();
    return expression;
}

bool ViewingAllDocsController::removeabilityPredicate(const DocPreviewModel &p) const
{
    const auto *user = m_links.session.currentUser;
    const bool admin = user && user->value() && user->value()->signAdmin;
    // Drafts may be removed by anyone, other documents only by an administrator; with no user
    // known, the draft rule alone decides.
    return statusOfDoc(p.doc) == DocStatuses::draft || admin;
}

std::optional<DocPreviewModel> ViewingAllDocsController::preview(const AnyDocModel &doc) const
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    const std::optional<ZskModel> site =
        m_links.session.currentZsk ? m_links.session.currentZsk->value() : std::nullopt;
    auto *self = this;
    // Holds a bare pointer to this controller, so it must not be called once the controller is
    // gone.
    const DocPreviewModel::RemovabilityPredicate predicate = [self](const DocPreviewModel &p) {
        return self->removeabilityPredicate(p);
    };
    // Each branch does the same for its kind: finds the posting record, finds the parent, computes
    // the summary for the current site, and passes on whether the parent is closed.
    if (const auto *shipment = std::get_if<OutcomeModel>(&doc)) {
        const auto posting = repo.getModIntroduceFromDoc(shipment->id, IDocumentType::outcome);
        const std::optional<OutcomeTaskModel> order =
            shipment->taskLocalId ? repo.getDocOutcomeTask(*shipment->taskLocalId) : std::nullopt;
        const OutcomeModel shown = DocsOutcomeController::summInfoFromDoc(*shipment, *m_links.docs, site, false, posting);
        // A shipment without an order, or whose order is not found, counts as having no closed
        // parent.
        return DocPreviewModel::fromDoc(shown, posting, order && order->status == DocStatuses::closed, predicate);
    }
    if (const auto *receipt = std::get_if<ProdIncomeModel>(&doc)) {
        const auto posting = repo.getModIntroduceFromDoc(receipt->id, IDocumentType::prodIncome);
        const auto journal = receipt->ireestrLocalId ? repo.getDocIreestr(*receipt->ireestrLocalId) : std::nullopt;
        const ProdIncomeModel shown =
            DocsProdIncomeController::summInfoFromDoc(*receipt, *m_links.docs, site, false, posting);
        return DocPreviewModel::fromDoc(shown, posting, DocPreviewModel::registryClosed(journal), predicate);
    }
    if (const auto *movement = std::get_if<InmoveModel>(&doc)) {
        const auto posting = repo.getModIntroduceFromDoc(movement->id, IDocumentType::inmove);
        const auto journal = movement->ireestrLocalId ? repo.getDocIreestr(*movement->ireestrLocalId) : std::nullopt;
        const InmoveModel shown = DocsInmoveController::summInfoFromDoc(*movement, *m_links.docs, site, false, posting);
        return DocPreviewModel::fromDoc(shown, posting, DocPreviewModel::registryClosed(journal), predicate);
    }
    if (const auto *trip = std::get_if<HreestrReisModel>(&doc)) {
        // A trip without a local parent id gives no preview, so `refresh` leaves it out of the
        // list.
        if (!trip->parentLocalId)
            return std::nullopt;
        const auto posting = repo.getModIntroduceFromDoc(trip->id, IDocumentType::hreestrReis);
        const auto registry = repo.getDocHreestr(*trip->parentLocalId);
        // The trip's summary takes the registry's lock; a registry that is not found counts as
        // neither locked nor closed.
        const HreestrReisModel shown = DocsHreestrController::summInfoFromDoc(registry && registry->locked, *trip,
                                                                              *m_links.docs, site, false, posting);
        return DocPreviewModel::fromDoc(shown, posting, registry && registry->status == DocStatuses::closed, predicate);
    }
    // Any other document type has no row here.
    return std::nullopt;
}

void ViewingAllDocsController::refresh(std::optional<bool> goToFirstPage)
{
    const std::optional<ZskModel> site =
        m_links.session.currentZsk ? m_links.session.currentZsk->value() : std::nullopt;
    // Without a current site the rows already shown stay; the table is not emptied.
    if (!site)
        return;
    WpCollectionsRepository &repo = m_links.docs->repository();
    std::vector<DocPreviewModel> previews;
    const auto add = [&](const AnyDocModel &doc) {
        try {
            if (std::optional<DocPreviewModel> p = preview(doc))
                previews.push_back(std::move(*p));
        } catch (const std::exception &e) {
            // One document that cannot be shown does not hide the others.
            qCWarning(lcAllDocs) << "document left out:" << e.what();
        }
    };
    const bool wrong = m_links.wrongAccountingOnly;
    // Trips, movements, receipts and then shipments: this order fixes each preview's index, and
    // with it the position the row taps use.
    for (const HreestrReisModel &m : wrong ? repo.getDocHreestrReisWrongIntroduceList() : repo.getDocHreestrReisList())
        add(m);
    for (const InmoveModel &m : wrong ? repo.getDocInmoveWrongIntroduceList() : repo.getDocInmoveList())
        add(m);
    for (const ProdIncomeModel &m : wrong ? repo.getDocProdIncomeWrongIntroduceList() : repo.getDocProdIncomeList())
        add(m);
    const qint64 zsk = site->id;
    // The wrong-accounting query gets a limit and the site's id; the full list gets neither, so
    // the site test in the loop below is what narrows it.
    const QList<OutcomeModel> shipments =
        wrong ? repo.getDocOutcomeWrongIntroduceList(kWrongShipmentsLimit, zsk) : repo.getDocOutcomeList();
    for (const OutcomeModel &m : shipments) {
        // For site 5: from 5 to 8 without a parent is its own; from 3 to 5 with a parent is
        // received; from 5 to 5 with a parent is received and not own. From 3 to 5 without a
        // parent is neither and is skipped.
        const bool own = m.zskFromId && *m.zskFromId == zsk && !m.parentId;
        const bool received = m.zskToId && *m.zskToId == zsk && (!m.zskFromId || m.parentId);
        if (own || received)
            add(m);
    }
    // Replaced only when the new list is complete, so the rows and their positions always come
    // from one load.
    m_previews = std::move(previews);
    showRows(goToFirstPage);
}

void ViewingAllDocsController::showRows(std::optional<bool> goToFirstPage)
{
    std::vector<vw::TableRow> rows;
    rows.reserve(m_previews.size());
    // The index goes into the row's taps, so a row can find its own entry whatever order the table
    // shows.
    for (std::size_t i = 0; i < m_previews.size(); ++i)
        rows.push_back(getTableRow(m_previews[i], int(i)));
    tableController.setRows(std::move(rows), goToFirstPage);
}

QString ViewingAllDocsController::numberText(const DocPreviewModel &p) const
{
    if (const auto *s = std::get_if<OutcomeModel>(&p.doc))
        return s->ttnNumber.value_or(QString());
    // A trip is named by its gross weighing time, and has an empty number until it is weighed.
    if (const auto *t = std::get_if<HreestrReisModel>(&p.doc))
        return t->bruttoDate ? kTimeDateFormatter.format(*t->bruttoDate) : QString();
    const auto *wp = m_links.session.currentWp;
    const QString code = wp && wp->value() ? wp->value()->jurpersonCode : QString();
    const auto number = [&](const QString &pref, qint64 num) {
        // Code "A1", prefix "B" and number 7 give "A1-B-7"; while the organisation is unknown the
        // code is empty and the text is "-B-7".
        return QString(code + QStringLiteral("-") + pref + QStringLiteral("-") + QString::number(num));
    };
    if (const auto *r = std::get_if<ProdIncomeModel>(&p.doc))
        return number(r->docPref, r->docNum);
    if (const auto *m = std::get_if<InmoveModel>(&p.doc))
        return number(m->docPref, m->docNum);
    return {};
}

// The cells must come in the order of the leaves in `columns()`. With numbers shown there are 8,
// with IDs 9 because the number gives way to two cells, and one more when the GUID is shown.
vw::TableRow ViewingAllDocsController::getTableRow(const DocPreviewModel &p, int position) const
{
    vw::TableRow row;
    const DocStatuses status = statusOfDoc(p.doc);
    row.elements.push_back(vw::TableCell::label(journal::statusText(status, p.locked)));
    row.elements.push_back(vw::TableCell::label(
        l10n::text(QString(QStringLiteral("browserPage_type_") + QString::number(p.docType.value())))));
    const std::optional<qint64> serverId = serverIdOf(p.doc);
    if (showIds.value() == 0) {
        row.elements.push_back(vw::TableCell::label(numberText(p)));
    } else {
        // A document without a server id gets the number -1 and an empty text, so the cell looks
        // blank but still holds a number like the others in its column.
        row.elements.push_back({serverId.value_or(-1), serverId ? QString::number(*serverId) : QString()});
        row.elements.push_back({p.id(), QString::number(p.id())});
    }
    // Sent: "+"; drafts and documents in work are not ready to go; the rest wait.
    // Each state is an icon; its text is what the filters and the expression read.
    const QColor green(0xFF43A047);
    const QColor red(Qt::red);
    const QColor primary;   // none: the theme's primary colour when shown
    // The server id is tested first, so a draft that has one shows "+" whatever its status.
    if (serverId)
        row.elements.push_back({all_docs_cells::icon(vw::Icon::Check, green), QStringLiteral("+")});
    else if (status == DocStatuses::draft || status == DocStatuses::inWork)
        row.elements.push_back({all_docs_cells::icon(vw::Icon::Close, primary), QStringLiteral(" ")});
    else
        row.elements.push_back({all_docs_cells::icon(vw::Icon::Close, red), QStringLiteral("-")});
    // The message is both the tooltip and the cell's text, which lets the filters and the waiting
    // condition on column 7 search it.
    if (const std::optional<QString> error = p.error())
        row.elements.push_back({all_docs_cells::icon(vw::Icon::Warning, red, *error), *error});
    else
        row.elements.push_back(vw::TableCell::label(QString()));
    // A posting record alone is not enough: its direction must be set too, so a record of an
    // undone posting shows "-".
    const bool posted = p.introduce && p.introduce->introduceDirection;
    auto *self = const_cast<ViewingAllDocsController *>(this);
    // The control learns of the lock through a date: the earliest one when the row is locked, none
    // otherwise. Its refresh callback reloads this row alone.
    const all_docs_cells::PostingCell posting{
        .title = numberText(p),
        .docId = p.id(),
        .serverId = serverId,
        .lockDate = p.locked ? std::optional<DateTime>(kMinDateTime) : std::nullopt,
        .docType = p.docType,
        .posted = posted,
        .onRefresh = m_life.bind([self, p, position] { self->reloadRow(p, position); })};
    row.elements.push_back({all_docs_cells::posting(posting), posted ? QStringLiteral("+") : QStringLiteral("-")});
    // The blank text means there is no posting record at all, unlike "-", where a record exists
    // but has not been sent. The filter expression tells the two apart.
    if (!p.introduce)
        row.elements.push_back({all_docs_cells::icon(vw::Icon::Close, primary), QStringLiteral(" ")});
    else if (p.introduce->sendingTimestamp)
        row.elements.push_back({all_docs_cells::icon(vw::Icon::Check, green), QStringLiteral("+")});
    else
        row.elements.push_back({all_docs_cells::icon(vw::Icon::Close, red), QStringLiteral("-")});
    if (p.introduce && p.introduce->error)
        row.elements.push_back({all_docs_cells::icon(vw::Icon::Warning, red, *p.introduce->error), *p.introduce->error});
    else
        row.elements.push_back(vw::TableCell::label(QString()));
    // Under the same condition as the GUID column in `columns()`; if one changes without the
    // other, cells and columns no longer match.
    if (guidShown.value())
        row.elements.push_back(vw::TableCell::label(p.barcode));

    // An unset deletion sign counts as not deleted.
    const bool deleted = p.signDel.value_or(false);
    row.deleted = deleted;
    if (deleted)
        row.backgroundColor = QColor(0xFFD6D6D6);
    // Removal comes before the lock: a removable row shows the bin even when locked. The lock icon
    // is a sign only and has no tap.
    if (p.removable()) {
        row.actionIcon = vw::Icon::Delete;
        row.actionIconColor = QColor(Qt::red);
        // The tap keeps its own copy of the preview, so a later `refresh` cannot pull the document
        // from under it.
        row.onActionTap = m_life.bind([self, p, position] { self->m_life.spawn(self->removeRow(p, position)); });
    } else if (p.locked) {
        row.actionIcon = vw::Icon::Lock;
        row.actionIconColor = QColor(0xFFFF9800);
    }
    row.onRowTap = m_life.bind([self, p, position] { self->m_life.spawn(self->openRow(p, position)); });
    return row;
}

std::vector<vw::TableColumn> ViewingAllDocsController::columns() const
{
    using vw::TableCellValue;
    using vw::TableColumn;
    using vw::TableColumnConfig;
    // The config's first number is the column id that the filters and
    // `wrongAccountingFilterExpression` refer to.
    const auto leaf = [](QString label, int flex, TableColumnConfig config) {
        return TableColumn::expanded({.config = config, .flex = flex, .label = label});
    };
    // In each pair the first text is what the cell carries and the filter compares, the second
    // what the user reads: "-" is offered as "Не отправлен".
    const auto presets = [](std::initializer_list<std::pair<const char *, const char *>> items) {
        std::vector<TableCellValue> out;
        for (const auto &[value, label] : items)
            out.push_back({QString::fromUtf8(value), QString::fromUtf8(label), std::nullopt});
        return out;
    };
    std::vector<TableCellValue> statuses;
    // The filter's values are the translated words themselves, as the status cell holds words and
    // not a code.
    for (const DocStatuses st : {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed, DocStatuses::receivingVSD,
                                 DocStatuses::laboratory}) {
        const QString t = l10n::text(st.labelKey());
        statuses.push_back({t, t, std::nullopt});
    }
    // Added by hand because a locked row shows this word, which belongs to no status in the list
    // above.
    statuses.push_back({QStringLiteral("Заблокирован"), QStringLiteral("Заблокирован"), std::nullopt});
    std::vector<TableCellValue> kinds;
    // The text key is built as in `getTableRow`, so the offered words equal those in the cells.
    for (int k : {7, 4, 3, 13}) {
        const QString t = l10n::text(QString(QStringLiteral("browserPage_type_") + QString::number(k)));
        kinds.push_back({t, t, std::nullopt});
    }
    std::vector<TableColumn> document{leaf(QStringLiteral("Статус"), 2, {1, QStringLiteral("Статус документа"), statuses}),
                                      leaf(QStringLiteral("Тип"), 3, {2, QStringLiteral("Тип документа"), kinds})};
    // The number has id 3 and the two IDs have 4 and 5, so a filter on one mode's column is not
    // taken for one on the other's.
    if (showIds.value() == 0) {
        document.push_back(leaf(QStringLiteral("Номер"), 3, {3, QStringLiteral("Номер документа")}));
    } else {
        std::vector<TableColumn> ids{
            leaf(QStringLiteral("Сервер"), 3, {4, QStringLiteral("Серверный ID документа"), std::nullopt, true}),
            leaf(QStringLiteral("Локальный"), 2, {5, QStringLiteral("Локальный ID документа"), std::nullopt, true})};
        // A group takes no cell itself; its two leaves match the two ID cells of the row.
        document.push_back(TableColumn::expanded({.children = ids, .flex = 3, .label = QStringLiteral("ID")}));
    }
    document.push_back(leaf(QStringLiteral("Отправлен"), 1,
                            {6, QStringLiteral("Статус отправки документа"),
                             presets({{"+", "Отправлен"}, {"-", "Не отправлен"}, {" ", "Не готов"}})}));
    document.push_back(leaf(QStringLiteral("Ошибка"), 1, {7, QStringLiteral("Ошибка при отправке документа")}));
    std::vector<TableColumn> posting{
        leaf(QStringLiteral("Статус"), 1,
             {8, QStringLiteral("Статус проведения"), presets({{"+", "Проведён"}, {"-", "Не проведён"}})}),
        leaf(QStringLiteral("Отправлено"), 1,
             {9, QStringLiteral("Статус отправки проведения"),
              presets({{"+", "Отправлен"}, {"-", "Не отправлен"}, {" ", "Операция не найдена"}})}),
        leaf(QStringLiteral("Ошибка"), 1, {10, QStringLiteral("Ошибка при отправке проведения")})};
    // Read left to right, the leaves of both groups give the order of the cells: the document's
    // first, then the posting's, with the GUID last.
    std::vector<TableColumn> out{
        TableColumn::expanded({.children = document, .flex = 4, .label = QStringLiteral("Документ")}),
        TableColumn::expanded({.children = posting, .flex = 2, .label = QStringLiteral("Проведение")})};
    if (guidShown.value())
        out.push_back(leaf(QStringLiteral("GUID"), 1, {11, QStringLiteral("GUID Документа")}));
    return out;
}

void ViewingAllDocsController::onNumbOrIdsSwitchTap(int value)
{
    // Set before the names and rows are rebuilt, since both read it. The rows come from
    // `m_previews`, so the database is not asked again.
    showIds.set(value);
    tableController.filterNamesRefresh(columns());
    showRows(false);
}

void ViewingAllDocsController::onDisplayingTableColumnsChanged()
{
    // The same order as in the number/ID switch: the flag, then the column names, then the rows.
    guidShown.set(!guidShown.value());
    tableController.filterNamesRefresh(columns());
    showRows(false);
}

void ViewingAllDocsController::reloadRow(const DocPreviewModel &p, int position)
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    std::optional<AnyDocModel> fresh;
    // The document is read again by its id and type, since the copy in the tap may be older than
    // the store. A type not handled here leaves `fresh` empty.
    std::visit(
        [&](const auto &d) {
            using M = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<M, OutcomeModel>) {
                if (auto r = repo.getDocOutcome(d.id))
                    fresh = *r;
            } else if constexpr (std::is_same_v<M, ProdIncomeModel>) {
                if (auto r = repo.getDocProdIncome(d.id))
                    fresh = *r;
            } else if constexpr (std::is_same_v<M, InmoveModel>) {
                if (auto r = repo.getDocInmove(d.id))
                    fresh = *r;
            } else if constexpr (std::is_same_v<M, HreestrReisModel>) {
                if (auto r = repo.getDocHreestrReis(d.id))
                    fresh = *r;
            }
        },
        p.doc);
    // A document no longer in the store keeps its old row until the next `refresh`, and a position
    // beyond the list is ignored.
    if (!fresh || position < 0 || std::size_t(position) >= m_previews.size())
        return;
    // The entry is replaced in place, so the other rows keep their positions. All rows are then
    // built again, on the same page of the table.
    if (std::optional<DocPreviewModel> now = preview(*fresh)) {
        m_previews[std::size_t(position)] = std::move(*now);
        showRows(false);
    }
}

QCoro::Task<> ViewingAllDocsController::onRowTap(DocPreviewModel p, int position)
{
    return PageLife::quietly(openRow(std::move(p), position));
}

// The preview is taken by value because the coroutine goes on after the page closes, when the row
// that was tapped may be gone.
QCoro::Task<> ViewingAllDocsController::openRow(DocPreviewModel p, int position)
{
    if (!m_links.openRoute)
        co_return;
    QString route;
    QVariantMap args;
    if (const auto *s = std::get_if<OutcomeModel>(&p.doc)) {
        route = journal::JournalPolicy::outcome().route;
        // The order is looked up again and not just copied from the shipment, so the page gets no
        // parent id when the order is not in the database.
        const auto order = s->taskLocalId ? m_links.docs->repository().getDocOutcomeTask(*s->taskLocalId) : std::nullopt;
        DocOutcomePageOpt opt;
        opt.currentDocId = s->id;
        opt.parentReestrDocId = order ? std::optional(order->id) : std::nullopt;
        args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey), QVariant::fromValue(opt));
    } else if (const auto *r = std::get_if<ProdIncomeModel>(&p.doc)) {
        route = journal::JournalPolicy::prodIncome().route;
        // The key is passed with an empty value: the page is opened from this list and not from a
        // parent's journal.
        args.insert(QStringLiteral("parentId"), QVariant());
        args.insert(QStringLiteral("prodIncomeDoc"), QVariant::fromValue(*r));
    } else if (const auto *m = std::get_if<InmoveModel>(&p.doc)) {
        route = journal::JournalPolicy::inmove().route;
        args.insert(QStringLiteral("parentId"), QVariant());
        args.insert(QStringLiteral("inmoveDoc"), QVariant::fromValue(*m));
    } else if (const auto *t = std::get_if<HreestrReisModel>(&p.doc)) {
        route = QStringLiteral("/docs_concrete_hreestr_reis");
        args.insert(QStringLiteral("hreestrReisDoc"), QVariant::fromValue(*t));
        args.insert(QStringLiteral("readonly"), false);
        args.insert(QStringLiteral("fromChLog"), false);
    }
    // Only the opened row is read again, and only when the page gave a result.
    if (co_await journal::openPage(m_life, m_links.openRoute, route, RouteArgs(args), actionError))
        reloadRow(p, position);
}

QCoro::Task<> ViewingAllDocsController::onRowRemoveTap(DocPreviewModel p, int position)
{
    return PageLife::quietly(removeRow(std::move(p), position));
}

// `p` belongs to this coroutine, so the document passed by `*s`, `*r`, `*m` or `*t` stays alive
// while the removal waits for its dialog.
QCoro::Task<> ViewingAllDocsController::removeRow(DocPreviewModel p, int position)
{
    // Stays false for a type with no branch below, and then nothing else happens.
    bool removed = false;
    if (const auto *s = std::get_if<OutcomeModel>(&p.doc))
        removed = co_await m_life.guard(DocsOutcomeController::removeDoc(*s, *m_links.docs, m_links.dialogs));
    else if (const auto *r = std::get_if<ProdIncomeModel>(&p.doc))
        removed = co_await m_life.guard(DocsProdIncomeController::removeDoc(*r, *m_links.docs, m_links.dialogs));
    else if (const auto *m = std::get_if<InmoveModel>(&p.doc))
        removed = co_await m_life.guard(DocsInmoveController::removeDoc(*m, *m_links.docs, m_links.dialogs));
    else if (const auto *t = std::get_if<HreestrReisModel>(&p.doc))
        removed = co_await m_life.guard(
            DocsHreestrController::removeDoc(*t, *m_links.docs, m_links.dialogs, std::nullopt));
    if (!removed)
        co_return;
    // The row is updated before the send, so the user sees the removal without waiting for the
    // network.
    reloadRow(p, position);
    if (m_links.shortSend)
        co_await m_life.guard(m_links.shortSend());
    // The whole list is read once more after the send, which may have changed more than this row;
    // the table stays on its page.
    refresh(false);
}

} // namespace vm
