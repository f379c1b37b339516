/*
 * Holds what weighing pages share about the vehicle, trailer, driver and tare. An RFID read stores
 * its ids and passes its parts to the page's handlers, and a saved document's input types are
 * turned back into such ids. The driver functions filter, rank and describe drivers. The tare
 * functions find an entry by the vehicle set, and the tare choice derives weight and date from the
 * entry it is given.
 */
#include "ui/page/doc_core/vehicle_set.h"

#include "utils/number_text.h"

namespace vm {

void VehicleSet::applyRead(const std::optional<RfidDataModel> &read, const Handlers &handlers)
{
    if (!read)
        return;
    // The ids are set before the handlers run, so a handler that asks for an input type already
    // gets the answer for this read. A missing part becomes -1, which equals "nothing chosen" and
    // so counts as automatic.
    rfidTransportId = read->transport ? read->transport->id : -1;
    rfidTrailerId = read->trailer ? read->trailer->id : -1;
    rfidDriverId = read->driver ? read->driver->id : -1;
    handlers.transport(read->transport);
    handlers.trailer(read->trailer);
    handlers.driver(read->driver);
    transport.notify();
    trailer.notify();
    driver.notify();
}

void VehicleSet::rememberSavedTypes(std::optional<InputType> transportType, std::optional<InputType> trailerType,
                                    std::optional<InputType> driverType)
{
    // Works from the current values, so the three choices must be set first. An automatic trailer
    // with none chosen gives -1 and reads as automatic again; a manual one gives no id, which can
    // never match.
    const auto idOf = [](const auto &chosen) -> qint64 { return chosen ? chosen->id : -1; };
    rfidTransportId = transportType == InputType::automatic ? std::optional<qint64>(idOf(transport.value())) : std::nullopt;
    rfidTrailerId = trailerType == InputType::automatic ? std::optional<qint64>(idOf(trailer.value())) : std::nullopt;
    rfidDriverId = driverType == InputType::automatic ? std::optional<qint64>(idOf(driver.value())) : std::nullopt;
}

namespace drivers {

std::vector<DriverModel> search(const std::vector<DriverModel> &list, const QString &text)
{
    if (text.isEmpty())
        return list;
    const QString needle = text.toLower();
    std::vector<DriverModel> starts, contains, others;
    for (const DriverModel &d : list) {
        QStringList words = d.driverfio.split(QLatin1Char(' '));
        // The first word is taken as the surname and removed from the rest. For "ив", "Иванов
        // Пётр" goes to starts, "Поливанов Олег" to contains and "Петров Иван" to others. The
        // whole name is tested too, because a text such as "петров и" spans two words and fits
        // neither part alone.
        const QString surname = words.isEmpty() ? QString() : words.takeFirst().toLower();
        if (surname.startsWith(needle))
            starts.push_back(d);
        else if (surname.contains(needle))
            contains.push_back(d);
        else if (words.join(QLatin1Char(' ')).toLower().contains(needle) || d.driverfio.toLower().contains(needle))
            others.push_back(d);
    }
    starts.insert(starts.end(), contains.begin(), contains.end());
    starts.insert(starts.end(), others.begin(), others.end());
    return starts;
}

QString subtitle(const std::optional<DriverModel> &driver, const std::vector<AgnlistModel> &agents)
{
    if (!driver)
        return {};
    QString out = driver->drvTabnumb.value_or(QString());
    if (driver->agnId) {
        for (const AgnlistModel &a : agents) {
            if (a.id == *driver->agnId) {
                out = out.isEmpty() ? a.agnName : out + QStringLiteral(" (") + a.agnName + QLatin1Char(')');
                break;
            }
        }
    }
    // The line break is added even when nothing precedes it, so the birthday keeps to the second
    // line.
    if (driver->shortBirthday && !driver->shortBirthday->isEmpty())
        out += QStringLiteral("\r\n") + *driver->shortBirthday;
    return out;
}

std::vector<DriverModel> offered(const std::vector<DriverModel> &known, const std::vector<DriverModel> &unsent)
{
    std::vector<DriverModel> out;
    for (const DriverModel &d : known) {
        if (!d.dismissed)
            out.push_back(d);
    }
    // The unsent drivers are added as they are, without the dismissed test.
    out.insert(out.end(), unsent.begin(), unsent.end());
    return out;
}

} // namespace drivers

namespace tare {

namespace {

bool sameSet(const TaraModel &t, const std::optional<TechModel> &transport, const std::optional<TechModel> &trailer,
             const std::optional<DriverModel> &driver)
{
    // Unlike the trailer and driver, which also match when both sides have none, the vehicle must
    // be present.
    if (!transport || t.transportId != transport->id)
        return false;
    return sameChoice(t.trailerId, trailer) && sameChoice(t.driverId, driver);
}

} // namespace

std::optional<TaraModel> matching(const std::vector<TaraModel> &list, const std::optional<TechModel> &transport,
                                  const std::optional<TechModel> &trailer, const std::optional<DriverModel> &driver)
{
    for (const TaraModel &t : list) {
        if (sameSet(t, transport, trailer, driver))
            return t;
    }
    return std::nullopt;
}

std::optional<TaraModel> matchingTyped(const std::vector<TaraModel> &list, const std::optional<TechModel> &transport,
                                       const std::optional<TechModel> &trailer,
                                       const std::optional<DriverModel> &driver, double typed)
{
    for (const TaraModel &t : list) {
        // The weights are compared exactly: an entry of 25340.0 answers a typed 25340 but not
        // 25340.5.
        if (sameSet(t, transport, trailer, driver) && t.wVal == typed)
            return t;
    }
    return std::nullopt;
}

QString entryText(const std::optional<TaraModel> &entry, const std::vector<TechModel> &transports)
{
    if (!entry)
        return {};
    QString number;
    for (const TechModel &t : transports) {
        if (t.id == entry->transportId) {
            number = t.regnumb;
            break;
        }
    }
    return realToText(entry->wVal) + QStringLiteral(" / ") + number;
}

void TareChoice::apply(const std::optional<TaraModel> &chosen)
{
    // With no entry before and none now, weight and date stay: a hand-typed 25340 survives a
    // vehicle change that finds no entry. If an entry was held, dropping it clears both.
    if (entry || chosen) {
        taraDate = chosen ? std::optional<DateTime>(chosen->wDate) : std::nullopt;
        tara = chosen ? std::optional<double>(chosen->wVal) : std::nullopt;
    }
    // Keeps the last weight that came from an automatic entry; a later manual entry, or none, does
    // not clear it.
    if (chosen && chosen->weightInputType == InputType::automatic)
        scaleTara = chosen->wVal;
    // Assigned last, because the first test above needs the entry held before.
    entry = chosen;
}

void TareChoice::typed(std::optional<double> weight, const std::vector<TaraModel> &list,
                       const std::optional<TechModel> &transport, const std::optional<TechModel> &trailer,
                       const std::optional<DriverModel> &driver, const DateTime &now)
{
    if (!weight) {
        apply(std::nullopt);
        return;
    }
    const std::optional<TaraModel> found = matchingTyped(list, transport, trailer, driver, *weight);
    if (found) {
        // Going through apply() gives the document the entry's own date rather than `now`.
        apply(found);
        return;
    }
    // The entry no longer fits the typed weight: it goes, the weight stays.
    entry.reset();
    tara = weight;
    taraDate = now;
}

} // namespace tare

} // namespace vm
