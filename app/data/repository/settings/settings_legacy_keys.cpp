/*
 * Turns numbered text values of old settings into the current model, treating a number that is
 * absent, malformed or out of range alike, so each caller picks its own fallback.
 */
#include "data/repository/settings/settings_legacy_keys.h"

#include "device_connection/options/options.h"
#include "device_connection/protocol/weigher_protocol.h"
#include "utils/number_text.h"

#include <limits>

namespace vm {
namespace {

std::optional<int> intAt(const std::map<qint64, QString> &values, int key)
{
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    const auto v = parseInt(it->second);
    // Checked before the cast: 2147483648 yields none instead of narrowing to another number.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

bool isTrueAt(const std::map<qint64, QString> &values, int key)
{
    const auto it = values.find(key);
    // The match is exact, so a missing key, "True" and "1" all give false.
    return it != values.end() && it->second == QLatin1String("true");
}

} // namespace

AppMode legacyAppMode(const std::map<qint64, QString> &values)
{
    return AppMode({AppModes::fromInt(intAt(values, 95).value_or(0))});
}

void applyLegacyProtocol(const std::map<qint64, QString> &values, WeighingSettingsModel &weighing)
{
    weighing.protocolVersion = 0;
    const auto index = intAt(values, 20);
    const WeigherRDeviceProtocol *protocol = index ? WeigherRDeviceProtocol::fromOldIndex(*index) : nullptr;
    // Reached without a usable index or when the lookup gives null; keys 21, 22, 23, 30 and 31 are
    // then ignored.
    if (!protocol) {
        weighing.protocolId = WeighingSettingsModel::defaultValue().protocolId;
        weighing.protocolOptions = Options().toString();   // 100 ms response, 1000 ms read timer
        return;
    }
    weighing.protocolId = protocol->info().id;
    // Key 21 goes last, out of numeric order; absent numbers are passed on as none.
    weighing.protocolOptions = protocol
                                   ->fromOldOptions(intAt(values, 22), isTrueAt(values, 23), isTrueAt(values, 30),
                                                    intAt(values, 31), intAt(values, 21))
                                   .toString();
}

} // namespace vm
