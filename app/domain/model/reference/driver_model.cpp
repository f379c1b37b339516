/*
 * Defines driver equality and its hash over the same seven fields; keep both lists in step, or
 * equal drivers could hash differently and break hashed lookups.
 */
#include "domain/model/reference/driver_model.h"

#include "domain/model/reference/reference_hash.h"

namespace vm {

bool DriverModel::operator==(const DriverModel &o) const
{
    return id == o.id && driverfio == o.driverfio && drvTabnumb == o.drvTabnumb && keyNumb == o.keyNumb
           && lic == o.lic && licDate == o.licDate && agnId == o.agnId;
}

size_t qHash(const DriverModel &d, size_t seed)
{
    return refhash::combine(seed, d.id, d.driverfio, d.drvTabnumb, d.keyNumb, d.lic, d.licDate, d.agnId);
}

} // namespace vm
