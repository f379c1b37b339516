#include "drawing_environment.h"

#include <gtest/gtest.h>

#ifdef VELLMORA_TEST_WIDGETS
#include <QApplication>
#elif defined(VELLMORA_TEST_GUI)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

#include <clocale>
#include <ctime>

// One event loop per test process; widget tests (built with VELLMORA_TEST_WIDGETS) need a QApplication,
// print tests (VELLMORA_TEST_GUI) a QGuiApplication for fonts and painting.
int main(int argc, char **argv)
{
    // Every test process sees the same zone, locale and platform whatever the
    // machine has and however it is started (by ctest or by hand), before Qt
    // or the C library first look at them.
    qputenv("TZ", "Europe/Moscow");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vm::test::useDrawingEnvironment();
    tzset();
    std::setlocale(LC_ALL, "C.UTF-8");

    ::testing::InitGoogleTest(&argc, argv);
#ifdef VELLMORA_TEST_WIDGETS
    QApplication app(argc, argv);
#elif defined(VELLMORA_TEST_GUI)
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
