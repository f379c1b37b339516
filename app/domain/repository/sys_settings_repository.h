#pragma once

#include "domain/enums/app_modes.h"
#include "domain/enums/languages.h"

#include <optional>

namespace vm {

// The few settings read before the full start-up: theme, application modes
// and the interface language.
class SysSettingsRepository {
public:
    virtual ~SysSettingsRepository() = default;
    virtual int themeNumber() const = 0;
    virtual const AppMode &appMode() const = 0;
    // None when the preset's settings hold no readable language.
    virtual std::optional<Languages> language() const = 0;
    // The reference-data loader keeps the modes equal to the saved ones.
    virtual void setAppMode(const AppMode &mode) = 0;
};

} // namespace vm
