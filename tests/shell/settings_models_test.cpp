/*
 * Checks how settings models are copied with changes, how their defaults are shared, and which
 * values a new configuration starts with. Each copy test passes a set of named fields to copyWith
 * and compares the result with the source model. The default tests read either a shared object
 * from defaultValue or a freshly constructed model. The built-in domain is static state, so the
 * test that sets it also resets it.
 */
#include "domain/model/settings/settings_model.h"
#include "utils/build_version.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

// The second template argument decides whether none is accepted: with false, passing std::nullopt
// must not compile, while the default form allows it.
static_assert(!std::is_constructible_v<Arg<qint64, false>, std::nullopt_t>, "a required field cannot be given as none");
static_assert(std::is_constructible_v<Arg<qint64>, std::nullopt_t>);

TEST(SettingsModels, copyWith_keepsOmittedReplacesGivenAndClearsOptionalGivenAsNone)
{
    GlobalSettingsModel g;
    g.userLastId = 5;
    g.userBeforeLastId = 6;
    EXPECT_EQ(g.copyWith(), g);
    // Leaving a field out and giving it as none are different requests: userLastId goes from 5 to
    // empty, while the unmentioned userBeforeLastId stays 6.
    const GlobalSettingsModel c = g.copyWith({.zskId = 3, .userLastId = std::nullopt, .dataBasePath = QStringLiteral("x")});
    EXPECT_EQ(c.zskId, 3);
    EXPECT_FALSE(c.userLastId);
    EXPECT_EQ(c.userBeforeLastId, 6);
    EXPECT_EQ(c.dataBasePath, QStringLiteral("x"));
    // Undoing the three changes must give back g, which shows that the first copy altered no other
    // compared field.
    EXPECT_EQ(c.copyWith({.zskId = g.zskId, .userLastId = 5, .dataBasePath = g.dataBasePath}), g);

    ConnectionSettingsModel conn;
    EXPECT_FALSE(conn.copyWith({.syncDelay = std::nullopt}).syncDelay);
    // Zero must count as a given value, not as an omitted one.
    EXPECT_EQ(conn.copyWith({.receiveTimeout = 0}).receiveTimeout, 0);
    EXPECT_EQ(DocsSettingsModel().copyWith({.taraMaxAge = 1h}).taraMaxAge, 1h);
    EXPECT_EQ(WeighingSettingsModel().copyWith({.netPort = 4001}).netPort, 4001);
    EXPECT_EQ(RfidSettingsModel().copyWith({.host = QStringLiteral("rfid")}).host, QStringLiteral("rfid"));
}

TEST(SettingsModels, defaultValue_isBuiltOnce_generateDefaultValueEachCall)
{
    const GlobalSettingsModel &a = GlobalSettingsModel::defaultValue();
    const GlobalSettingsModel &b = GlobalSettingsModel::defaultValue();
    // Addresses are compared because two separate but equal objects would pass a value comparison.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.buildVersion, kAppBuildVersion.build);
    EXPECT_EQ(a.language, Languages::en);
    const GlobalSettingsModel generated = GlobalSettingsModel::generateDefaultValue();
    // Equality is allowed because both timestamps may fall on the same clock reading.
    EXPECT_GE(generated.loginTimestamp, a.loginTimestamp);
    EXPECT_EQ(SettingsModel::defaultSettings().global, a);
    EXPECT_EQ(&SettingsModel::defaultSettings(), &SettingsModel::defaultSettings());
    EXPECT_EQ(&WeighingSettingsModel::defaultValue(), &WeighingSettingsModel::defaultValue());
}

// The defaults of a new configuration, which differ from the missing-key values of the file.
TEST(SettingsModels, newConfigurationDefaults)
{
    const auto &g = GlobalSettingsModel::defaultValue();
    EXPECT_EQ(g.presetNumber, -1);
    EXPECT_EQ(g.zskId, -1);
    EXPECT_EQ(g.wpIndicatorColor, 4289319159u);
    EXPECT_EQ(g.wpIndicatorDarkModeColor, 4278947694u);
    EXPECT_EQ(g.dataBasePath, QStringLiteral("vellmora_"));
    EXPECT_EQ(g.weighingLogPath, QStringLiteral("weighing_log_"));
    EXPECT_EQ(g.collectionsSyncTimestamp, DateTime::fromParts(1969, 1, 1));
    EXPECT_FALSE(g.docsBaseFullSyncTimestamp);
    EXPECT_TRUE(g.appMode.modes().isEmpty());

    const DocsSettingsModel d;
    EXPECT_TRUE(d.isPpuTaskFieldCropCombine);
    EXPECT_EQ(d.barCodeKeyboardReadingDelay, 300ms);
    EXPECT_EQ(d.taraWarningAge, 10h);

    // The domain must be set before c is constructed. Resetting it before the checks proves that c
    // keeps the value it took at construction.
    ConnectionSettingsModel::setBuiltInDomain(QStringLiteral("https://srv.test"));
    const ConnectionSettingsModel c;
    ConnectionSettingsModel::setBuiltInDomain(QString());
    EXPECT_EQ(c.domain, QStringLiteral("https://srv.test"));
    EXPECT_TRUE(c.notifyError);
    EXPECT_TRUE(c.networkStatusNotification);
    // 300 s equals 300,000,000 microseconds; an empty syncDelay would fail here.
    EXPECT_EQ(c.syncDelay, std::chrono::microseconds(300s));
    EXPECT_EQ(c.docsBaseFullSyncPeriodicity, Periodicity::daily);

    const auto &w = WeighingSettingsModel::defaultValue();
    EXPECT_EQ(w.netIP, QStringLiteral("0000.0000.0000.0000"));
    EXPECT_EQ(w.protocolId, 1);
    EXPECT_EQ(w.platform, WeighingPlatform::digital);
    EXPECT_TRUE(w.protocolOptions.isEmpty());

    const RfidSettingsModel r;
    EXPECT_EQ(r.port, 9500);
    EXPECT_FALSE(r.enabled);
}

} // namespace
} // namespace vm::test
