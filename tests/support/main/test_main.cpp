#include <gtest/gtest.h>

#ifdef VELLMORA_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

// One event loop per test process; widget tests (built with VELLMORA_TEST_WIDGETS) need a QApplication.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VELLMORA_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
