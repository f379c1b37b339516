/*
 * Builds the set of modes from a work point's two settings and converts it to and from the stored
 * JSON text. As parse() reads what toString() writes, both must keep the same key and separator.
 */
#include "domain/enums/app_modes.h"

#include "utils/json.h"
#include "utils/number_text.h"

namespace vm {

VM_CODED_ENUM_VALUES(AppModes, VM_APP_MODES)

AppMode AppMode::fromWorkPoint(qint64 appMode, bool talonMode)
{
    QList<AppModes> modes;
    if (appMode == 1)
        modes.append(AppModes::conGroups);
    else if (appMode == 2)
        modes.append(AppModes::mixedCargoShape);
    // Added independently of appMode: appMode 1 with talonMode gives codes 1 and 2, stored as
    // "1;2".
    if (talonMode)
        modes.append(AppModes::ticketsOnServer);
    return AppMode(std::move(modes));
}

AppMode AppMode::parse(const QString &jsonText)
{
    const Json json = jsonFromText(jsonText);
    const QString text = json.at("modes").get<QString>();
    QList<AppModes> modes;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (const auto code = parseInt(part))
            modes.append(AppModes(int(*code)));
    }
    return AppMode(std::move(modes));
}

QString AppMode::toString() const
{
    QStringList codes;
    for (const AppModes &m : m_modes)
        codes.append(QString::number(m.value()));
    Json json = Json::object();
    json["modes"] = codes.join(QLatin1Char(';'));
    return jsonToText(json);
}

bool AppMode::operator==(const AppMode &other) const
{
    if (m_modes.size() != other.m_modes.size())
        return false;
    for (const AppModes &m : other.m_modes) {
        if (!m_modes.contains(m))
            return false;
    }
    return true;
}

} // namespace vm
