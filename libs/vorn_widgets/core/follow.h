#pragma once

#include "utils/obs.h"

#include <functional>

class QObject;

namespace vw {

// The interface language changed (the application sets QLocale's default and
// then tells this); widgets that show kit texts take them anew.
void notifyLanguageChanged();
[[nodiscard]] vm::Subscription onLanguageChanged(std::function<void()> callback);

// Runs `apply` now (when a theme is set) and again after every change of the
// theme or the interface language, for as long as `owner` lives. Widgets put
// their colours, fonts and kit texts in `apply`.
void followThemeAndLanguage(QObject *owner, std::function<void()> apply);

} // namespace vw
