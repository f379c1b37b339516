#pragma once

#include "domain/model/settings/settings_model.h"

#include <QString>

#include <map>

namespace vm {

// Files of version 0 to 2 keep the application mode as one number under key 95.
AppMode legacyAppMode(const std::map<qint64, QString> &values);

// Files of version 0 and 1 keep the scale protocol as an index into the old
// protocol list (key 20) with its settings spread over keys 21, 22, 23, 30
// and 31; this sets protocolId, protocolVersion and protocolOptions from them.
void applyLegacyProtocol(const std::map<qint64, QString> &values, WeighingSettingsModel &weighing);

} // namespace vm
