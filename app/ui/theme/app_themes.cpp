/*
 * Builds the application's light and dark themes, each in an ordinary and a support variant, and
 * hands them to the shared holder. A theme is put together from three independent parts: the
 * widget theme, which starts in scheme and is adjusted by themeData and, for support, by
 * supportThemeData; the kit colours; and the extras with the sign-in theme and the image paths.
 * initAppThemes has to run before pages ask appTheme for the current theme, and while the palette
 * is still the platform's own.
 */
#include "ui/theme/app_themes.h"

#include <QGuiApplication>
#include <QPalette>

namespace vm {

namespace {

// The standard palette colours the themes use.
namespace palette {
constexpr QRgb red = 0xFFF44336;
constexpr QRgb green = 0xFF4CAF50;
constexpr QRgb orange = 0xFFFF9800;
constexpr QRgb amber700 = 0xFFFFA000;
constexpr QRgb grey200 = 0xFFEEEEEE;
constexpr QRgb grey300 = 0xFFE0E0E0;
constexpr QRgb grey400 = 0xFFBDBDBD;
constexpr QRgb grey500 = 0xFF9E9E9E;
constexpr QRgb grey600 = 0xFF757575;
constexpr QRgb grey700 = 0xFF616161;
constexpr QRgb grey800 = 0xFF424242;
constexpr QRgb red100 = 0xFFFFCDD2;
constexpr QRgb red200 = 0xFFEF9A9A;
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
} // namespace palette

QColor c(QRgb rgba)
{
    // fromRgba keeps the top byte as alpha. The QColor constructor that takes a QRgb ignores it
    // and would make 0xDEFFFFFF fully opaque.
    return QColor::fromRgba(rgba);
}

constexpr QRgb kLightPrimary = 0xFF03A9F4;
constexpr QRgb kDarkPrimary = 0xFF49C4FD;

// The colour scheme shared by a brightness; a variant then sets its backgrounds.
vw::ThemeData scheme(bool dark, QRgb primary, QRgb onPrimary)
{
    vw::ThemeData d = vw::ThemeData::defaults(dark);
    d.primary = c(primary);
    d.onPrimary = c(onPrimary);
    // The secondary colour depends on the brightness alone, so the sign-in theme keeps the blue
    // here although its primary is red.
    d.secondary = c(dark ? kDarkPrimary : kLightPrimary);
    d.onSecondary = c(palette::black);
    d.error = c(dark ? 0xFFCF6679 : 0xFFB00020);
    d.onError = c(dark ? palette::black : palette::white);
    d.background = c(dark ? 0xFF121212 : palette::white);
    d.onBackground = c(dark ? palette::white : palette::black);
    // This copies the value as it is now. supportThemeData replaces the background later, and the
    // surface then still holds 0xFF121212 or white.
    d.surface = d.background;
    d.onSurface = d.onBackground;
    d.labelLarge.pixelSize = 13;
    return d;
}

vw::ThemeData themeData(bool dark)
{
    vw::ThemeData d = scheme(dark, dark ? kDarkPrimary : kLightPrimary, dark ? palette::black : palette::white);
    d.pageBackground = c(dark ? palette::grey700 : palette::white);
    if (dark)
        d.dividerColor = c(palette::grey800);
    d.tabLabelColor = d.primary;
    d.tabLabelSize = 18;
    return d;
}

// Starts from the ordinary theme and replaces only backgrounds, so the primary, text and tab
// colours stay those of themeData.
vw::ThemeData supportThemeData(bool dark)
{
    vw::ThemeData d = themeData(dark);
    d.background = c(dark ? 0xFF5F1313 : 0xFFFDC9AA);
    d.pageBackground = d.background;
    d.dialogBackground = d.background;
    d.cardColor = d.canvasColor = d.drawerBackground = c(dark ? 0xFF270A0A : 0xFFFF904F);
    return d;
}

// Built on scheme directly and not on themeData, so the tab label settings made there do not
// apply. The dark variant also keeps the page and card colours that the defaults give it.
vw::ThemeData loginThemeData(bool dark)
{
    vw::ThemeData d = scheme(dark, palette::red, dark ? palette::black : palette::white);
    if (!dark) {
        d.pageBackground = c(palette::white);
        // Alpha 0xDE is 222 of 255, so the white card is about 87 per cent opaque and lets a
        // little of what lies behind it through.
        d.cardColor = c(0xDEFFFFFF);
    }
    return d;
}

vw::KitColors kitColors(bool dark)
{
    vw::KitColors k;
    k.primaryColor = c(dark ? kDarkPrimary : kLightPrimary);
    k.buttonTextColor = c(dark ? palette::black : palette::white);
    k.applyButtonColor = c(palette::amber700);
    k.saveButtonColor = k.acceptButtonColor = k.continueButtonColor = c(palette::red);
    k.cancelButtonColor = c(palette::amber700);
    k.disabledButtonColor = c(palette::grey400);
    k.goodColor = c(palette::green);
    k.warningColor = c(palette::red);
    k.outlineColor = c(dark ? palette::grey600 : palette::grey400);
    k.tableRowSelectedColor = c(dark ? palette::grey500 : palette::grey300);
    k.tableRowWarningColor = c(dark ? 0xFF852A25 : palette::red100);
    k.tableDividerColor = c(dark ? palette::grey800 : palette::grey300);
    // Alpha 0x80 is 128 of 255, which makes the shadow about half transparent in both
    // brightnesses.
    k.tableShadowColor = c(dark ? 0x80212121 : 0x809E9E9E);
    return k;
}

// The shadow colour is a parameter because it is the one extra that differs between the ordinary
// and the support theme of the same brightness; the rest follows from dark.
AppThemeExtras extras(bool dark, QRgb topTabShadow)
{
    AppThemeExtras e;
    e.loginTheme = loginThemeData(dark);
    e.backgroundImagePath = dark ? QStringLiteral("assets/images/pole2.png") : QStringLiteral("assets/images/pole1.jpg");
    e.backgroundCtImagePath =
        dark ? QStringLiteral("assets/images/pole_ct_2.jpg") : QStringLiteral("assets/images/pole_ct_1.jpg");
    e.drawerHeaderBackgroundImagePath =
        dark ? QStringLiteral("assets/images/menu-img2.jpg") : QStringLiteral("assets/images/menu-img.jpg");
    e.topTabShadowColor = c(topTabShadow);
    e.themeModeSelectedColor = c(palette::grey600);
    e.lockIconColor = c(palette::orange);
    e.tableRowSelectedWarningColor = c(dark ? 0xFFB63932 : palette::red200);
    return e;
}

} // namespace

std::shared_ptr<MyAppThemeI> appLightTheme()
{
    return std::make_shared<MyAppThemeI>(QStringLiteral("AppLightTheme"), themeData(false), kitColors(false),
                                         extras(false, palette::grey200));
}

std::shared_ptr<MyAppThemeI> appDarkTheme()
{
    return std::make_shared<MyAppThemeI>(QStringLiteral("AppDarkTheme"), themeData(true), kitColors(true),
                                         extras(true, palette::grey700));
}

// The shadow colour passed to extras equals the page background that supportThemeData sets,
// 0xFFFDC9AA here and 0xFF5F1313 in the dark variant. Change both together.
std::shared_ptr<MyAppThemeI> appLightSupportTheme()
{
    return std::make_shared<MyAppThemeI>(QStringLiteral("AppLightSupportTheme"), supportThemeData(false),
                                         kitColors(false), extras(false, 0xFFFDC9AA));
}

std::shared_ptr<MyAppThemeI> appDarkSupportTheme()
{
    return std::make_shared<MyAppThemeI>(QStringLiteral("AppDarkSupportTheme"), supportThemeData(true),
                                         kitColors(true), extras(true, 0xFF5F1313));
}

void initAppThemes(vw::NorvTheme::ThemeNumberSource themeNumber)
{
    vw::NorvTheme &holder = vw::NorvTheme::instance();
    // The system's appearance is read before a theme replaces the platform's palette.
    systemPrefersDark();
    // The function itself is handed over, not its result. Later calls get the value cached by the
    // call above, so they do not see the application's changed palette.
    holder.setSystemIsDark(systemPrefersDark);
    holder.init({appLightTheme(), appDarkTheme(), appLightSupportTheme(), appDarkSupportTheme()},
                std::move(themeNumber));
}

bool systemPrefersDark()
{
    // Without a GUI application there is no palette to read. This returns before the static below
    // is initialised, so the false is not remembered and a later call can still find the real
    // answer.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // The platform's own palette, before any theme replaced the application's.
    static const bool dark = [] {
        // Runs once, on the first call that gets this far. A window of lightness 30 under text of
        // lightness 255 counts as dark; equal values count as light.
        const QPalette p = QGuiApplication::palette();
        return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
    }();
    return dark;
}

// Relies on initAppThemes having filled the holder, since the objects it puts there are of the
// type requested here.
const MyAppThemeI &appTheme()
{
    return vw::NorvTheme::instance().dataAs<MyAppThemeI>();
}

} // namespace vm
