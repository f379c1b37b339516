/*
 * Pins the look of the four app themes and the way the theme holder picks among them. The first
 * test compares theme getters with literal values. The others drive the singleton holder through a
 * fixture whose fields stand in for the outside world: the stored theme number, the system's dark
 * setting and a source that can throw. A test changes a field, makes the holder look again with a
 * call such as refresh(), then checks the name of the current theme or how often it was applied.
 * Since the holder is shared by the whole process, each test starts and ends with reset().
 */
#include "ui/theme/app_themes.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// Every colour getter of the four themes, as ARGB.
TEST(Themes, coloursOfTheFourThemes)
{
    const auto light = appLightTheme();
    const auto dark = appDarkTheme();
    const auto lightSupport = appLightSupportTheme();
    const auto darkSupport = appDarkSupportTheme();
    struct Case {
        const char *getter;
        // Takes a const theme, so a row can name a const member getter directly or use a lambda to
        // reach a field inside theme() or loginTheme().
        std::function<QColor(const MyAppThemeI &)> get;
        // Written as 0xAARRGGBB, so the top byte is opacity: 0xFF is opaque, while 0x80 in
        // tableShadowColor is about half.
        std::array<QRgb, 4> expected;   // light, dark, light support, dark support
    };
    const QRgb red = 0xFFF44336, amber700 = 0xFFFFA000;
    const std::vector<Case> cases = {
        {"primaryColor", &MyAppThemeI::primaryColor, {0xFF03A9F4, 0xFF49C4FD, 0xFF03A9F4, 0xFF49C4FD}},
        {"buttonTextColor", &MyAppThemeI::buttonTextColor, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {"applyButtonColor", &MyAppThemeI::applyButtonColor, {amber700, amber700, amber700, amber700}},
        {"saveButtonColor", &MyAppThemeI::saveButtonColor, {red, red, red, red}},
        {"acceptButtonColor", &MyAppThemeI::acceptButtonColor, {red, red, red, red}},
        {"cancelButtonColor", &MyAppThemeI::cancelButtonColor, {amber700, amber700, amber700, amber700}},
        {"continueButtonColor", &MyAppThemeI::continueButtonColor, {red, red, red, red}},
        {"disabledButtonColor", &MyAppThemeI::disabledButtonColor, {0xFFBDBDBD, 0xFFBDBDBD, 0xFFBDBDBD, 0xFFBDBDBD}},
        {"goodColor", &MyAppThemeI::goodColor, {0xFF4CAF50, 0xFF4CAF50, 0xFF4CAF50, 0xFF4CAF50}},
        {"warningColor", &MyAppThemeI::warningColor, {red, red, red, red}},
        {"badColor", &MyAppThemeI::badColor, {red, red, red, red}},
        {"outlineColor", &MyAppThemeI::outlineColor, {0xFFBDBDBD, 0xFF757575, 0xFFBDBDBD, 0xFF757575}},
        {"separatorColor", &MyAppThemeI::separatorColor, {0xFFBDBDBD, 0xFF757575, 0xFFBDBDBD, 0xFF757575}},
        {"tableRowSelectedColor", &MyAppThemeI::tableRowSelectedColor, {0xFFE0E0E0, 0xFF9E9E9E, 0xFFE0E0E0, 0xFF9E9E9E}},
        {"tableRowWarningColor", &MyAppThemeI::tableRowWarningColor, {0xFFFFCDD2, 0xFF852A25, 0xFFFFCDD2, 0xFF852A25}},
        {"tableRowSelectedWarningColor", &MyAppThemeI::tableRowSelectedWarningColor,
         {0xFFEF9A9A, 0xFFB63932, 0xFFEF9A9A, 0xFFB63932}},
        {"tableDividerColor", &MyAppThemeI::tableDividerColor, {0xFFE0E0E0, 0xFF424242, 0xFFE0E0E0, 0xFF424242}},
        {"tableShadowColor", &MyAppThemeI::tableShadowColor, {0x809E9E9E, 0x80212121, 0x809E9E9E, 0x80212121}},
        {"themeModeSelectedColor", &MyAppThemeI::themeModeSelectedColor, {0xFF757575, 0xFF757575, 0xFF757575, 0xFF757575}},
        {"lockIconColor", &MyAppThemeI::lockIconColor, {0xFFFF9800, 0xFFFF9800, 0xFFFF9800, 0xFFFF9800}},
        {"topTabShadowColor", &MyAppThemeI::topTabShadowColor, {0xFFEEEEEE, 0xFF616161, 0xFFFDC9AA, 0xFF5F1313}},
        {"pageBackground", [](const MyAppThemeI &t) { return t.theme().pageBackground; },
         {0xFFFFFFFF, 0xFF616161, 0xFFFDC9AA, 0xFF5F1313}},
        {"background", [](const MyAppThemeI &t) { return t.theme().background; },
         {0xFFFFFFFF, 0xFF121212, 0xFFFDC9AA, 0xFF5F1313}},
        {"surface", [](const MyAppThemeI &t) { return t.theme().surface; },
         {0xFFFFFFFF, 0xFF121212, 0xFFFFFFFF, 0xFF121212}},
        {"error", [](const MyAppThemeI &t) { return t.theme().error; }, {0xFFB00020, 0xFFCF6679, 0xFFB00020, 0xFFCF6679}},
        {"onPrimary", [](const MyAppThemeI &t) { return t.theme().onPrimary; },
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {"tabLabelColor", [](const MyAppThemeI &t) { return t.theme().tabLabelColor; },
         {0xFF03A9F4, 0xFF49C4FD, 0xFF03A9F4, 0xFF49C4FD}},
        {"loginTheme.primary", [](const MyAppThemeI &t) { return t.loginTheme().primary; }, {red, red, red, red}},
        {"loginTheme.onPrimary", [](const MyAppThemeI &t) { return t.loginTheme().onPrimary; },
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {"loginTheme.secondary", [](const MyAppThemeI &t) { return t.loginTheme().secondary; },
         {0xFF03A9F4, 0xFF49C4FD, 0xFF03A9F4, 0xFF49C4FD}},
    };
    // The order must match the columns of Case::expected, because one index serves both. The
    // pointers are borrowed; the four locals above keep the themes alive.
    const std::array<const MyAppThemeI *, 4> themes = {light.get(), dark.get(), lightSupport.get(), darkSupport.get()};
    for (const Case &c : cases) {
        // EXPECT_EQ does not stop the test, so one run reports each mismatch with its getter and
        // theme name. rgba() is compared because rgb() would lose the alpha.
        for (std::size_t i = 0; i < themes.size(); ++i)
            EXPECT_EQ(c.get(*themes[i]).rgba(), c.expected[i]) << c.getter << " of " << qPrintable(themes[i]->name());
    }
    // Spot checks for values outside the table, each on one theme. The alpha 0xDE here is 222 of
    // 255, about 87% opaque.
    EXPECT_EQ(light->loginTheme().cardColor.rgba(), 0xDEFFFFFFu);
    EXPECT_EQ(lightSupport->theme().cardColor.rgba(), 0xFFFF904Fu);
    EXPECT_EQ(darkSupport->theme().drawerBackground.rgba(), 0xFF270A0Au);
    EXPECT_EQ(dark->theme().dividerColor.rgba(), 0xFF424242u);
    EXPECT_EQ(light->theme().labelLarge.pixelSize, 13);
    EXPECT_EQ(light->theme().tabLabelSize, 18);
    EXPECT_EQ(light->backgroundImagePath(), u"assets/images/pole1.jpg"_s);
    EXPECT_EQ(dark->backgroundImagePath(), u"assets/images/pole2.png"_s);
    EXPECT_EQ(darkSupport->backgroundCtImagePath(), u"assets/images/pole_ct_2.jpg"_s);
    EXPECT_EQ(lightSupport->drawerHeaderBackgroundImagePath(), u"assets/images/menu-img.jpg"_s);
    EXPECT_EQ(light->barTextStyle().pixelSize, 14);
    // Tied to greyTextColor() and not to a literal, so both text styles have to follow the theme's
    // grey.
    EXPECT_EQ(light->barTextStyle().color, light->greyTextColor());
    EXPECT_EQ(light->getCaptionTextStyle().color, light->greyTextColor());
}

class ThemeHolderTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, but the holder outlives it. Without the reset a
    // theme set up by an earlier test would still be there, and the check of use before init would
    // fail.
    void SetUp() override { holder.reset(); }
    void TearDown() override { holder.reset(); }
    // Sets the applier before calling holder.init(), so the first application is counted too:
    // after init(2), applied is 1.
    void init(std::optional<int> number)
    {
        themeNumber = number;
        holder.setApplier([this](const vw::AppThemeI &) { ++applied; });
        holder.init({appLightTheme(), appDarkTheme(), appLightSupportTheme(), appDarkSupportTheme()},
                     [this]() -> std::optional<int> {
                         // The lambda reads the fixture's fields at each call, so a test can
                         // change themeNumber or failing after init and the holder meets the new
                         // value the next time it asks.
                         if (failing)
                             throw std::runtime_error("settings gone");
                         return themeNumber;
                     });
    }
    // The cast is unchecked and holds because init() hands over MyAppThemeI themes. data() throws
    // before init, so call this afterwards.
    QString current() const { return static_cast<const MyAppThemeI &>(holder.data()).name(); }

    vw::NorvTheme &holder = vw::NorvTheme::instance();
    std::optional<int> themeNumber;
    bool systemDark = false;
    bool failing = false;
    int applied = 0;
};

TEST_F(ThemeHolderTest, themeNumberChoosesTheTheme)
{
    struct Case {
        std::optional<int> number;
        bool systemDark;
        const char *expected;
    };
    // Number 0 follows the system, 1 is dark and 2 is light. An unknown number such as 7 gives
    // light, and no number gives dark. Outside the 0 rows, systemDark is set opposite to the
    // expected theme, so following the system by mistake would fail the row.
    for (const Case c : {Case{0, true, "AppDarkTheme"}, Case{0, false, "AppLightTheme"}, Case{1, false, "AppDarkTheme"},
                         Case{2, true, "AppLightTheme"}, Case{7, true, "AppLightTheme"},
                         Case{std::nullopt, false, "AppDarkTheme"}}) {
        holder.reset();
        systemDark = c.systemDark;
        // Set before init(), which already chooses a theme and for number 0 needs this answer.
        holder.setSystemIsDark([this] { return systemDark; });
        init(c.number);
        EXPECT_EQ(current(), QString::fromLatin1(c.expected))
            << "number " << c.number.value_or(-1) << " system dark " << c.systemDark;
    }
}

TEST_F(ThemeHolderTest, useBeforeInitFailsWithItsMessage)
{
    // Asking for the mode is allowed before init and answers false, unlike data() and refresh(),
    // which throw.
    EXPECT_FALSE(holder.isDarkMode());
    try {
        holder.data();
        FAIL() << "data() before init must throw";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Theme is not initialized!");
    }
    EXPECT_THROW(holder.refresh(), vw::ThemeNotInitialized);
}

TEST_F(ThemeHolderTest, supportSignSwapsTheDrawnThemeAndRedrawsOnlyOnChange)
{
    init(1);
    int told = 0;
    // The count of 1 after the first sign change also shows that subscribing does not itself call
    // back with the current theme.
    auto sub = holder.current().subscribe([&](const vw::AppThemeI *) { ++told; });
    holder.setSupportSign(true);
    EXPECT_EQ(current(), u"AppDarkSupportTheme"_s);
    EXPECT_TRUE(holder.isDarkMode());
    EXPECT_EQ(told, 1);
    holder.setSupportSign(true);
    EXPECT_EQ(told, 1) << "an equal sign redraws nothing";
    // The sign stays on across a refresh: number 2 now gives the light support theme, and clearing
    // the sign returns to the plain light one.
    themeNumber = 2;
    holder.refresh();
    EXPECT_EQ(current(), u"AppLightSupportTheme"_s);
    EXPECT_FALSE(holder.isDarkMode());
    holder.setSupportSign(false);
    EXPECT_EQ(current(), u"AppLightTheme"_s);
}

TEST_F(ThemeHolderTest, refreshAppliesOnlyAChangeAndSurvivesAFailingSource)
{
    init(2);
    EXPECT_EQ(applied, 1);
    // The number is still 2, so the theme is not applied a second time.
    holder.refresh();
    EXPECT_EQ(applied, 1);
    themeNumber = 1;
    // No refresh() here: calling dataStream() and reading the theme must be enough to notice the
    // change from 2 to 1, which applies once more.
    holder.dataStream();
    EXPECT_EQ(current(), u"AppDarkTheme"_s);
    EXPECT_EQ(applied, 2);
    // From here the source throws; refresh() must swallow that and keep the dark theme.
    failing = true;
    EXPECT_NO_THROW(holder.refresh());
    EXPECT_EQ(current(), u"AppDarkTheme"_s) << "a source that fails leaves the theme";
}

} // namespace
} // namespace vm
