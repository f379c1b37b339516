#pragma once
// What a test process that draws takes from its environment: the build's own
// font configuration (tests/support/fonts/fonts.conf.in) instead of the
// system's and the user's, and none of the user's scaling or font resolution.
// Called first in main, before the toolkit or fontconfig look at them.

#include <QtGlobal>

namespace vm::test {

inline void useDrawingEnvironment()
{
#ifdef VELLMORA_TEST_FONTCONFIG
    qputenv("FONTCONFIG_FILE", VELLMORA_TEST_FONTCONFIG);
#endif
    qunsetenv("FONTCONFIG_PATH");
    for (const char *name : {"QT_FONT_DPI", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_USE_PHYSICAL_DPI", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME"})
        qunsetenv(name);
}

} // namespace vm::test
