#pragma once

#include "utils/obs.h"

#include <functional>

class QObject;
class QWidget;

namespace vw {

struct ThemeData;

// The interface language changed (the application sets QLocale's default and
// then tells this); widgets that show kit texts take them anew.
void notifyLanguageChanged();
[[nodiscard]] vm::Subscription onLanguageChanged(std::function<void()> callback);

// Runs `apply` now (when a theme is set) and again after every change of the
// theme or the interface language, for as long as `owner` lives. Widgets put
// their colours, fonts and kit texts in `apply`.
void followThemeAndLanguage(QObject *owner, std::function<void()> apply);

// A part of a window drawn in theme data of its own (the sign-in page in its
// red): the kit's controls inside `root` take their colours and styles from
// `data` instead of the current theme's. `data` is asked at every use, so it
// follows a change of theme; `root` redraws then as usual.
void setThemeScope(QWidget *root, std::function<const ThemeData &()> data);
// The theme data a control draws with: its nearest scope's, else the current theme's.
const ThemeData &themeDataOf(const QWidget *widget);

} // namespace vw
