#pragma once

#include "domain/enums/app_modes.h"

namespace vm {

// The few settings read before the full start-up: theme and application modes.
class SysSettingsRepository {
public:
    virtual ~SysSettingsRepository() = default;
    virtual int themeNumber() const = 0;
    virtual const AppMode &appMode() const = 0;
    // The reference-data loader keeps the modes equal to the saved ones.
    virtual void setAppMode(const AppMode &mode) = 0;
};

} // namespace vm
