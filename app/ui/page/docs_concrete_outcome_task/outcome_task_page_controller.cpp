/*
 * Turns a shipment order into observable fields, checks them as they change and writes them back
 * to the store. Starting fills the fields from the session's reference lists and the order's
 * children; after that the selection handlers update dependent fields and finish in one validator,
 * which sets whether saving is enabled and why not. Both save paths build a fresh model from the
 * fields, store it and keep it as the held order. That held order decides the mode: with none the
 * page edits a new order, with one the fields open only in the edit mode.
 */
#include "ui/page/docs_concrete_outcome_task/outcome_task_page_controller.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/doc_gone.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/services.h"

#include <QDate>

#include <algorithm>

namespace vm {

namespace {

// The first element whose id is `id`, or none.
template <typename Item>
std::optional<Item> outcomeTaskFind(const std::vector<Item> &list, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    // The match is returned as a copy, so it stays valid when the list it came from is assigned
    // anew.
    for (const Item &item : list)
        if (item.id == *id)
            return item;
    return std::nullopt;
}

// Reduces a selection to its id, so two selections can be compared by id alone; two empty ones
// compare equal.
template <typename Item>
std::optional<qint64> outcomeTaskIdOf(const std::optional<Item> &item)
{
    return item ? std::optional<qint64>(item->id) : std::nullopt;
}

// Drops the time of day and shifts by whole days through QDate, which carries over month and year
// ends: 31 January 18:40 with days = 1 gives 1 February.
DateTime outcomeTaskMidnight(const DateTime &at, int days = 0)
{
    const QDate day = QDate(at.year(), at.month(), at.day()).addDays(days);
    return DateTime::fromParts(day.year(), day.month(), day.day());
}

} // namespace

// The result holds references to the stores and the navigator, so these must outlive any
// controller built from it.
OutcomeTaskPageLinks OutcomeTaskPageLinks::of(const RouteContext &context)
{
    const Services &s = context.services;
    return OutcomeTaskPageLinks{s.get<WpStore>(), s.get<WpDocsStore>(), s.get<SettingsStore>(), PageSeams::of(context),
                                context.navigator};
}

// When the arguments carry no order, m_doc stays empty and the page works on a new one. The date
// set here is only a first value; load() sets it again.
DocsConcreteOutcomeTaskPageController::DocsConcreteOutcomeTaskPageController(OutcomeTaskPageLinks links,
                                                                             const RouteArgs &args)
    : m_links(links),
      m_life(links.seams.timers),
      m_doc(args.model<OutcomeTaskModel>(QStringLiteral("outcomeTaskDoc"))),
      m_fromChLog(args.isTrue(QStringLiteral("fromChLog"))),
      m_docDate(links.seams.clock.now())
{
}

// Inside a destructor the virtual call resolves to this class's close(), so the page's life ends
// even if nobody closed the page before.
DocsConcreteOutcomeTaskPageController::~DocsConcreteOutcomeTaskPageController()
{
    close();
}

void DocsConcreteOutcomeTaskPageController::close()
{
    m_life.end();
}

qint64 DocsConcreteOutcomeTaskPageController::thisZskId() const
{
    return m_links.settings.global().zskId;
}

// Judges the stored order's date, not the date being edited. A lock date on the order itself locks
// it outright; otherwise the current site's outcomeLockDate decides, with the boundary included:
// for a lock at 10 March, an order dated 10 March is locked and one dated 11 March is not.
bool DocsConcreteOutcomeTaskPageController::locked() const
{
    if (!m_doc)
        return false;
    if (m_doc->lockDate)
        return true;
    const auto &zsk = m_links.session.currentZsk.value();
    const std::optional<DateTime> lockDate = zsk ? zsk->outcomeLockDate : std::nullopt;
    return lockDate && !m_doc->docDate.isAfter(*lockDate);
}

bool DocsConcreteOutcomeTaskPageController::readonly() const
{
    if (!m_doc)
        return false;
    // An order without a sending site is not caught by this test even when it is addressed to this
    // site, so income orders stay editable until they are locked or closed.
    const bool fromOtherSite = m_doc->zskFromId && m_doc->zskToId == thisZskId();
    return fromOtherSite || locked() || m_doc->status == DocStatuses::closed;
}

// The loading flag drops only after validation, so whoever watches isLoading finds the fields and
// the save flags already settled.
void DocsConcreteOutcomeTaskPageController::start()
{
    try {
        load();
    } catch (...) {
        // Nothing may be edited on an order read only in part.
        m_loadFailed = true;
        std::exception_ptr failure = std::current_exception();
        // Needs m_loadFailed set first: the validator reads it and turns both editAllowed and
        // saveEnabled off.
        saveValidator();
        isLoading.set(false);
        m_life.spawn(m_links.seams.dialogs.failure(failure, kLoadFailed));
        return;
    }
    saveValidator();
    isLoading.set(false);
}

// The order of steps matters: the handlers called here reset dependent fields, so a stored value
// is set only after the handler that would overwrite it.
void DocsConcreteOutcomeTaskPageController::load()
{
    const WpStore &s = m_links.session;
    signIncome.set(m_doc && !m_doc->zskFromId);
    signProdOrder.set(m_doc && m_doc->prodOrderId);
    const auto &user = s.currentUser.value();
    // Needs an admin user, an order not locked, and this site as its sender, or as its recipient
    // when there is no sender. For site 7, an order from 7 passes, one from nobody to 7 passes,
    // and one from 3 to 7 does not.
    m_isAdmin = m_doc && user && user->signAdmin && !m_doc->locked
                && (m_doc->zskFromId == thisZskId() || (!m_doc->zskFromId && m_doc->zskToId == thisZskId()));
    materialList.assign(s.materialList.value());
    fondList.assign(s.fondList.value());
    // Only production orders with status 1 are offered at first; onAdminEdit() replaces them with
    // the full list.
    std::vector<ProdOrderModel> open;
    for (const ProdOrderModel &o : s.prodOrderList.value())
        if (o.orderStatus == 1)
            open.push_back(o);
    prodOrderList.assign(std::move(open));
    agnList.assign(s.agnList.value());
    cargoPointFromList.assign(s.cargoPointList.value());

    if (!m_doc) {
        onSignFromZskRecipientChanged(true);
        m_docDate = m_links.seams.clock.now();
    } else {
        const OutcomeTaskModel &d = *m_doc;
        docServerId.set(d.serverId);
        docId.set(d.id);
        // m_sendFailure learns which order it serves through a callback that reads docId, so docId
        // has to be set before this.
        m_sendFailure.refresh();
        // Searched in the session's full list, so a production order whose status is no longer 1
        // still shows. Set directly, because onProdOrderSelected() would overwrite partyFond and
        // partyAgn and narrow the materials.
        prodOrder.set(outcomeTaskFind(s.prodOrderList.value(), d.prodOrderId));
        material.set(outcomeTaskFind(materialList.value(), d.materialId));
        partyFond.set(outcomeTaskFind(fondList.value(), d.partyFondId));
        partyAgn.set(outcomeTaskFind(agnList.value(), d.partyAgnId));
        // Comes before the site, the account and the destination point: it clears zskRecipient and
        // faceacc and builds the cargoPointToList searched below.
        onAgnToSelected(outcomeTaskFind(agnList.value(), d.agnToId));
        if (d.zskToId) {
            onSignFromZskRecipientChanged(!signIncome.value());
            // Searched among all sites, since zskRecipientList leaves out blocked sites and this
            // site itself, which can still be the stored recipient.
            onZskSelected(outcomeTaskFind(s.zskList.value(), d.zskToId));
        }
        if (d.faceaccId)
            faceacc.set(outcomeTaskFind(s.faceaccList.value(), d.faceaccId));
        onPayerSelected(outcomeTaskFind(agnList.value(), d.payerId));
        m_docDate = d.docDate;
        declarationText.set(d.declarationNumb.value_or(QString()));
        auto from = outcomeTaskFind(cargoPointFromList.value(), d.cargoPointFromId);
        // When the departure point is not found on an order with a sender, the first point
        // belonging to the sending site stands in for it.
        if (!from && !signIncome.value()) {
            for (const CargoPointModel &p : cargoPointFromList.value())
                if (d.zskFromId && p.zskId == d.zskFromId) {
                    from = p;
                    break;
                }
        }
        cargoPointFrom.set(from);
        // Set last, because onAgnToSelected() and onZskSelected() may both put a point of their
        // own here. The stored point replaces it, and an empty one clears it.
        cargoPointTo.set(outcomeTaskFind(cargoPointToList.value(), d.cargoPointToId));
    }
    docDateText.set(kDateFormatter.format(m_docDate));
    loadChildren();
}

// Starts from empty bars, and the loop only switches flags on, so a single child is enough to
// raise each of them.
void DocsConcreteOutcomeTaskPageController::loadChildren()
{
    m_bars = {};
    if (!m_doc) {
        noChildOutcomes.set(true);
        return;
    }
    WpCollectionsRepository &repo = m_links.docs.repository();
    const QList<OutcomeModel> children = repo.getDocOutcomeListFromRno(m_doc->id);
    // Counts children without a server id too, although the loop skips them: an order with only
    // such children has noChildOutcomes false and still no bar.
    noChildOutcomes.set(children.isEmpty());
    for (const OutcomeModel &child : children) {
        if (!child.serverId)
            continue;
        const auto posting = repo.getModIntroduceFromDoc(child.id, IDocumentType::outcome);
        // The child must be closed and have a posting; that posting then counts if it has
        // introduceDirection set or has no sending timestamp.
        if (posting && child.status == DocStatuses::closed && (posting->introduceDirection || !posting->sendingTimestamp))
            m_bars.hasPostedChildren = true;
        if (child.prodIncomeLocalId)
            m_bars.hasProdIncomeChildren = true;
        const auto certificate = repo.getDocFgisMercuryFromOutcome(child.id);
        // A certificate with a uuid but no status yet counts as active; only the canceled status
        // releases the child.
        if (certificate && certificate->hasVsdUuid()
            && (!certificate->vsdStatus || *certificate->vsdStatus != FgisMercVsdStatuses::canceled))
            m_bars.hasActiveVsd = true;
    }
}

// Returns whether editing is allowed and fills the rows with the bars that forbid it. A read-only
// order gets true here, so readonly() has to be tested separately, as onAdminEdit() does. A failed
// load gives false with no rows.
bool DocsConcreteOutcomeTaskPageController::reloadSaveButtonTooltip(StatusTooltips &rows)
{
    rows.clear();
    if (m_loadFailed)
        return false;
    const auto &user = m_links.session.currentUser.value();
    const bool support = user && user->signSupport;
    // Bars from children apply to a stored, editable order that has children; a support user
    // passes regardless of them.
    if (m_doc && !readonly() && !noChildOutcomes.value() && !support) {
        rows = outcomeTaskBarRows(m_bars);
        return !m_bars.any();
    }
    return true;
}

bool DocsConcreteOutcomeTaskPageController::validateFromStatus()
{
    StatusTooltips rows;
    const bool allowed = reloadSaveButtonTooltip(rows);
    editAllowed.set(allowed);
    // A stored order that is only being viewed is not checked for missing fields, so here
    // saveEnabled says no more than editAllowed does.
    if (m_doc && !isAdminEdit.value()) {
        saveButtonTooltipRows.set(rows);
        return allowed;
    }
    const StatusTooltips missing = outcomeTaskMissingRows(
        {.material = material.value().has_value(),
         .partyFond = partyFond.value().has_value(),
         .partyAgn = partyAgn.value().has_value(),
         .agnTo = agnTo.value().has_value(),
         .faceacc = faceacc.value().has_value(),
         .cargoPointFrom = cargoPointFrom.value().has_value(),
         .cargoPointTo = cargoPointTo.value().has_value(),
         .signIncome = signIncome.value(),
         .signProdOrder = signProdOrder.value(),
         .prodOrder = prodOrder.value().has_value(),
         .signFromZskRecipient = signFromZskRecipient.value(),
         .zskRecipient = zskRecipient.value().has_value()});
    // Bars come first and missing fields after them; either kind alone is enough to keep saving
    // off.
    rows.insert(rows.end(), missing.begin(), missing.end());
    saveButtonTooltipRows.set(rows);
    return allowed && missing.empty();
}

void DocsConcreteOutcomeTaskPageController::saveValidator()
{
    saveEnabled.set(validateFromStatus());
}

void DocsConcreteOutcomeTaskPageController::onMaterialSelected(std::optional<MaterialModel> value)
{
    material.set(std::move(value));
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onPartyFondSelected(std::optional<FondModel> value)
{
    partyFond.set(std::move(value));
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onPartyAgnSelected(std::optional<AgnlistModel> value)
{
    partyAgn.set(std::move(value));
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onFaceaccSelected(std::optional<FaceaccModel> value)
{
    faceacc.set(std::move(value));
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onPayerSelected(std::optional<AgnlistModel> value)
{
    payer.set(std::move(value));
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onCargoPointFromSelected(std::optional<CargoPointModel> value)
{
    cargoPointFrom.set(std::move(value));
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onCargoPointToSelected(std::optional<CargoPointModel> value)
{
    cargoPointTo.set(std::move(value));
    saveValidator();
}

// Selects the recipient agent and rebuilds what hangs on it: destination points, sites and
// accounts. The site and the account are cleared even when the same agent is chosen again, so a
// caller that wants to keep them must set them afterwards.
void DocsConcreteOutcomeTaskPageController::onAgnToSelected(std::optional<AgnlistModel> agent)
{
    const WpStore &s = m_links.session;
    const bool changed = outcomeTaskIdOf(agent) != outcomeTaskIdOf(agnTo.value());
    if (changed) {
        std::vector<CargoPointModel> points;
        if (agent)
            for (const CargoPointModel &p : s.cargoPointList.value())
                if (p.agnId == agent->id)
                    points.push_back(p);
        cargoPointToList.assign(std::move(points));
    }
    // A single point is filled in by itself. With three points a change of agent leaves the choice
    // empty, while choosing the same agent again keeps the current point.
    if (cargoPointToList.value().size() == 1)
        cargoPointTo.set(cargoPointToList.value().front());
    else if (changed)
        cargoPointTo.set(std::nullopt);
    agnTo.set(agent);
    zskRecipientList.assign({});
    // Passing no site clears the recipient without touching cargoPointTo, which was settled just
    // above.
    onZskSelected(std::nullopt);
    if (!agent) {
        faceaccList.assign({});
        faceacc.set(std::nullopt);
    } else {
        std::vector<ZskModel> sites;
        for (const ZskModel &z : s.zskList.value()) {
            // Keeps a site that occurs twice in the session list from being offered twice.
            const bool known = std::any_of(sites.begin(), sites.end(), [&](const ZskModel &x) { return x.id == z.id; });
            if (z.agnId == agent->id && !z.zskBlocked && z.id != thisZskId() && !known)
                sites.push_back(z);
        }
        zskRecipientList.assign(std::move(sites));
        std::vector<FaceaccModel> accounts;
        for (const FaceaccModel &f : s.faceaccList.value())
            if (f.agentId == agent->id)
                accounts.push_back(f);
        faceaccList.assign(std::move(accounts));
        faceacc.set(std::nullopt);
    }
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onZskSelected(std::optional<ZskModel> site)
{
    // The point follows the site only when the site really changes, so choosing the same site
    // again keeps a point picked by hand. A new site without a point of its own in
    // cargoPointToList clears the choice.
    if (site && outcomeTaskIdOf(site) != outcomeTaskIdOf(zskRecipient.value())) {
        std::optional<CargoPointModel> point;
        for (const CargoPointModel &p : cargoPointToList.value())
            if (p.zskId == site->id) {
                point = p;
                break;
            }
        cargoPointTo.set(point);
    }
    zskRecipient.set(std::move(site));
    saveValidator();
}

// Choosing a production order takes over its fond and agent and limits the materials to those
// listed for it with direction 1. Choosing none only restores the full material list and leaves
// the other fields as they are.
void DocsConcreteOutcomeTaskPageController::onProdOrderSelected(std::optional<ProdOrderModel> order)
{
    const WpStore &s = m_links.session;
    prodOrder.set(order);
    if (!order) {
        materialList.assign(s.materialList.value());
    } else {
        partyFond.set(outcomeTaskFind(fondList.value(), order->fondId));
        partyAgn.set(outcomeTaskFind(agnList.value(), order->agnId));
        std::vector<MaterialModel> materials;
        for (const MaterialModel &m : s.materialList.value()) {
            const bool listed = std::any_of(
                s.prodOrderMaterialList.value().begin(), s.prodOrderMaterialList.value().end(),
                [&](const ProdOrderMaterialModel &e) {
                    return e.parentId == order->id && e.materialId == m.id && e.direction.value() == 1;
                });
            if (listed)
                materials.push_back(m);
        }
        materialList.assign(std::move(materials));
        // A sole material is selected at once. Otherwise the current material is dropped only if
        // its crop differs: with crop 3 selected and an order for crop 5 it is cleared, with crop
        // 5 it stays.
        if (materialList.value().size() == 1)
            material.set(materialList.value().front());
        else if (material.value() && material.value()->cropId != order->cropId)
            material.set(std::nullopt);
    }
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onSignFromZskRecipientChanged(bool value)
{
    signFromZskRecipient.set(value);
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onSignProdOrderChanged(bool value)
{
    signProdOrder.set(value);
    // Goes through the handler so that the material list is widened again along with clearing the
    // order.
    if (!value)
        onProdOrderSelected(std::nullopt);
    saveValidator();
}

void DocsConcreteOutcomeTaskPageController::onSignIncomeChanged(bool value)
{
    signIncome.set(value);
    if (value) {
        onSignFromZskRecipientChanged(false);
        onSignProdOrderChanged(false);
        const auto here = outcomeTaskFind(m_links.session.zskList.value(), std::optional<qint64>(thisZskId()));
        // The agent goes before the site: selecting it clears the recipient site and builds the
        // point list that onZskSelected() then searches.
        onAgnToSelected(here && here->agnId ? outcomeTaskFind(agnList.value(), here->agnId) : std::nullopt);
        onZskSelected(here);
    } else {
        onAgnToSelected(std::nullopt);
        onZskSelected(std::nullopt);
        // Needed when the agent was already empty, because onAgnToSelected() then sees no change
        // and leaves the point alone.
        onCargoPointToSelected(std::nullopt);
    }
}

// A tech with regnumb A12 and the crop Wheat give "A12 (Wheat)"; a part that is not found is left
// blank, and no order gives a single space.
QString DocsConcreteOutcomeTaskPageController::prodOrderSubString(const std::optional<ProdOrderModel> &order) const
{
    if (!order)
        return QStringLiteral(" ");
    const auto tech = outcomeTaskFind(m_links.session.allTechList.value(), std::optional<qint64>(order->techId));
    const auto crop = outcomeTaskFind(m_links.session.cropList.value(), std::optional<qint64>(order->cropId));
    return (tech ? tech->regnumb : QString()) + QStringLiteral(" (") + (crop ? crop->name : QString())
           + QStringLiteral(")");
}

QCoro::Task<> DocsConcreteOutcomeTaskPageController::onDocDatePressed()
{
    if (!editable())
        co_return;
    const DateTime now = m_links.seams.clock.now();
    // On 20 May the picker runs from 15 April to 21 May, both taken without the time of day.
    const DatePick pick{m_docDate, outcomeTaskMidnight(now, -35), outcomeTaskMidnight(now, 1)};
    const std::optional<DateTime> picked = co_await m_life.guard(m_links.seams.dialogs.pickDate(pick));
    if (!picked)
        co_return;
    m_docDate = *picked;
    docDateText.set(kDateFormatter.format(m_docDate));
}

QCoro::Task<> DocsConcreteOutcomeTaskPageController::onHistoryPressed()
{
    // All three keys are passed each time; an id the order does not have travels as an invalid
    // QVariant.
    RouteArgs args(QVariantMap{{QStringLiteral("docType"), QVariant::fromValue(IDocumentType::outcomeTask)},
                               {QStringLiteral("docServerId"), docServerId.value() ? QVariant::fromValue(*docServerId.value()) : QVariant()},
                               {QStringLiteral("docId"), docId.value() ? QVariant::fromValue(*docId.value()) : QVariant()}});
    co_await m_life.guard(m_links.navigator.push(route::docChangeLog, std::move(args)));
}

// Makes a complete model from the fields without changing any state. Material, fond and party
// agent fall back to id 0 when nothing is selected, while the optional links stay empty.
OutcomeTaskModel DocsConcreteOutcomeTaskPageController::built() const
{
    const QString declaration = declarationText.value().trimmed();
    OutcomeTaskModel m{.zskToId = outcomeTaskIdOf(zskRecipient.value())};
    m.docDate = outcomeTaskMidnight(m_docDate);
    m.materialId = material.value() ? material.value()->id : 0;
    m.partyAgnId = partyAgn.value() ? partyAgn.value()->id : 0;
    m.partyFondId = partyFond.value() ? partyFond.value()->id : 0;
    // An income order has no sending site; any other order is sent from this one.
    m.zskFromId = signIncome.value() ? std::nullopt : std::optional<qint64>(thisZskId());
    m.agnToId = outcomeTaskIdOf(agnTo.value());
    m.cargoPointFromId = outcomeTaskIdOf(cargoPointFrom.value());
    m.cargoPointToId = outcomeTaskIdOf(cargoPointTo.value());
    m.faceaccId = outcomeTaskIdOf(faceacc.value());
    m.payerId = outcomeTaskIdOf(payer.value());
    m.prodOrderId = outcomeTaskIdOf(prodOrder.value());
    m.declarationNumb = declaration.isEmpty() ? std::nullopt : std::optional<QString>(declaration);
    if (!m_doc) {
        // A placeholder until applyOrder() puts in the local id the repository returns.
        m.id = -1;
        m.status = DocStatuses::inWork;
        m.locked = false;
        m.createTimestamp = m_links.seams.clock.now();
    } else {
        // What the page does not edit is carried over from the held order, so that storing the new
        // model does not lose it.
        const OutcomeTaskModel &d = *m_doc;
        m.id = d.id;
        m.serverId = d.serverId;
        m.sendingTimestamp = d.sendingTimestamp;
        m.status = d.status;
        m.docType = d.docType;
        m.docPref = d.docPref;
        m.docNum = d.docNum;
        m.locked = d.locked;
        m.lockDate = d.lockDate;
        m.createTimestamp = d.createTimestamp;
        // Saving in the edit mode drops the order's earlier error.
        m.error = isAdminEdit.value() ? std::nullopt : d.error;
    }
    return m;
}

qint64 DocsConcreteOutcomeTaskPageController::applyOrder()
{
    declarationText.set(declarationText.value().trimmed());
    OutcomeTaskModel order = built();
    if (!m_doc) {
        order.id = m_links.docs.repository().addDocOutcomeTask(order);
    } else {
        const auto &user = m_links.session.currentUser.value();
        m_links.docs.updateDocOutcomeTask(order, user && user->userId ? *user->userId : -1, kApplyReason);
    }
    // Reached only when the store call did not throw. From here the page holds a stored order, so
    // callers must put the former m_doc back if their save fails later.
    m_doc = order;
    return order.id;
}

void DocsConcreteOutcomeTaskPageController::startShortSend()
{
    // The lambda captures nothing and takes the session as a parameter: captures would live in the
    // temporary closure, gone after this statement, while the coroutine keeps its parameters. The
    // session itself is held by reference and must outlive the send.
    runDetached([](WpStore &session) -> QCoro::Task<> { co_await session.docsShortSendingSynchronize(); }(
        m_links.session));
}

QCoro::Task<> DocsConcreteOutcomeTaskPageController::onSavePressed()
{
    // m_saving stops a second tap during the wait from adding the order twice, and m_doc stops
    // another save once the order is stored.
    if (!saveEnabled.value() || m_saving || m_doc)
        co_return;
    m_saving = true;
    qint64 id = -1;
    std::function<QCoro::Task<>()> save = [this, &id]() -> QCoro::Task<> {
        id = applyOrder();
        co_return;
    };
    QString log = QStringLiteral("OutcomeTaskPage, save");
    const bool ok = co_await m_life.guard(m_links.seams.dialogs.runAndReport(std::move(save), std::move(log)));
    m_saving = false;
    if (!ok) {
        // Returns the page to a new order, so that the save can be tried again.
        m_doc.reset();
        co_return;
    }
    // Started by the page while it is open; it runs on after the page closes.
    startShortSend();
    m_links.navigator.pop(QVariant::fromValue(id));
}

void DocsConcreteOutcomeTaskPageController::onAdminEdit()
{
    if (m_loadFailed || !m_doc || readonly() || !editAllowed.value())
        return;
    // The edit mode offers production orders of every status, not just status 1.
    prodOrderList.assign(m_links.session.prodOrderList.value());
    isAdminEdit.set(true);
    // Runs after isAdminEdit is set, because only then does the validator check a stored order for
    // missing fields.
    saveValidator();
}

QCoro::Task<> DocsConcreteOutcomeTaskPageController::onAdminSavePressed()
{
    if (!isAdminEdit.value() || !saveEnabled.value() || m_saving)
        co_return;
    m_saving = true;
    // applyOrder() replaces m_doc inside the transaction, and a rollback does not reach memory, so
    // the former order is kept for the failure path.
    const std::optional<OutcomeTaskModel> before = m_doc;
    std::function<QCoro::Task<>()> save = [this]() -> QCoro::Task<> {
        WpCollectionsRepository &repo = m_links.docs.repository();
        // The order and all its children are stored together, or none of them.
        // An order a download removed meanwhile is said to be gone.
        try {
            repo.runInTransaction([this, &repo] {
                applyOrder();
                // Reads the order applyOrder() has just stored, so the children receive the new
                // values.
                const OutcomeTaskModel &order = *m_doc;
                const WpStore &s = m_links.session;
                OutcomeTaskChildContext context;
                if (order.zskFromId) {
                    // The sender's agent comes from the first weight zone of the sending site.
                    // Without such a zone, or with its agent not in agnList, agnFromId keeps its
                    // default.
                    const auto wp =
                        std::find_if(s.wpList.value().begin(), s.wpList.value().end(),
                                     [&](const WeightZoneModel &w) { return w.zskId == *order.zskFromId; });
                    if (wp != s.wpList.value().end())
                        if (const auto agent = outcomeTaskFind(agnList.value(), std::optional<qint64>(wp->agnId)))
                            context.agnFromId = agent->id;
                }
                // A pointer into the session's list, not a copy; the context is used only within
                // this transaction.
                context.storeopers = &s.storeoperList.value();
                context.thisZskId = thisZskId();
                context.hasRecipientSite = zskRecipient.value().has_value();
                const auto &user = s.currentUser.value();
                const qint64 userId = user && user->userId ? *user->userId : -1;
                for (const OutcomeModel &child : repo.getDocOutcomeListFromRno(order.id))
                    m_links.docs.updateDocOutcome(outcomeTaskChild(order, child, context), true, userId,
                                                  kAdminSaveReason);
            });
        } catch (...) {
            std::rethrow_exception(asPageSaveFailure(std::current_exception()));
        }
        co_return;
    };
    QString log = QStringLiteral("OutcomeTaskPage, onAdminSave");
    const bool ok = co_await m_life.guard(m_links.seams.dialogs.runAndReport(std::move(save), std::move(log)));
    m_saving = false;
    if (!ok) {
        m_doc = before;   // nothing was stored; the edit mode stays on
        co_return;
    }
    // Cleared before the validator runs, so the order is judged again as one being viewed.
    isAdminEdit.set(false);
    startShortSend();
    saveValidator();
}

} // namespace vm
