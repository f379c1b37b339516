/*
 * Implements the JSON and copy helpers of the small weighing records, and turns locally made
 * drivers and parties into the shape of the reference lists. The last function decides whether a
 * saved weight needs a correction record.
 */
#include "domain/model/docs/small_records.h"

#include "utils/json.h"

namespace vm {

void put(Json &obj, const char *key, ClosedStatus v) { fields::put(obj, key, DocStatuses(v)); }
// Reading leaves the field as it was, so whatever the JSON holds under this key never reaches the
// model.
void get(const Json &, const char *, ClosedStatus &) {}

VM_DEFINE_COPY_WITH(TaraModel, VM_TARA_FIELDS)
VM_DEFINE_COPY_WITH(NewDriverModel, VM_NEW_DRIVER_FIELDS)
VM_DEFINE_COPY_WITH(NewPartyModel, VM_NEW_PARTY_FIELDS)
VM_DEFINE_COPY_WITH(FgisMercuryModel, VM_FGIS_MERCURY_FIELDS)
VM_DEFINE_JSON(TaraModel, VM_TARA_FIELDS)
VM_DEFINE_JSON(NewDriverModel, VM_NEW_DRIVER_FIELDS)
VM_DEFINE_JSON(NewPartyModel, VM_NEW_PARTY_FIELDS)

DriverModel listedDriver(const NewDriverModel &m)
{
    DriverModel d;
    d.id = m.id;
    d.driverfio = m.fio;
    d.keyNumb = m.keyNumb;
    d.signFired = m.signFired;
    // Series and number become one text: "AB" and "123" give "AB 123".
    d.lic = m.licSer + QLatin1Char(' ') + m.licNumber;
    d.licDate = m.licDate;
    d.agnId = m.agnId;
    return d;
}

PartyModel listedParty(const NewPartyModel &m)
{
    PartyModel p;
    p.id = m.id;
    p.jurperson = m.jurpersonId;
    p.numb = -1;
    p.incomeDate = m.incomeDate;
    p.agn = m.agnId;
    p.fond = m.fondId;
    return p;
}

std::optional<WeightCorrectionModel> WeightCorrectionModel::forSavedWeight(std::optional<double> scaleWeight,
                                                                           std::optional<double> savedWeight,
                                                                           const DateTime &weighedAt)
{
    // The comparison is exact, with no tolerance: 100.0 against 100.5 gives a record, 100.0
    // against 100.0 none.
    if (!scaleWeight || !savedWeight || *scaleWeight == *savedWeight)
        return std::nullopt;
    return WeightCorrectionModel{.tWeight = *scaleWeight, .chWeight = *savedWeight, .saveTimestamp = weighedAt};
}

} // namespace vm
