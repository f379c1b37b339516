/*
 * Keeps a trip's tare entry in step with its vehicle, trailer and driver, in both directions.
 * Every choice ends in select(), which writes the weight and date to the page, publishes the entry
 * and runs the page's checks. The weigher's path, choose() and create(), also moves the entry's
 * vehicle, trailer and driver to the page; the rules' path, the change handlers and weightTyped(),
 * leaves them alone. The rules search `taraList`, so load() has to fill it first. The page's
 * values are held by reference and must outlive this object.
 */
#include "ui/page/docs_concrete_hreestr_reis/reis_tare_choice.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/vehicle_set.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_rules.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "ui/router/routes.h"
#include "ui/widget/session_lists.h"
#include "utils/clock.h"

#include <QLoggingCategory>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcReisTare, "vellmora.ui.page.reis")

// The weigher's own choice of a tare entry is kept in the log, so a disputed
// net weight can be traced to the entry that gave its tare.
void logTareChoice(const char *operation, std::optional<qint64> id)
{
    const QString json = QStringLiteral("{\"id\":") + (id ? QString::number(*id) : QStringLiteral("null"))
                         + QLatin1Char('}');
    // noquote() stops Qt from putting the whole text in quotes and escaping those inside the JSON.
    qCInfo(lcReisTare).noquote() << QStringLiteral("Ручной выбор тары (DocsConcreteHreestrReisPageController :: ")
                                        + QLatin1String(operation) + QStringLiteral(" :: ") + json + QLatin1Char(')');
}

// Gives an entry and its absence a comparable form: none equals none, so select() can tell a new
// choice from a repeated one.
template <typename Model>
std::optional<qint64> idOf(const std::optional<Model> &m)
{
    return m ? std::optional<qint64>(m->id) : std::nullopt;
}

std::vector<TaraModel> entries(const QList<TaraModel> &list)
{
    return std::vector<TaraModel>(list.begin(), list.end());
}

} // namespace

ReisTareChoice::ReisTareChoice(PageLife &life, Links links, Page page)
    : m_life(life), m_links(links), m_page(std::move(page))
{
}

// With the automatic tare off the rules work only while an entry is chosen: a change can then
// replace or drop it, but not pick a first one. With it on they also start from no entry.
bool ReisTareChoice::rulesApply() const
{
    const DocsSettingsModel docs = m_links.settings.docs();
    return docs.ppuTara && (selectedTara.value().has_value() || docs.ppuAutomatTara);
}

// Only the offered list is replaced; `selectedTara` stays as it was, even if its entry is no
// longer in the list.
void ReisTareChoice::load()
{
    if (m_page.everyEntry())
        taraList.set(entries(m_links.docs.repository().getDocTaraAllList()));
    else
        taraList.set(entries(m_links.docs.getDocTaraList(m_links.settings.docs().taraMaxAge)));
}

void ReisTareChoice::select(std::optional<TaraModel> entry, bool fromItems)
{
    const std::optional<TaraModel> before = selectedTara.value();
    // With no entry before and none now, the page's tare is left alone, so a typed weight that
    // matches no entry is not wiped. Going from an entry to none clears both weight and date.
    if (before || entry) {
        m_page.taraDate.set(entry ? std::optional<DateTime>(entry->wDate) : std::nullopt);
        m_page.tara.set(entry ? std::optional<double>(entry->wVal) : std::nullopt);
    }
    if (entry && entry->weightInputType == InputType::automatic)
        m_page.taraScale.set(entry->wVal);
    // The rules run while a vehicle, trailer or driver is being changed, so writing those values
    // here would interfere with that change.
    if (!fromItems) {
        WpStore &s = m_links.session;
        VehicleSet &vehicles = m_page.vehicles;
        std::optional<DriverModel> driver;
        std::optional<TechModel> trailer;
        std::optional<TechModel> transport;
        if (entry) {
            // An entry names its driver by server id or by local id; the local one is looked up
            // among the drivers not yet sent. A lookup that finds nothing leaves the field empty.
            driver = entry->driverId ? findById(s.driverList.value(), entry->driverId)
                                     : findById(s.unsentNewDriverList.value(), entry->driverLocalId);
            trailer = findById(s.trailerList.value(), entry->trailerId);
            transport = findById(s.transportList.value(), entry->transportId);
        }
        vehicles.driver.set(driver);
        vehicles.trailer.set(trailer);
        vehicles.transport.set(transport);
        // Choosing the same entry again keeps the present RFID ids.
        if (idOf(entry) != idOf(before)) {
            const auto autoId = [&entry](const std::optional<InputType> &type,
                                         const std::optional<qint64> &id) -> std::optional<qint64> {
                // An automatic input gives the id that was found, or -1 when the record is not in
                // the lists; a manual input gives none.
                if (entry && type == InputType::automatic)
                    return id.value_or(-1);
                return std::nullopt;
            };
            vehicles.rfidTransportId = autoId(entry ? entry->transportInputType : std::nullopt, idOf(transport));
            vehicles.rfidTrailerId = autoId(entry ? entry->trailerInputType : std::nullopt, idOf(trailer));
            vehicles.rfidDriverId = autoId(entry ? entry->driverInputType : std::nullopt, idOf(driver));
            // The RFID ids were filled after the three set() calls, so listeners are told again
            // now that the ids are in place.
            vehicles.transport.notify();
            vehicles.trailer.notify();
            vehicles.driver.notify();
        }
    }
    // The entry is moved only here, after its last use, and the checks run after that so that they
    // see the new choice.
    selectedTara.set(std::move(entry));
    m_page.checked();
}

void ReisTareChoice::choose(std::optional<TaraModel> entry)
{
    // Logged before the move below, which leaves `entry` without a usable value. Clearing the
    // choice is logged as null.
    logTareChoice("onTaraSelected", idOf(entry));
    select(std::move(entry), false);
}

QCoro::Task<> ReisTareChoice::create()
{
    // The tare page returns the new entry's id. Leaving it without a result, or with one that is
    // not a number, changes nothing here.
    const QVariant result = co_await m_life.guard(m_links.navigator.push(route::docsConcreteTare));
    bool ok = false;
    const qint64 id = result.toLongLong(&ok);
    if (!result.isValid() || !ok)
        co_return;
    // Reloaded first, so that the list offered already contains the new entry when it is chosen.
    load();
    logTareChoice("onCreateTareTap", id);
    select(findById(entries(m_links.docs.getDocTaraList(m_links.settings.docs().taraMaxAge)), id), false);
}

// `vehicles` still holds the old transport, so the search uses the argument. Say the chosen entry
// has transport 7: changing to 9 searches anew if the status is open and a driver is set, and
// otherwise drops the entry; setting 7 again does nothing.
void ReisTareChoice::transportChanging(const std::optional<TechModel> &transport)
{
    const std::optional<TaraModel> &chosen = selectedTara.value();
    const VehicleSet &vehicles = m_page.vehicles;
    if (!rulesApply())
        return;
    if (m_page.statusOpen() && transport && vehicles.driver.value()
        && (!chosen || chosen->transportId != transport->id)) {
        select(tare::matching(taraList.value(), transport, vehicles.trailer.value(), vehicles.driver.value()), true);
    } else if (!transport || (chosen && chosen->transportId != transport->id)) {
        select(std::nullopt, true);
    }
}

// A trip may have no trailer, so ids are compared with "none" as a value of its own: removing the
// trailer can start a new search, where removing the transport or driver drops the entry.
void ReisTareChoice::trailerChanging(const std::optional<TechModel> &trailer)
{
    const std::optional<TaraModel> &chosen = selectedTara.value();
    const VehicleSet &vehicles = m_page.vehicles;
    const std::optional<qint64> trailerId = idOf(trailer);
    if (!rulesApply())
        return;
    if (m_page.statusOpen() && vehicles.transport.value() && vehicles.driver.value()
        && (!chosen || chosen->trailerId != trailerId)) {
        select(tare::matching(taraList.value(), vehicles.transport.value(), trailer, vehicles.driver.value()), true);
    } else if (chosen && chosen->trailerId != trailerId) {
        select(std::nullopt, true);
    }
}

// Works as transportChanging() does, but needs the transport to be set already and compares driver
// ids.
void ReisTareChoice::driverChanging(const std::optional<DriverModel> &driver)
{
    const std::optional<TaraModel> &chosen = selectedTara.value();
    const VehicleSet &vehicles = m_page.vehicles;
    if (!rulesApply())
        return;
    if (m_page.statusOpen() && driver && vehicles.transport.value() && (!chosen || chosen->driverId != driver->id)) {
        select(tare::matching(taraList.value(), vehicles.transport.value(), vehicles.trailer.value(), driver), true);
    } else if (!driver || (chosen && chosen->driverId != driver->id)) {
        select(std::nullopt, true);
    }
}

// Unlike the handlers above, this one does not test the status. If nothing matches, an earlier
// entry is dropped along with its tare, which is why it runs before the page takes the typed
// weight.
void ReisTareChoice::weightTyped(std::optional<double> weight)
{
    if (!rulesApply())
        return;
    if (!weight) {
        select(std::nullopt, true);
        return;
    }
    const VehicleSet &vehicles = m_page.vehicles;
    select(tare::matchingTyped(taraList.value(), vehicles.transport.value(), vehicles.trailer.value(),
                               vehicles.driver.value(), *weight),
           true);
}

// The text comes from reisTareText(), for example "900.0 / A123"; an unknown vehicle leaves the
// part after the slash empty.
QString ReisTareChoice::text(const std::optional<TaraModel> &entry) const
{
    if (!entry)
        return {};
    const std::optional<TechModel> vehicle = findById(m_links.session.transportList.value(), entry->transportId);
    return reisTareText(entry->wVal, vehicle ? vehicle->regnumb : QString());
}

// The limit is inclusive: an entry exactly as old as the warning age is already marked.
bool ReisTareChoice::isOld(const TaraModel &entry) const
{
    const auto age = std::chrono::microseconds(entry.wDate.microsecondsTo(m_links.clock.now()));
    return age >= m_links.settings.docs().taraWarningAge;
}

} // namespace vm
