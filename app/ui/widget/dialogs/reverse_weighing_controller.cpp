/*
 * Holds the values and rules of the second weighing apart from its widgets. The constructor fills
 * the fields from the setup and the session's lists; the handlers for store, order and closing set
 * a value and run saveValidator, and result gives something only while saveEnabled is set. A store
 * found on the server by getStoreTap goes through the same check. Nothing here watches the weights
 * or the date, so code that sets them directly must call saveValidator afterwards.
 */
#include "ui/widget/dialogs/reverse_weighing_controller.h"

#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "ui/widget/dialogs/app_exception_dialog.h"

namespace vm {

namespace {

} // namespace

// The values are read from the setup parameter before it is moved into m_setup. This holds because
// the class declares them ahead of m_setup, whatever the order written here. closeDocument starts
// true unless a blocking reason is given.
ReverseWeighingController::ReverseWeighingController(ReverseWeighingLinks links, ReverseWeighingSetup setup)
    : bruttoValue(setup.brutto), taraValue(setup.tara), closeDocument(!setup.closeBlockedReason.has_value()),
      m_links(std::move(links)), m_setup(std::move(setup))
{
    const SessionLists &session = m_links.session;
    QString unit;
    if (session.currentWp && session.currentWp->value()) {
        if (const auto dicmount = findById(itemsOf(session.dicmountList), session.currentWp->value()->dicmountId))
            unit = dicmount->dmcode;
    }
    m_dicmountSuffix = QStringLiteral(" (") + unit + u')';
    // Only the list offered for choosing is narrowed to harvest stores; lookups by id go on using
    // the session's full list.
    for (const StoreModel &s : itemsOf(session.storeList)) {
        if (s.harvIncome)
            m_storeList.push_back(s);
    }
    // The document's own store is shown even when it takes no harvest.
    store.set(findById(itemsOf(session.storeList), m_setup.storageId));
    prodOrder.set(findById(itemsOf(session.prodOrderList), m_setup.prodOrderId));
}

ReverseWeighingController::~ReverseWeighingController() = default;

std::vector<ProdOrderModel> ReverseWeighingController::prodOrders() const
{
    std::vector<ProdOrderModel> out;
    for (const ProdOrderModel &order : itemsOf(m_links.session.prodOrderList)) {
        if (order.orderStatus == 1 && order.agnId == m_setup.agnId && order.fondId == m_setup.fondId)
            out.push_back(order);
    }
    return out;
}

bool ReverseWeighingController::showsProdOrder() const
{
    return store.value() && store.value()->inType;
}

bool ReverseWeighingController::saveValidator()
{
    const auto positive = [](const std::optional<double> &v) { return v && *v > 0; };
    // Both weights must be present and above zero, while the net weight may be absent. Gross 1200
    // and tare 300 pass with a net of 900 or none, but fail with a net of 0.
    bool ok = positive(bruttoValue.value()) && positive(taraValue.value())
              && (!nettoValue.value() || *nettoValue.value() > 0);
    // The journal writes the date with the weight; a weight without one
    // would be recorded as weighed at no time.
    ok = ok && weighingDate.value().has_value();
    if (m_setup.isStoreRequired)
        ok = ok && store.value().has_value();
    // An order is demanded only when the document is being closed and the store asks for one; left
    // open, the document can be saved without it.
    if (closeDocument.value() && showsProdOrder())
        ok = ok && prodOrder.value().has_value();
    saveEnabled.set(ok);
    return ok;
}

void ReverseWeighingController::onStoreChosen(const std::optional<StoreModel> &chosen)
{
    store.set(chosen);
    saveValidator();
}

void ReverseWeighingController::onProdOrderChosen(const std::optional<ProdOrderModel> &chosen)
{
    prodOrder.set(chosen);
    saveValidator();
}

void ReverseWeighingController::onCloseDocumentChanged(bool close)
{
    // The constructor set closeDocument to false when a reason was given, and returning here keeps
    // it so.
    if (m_setup.closeBlockedReason)
        return;
    closeDocument.set(close);
    saveValidator();
}

std::optional<ReverseWeighingResult> ReverseWeighingController::result() const
{
    // This check carries the dereferences below: saveEnabled is set only when saveValidator found
    // both weights and the date present.
    if (!saveEnabled.value())
        return std::nullopt;
    // With a tare of 300 in the setup the gross is recorded now, so weight and weightAuto both
    // come from the gross side; without a tare both come from the tare side.
    const bool gross = bruttoDirection();
    ReverseWeighingResult r;
    r.weight = *(gross ? bruttoValue.value() : taraValue.value());
    r.weightAuto = gross ? bruttoAuto.value() : taraAuto.value();
    r.netto = nettoValue.value();
    r.date = *weighingDate.value();
    r.storageId = store.value() ? std::optional(store.value()->id) : std::nullopt;
    r.prodOrderId = prodOrder.value() ? std::optional(prodOrder.value()->id) : std::nullopt;
    r.closeDocument = closeDocument.value();
    return r;
}

QCoro::Task<> ReverseWeighingController::getStoreTap()
{
    if (!m_links.docs || !m_links.storeHarvParty)
        co_return;
    const std::optional<HreestrReisModel> trip = m_links.docs->repository().getDocHreestrReis(m_setup.id);
    // The lookup goes by the trip's server id, so a trip that has none yet cannot be asked about.
    if (!trip || !trip->serverId)
        co_return;
    std::optional<qint64> storeId;
    std::exception_ptr failure;
    // Copied: the dialog may close while the server answers; its failure is
    // shown all the same, its store only while it is open.
    auto showFailure = m_links.showFailure;
    // Bound through m_life because this coroutine may outlast the controller. After the await
    // below only locals are used; touching a member directly there could reach a destroyed object.
    const auto apply = m_life.bind([this](qint64 id) { applyStoreId(id); });
    try {
        storeId = co_await m_links.storeHarvParty(*trip->serverId);
    } catch (...) {
        failure = std::current_exception();
        if (AppExceptionDialog::isProgramFault(failure))
            throw;
    }
    // C++ does not allow co_await inside a catch block, so the failure is kept there and shown
    // here.
    if (failure) {
        if (showFailure)
            co_await showFailure(failure);
        co_return;
    }
    if (storeId)
        apply(*storeId);
}

void ReverseWeighingController::applyStoreId(qint64 storeId)
{
    // The id is looked up in the full session list, so a store that takes no harvest can be set
    // too. The check is run again because the new store may change whether an order is required.
    store.set(findById(itemsOf(m_links.session.storeList), storeId));
    saveValidator();
}

QString ReverseWeighingController::storeSubString(const StoreModel &s) const
{
    QString out = s.typeName.value_or(QString());
    if (const auto tech = findById(itemsOf(m_links.session.allTechList), s.techId))
        out += QStringLiteral(" (") + tech->regnumb + u')';
    return out;
}

QString ReverseWeighingController::storeLabel(const std::optional<StoreModel> &s)
{
    return s ? s->stNum : QString();
}

QString ReverseWeighingController::prodOrderLabel(const ProdOrderModel &order)
{
    return QString::number(order.orderNum);
}

} // namespace vm
