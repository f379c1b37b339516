#pragma once

#include "vorn_widgets/theme/app_theme.h"

#include <QString>

#include <memory>

namespace vm {

// What the application's pages read from a theme beyond the kit's colours.
struct AppThemeExtras {
    vw::ThemeData loginTheme;   // the sign-in page: a red primary colour
    QString backgroundImagePath;
    QString backgroundCtImagePath;   // sign-in background with container groups on
    QString drawerHeaderBackgroundImagePath;
    QColor topTabShadowColor;
    QColor themeModeSelectedColor;
    QColor lockIconColor;
    QColor tableRowSelectedWarningColor;
};

class MyAppThemeI final : public vw::AppThemeI {
public:
    MyAppThemeI(QString name, vw::ThemeData theme, vw::KitColors colors, AppThemeExtras extras)
        : AppThemeI(std::move(theme), std::move(colors)), m_name(std::move(name)), m_extras(std::move(extras))
    {
    }

    const QString &name() const { return m_name; }
    const vw::ThemeData &loginTheme() const { return m_extras.loginTheme; }
    const QString &backgroundImagePath() const { return m_extras.backgroundImagePath; }
    const QString &backgroundCtImagePath() const { return m_extras.backgroundCtImagePath; }
    const QString &drawerHeaderBackgroundImagePath() const { return m_extras.drawerHeaderBackgroundImagePath; }
    // The large body style in the grey text colour, 14 pixels.
    vw::TextStyle barTextStyle() const { return theme().bodyLarge.withColor(greyTextColor()).withSize(14); }
    QColor topTabShadowColor() const { return m_extras.topTabShadowColor; }
    QColor themeModeSelectedColor() const { return m_extras.themeModeSelectedColor; }
    QColor lockIconColor() const { return m_extras.lockIconColor; }
    QColor tableRowSelectedWarningColor() const { return m_extras.tableRowSelectedWarningColor; }

private:
    QString m_name;
    AppThemeExtras m_extras;
};

// The four themes of the application.
std::shared_ptr<MyAppThemeI> appLightTheme();
std::shared_ptr<MyAppThemeI> appDarkTheme();
std::shared_ptr<MyAppThemeI> appLightSupportTheme();
std::shared_ptr<MyAppThemeI> appDarkSupportTheme();

// Puts the four themes into the holder with the given theme number source.
void initAppThemes(vw::NorvTheme::ThemeNumberSource themeNumber);

// The operating system's appearance as far as Qt 6.4 can tell: dark when
// the platform's window colour is darker than its text colour.
bool systemPrefersDark();

// The current theme as the application's interface.
const MyAppThemeI &appTheme();

} // namespace vm
