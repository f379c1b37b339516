#include "ks_test_support.h"

#include "utils/json.h"

#include "data/repository/settings/settings_repository_yaml_impl.h"
#include "data/repository/settings/token_repository_yaml_impl.h"
#include "shell/settings_test_support.h"
#include "temp_dir.h"
#include "utils/app_start/app_instance_repository.h"
#include "utils/build_version.h"
#include "utils/services.h"

#include <QProcess>
#include <QTemporaryDir>

namespace vm::test {
namespace {

// Gives fixed device data in place of the machine's own, so the bodies can be compared with
// constants. The description is absent on purpose: the sign-in test expects it as an empty
// s_device_info, not as a missing member.
class FixedInstance final : public AppInstanceRepository {
public:
    std::optional<int> preset() const override { return 5; }
    std::optional<QString> deviceId() const override { return QStringLiteral("Linux: 4C4C4544-0042"); }
    std::optional<QString> deviceDescription() const override { return std::nullopt; }
    InstanceCheck checkAndRun(int) override { return {}; }
    void refreshDeviceInfo() override {}
};

// The set-up of start-up step 7 over the real settings and token files of a preset.
class KsStartupTest : public TempDirTest {
protected:
    // The order counts: the settings need their preset and the server's address first, the three
    // repositories are registered before the client is built from the services, and the client is
    // registered before the KS repository is built.
    void SetUp() override
    {
        TempDirTest::SetUp();
        settings = std::make_shared<SettingsRepositoryYamlImpl>(settingsTestCipher(), path(QStringLiteral("settings")));
        settings->init(5);
        settings->reload();
        ConnectionSettingsModel connection = settings->connection();
        connection.domain = server.domain();
        settings->setConnection(connection);
        GlobalSettingsModel global = settings->global();
        global.userId = 7;
        global.zskId = 3;
        // The value -1 stands for no weighing point, and the request body then leaves wp_id out
        // altogether.
        global.wpId = -1;
        settings->setGlobal(global);

        services.put<SettingsRepository>(settings);
        services.put<TokenRepository>(openToken());
        services.put<AppInstanceRepository>(std::make_shared<FixedInstance>());
        services.put<KsHttpClient>(KsHttpClient::fromServices(services));
        repository = KsRepositoryRestApiImpl::fromServices(services);
    }

    // Makes a new repository over the same directory and preset each time. Called again after a
    // sign-in, it shows what reached the file, not what the registered repository holds in memory.
    std::shared_ptr<TokenRepositoryYamlImpl> openToken()
    {
        auto token = std::make_shared<TokenRepositoryYamlImpl>(settingsTestCipher(), path(QStringLiteral("settings")));
        token->init(5);
        token->reload();
        return token;
    }

    // Waits up to ten seconds while events are processed, which the network replies need. A
    // timeout is recorded as a failure but does not stop the test, so the outcome may come back
    // unfinished and callers check its value.
    template <typename T>
    std::shared_ptr<Outcome<T>> run(QCoro::Task<T> task)
    {
        auto outcome = start(std::move(task));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 10000));
        return outcome;
    }

    // Declared first and so destroyed last: the server outlives the client and the repository that
    // talk to it.
    CentralServerStandIn server;
    Services services;
    std::shared_ptr<SettingsRepositoryYamlImpl> settings;
    std::shared_ptr<KsRepositoryRestApiImpl> repository;
};

TEST_F(KsStartupTest, signIn_writesTheTokenFile_andLaterRequestsCarryIt)
{
    // The seeded login and the one typed below differ in letter case, and the sign-in must still
    // succeed with user id 9.
    server.store().seed(R"({"users": [{"login": "PETROV", "pin": 1234, "user_id": 9}]})");
    // Sets a token the client does not have, so the one read back after the sign-in can only be
    // newly issued.
    server.acceptToken(QStringLiteral("nothing yet"));
    auto signedIn = run(repository->auth(QStringLiteral("Petrov"), 1234));
    ASSERT_EQ(signedIn->value, std::optional<qint64>(9)) << qPrintable(errDescription(signedIn->failure));
    const QString issued = *server.acceptedToken();

    // The token reaches the file encrypted, and a fresh read of the file gives it back.
    const QByteArray raw = readFileBytes(path(QStringLiteral("settings/1_settings_5.yaml")));
    EXPECT_TRUE(raw.startsWith("1\r\n"));
    // The plain token must not be found anywhere in the file's bytes.
    EXPECT_FALSE(raw.contains(issued.toUtf8()));
    EXPECT_EQ(openToken()->token(), issued);

    auto list = run(repository->getOutcomeList(std::nullopt, true));
    ASSERT_TRUE(list->value) << qPrintable(errDescription(list->failure));
    const ReceivedRequest &request = server.requests().last();
    EXPECT_EQ(QString::fromUtf8(request.headers.value("token")), issued);
    const Json body = server.body();
    EXPECT_EQ(body["app_ver"], kAppBuildVersion.toStringWithoutAType().toStdString());
    // The id comes from the settings (7), not from the user who has just signed in (9).
    EXPECT_EQ(body["user_id"], 7);
    EXPECT_EQ(body["zsk_id"], 3);
    EXPECT_FALSE(body.contains("wp_id"));
    EXPECT_EQ(body["device_id"], "Linux: 4C4C4544-0042");
    EXPECT_EQ(body["s_device_info"], "");
    EXPECT_EQ(body["s_preset_num"], 5);
}

// The client was built in SetUp while wpId was -1, so finding 4 in the body proves that the
// settings are read for each request and not copied at start-up.
TEST_F(KsStartupTest, settingsChangedAfterStartUp_reachTheNextRequest)
{
    GlobalSettingsModel global = settings->global();
    global.wpId = 4;
    settings->setGlobal(global);
    server.acceptToken(std::nullopt);
    run(repository->getServerTime());
    EXPECT_EQ(server.body()["wp_id"], 4);
}

}   // namespace
}   // namespace vm::test

namespace vm::test {
namespace {

// The stand-in as a process, as a demonstration site starts it.
TEST(KsStandInProcessTest, servesItsSeedOnTheAddressItPrints)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString seed = dir.filePath(QStringLiteral("seed.json"));
    writeFileBytes(seed, R"({"server_time": "05.03.2024 14:07:09"})");

    QProcess process;
    process.start(QStringLiteral(VELLMORA_KS_STAND_IN), {QStringLiteral("--seed"), seed});
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 10000));
    // The first line printed is the whole address; trimming drops the line break, which would
    // otherwise become part of the domain.
    const QString domain = QString::fromUtf8(process.readLine()).trimmed();
    ASSERT_TRUE(domain.startsWith(QStringLiteral("http://127.0.0.1:"))) << qPrintable(domain);

    KsHttpClientOptions options;
    options.domain = domain;
    auto client = std::make_shared<KsHttpClient>(options, KsRequestContext{});
    KsRepositoryRestApiImpl repository(client, nullptr);
    auto time = start(repository.getServerTime());
    EXPECT_TRUE(QTest::qWaitFor([&] { return time->done; }, 10000));
    // The seeded text is read day first: 05.03.2024 is 5 March.
    EXPECT_EQ(time->value, std::optional<DateTime>(DateTime::fromParts(2024, 3, 5, 14, 7, 9)))
        << qPrintable(errDescription(time->failure));

    // The server runs until it is stopped, so it is killed and waited for before the QProcess and
    // the temporary directory are destroyed.
    process.kill();
    process.waitForFinished(5000);
}

} // namespace
} // namespace vm::test
