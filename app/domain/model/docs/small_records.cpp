#include "domain/model/docs/small_records.h"

namespace vm {

VM_DEFINE_COPY_WITH(TaraModel, VM_TARA_FIELDS)
VM_DEFINE_COPY_WITH(NewDriverModel, VM_NEW_DRIVER_FIELDS)
VM_DEFINE_COPY_WITH(NewPartyModel, VM_NEW_PARTY_FIELDS)
VM_DEFINE_COPY_WITH(FgisMercuryModel, VM_FGIS_MERCURY_FIELDS)

std::optional<WeightCorrectionModel> WeightCorrectionModel::forSavedWeight(std::optional<double> scaleWeight,
                                                                           std::optional<double> savedWeight,
                                                                           const DateTime &weighedAt)
{
    if (!scaleWeight || !savedWeight || *scaleWeight == *savedWeight)
        return std::nullopt;
    return WeightCorrectionModel{.tWeight = *scaleWeight, .chWeight = *savedWeight, .saveTimestamp = weighedAt};
}

} // namespace vm
