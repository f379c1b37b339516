/*
 * Formats a resolved read as one line of text, giving the record id of each part, or NULL where
 * none was found.
 */
#include "domain/store/rfid/rfid_data_model.h"

namespace vm {

namespace {

template <typename Model>
QString idOrNull(const std::optional<Model> &m)
{
    return m ? QString::number(m->id) : QStringLiteral("NULL");
}

} // namespace

QString RfidDataModel::toString() const
{
    return QStringLiteral("{driver: ") + idOrNull(driver) + QStringLiteral(", transport: ") + idOrNull(transport)
           + QStringLiteral(", trailer: ") + idOrNull(trailer) + QLatin1Char('}');
}

} // namespace vm
