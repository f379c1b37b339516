#include <gtest/gtest.h>

#ifdef VELLMORA_TEST_WIDGETS
#include <QApplication>
#elif defined(VELLMORA_TEST_GUI)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

// One event loop per test process; widget tests (built with VELLMORA_TEST_WIDGETS) need a QApplication,
// print tests (VELLMORA_TEST_GUI) a QGuiApplication for fonts and painting.
int main(int argc, char **argv)
{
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
