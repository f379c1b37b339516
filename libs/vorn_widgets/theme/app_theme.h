#pragma once

#include "utils/obs.h"

#include <QColor>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vw {

// A text style: size in pixels, weight and colour.
struct TextStyle {
    qreal pixelSize = 14;
    QFont::Weight weight = QFont::Normal;
    QColor color;

    QFont font() const;
    TextStyle withColor(QColor c) const { return {pixelSize, weight, c}; }
    TextStyle withSize(qreal s) const { return {s, weight, color}; }
};

// The colour scheme and styles of the whole interface for one theme. Colours
// not named by a theme keep the kit's defaults for its brightness.
struct ThemeData {
    bool dark = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    QColor background, onBackground, surface, onSurface;
    QColor pageBackground;     // behind every page
    QColor cardColor;
    QColor canvasColor;
    QColor dialogBackground;
    QColor drawerBackground;
    QColor dividerColor;
    QColor tabLabelColor;
    qreal tabLabelSize = 18;
    qreal appBarElevation = 4;

    TextStyle displayLarge, headlineSmall, titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall, labelLarge;

    // The defaults of a brightness; a theme then sets what it names.
    static ThemeData defaults(bool dark);
};

// The kit's colours, given by every theme.
struct KitColors {
    QColor primaryColor;
    QColor buttonTextColor;
    QColor applyButtonColor;
    QColor saveButtonColor;
    QColor acceptButtonColor;
    QColor cancelButtonColor;
    QColor continueButtonColor;
    QColor disabledButtonColor;
    QColor goodColor;
    QColor warningColor;
    QColor outlineColor;
    QColor tableRowSelectedColor;
    QColor tableRowWarningColor;
    QColor tableDividerColor;
    QColor tableShadowColor;
};

// What the kit's controls read from the current theme.
class AppThemeI {
public:
    AppThemeI(ThemeData theme, KitColors colors) : m_theme(std::move(theme)), m_colors(std::move(colors)) {}
    virtual ~AppThemeI() = default;

    const ThemeData &theme() const { return m_theme; }
    const KitColors &colors() const { return m_colors; }

    QColor primaryColor() const { return m_colors.primaryColor; }
    // The colour of the small body text, grey when the theme gives none.
    QColor greyTextColor() const;
    TextStyle getCaptionTextStyle() const { return m_theme.titleMedium.withColor(greyTextColor()); }
    QColor buttonTextColor() const { return m_colors.buttonTextColor; }
    QColor applyButtonColor() const { return m_colors.applyButtonColor; }
    QColor saveButtonColor() const { return m_colors.saveButtonColor; }
    QColor acceptButtonColor() const { return m_colors.acceptButtonColor; }
    QColor cancelButtonColor() const { return m_colors.cancelButtonColor; }
    QColor continueButtonColor() const { return m_colors.continueButtonColor; }
    QColor disabledButtonColor() const { return m_colors.disabledButtonColor; }
    QColor goodColor() const { return m_colors.goodColor; }
    QColor warningColor() const { return m_colors.warningColor; }
    QColor outlineColor() const { return m_colors.outlineColor; }
    QColor tableRowSelectedColor() const { return m_colors.tableRowSelectedColor; }
    QColor tableRowWarningColor() const { return m_colors.tableRowWarningColor; }
    QColor tableDividerColor() const { return m_colors.tableDividerColor; }
    QColor tableShadowColor() const { return m_colors.tableShadowColor; }

    // The controls name two of these colours by their use.
    QColor badColor() const { return warningColor(); }         // warning strips, required marks, error texts
    QColor separatorColor() const { return outlineColor(); }   // dividers of dialog regions

private:
    ThemeData m_theme;
    KitColors m_colors;
};

// The kit's own light and dark themes, for a program that brings none.
std::shared_ptr<AppThemeI> defaultAppLightTheme();
std::shared_ptr<AppThemeI> defaultAppDarkTheme();

class ThemeNotInitialized final : public std::logic_error {
public:
    ThemeNotInitialized() : std::logic_error("Theme is not initialized!") {}
};

// The one theme holder of the process. It knows the light and dark themes and
// their technical-support variants and picks the current one by the theme
// number: 0 follows the system's appearance, 1 is dark, anything else light,
// none at all dark.
class NorvTheme final {
public:
    static NorvTheme &instance();

    struct Themes {
        std::shared_ptr<AppThemeI> light, dark, supportLight, supportDark;
    };
    using ThemeNumberSource = std::function<std::optional<int>()>;

    void init(Themes themes, ThemeNumberSource themeNumber);
    // Picks the current theme anew; throws ThemeNotInitialized before init.
    void refresh();

    // The theme to draw with: the support variant of the current theme while
    // the support sign is set and both variants exist. Throws before init.
    const AppThemeI &data() const;
    template <typename T>
    const T &dataAs() const
    {
        return dynamic_cast<const T &>(data());
    }
    bool isDarkMode() const;
    bool isInitialized() const { return m_current.value() != nullptr; }

    // The current (light or dark) theme; listeners are also told when the
    // support sign changes, since what data() gives then changes.
    vm::Obs<const AppThemeI *> &current() { return m_current; }
    // refresh(), then the observable current theme.
    vm::Obs<const AppThemeI *> &dataStream();

    void setSupportSign(bool sign);
    bool supportSign() const { return m_supportSign; }

    // The system's appearance; Qt 6.4 cannot tell it, so the program supplies it.
    void setSystemIsDark(std::function<bool()> isDark) { m_systemIsDark = std::move(isDark); }
    // Applies a theme's data to the running interface (palette, font).
    // Default: applyThemeToApplication.
    void setApplier(std::function<void(const AppThemeI &)> apply) { m_apply = std::move(apply); }

    // Back to the state before init (tests).
    void reset();

private:
    NorvTheme() = default;
    void apply();

    vm::Obs<const AppThemeI *> m_current{nullptr};
    bool m_supportSign = false;
    Themes m_themes;
    ThemeNumberSource m_themeNumber;
    std::function<bool()> m_systemIsDark;
    std::function<void(const AppThemeI &)> m_apply;
};

// The theme's palette and font for every widget of the application; a no-op
// without a QApplication.
void applyThemeToApplication(const AppThemeI &theme);

// Shorthand for NorvTheme::instance().data().
inline const AppThemeI &theme()
{
    return NorvTheme::instance().data();
}

} // namespace vw
