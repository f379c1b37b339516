#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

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
