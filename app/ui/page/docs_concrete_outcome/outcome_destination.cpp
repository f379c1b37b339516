/*
 * Turns the choice of a receiving agent into the sites, unloading points and face accounts on
 * offer, and the choice of a site into a point and a store operation. The results go into
 * observables, and each selection handler ends by calling the page's check. readOperations has to
 * run before a site or an agent is chosen, since the operation is looked up in the list it fills.
 */
#include "ui/page/docs_concrete_outcome/outcome_destination.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_store/wp_store.h"

#include <algorithm>

namespace vm {

ShipmentDestination::ShipmentDestination(Links links, Page page) : m_links(links), m_page(std::move(page)) {}

void ShipmentDestination::readOperations()
{
    const bool receiving = m_page.receiving();
    storeoperOutList.clear();
    for (const StoreoperModel &op : m_links.session.storeoperList.value()) {
        if (receiving == op.signInc)
            storeoperOutList.push_back(op);
    }
}

void ShipmentDestination::onAgnToSelected(std::optional<AgnlistModel> agent)
{
    WpStore &session = m_links.session;
    // Compared before agnTo is set below: choosing the same agent again keeps its points and the
    // chosen one, while the site and the face account are still cleared.
    const bool other = agent != agnTo.value();
    if (other) {
        std::vector<CargoPointModel> points;
        if (agent) {
            for (const CargoPointModel &p : session.cargoPointList.value()) {
                if (p.agnId == agent->id)
                    points.push_back(p);
            }
        }
        cargoPointToList.set(std::move(points));
    }
    // A sole point is chosen outright; with none or several, a new agent starts without a point.
    if (cargoPointToList.value().size() == 1)
        onCargoPointToSelected(cargoPointToList.value().front());
    else if (other)
        onCargoPointToSelected(std::nullopt);
    agnTo.set(agent);
    zskList.set({});
    onZskSelected(std::nullopt);
    if (!agent) {
        faceaccList.set({});
        faceacc.set(std::nullopt);
        m_page.checked();
        return;
    }
    const qint64 site = m_links.settings.global().zskId;
    std::vector<ZskModel> sites;
    for (const ZskModel &z : session.zskList.value()) {
        const bool ownOffered = m_page.receiving();
        if (z.agnId != agent->id || z.zskBlocked || (z.id == site && !ownOffered))
            continue;
        // Should the session list name a site twice, the first entry of that id is kept.
        if (std::none_of(sites.begin(), sites.end(), [&](const ZskModel &s) { return s.id == z.id; }))
            sites.push_back(z);
    }
    zskList.set(std::move(sites));
    std::vector<FaceaccModel> accounts;
    for (const FaceaccModel &f : session.faceaccList.value()) {
        if (f.agentId == agent->id)
            accounts.push_back(f);
    }
    faceaccList.set(std::move(accounts));
    faceacc.set(std::nullopt);
    m_page.checked();
}

std::optional<CargoPointModel> ShipmentDestination::pointOfSite(qint64 siteId) const
{
    for (const CargoPointModel &p : cargoPointToList.value()) {
        if (p.zskId == siteId)
            return p;
    }
    return std::nullopt;
}

void ShipmentDestination::choosePointOfSite(std::optional<qint64> siteId)
{
    // A point already chosen is kept, so this fills a gap and does not override.
    if (cargoPointTo.value() || !siteId)
        return;
    if (auto point = pointOfSite(*siteId))
        onCargoPointToSelected(std::move(point));
}

void ShipmentDestination::onZskSelected(std::optional<ZskModel> site)
{
    // Clearing the site leaves the point alone, so onAgnToSelected can pick a sole point before it
    // clears the site.
    if (site && site != zskTo.value())
        onCargoPointToSelected(pointOfSite(site->id));
    zskTo.set(site);
    // The store operation the destination decides: one of the incoming
    // ones for a receiving copy, else to another site of the company or to
    // an outside agent.
    constexpr qint64 kOpIncoming1 = 2328833, kOpIncoming2 = 57583, kOpToAgent = 2140, kOpToSite = 9688;
    const bool receiving = m_page.receiving();
    const qint64 wanted = zskTo.value() ? kOpToSite : kOpToAgent;
    const auto fits = [&](const StoreoperModel &o) {
        return receiving ? (o.id == kOpIncoming1 || o.id == kOpIncoming2) : o.id == wanted;
    };
    // For a receiving copy the first of the two incoming operations in list order wins; when
    // nothing fits, the operation becomes empty.
    const auto found = std::find_if(storeoperOutList.begin(), storeoperOutList.end(), fits);
    stoperFrom.set(found != storeoperOutList.end() ? std::optional(*found) : std::nullopt);
    m_page.checked();
}

void ShipmentDestination::onCargoPointToSelected(std::optional<CargoPointModel> value)
{
    cargoPointTo.set(std::move(value));
    m_page.checked();
}

void ShipmentDestination::onFaceaccSelected(std::optional<FaceaccModel> value)
{
    faceacc.set(std::move(value));
    m_page.checked();
}

void ShipmentDestination::onStoperFromSelected(std::optional<StoreoperModel> value)
{
    stoperFrom.set(std::move(value));
    m_page.checked();
}

} // namespace vm
