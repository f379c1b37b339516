#pragma once

#include "vorn_widgets/theme/app_theme.h"

#include <QLabel>

#include <functional>

namespace vm {

// A label in a style of the current theme, taken anew when the theme
// changes. Selectable labels let the user copy their text.
QLabel *styledLabel(const QString &text, std::function<vw::TextStyle(const vw::AppThemeI &)> style,
                    bool selectable = false, QWidget *parent = nullptr);

// The styles the controls use most.
vw::TextStyle captionStyle(const vw::AppThemeI &theme);
vw::TextStyle valueStyle(const vw::AppThemeI &theme);    // medium title
vw::TextStyle badStyle(const vw::AppThemeI &theme);      // body, in the bad colour
vw::TextStyle goodStyle(const vw::AppThemeI &theme);     // body, in the good colour

} // namespace vm
