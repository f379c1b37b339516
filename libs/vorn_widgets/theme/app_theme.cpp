/*
 * Supplies the built-in light and dark themes and keeps the application's current one in
 * NorvTheme. init() stores the themes and the source of the theme number, refresh() turns that
 * number into a choice, and apply() sends the result to the application or to a replacement
 * function. The current theme is a plain pointer into the stored themes, so it is cleared before
 * they are replaced. data() returns what is really drawn, which can be a support variant of the
 * current theme.
 */
#include "vorn_widgets/theme/app_theme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace vw {

QFont TextStyle::font() const
{
    QFont f(QStringLiteral("Roboto"));
    // Rounded to whole pixels and kept at 1 or more, since Qt rejects a pixel size of zero: 0.4
    // rounds to 0 and becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    return f;
}

// Several colours are copied from ones set earlier, so the order of the lines counts, and changing
// a source colour in the result later does not change its copies.
ThemeData ThemeData::defaults(bool dark)
{
    ThemeData d;
    d.dark = dark;
    d.primary = QColor::fromRgba(0xFF2196F3);
    d.onPrimary = dark ? Qt::black : Qt::white;
    d.secondary = QColor::fromRgba(0xFF2196F3);
    d.onSecondary = Qt::black;
    d.error = QColor::fromRgba(dark ? 0xFFCF6679 : 0xFFB00020);
    d.onError = dark ? Qt::black : Qt::white;
    d.background = dark ? QColor::fromRgba(0xFF121212) : QColor(Qt::white);
    d.onBackground = dark ? Qt::white : Qt::black;
    d.surface = d.background;
    d.onSurface = d.onBackground;
    d.pageBackground = QColor::fromRgba(dark ? 0xFF303030 : 0xFFFAFAFA);
    d.cardColor = dark ? QColor::fromRgba(0xFF424242) : QColor(Qt::white);
    d.canvasColor = d.pageBackground;
    d.dialogBackground = d.cardColor;
    d.drawerBackground = d.cardColor;
    // The first byte is the alpha, 0x1F being about 12%. fromRgba() is needed here because the
    // QColor constructor that takes a QRgb ignores it.
    d.dividerColor = QColor::fromRgba(dark ? 0x1FFFFFFF : 0x1F000000);
    d.tabLabelColor = d.primary;

    const QColor text = QColor::fromRgba(dark ? 0xFFFFFFFF : 0xDD000000);
    const QColor secondary = QColor::fromRgba(dark ? 0xB3FFFFFF : 0x8A000000);
    d.displayLarge = {96, QFont::Light, secondary};
    d.headlineSmall = {24, QFont::Normal, text};
    d.titleLarge = {20, QFont::Medium, text};
    d.titleMedium = {16, QFont::Normal, text};
    d.titleSmall = {14, QFont::Medium, text};
    d.bodyLarge = {16, QFont::Normal, text};
    d.bodyMedium = {14, QFont::Normal, text};
    d.bodySmall = {12, QFont::Normal, secondary};
    d.labelLarge = {14, QFont::Medium, text};
    return d;
}

// An unset QColor is invalid, so a theme that gives its small text no colour falls back to a fixed
// grey.
QColor AppThemeI::greyTextColor() const
{
    const QColor c = m_theme.bodySmall.color;
    return c.isValid() ? c : QColor::fromRgba(0xFF9E9E9E);
}

namespace {

// Only the colours chosen by the flag differ between the two modes; the others are shared.
KitColors defaultKitColors(bool dark)
{
    KitColors c;
    c.primaryColor = QColor::fromRgba(0xFF2196F3);
    c.buttonTextColor = dark ? Qt::black : Qt::white;
    c.applyButtonColor = QColor::fromRgba(0xFFFFA000);
    c.saveButtonColor = c.acceptButtonColor = c.continueButtonColor = QColor::fromRgba(0xFFF44336);
    c.cancelButtonColor = QColor::fromRgba(0xFFFFA000);
    c.disabledButtonColor = QColor::fromRgba(0xFFBDBDBD);
    c.goodColor = QColor::fromRgba(0xFF4CAF50);
    c.warningColor = QColor::fromRgba(0xFFF44336);
    c.outlineColor = QColor::fromRgba(dark ? 0xFF757575 : 0xFFBDBDBD);
    c.tableRowSelectedColor = QColor::fromRgba(dark ? 0xFF9E9E9E : 0xFFE0E0E0);
    c.tableRowWarningColor = QColor::fromRgba(dark ? 0xFF852A25 : 0xFFFFCDD2);
    c.tableDividerColor = QColor::fromRgba(dark ? 0xFF424242 : 0xFFE0E0E0);
    c.tableShadowColor = QColor::fromRgba(dark ? 0x80212121 : 0x809E9E9E);
    return c;
}

} // namespace

std::shared_ptr<AppThemeI> defaultAppLightTheme()
{
    return std::make_shared<AppThemeI>(ThemeData::defaults(false), defaultKitColors(false));
}

std::shared_ptr<AppThemeI> defaultAppDarkTheme()
{
    return std::make_shared<AppThemeI>(ThemeData::defaults(true), defaultKitColors(true));
}

NorvTheme &NorvTheme::instance()
{
    static NorvTheme holder;
    return holder;
}

// Needs a light theme: without one, refresh() throws ThemeNotInitialized. Clearing the current
// theme also makes refresh() see the choice as new and apply it.
void NorvTheme::init(Themes themes, ThemeNumberSource themeNumber)
{
    // The current theme belongs to the themes being replaced.
    m_current.set(nullptr);
    m_themes = std::move(themes);
    m_themeNumber = std::move(themeNumber);
    refresh();
}

// Picks the theme from the number: 1 is dark, 0 follows the system, and anything else is light. No
// source or no number counts as 1. So 0 on a dark system becomes 1 and gives the dark theme, while
// 2 or 7 gives the light one.
void NorvTheme::refresh()
{
    if (!m_themes.light)
        throw ThemeNotInitialized();
    try {
        std::optional<int> number = m_themeNumber ? m_themeNumber() : std::nullopt;
        int n = number.value_or(1);
        if (n == 0)
            n = (m_systemIsDark && m_systemIsDark()) ? 1 : 2;
        const AppThemeI *chosen = n == 1 ? m_themes.dark.get() : m_themes.light.get();
        // With no dark theme stored, or with the same theme chosen again, nothing is set or
        // applied, so repeated calls are cheap.
        if (!chosen || chosen == m_current.value())
            return;
        // Has to come before apply(), which reads the current theme through data().
        m_current.set(chosen);
        apply();
    } catch (...) {
        // A theme number that cannot be read leaves the theme as it is.
    }
}

// The support variants are used only when the sign is on and both are present. Throws until a
// theme has been chosen.
const AppThemeI &NorvTheme::data() const
{
    const AppThemeI *current = m_current.value();
    if (!current)
        throw ThemeNotInitialized();
    if (m_supportSign && m_themes.supportLight && m_themes.supportDark)
        return isDarkMode() ? *m_themes.supportDark : *m_themes.supportLight;
    return *current;
}

// Reads the current theme and not data(), which itself calls this to pick a support variant. False
// while no theme is set.
bool NorvTheme::isDarkMode() const
{
    const AppThemeI *current = m_current.value();
    return current && current->theme().dark;
}

// Refreshes first so that a caller starts from the current number; like refresh(), it throws
// without a light theme. The stream carries the chosen light or dark theme even while the support
// sign is on, so the colours to draw with come from data().
vm::Obs<const AppThemeI *> &NorvTheme::dataStream()
{
    refresh();
    return m_current;
}

void NorvTheme::setSupportSign(bool sign)
{
    if (sign == m_supportSign)
        return;
    m_supportSign = sign;
    if (m_current.value()) {
        apply();
        // The pointer is the same as before although data() may now return another theme, so
        // listeners have to be told explicitly.
        m_current.notify();
    }
    refresh();
}

// Needs a current theme, since data() throws without one. A function in m_apply replaces the
// change to the QApplication entirely.
void NorvTheme::apply()
{
    const AppThemeI &drawn = data();
    if (m_apply)
        m_apply(drawn);
    else
        applyThemeToApplication(drawn);
}

// The current pointer goes first because it points into the themes released below. Afterwards
// data() throws until init() is called again.
void NorvTheme::reset()
{
    m_current.set(nullptr);
    m_supportSign = false;
    m_themes = {};
    m_themeNumber = {};
    m_systemIsDark = {};
    m_apply = {};
}

// Does nothing unless a QApplication exists, so themes can be chosen in a program without widgets.
void applyThemeToApplication(const AppThemeI &theme)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const ThemeData &d = theme.theme();
    QPalette p;
    const QColor text = d.bodyMedium.color;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, d.pageBackground);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, d.cardColor);
        p.setColor(group, QPalette::AlternateBase, d.pageBackground);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, d.cardColor);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, d.primary);
        p.setColor(group, QPalette::HighlightedText, d.onPrimary);
        p.setColor(group, QPalette::ToolTipBase, QColor::fromRgba(d.dark ? 0xE6FFFFFF : 0xE6616161));
        p.setColor(group, QPalette::ToolTipText, d.dark ? Qt::black : Qt::white);
        p.setColor(group, QPalette::PlaceholderText, theme.greyTextColor());
        p.setColor(group, QPalette::Link, d.primary);
        p.setColor(group, QPalette::Mid, d.dividerColor);
        p.setColor(group, QPalette::Light, d.cardColor.lighter(115));
        p.setColor(group, QPalette::Dark, d.cardColor.darker(130));
        p.setColor(group, QPalette::BrightText, d.onPrimary);
    }
    const QColor disabledText = theme.greyTextColor();
    // Must follow the loop, which also writes the normal text colour into the Disabled group.
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    QApplication::setPalette(p);
    QApplication::setFont(d.bodyMedium.font());
    // Widgets that paint from the theme rather than the palette redraw too.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->update();
}

} // namespace vw
