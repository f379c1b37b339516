#pragma once

#include "domain/enums/input_type.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/tech_model.h"
#include "domain/store/rfid/rfid_data_model.h"
#include "utils/obs.h"

#include <functional>
#include <optional>
#include <vector>

namespace vm {

// Whether a document's id of a vehicle or driver names the item chosen on
// the page: the same item, or none on either side. Compared against the
// item itself rather than an optional made of its id, which GCC 12's
// optimiser takes for a read of an unset value.
template <typename Model>
bool sameChoice(const std::optional<qint64> &held, const std::optional<Model> &chosen)
{
    return chosen ? held == chosen->id : !held;
}

// The vehicle, trailer and driver of a weighing document, with what the last
// RFID read named. A value counts as read (automatic) exactly when the chosen
// entry's id, -1 for none, equals the id the last read gave for it; before
// any read every value is typed (manual).
class VehicleSet final {
public:
    Obs<std::optional<TechModel>> transport;
    Obs<std::optional<TechModel>> trailer;
    Obs<std::optional<DriverModel>> driver;

    std::optional<qint64> rfidTransportId;
    std::optional<qint64> rfidTrailerId;
    std::optional<qint64> rfidDriverId;

    InputType transportInputType() const { return inputType(transport.value(), rfidTransportId); }
    InputType trailerInputType() const { return inputType(trailer.value(), rfidTrailerId); }
    InputType driverInputType() const { return inputType(driver.value(), rfidDriverId); }

    // Takes a read: remembers its ids (-1 for a part it did not carry), sets
    // the three values through the page's handlers (a missing part clears
    // its value), then tells the three observables again so the check icons
    // are redrawn even when nothing changed. An empty read changes nothing.
    struct Handlers {
        std::function<void(std::optional<TechModel>)> transport;
        std::function<void(std::optional<TechModel>)> trailer;
        std::function<void(std::optional<DriverModel>)> driver;
    };
    void applyRead(const std::optional<RfidDataModel> &read, const Handlers &handlers);

    // The ids a saved document's input types stand for (when it is opened).
    void rememberSavedTypes(std::optional<InputType> transportType, std::optional<InputType> trailerType,
                            std::optional<InputType> driverType);

private:
    template <typename Model>
    static InputType inputType(const std::optional<Model> &chosen, const std::optional<qint64> &readId)
    {
        const qint64 id = chosen ? chosen->id : -1;
        return readId && *readId == id ? InputType::automatic : InputType::manual;
    }
};

namespace drivers {

// The driver dropdown's search: the whole list for an empty text; otherwise
// surnames starting with the text, then surnames containing it, then drivers
// whose other words or whole name contain it; each group in list order.
std::vector<DriverModel> search(const std::vector<DriverModel> &list, const QString &text);

// The subtitle under a driver: tab number, the agent's name in brackets (or
// alone without a tab number), the birthday on a second line.
QString subtitle(const std::optional<DriverModel> &driver, const std::vector<AgnlistModel> &agents);

// The drivers a page offers: those not dismissed, then those made here and not yet sent.
std::vector<DriverModel> offered(const std::vector<DriverModel> &known, const std::vector<DriverModel> &unsent);

} // namespace drivers

namespace tare {

// The newest entry (the list is newest first) of this vehicle, trailer and
// driver; no trailer matches no trailer. None without a vehicle.
std::optional<TaraModel> matching(const std::vector<TaraModel> &list, const std::optional<TechModel> &transport,
                                  const std::optional<TechModel> &trailer, const std::optional<DriverModel> &driver);

// A tare typed by hand: the entry of the vehicle set with exactly that
// weight, or none.
std::optional<TaraModel> matchingTyped(const std::vector<TaraModel> &list, const std::optional<TechModel> &transport,
                                       const std::optional<TechModel> &trailer,
                                       const std::optional<DriverModel> &driver, double typed);

// "25340.0 / А123ВС" (the vehicle's number from the list, empty when unknown).
QString entryText(const std::optional<TaraModel> &entry, const std::vector<TechModel> &transports);

// The chosen tare entry and the tare weight it gives. Dropping the entry
// clears the weight, except when the drop comes from a weight typed by hand:
// the typed weight stays (it is what the weigher wants on the document).
struct TareChoice {
    std::optional<TaraModel> entry;
    std::optional<double> tara;
    std::optional<DateTime> taraDate;
    std::optional<double> scaleTara;

    // Takes an entry (or none) from the list or a vehicle change.
    void apply(const std::optional<TaraModel> &chosen);
    // A weight typed by hand (none: the field was cleared) at `now`.
    void typed(std::optional<double> weight, const std::vector<TaraModel> &list, const std::optional<TechModel> &transport,
               const std::optional<TechModel> &trailer, const std::optional<DriverModel> &driver, const DateTime &now);
};

} // namespace tare

} // namespace vm
