/*
 * Loads the documents attached to one stored registry, then shows, sorts, opens and prints them.
 * On start it checks the registry's links for errors and merges movements and production receipts
 * into docList, which the rows, the sorting and the printing all read. Whoever changes docList has
 * to rebuild the table rows afterwards, because the table holds ready texts and tap handlers.
 * Loading and printing dereference the registry, so start stops early without one.
 */
#include "ui/page/docs_concrete_dreestr/dreestr_inmove_page_controller.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"
#include "utils/name_operations.h"

#include <algorithm>

namespace vm {

namespace {

// The column (among the row's texts) of each sort key 1..6.
constexpr int kDreestrSortedPositions[] = {1, 3, 7, 8, 9, 10};

// Serves both kinds of link list, needing only an optional error text in each element. An error
// that is present but empty does not count.
template <typename List>
bool dreestrAnyLinkFailed(const List &links)
{
    return std::any_of(links.begin(), links.end(),
                       [](const auto &link) { return link.error && !link.error->isEmpty(); });
}

} // namespace

// The sort key is a reference bound once, to the browser's key or the page's own. The own key is
// declared later and is not constructed yet, so it may be bound here but not read.
DocsConcreteDreestrInmovePageController::DocsConcreteDreestrInmovePageController(DreestrPageLinks links,
                                                                                 const RouteArgs &args)
    : DreestrPageCore(links, args.model<DreestrModel>(QStringLiteral("dreestrInmoveDoc")), kAdminSaveReason),
      sortColumn(links.keptSortColumn ? *links.keptSortColumn : m_ownSortColumn)
{
    takeRegistry();
    updateDocDate();
}

void DocsConcreteDreestrInmovePageController::start()
{
    // The coroutine gets the page as a parameter, which is copied into its frame; a capture would
    // die with the temporary lambda. The early return keeps the loading below from dereferencing a
    // missing registry.
    if (!m_doc) {
        // Opened without a registry (a list gone stale): say so and go back.
        m_life.spawn([](DocsConcreteDreestrInmovePageController *self) -> QCoro::Task<> {
            QString text = kNoRegistry;
            co_await self->m_life.guard(self->m_links.seams.dialogs.error(std::move(text)));
            self->m_links.navigator.pop();
        }(this));
        return;
    }
    examineLinks();
    loadDocList();
}

void DocsConcreteDreestrInmovePageController::examineLinks()
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    bool failed = dreestrAnyLinkFailed(repo.getModInmoveSetDreestrListFromDreestr(m_doc->id));
    if (!failed)
        failed = dreestrAnyLinkFailed(repo.getModProdIncomeSetDreestrListFromDreestr(m_doc->id));
    modSetDreestrError.set(failed ? std::optional<QString>(QString()) : std::nullopt);
}

void DocsConcreteDreestrInmovePageController::loadDocList()
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    std::vector<InmoveViewModel> docs;
    for (const InmoveModel &m : repo.getDocInmoveListFromDreestrAsMod(m_doc->id))
        docs.push_back(InmoveViewModel::fromInmove(m));
    for (const ProdIncomeModel &m : repo.getDocProdIncomeListFromDreestrAsMod(m_doc->id))
        docs.push_back(InmoveViewModel::fromProdIncome(m));
    // The journal that decides locked() comes from the first document before sorting: a movement
    // when there is one, otherwise a receipt. Without it ireestr stays unset and the page counts
    // as locked.
    if (!docs.empty() && docs.front().ireestrLocalId)
        ireestr.set(repo.getDocIreestr(*docs.front().ireestrLocalId));
    // Creation order on opening; a kept key shows its arrow until a header is tapped.
    std::stable_sort(docs.begin(), docs.end(), [](const InmoveViewModel &a, const InmoveViewModel &b) {
        // A document without a creation time compares as a default DateTime. Equal times keep the
        // loading order, movements before receipts.
        return a.createTimestamp.value_or(DateTime()) < b.createTimestamp.value_or(DateTime());
    });
    docList.assign(std::move(docs));
    table.setRows(tableRows());
}

// The comparison is strict: a journal dated exactly at the lock date is locked, a later one is
// open. A missing site or lock date falls back to a default DateTime.
bool DocsConcreteDreestrInmovePageController::locked() const
{
    if (!ireestr.value())
        return true;
    const auto &zsk = m_links.session.currentZsk.value();
    const DateTime lockDate = zsk ? zsk->inmoveReestrLockDate().value_or(DateTime()) : DateTime();
    return !ireestr.value()->docDate.isAfter(lockDate);
}

QString DocsConcreteDreestrInmovePageController::kindText(const InmoveViewModel &doc) const
{
    return std::holds_alternative<InmoveModel>(doc.doc) ? kInmoveKind : kProdIncomeKind;
}

// The order of these texts is tied to kDreestrSortedPositions: brutto is at position 7, where sort
// key 3 points. Moving a column means changing that table too.
QStringList DocsConcreteDreestrInmovePageController::row(const InmoveViewModel &doc) const
{
    namespace c = dreestr_cells;
    const WpStore &s = m_links.session;
    return {c::statusLabel(doc.status.value()),
            kindText(doc),
            NameOperations::toFio(NameOperations::toNormalRegister(c::driverName(s, doc.driverId, doc.driverLocalId))),
            c::regnumb(s, doc.transportId),
            c::transportModel(s, doc.transportId),
            c::trailerRegnumb(s, doc.trailerId),
            c::trailerModel(s, doc.trailerId),
            c::weight(doc.brutto),
            c::weight(doc.tara),
            c::weight(doc.netto),
            c::materialName(s, doc.materialId)};
}

int DocsConcreteDreestrInmovePageController::sortedPosition(int key)
{
    return key >= 1 && key <= 6 ? kDreestrSortedPositions[key - 1] : -1;
}

std::vector<vw::TableRow> DocsConcreteDreestrInmovePageController::tableRows()
{
    std::vector<vw::TableRow> rows;
    for (const InmoveViewModel &doc : docList.value()) {
        vw::TableRow::LabelOpts opts;
        // The handler owns a copy of the document, so it does not depend on docList, which sorting
        // replaces.
        opts.onRowTap = [this, doc] { m_life.spawn(onRowPressed(doc)); };
        rows.push_back(vw::TableRow::fromLabels(row(doc), opts));
    }
    return rows;
}

void DocsConcreteDreestrInmovePageController::onSortTap(int column)
{
    // Tapping the same column flips the direction: 3 becomes -3, and a further tap gives 3 again,
    // because 3 differs from -3. Another column starts descending.
    column = std::abs(column);
    sortColumn.set(column == sortColumn.value() ? -column : column);
    sort();
    table.setRows(tableRows());
}

void DocsConcreteDreestrInmovePageController::sort()
{
    const int key = std::abs(sortColumn.value());
    if (key < 1 || key > 6)
        return;
    // The sign turns one ascending comparison into both directions. For key 3 and weights 20 and
    // 10, compare gives 1, times -1 is below zero, so 20 goes first.
    const int sign = sortColumn.value() > 0 ? -1 : 1;
    const WpStore &s = m_links.session;
    const auto compare = [&](const InmoveViewModel &a, const InmoveViewModel &b) -> int {
        // A missing weight counts as 0, so it sorts together with real zeros.
        const auto numeric = [](std::optional<double> x, std::optional<double> y) {
            const double l = x.value_or(0), r = y.value_or(0);
            return l < r ? -1 : (l > r ? 1 : 0);
        };
        switch (key) {
        case 1:
            return kindText(a).compare(kindText(b));
        case 2:
            return dreestr_cells::regnumb(s, a.transportId).compare(dreestr_cells::regnumb(s, b.transportId));
        case 3:
            return numeric(a.brutto, b.brutto);
        case 4:
            return numeric(a.tara, b.tara);
        case 5:
            return numeric(a.netto, b.netto);
        default:
            return dreestr_cells::materialName(s, a.materialId).compare(dreestr_cells::materialName(s, b.materialId));
        }
    };
    std::vector<InmoveViewModel> docs = docList.value();
    std::stable_sort(docs.begin(), docs.end(),
                     [&](const InmoveViewModel &a, const InmoveViewModel &b) { return sign * compare(a, b) < 0; });
    docList.assign(std::move(docs));
}

// Opens a copy of the document, so the entry in docList keeps its own introduceStatus. The
// variant's alternative picks both the route and the argument name.
QCoro::Task<> DocsConcreteDreestrInmovePageController::onRowPressed(InmoveViewModel doc)
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    // A record counts when its introduceDirection is set or while it has no sending time;
    // otherwise the document's introduceStatus is passed on as it is.
    const auto posted = [](const std::optional<ModIntroduceModel> &record) {
        return record && (record->introduceDirection || !record->sendingTimestamp);
    };
    if (auto *inmove = std::get_if<InmoveModel>(&doc.doc)) {
        InmoveModel opened = *inmove;
        if (posted(repo.getModIntroduceFromDoc(opened.id, IDocumentType::inmove)))
            opened.introduceStatus = true;
        RouteArgs args(QVariantMap{{QStringLiteral("inmoveDoc"), QVariant::fromValue(opened)}});
        co_await m_life.guard(m_links.navigator.push(route::docsConcreteInmove, std::move(args)));
    } else {
        ProdIncomeModel opened = std::get<ProdIncomeModel>(doc.doc);
        if (posted(repo.getModIntroduceFromDoc(opened.id, IDocumentType::prodIncome)))
            opened.introduceStatus = true;
        RouteArgs args(QVariantMap{{QStringLiteral("prodIncomeDoc"), QVariant::fromValue(opened)}});
        co_await m_life.guard(m_links.navigator.push(route::docsConcreteProdIncome, std::move(args)));
    }
}

// Collects the distinct crops in order of first appearance: materials of crops 4, 4 and 7 give the
// choices 4 and 7. The first unclosed document or unknown material ends the whole print with a
// message.
QCoro::Task<> DocsConcreteDreestrInmovePageController::onPrintPressed()
{
    std::vector<qint64> crops;
    for (const InmoveViewModel &doc : docList.value()) {
        if (doc.status != DocStatuses::closed) {
            PageMessage refusal{kUnclosedTitle, kUnclosedText, std::nullopt, PageMessage::Tone::attention};
            co_await m_life.guard(m_links.seams.dialogs.message(std::move(refusal)));
            co_return;
        }
        // A document without a material adds no crop but does not stop the print.
        if (!doc.materialId)
            continue;
        const auto &materials = m_links.session.materialList.value();
        const auto material = std::find_if(materials.begin(), materials.end(),
                                           [&](const MaterialModel &m) { return m.id == *doc.materialId; });
        if (material == materials.end()) {
            QString text = kNoMaterial;
            co_await m_life.guard(m_links.seams.dialogs.error(std::move(text)));
            co_return;
        }
        if (std::find(crops.begin(), crops.end(), material->cropId) == crops.end())
            crops.push_back(material->cropId);
    }
    if (crops.empty())
        co_return;
    if (crops.size() == 1) {
        co_await printCrop(crops.front());
        co_return;
    }
    std::vector<DreestrCropChoice> choices;
    const auto &cropList = m_links.session.cropList.value();
    for (qint64 id : crops) {
        const auto crop = std::find_if(cropList.begin(), cropList.end(), [id](const CropModel &c) { return c.id == id; });
        choices.push_back({id, crop == cropList.end() ? QString() : crop->name});
    }
    // Calling an empty std::function throws, so the handler is tested first.
    if (showCropChoice)
        showCropChoice(kCropDialogTitle, std::move(choices));
}

QCoro::Task<> DocsConcreteDreestrInmovePageController::printCrop(qint64 cropId)
{
    // Both ids are plain numbers in one list, so only their order tells them apart: the registry
    // goes first, then the crop.
    PrintRequest request{PrintForm::sp8Inmove, {m_doc->id, cropId}};
    QString log = QStringLiteral("DocsConcreteDreestrInmovePage, print");
    co_await m_life.guard(printOrReport(m_links.seams.print, m_links.seams.dialogs, std::move(request), std::move(log)));
}

} // namespace vm
