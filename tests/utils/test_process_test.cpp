// The test processes fix their own zone and locale, so that a test run by
// hand gives what ctest gives whatever the machine or the shell has set.
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace vm::test {
namespace {

TEST(TestProcess, zoneAndLocaleAreTheFixedOnes)
{
    // Moscow keeps +3 all year.
    EXPECT_EQ(QDateTime(QDate(2024, 1, 15), QTime(12, 0)).offsetFromUtc(), 3 * 3600);
    EXPECT_EQ(QDateTime(QDate(2024, 7, 15), QTime(12, 0)).offsetFromUtc(), 3 * 3600);
    EXPECT_EQ(QLocale::system().name(), QStringLiteral("C"));
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
}

TEST(TestProcess, runByHandInAnotherZoneAndLocale_seesTheSameSetup)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("America/New_York"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TestProcess.zoneAndLocaleAreTheFixedOnes")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

} // namespace
} // namespace vm::test
