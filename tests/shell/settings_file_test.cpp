#include "data/repository/settings/settings_key_table.h"
#include "data/repository/settings/settings_repository_yaml_impl.h"
#include "data/repository/settings/yaml_values.h"
#include "device_connection/options/options.h"
#include "device_connection/protocol/weigher_protocol.h"
#include "domain/enums/range_error.h"
#include "half_way_failing_writer.h"
#include "utils/build_version.h"
#include "utils/exceptions.h"

#include "fake_time.h"
#include "log_capture.h"
#include "settings_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <csignal>
#include <functional>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace vm::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

// The keys of the current sections, each written by every write.
constexpr int kWrittenKeys = 114;

// A valid stored text for a row, unlike its fallback and unlike the other
// rows' samples, in the writer's own form. `variant` flips the booleans.
QString sampleText(const SettingsKeyRow &row, int variant = 0)
{
    const int k = row.key;
    switch (row.form) {
    case SettingsKeyForm::integer:
        return QString::number(1000 + k);
    case SettingsKeyForm::optionalId:
        return QString::number(500 + k);
    case SettingsKeyForm::boolean:
        return (k + variant) % 2 ? QStringLiteral("true") : QStringLiteral("false");
    case SettingsKeyForm::text:
        return QString::fromUtf8("текст 'k%1' \"q\" \\ end").arg(k);
    case SettingsKeyForm::date:
        return DateTime::fromParts(2020, 1 + k % 12, 1 + k % 28, 10, k % 60, 5, 123, k % 1000).toString();
    case SettingsKeyForm::optionalDate:
        return DateTime::fromParts(2021, 1 + k % 12, 1 + k % 28, 23, k % 60, 59, 7, 0, k % 2 == 0).toString();
    case SettingsKeyForm::millis:
        return QString::number(1000 * k + 7);
    case SettingsKeyForm::duration:
        return settingsDurationText(microseconds(qint64(k) * 1000003));
    case SettingsKeyForm::colour:
        return QString::number(0xFF000000u + quint32(k));
    case SettingsKeyForm::periodicity:
        return QString::number(1 + k % 6);
    case SettingsKeyForm::baudRate:
        return QStringLiteral("57600");
    case SettingsKeyForm::platform:
        return QStringLiteral("0");
    case SettingsKeyForm::connectionType:
        return QStringLiteral("1");
    case SettingsKeyForm::language:
        return QStringLiteral("1");
    case SettingsKeyForm::appMode:
        return AppMode({AppModes::conGroups, AppModes::mixedCargoShape}).toString();
    case SettingsKeyForm::legacy:
    case SettingsKeyForm::retired:
        break;
    }
    return {};
}

std::map<int, QString> allSamples(int variant = 0)
{
    std::map<int, QString> values;
    for (const auto &row : settingsKeyTable()) {
        if (row.written())
            values[row.key] = sampleText(row, variant);
    }
    return values;
}

class SettingsFileTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ConnectionSettingsModel::setBuiltInDomain(QStringLiteral("https://built-in.test"));
    }
    void TearDown() override { ConnectionSettingsModel::setBuiltInDomain(QString()); }

    QString folder() const { return path(QStringLiteral("settings")); }
    QString filePath() const { return folder() + QStringLiteral("/2_settings_4.yaml"); }

    void writeSettings(const char *version, const std::map<int, QString> &values)
    {
        QDir().mkpath(folder());
        writeFileBytes(filePath(), encryptedFile(version, settingsBody(values)));
    }

    std::unique_ptr<SettingsRepositoryYamlImpl> openRepo(std::shared_ptr<const FileWriter> writer =
                                                             std::make_shared<AtomicFileWriter>())
    {
        auto repo = std::make_unique<SettingsRepositoryYamlImpl>(settingsTestCipher(), folder(), std::move(writer));
        repo->init(4);
        return repo;
    }

    // The key → text mapping of the written file, in file order.
    std::vector<std::pair<qint64, QString>> fileEntries()
    {
        const QByteArray raw = readFileBytes(filePath());
        EXPECT_TRUE(raw.startsWith("3\r\n"));
        const QString yaml = settingsTestCipher()->decrypt(QByteArrayView(raw).sliced(3));
        std::vector<std::pair<qint64, QString>> entries;
        for (const auto &entry : yaml::parse(yaml)) {
            entries.emplace_back(*yaml::integer(entry.first), yaml::text(entry.second).value_or(QStringLiteral("<not a text>")));
        }
        return entries;
    }
};

TEST_F(SettingsFileTest, keyTable_coversEveryNumberOnceAndWritesEveryCurrentKey)
{
    std::set<int> keys;
    int written = 0;
    for (const auto &row : settingsKeyTable()) {
        EXPECT_TRUE(keys.insert(row.key).second) << "key listed twice: " << row.key;
        written += row.written() ? 1 : 0;
    }
    // Every number from 0 to the highest is a current, legacy or retired key.
    EXPECT_EQ(*keys.begin(), 0);
    EXPECT_EQ(keys.size(), std::size_t(*keys.rbegin() + 1));
    EXPECT_EQ(written, kWrittenKeys);
}

// A newly created file: every key missing, and the values the table gives for that.
TEST_F(SettingsFileTest, newEmptyFile_loadsMissingKeyValues)
{
    auto repo = openRepo();
    EXPECT_TRUE(repo->fileCreated());
    EXPECT_TRUE(QFile::exists(filePath()));
    repo->reload();

    const auto never = DateTime::fromParts(1969, 1, 1);
    const auto &g = repo->global();
    EXPECT_EQ(g.presetNumber, 4);
    EXPECT_EQ(g.zskId, -1);
    EXPECT_EQ(g.wpId, -1);
    EXPECT_EQ(g.userId, -1);
    EXPECT_FALSE(g.zskBlocked);
    EXPECT_EQ(g.sessionMaxLength, 12);
    EXPECT_EQ(g.themeNumber, 0);
    EXPECT_EQ(g.language, GlobalSettingsModel::generateDefaultValue().language);
    EXPECT_EQ(g.wpIndicatorColor, 4289319159u);
    EXPECT_EQ(g.wpIndicatorDarkModeColor, 4278947694u);
    EXPECT_EQ(g.dataBasePath, QString());
    EXPECT_EQ(g.logPath, QString());
    EXPECT_EQ(g.weighingLogPath, QString());
    EXPECT_EQ(g.maxLoggingAge, 2);
    EXPECT_EQ(g.maxLoggingFileWeight, 500);
    EXPECT_TRUE(g.showUnhandledErrors);
    EXPECT_EQ(g.loginTimestamp, GlobalSettingsModel::defaultValue().loginTimestamp);
    for (const auto *t : {&g.collectionsSyncTimestamp, &g.docsSyncTimestamp, &g.docsBaseSyncTimestamp,
                          &g.stockBalanceTimestamp, &g.boxesTimestamp})
        EXPECT_EQ(*t, never);
    for (const auto *t : {&g.harvLockDate, &g.imoveLockDate, &g.prodIncomeLockDate, &g.outcomeLockDate,
                          &g.docsBaseFullSyncTimestamp, &g.docsBaseHreestrSyncTimestamp,
                          &g.docsBaseHreestrReisSyncTimestamp, &g.docsBaseHreestrTicketSyncTimestamp,
                          &g.docsBaseDreestrSyncTimestamp, &g.docsBaseIreestrSyncTimestamp,
                          &g.docsBaseInmoveSyncTimestamp, &g.docsBaseProdIncomeSyncTimestamp,
                          &g.docsBaseOutcomeTaskSyncTimestamp, &g.docsBaseOutcomeSyncTimestamp,
                          &g.docsBaseVsdSyncTimestamp, &g.docsBaseHreestrBoxSyncTimestamp,
                          &g.docsBaseHreestrConGroupSyncTimestamp, &g.docsBaseProdincomeBoxSyncTimestamp,
                          &g.docsBaseInmoveBoxSyncTimestamp})
        EXPECT_FALSE(t->has_value());
    EXPECT_FALSE(g.userLastId);
    EXPECT_FALSE(g.userBeforeLastId);
    EXPECT_EQ(g.buildVersion, kAppBuildVersion.build);
    EXPECT_EQ(g.appMode, AppMode({AppModes::none}));
    EXPECT_FALSE(g.dataUpdateIsRequired);
    EXPECT_FALSE(g.debugMode);

    const auto &d = repo->docs();
    EXPECT_FALSE(d.isPpuTaskFieldCropCombine);   // the new-configuration default is true
    EXPECT_FALSE(d.isMainDriverTtn);
    EXPECT_FALSE(d.isOutcomeOverload);
    EXPECT_FALSE(d.isOutcomeMercury);
    EXPECT_FALSE(d.isOutcomePFReestrSenderSelectionEnabled);
    EXPECT_EQ(d.maxRowsPerPage, 0);
    EXPECT_TRUE(d.autoMaxRowsPerPage && d.hRLTablePerPageDisabled && d.iLTablePerPageDisabled
                && d.pILTablePerPageDisabled && d.oLTablePerPageDisabled && d.mouseScrollingPage
                && d.mouseBackButtonEnabled && d.ppuBoxRecalculate && d.ppuConGroupRecalculate
                && d.prodIncomeBoxRecalculate && d.baseDocChangeLogging);
    EXPECT_FALSE(d.hreestrPrintByDept || d.ppuAutomatTara || d.ppuTara);
    EXPECT_EQ(d.barCodeKeyboardReadingDelay, 300ms);
    EXPECT_EQ(d.mouseScrollingMinLengthFromTable, 1);
    EXPECT_EQ(d.mouseScrollingMinDurationFromTable, 350);
    EXPECT_EQ(d.maxChangeLoggingAge, 30);
    EXPECT_EQ(d.taraWarningAge, 10h);
    EXPECT_EQ(d.taraMaxAge, 12h);

    const auto &w = repo->weighing();
    EXPECT_EQ(w.connectionType, 0);
    EXPECT_EQ(w.netIP, QString());
    EXPECT_EQ(w.serialPortPath, QString());
    EXPECT_EQ(w.netPort, 80);
    EXPECT_EQ(w.serialPortBaudRate, 9600);
    EXPECT_EQ(w.platform, WeighingPlatform::digital);
    EXPECT_EQ(w.protocolId, WeighingSettingsModel::defaultValue().protocolId);
    EXPECT_EQ(w.protocolVersion, 0);
    const Options options = Options::parse(w.protocolOptions);
    EXPECT_EQ(options.responseTime, 100ms);
    EXPECT_EQ(options.readTimerTime, 1000ms);
    EXPECT_FALSE(options.adr || options.mainAdr || options.srcIndex);
    EXPECT_TRUE(w.manualHReestrReisInput && w.manualInmoveInput && w.manualProdincomeInput && w.manualOutcomeInput
                && w.manualTarringInput);

    const auto &c = repo->connection();
    EXPECT_EQ(c.domain, QStringLiteral("https://built-in.test"));
    EXPECT_EQ(c.receiveTimeout, 30);
    EXPECT_EQ(c.connectionTimeout, 5);
    EXPECT_EQ(c.sendTimeout, 5);
    EXPECT_EQ(c.collsSyncPeriodicity, Periodicity::hour3);
    EXPECT_EQ(c.docsLongtermSendPeriodicity, Periodicity::hour3);
    EXPECT_EQ(c.docsBaseSyncPeriodicity, Periodicity::min15);
    EXPECT_EQ(c.docsBaseFullSyncPeriodicity, Periodicity::daily);
    EXPECT_TRUE(c.docsBaseFullSyncLightMode);
    EXPECT_EQ(c.syncDelay, microseconds(300s));
    EXPECT_TRUE(c.syncDelayWhenDocumentIsOpen);
    EXPECT_FALSE(c.notifyError || c.unsafe || c.networkStatusNotification);

    const auto &r = repo->rfid();
    EXPECT_FALSE(r.enabled);
    EXPECT_EQ(r.host, QStringLiteral("localhost"));
    EXPECT_EQ(r.port, 9500);
    EXPECT_EQ(r.connectionTimeout, 3);
    EXPECT_EQ(r.receiveTimeout, 1);
}

TEST_F(SettingsFileTest, existingEmptyFile_readsBuildZeroAndTheWeighingLogKey)
{
    writeSettings("3", {{9, QStringLiteral("C:/w.log")}, {100, AppMode().toString()}});
    auto repo = openRepo();
    EXPECT_FALSE(repo->fileCreated());
    repo->reload();
    EXPECT_EQ(repo->global().buildVersion, 0);
    EXPECT_EQ(repo->global().weighingLogPath, QStringLiteral("C:/w.log"));
}

// Every key: the stored text loads into its field and is written back as the
// same text, in write order, and a second load gives the same sections.
TEST_F(SettingsFileTest, everyKey_writeThenReadGivesSameValues)
{
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        const auto samples = allSamples(variant);
        writeSettings("3", samples);
        auto repo = openRepo();
        repo->reload();
        for (const auto &row : settingsKeyTable()) {
            if (row.written()) {
                EXPECT_EQ(row.format(repo->sections()), samples.at(row.key)) << "key " << row.key << " " << row.field;
            }
        }

        repo->setRfid(repo->rfid());
        const auto entries = fileEntries();
        ASSERT_EQ(entries.size(), std::size_t(kWrittenKeys));
        std::size_t i = 0;
        for (const auto &row : settingsKeyTable()) {
            if (!row.written())
                continue;
            EXPECT_EQ(entries[i].first, row.key) << "write order at " << i;
            EXPECT_EQ(entries[i].second, samples.at(row.key)) << "key " << row.key;
            ++i;
        }

        auto again = openRepo();
        again->reload();
        EXPECT_EQ(again->sections(), repo->sections());
    }
}

// Any model written and loaded again comes back, but for the Part's known losses.
// A negative tare age is a number the program cannot use: it reads back as the default.
TEST_F(SettingsFileTest, modelRoundTrip_losesOnlyNegativeIdsUnsetDelaySubMillisAndUnusableNumbers)
{
    auto repo = openRepo();
    repo->reload();
    GlobalSettingsModel g = repo->global().copyWith({
        .zskId = 7,
        .harvLockDate = DateTime::fromParts(2024, 2, 29, 23, 59, 59, 999, 999),
        .userLastId = -1,
        .userBeforeLastId = 12,
        .dataBasePath = QStringLiteral("D:\\it's \"x\"\nnext"),
        .language = Languages::ru,
        .loginTimestamp = DateTime::fromParts(2024, 1, 2, 3, 4, 5, 6, 7, true),
        .appMode = AppMode({AppModes::ticketsOnServer}),
    });
    DocsSettingsModel d = repo->docs().copyWith({.barCodeKeyboardReadingDelay = microseconds(1234567),
                                                 .taraMaxAge = microseconds(-2500)});
    ConnectionSettingsModel c = repo->connection().copyWith({.syncDelay = std::nullopt});
    repo->setGlobal(g);
    repo->setDocs(d);
    repo->setConnection(c);

    auto again = openRepo();
    again->reload();
    g.presetNumber = 4;
    g.userLastId = std::nullopt;
    EXPECT_EQ(again->global(), g);
    d.barCodeKeyboardReadingDelay = 1234ms;
    d.taraMaxAge = DocsSettingsModel().taraMaxAge;
    EXPECT_EQ(again->docs(), d);
    c.syncDelay = microseconds(300s);
    EXPECT_EQ(again->connection(), c);
}

// A present value that does not parse fails the load for the strict keys and
// falls back for the others.
TEST_F(SettingsFileTest, badValues_failStrictKeysAndFallBackElsewhere)
{
    for (const auto &row : settingsKeyTable()) {
        if (!row.written() || row.form == SettingsKeyForm::boolean || row.form == SettingsKeyForm::text)
            continue;
        SCOPED_TRACE(row.key);
        auto samples = allSamples();
        samples[row.key] = QStringLiteral("x");
        writeSettings("3", samples);
        auto repo = openRepo();
        const bool strict = row.rule == SettingsKeyRule::strict || row.rule == SettingsKeyRule::empty
            || row.rule == SettingsKeyRule::required;
        if (strict) {
            EXPECT_THROW(repo->reload(), FormatException);
        } else {
            EXPECT_NO_THROW(repo->reload());
            // The fixed fallbacks: a text of the row, or the default in the key's form.
            if (row.fallbackKind == SettingsKeyFallback::text || row.fallbackKind == SettingsKeyFallback::modelDefault) {
                SettingsModel fallback = repo->sections();
                ASSERT_TRUE(row.assign(fallback, settingsKeyFallbackText(row, SettingsLoadContext{.fileVersion = 3})));
                EXPECT_EQ(row.format(repo->sections()), row.format(fallback));
            }
        }
    }
}

// A number the program cannot use reads as the field's default with a log
// line, also for a key whose unreadable text fails the load; numbers beyond
// what the page lets a person type are taken as they stand.
TEST_F(SettingsFileTest, numbersTheProgramCannotUse_readAsTheDefaultWithALogLine_othersAsTheyStand)
{
    auto samples = allSamples();
    const struct {
        int key;
        const char *text;
        std::function<bool(const SettingsModel &)> read;
        bool logged;
    } cases[] = {
        {16, "-80", [](const SettingsModel &m) { return m.weighing.netPort == 80; }, true},          // port
        {16, "70000", [](const SettingsModel &m) { return m.weighing.netPort == 80; }, true},
        {79, "-3", [](const SettingsModel &m) { return m.docs.maxChangeLoggingAge == 30; }, true},   // strict key
        {105, "-1", [](const SettingsModel &m) { return m.rfid.connectionTimeout == 3; }, true},     // strict key
        {104, "99999999999", [](const SettingsModel &m) { return m.rfid.port == 9500; }, true},     // beyond int
        {101, "-1000", [](const SettingsModel &m) { return m.docs.taraWarningAge == std::chrono::hours(10); }, true},
        {10, "168", [](const SettingsModel &m) { return m.global.sessionMaxLength == 168; }, false},
        {43, "5", [](const SettingsModel &m) { return m.global.themeNumber == 5; }, false},
        {79, "365", [](const SettingsModel &m) { return m.docs.maxChangeLoggingAge == 365; }, false},
        {83, "6000", [](const SettingsModel &m) { return m.docs.mouseScrollingMinDurationFromTable == 6000; }, false},
        {69, "10000", [](const SettingsModel &m) { return m.docs.maxRowsPerPage == 10000; }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " = " + c.text);
        auto values = samples;
        values[c.key] = QString::fromLatin1(c.text);
        writeSettings("3", values);
        auto repo = openRepo();
        LogCapture log;
        ASSERT_NO_THROW(repo->reload());
        EXPECT_TRUE(c.read(repo->sections()));
        EXPECT_EQ(log.has(QtWarningMsg, QStringLiteral("settings file: key %1 = %2 cannot be used, the default is taken")
                                            .arg(c.key)
                                            .arg(QLatin1String(c.text))),
                  c.logged);
    }
}

// A duration the reader takes, the writer writes and the reader takes back
// equal; what the writer could not give back is not read.
TEST(SettingsDurationTextTest, whatReads_writesAndReadsBackEqual)
{
    const qint64 widest = std::numeric_limits<qint64>::max();
    const struct {
        const char *text;
        std::optional<qint64> us;   // none: not read
    } cases[] = {
        {"0:05:00.000000", 300000000},
        {"999999999:60:00.0", qint64(1000000000) * 3600000000},   // minutes past 59
        {"0:999999999:999999999.5", (qint64(999999999) * 60 + 999999999) * 1000000 + 500000},
        {"2562047788:00:54.775807", widest},
        {"-2562047788:00:54.775808", std::numeric_limits<qint64>::min()},
        {"2562047788:00:54.775808", std::nullopt},   // one past the widest
        {"9999999999:00:00.0", std::nullopt},
        {"99999999999:00:00.0", std::nullopt},
        {"1:00:00", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<microseconds> read = parseSettingsDuration(QString::fromLatin1(c.text));
        ASSERT_EQ(read.has_value(), c.us.has_value());
        if (!read)
            continue;
        EXPECT_EQ(read->count(), *c.us);
        const QString written = settingsDurationText(read);
        EXPECT_EQ(parseSettingsDuration(written), read) << written.toStdString();
    }
    for (const qint64 us : {widest, widest - 1, std::numeric_limits<qint64>::min(), qint64(-1), qint64(0)}) {
        SCOPED_TRACE(us);
        EXPECT_EQ(parseSettingsDuration(settingsDurationText(microseconds(us))), microseconds(us));
    }
}

TEST_F(SettingsFileTest, emptyValues_fallBackForEmptyKeysAndFailStrictOnes)
{
    auto samples = allSamples();
    samples[0] = QString();
    samples[46] = QString();
    samples[24] = QString();
    writeSettings("3", samples);
    auto repo = openRepo();
    repo->reload();
    EXPECT_EQ(repo->global().zskId, -1);
    EXPECT_EQ(repo->global().language, GlobalSettingsModel::generateDefaultValue().language);
    EXPECT_EQ(repo->connection().domain, QStringLiteral("https://built-in.test"));

    samples[57] = QString();
    writeSettings("3", samples);
    EXPECT_THROW(openRepo()->reload(), FormatException);
}

TEST_F(SettingsFileTest, failedLoad_keepsTheFailingAndLaterSections)
{
    auto repo = openRepo();
    repo->reload();
    const SettingsModel before = repo->sections();
    auto samples = allSamples();
    samples[104] = QStringLiteral("not a port");   // RFID, loaded after global, docs, connection, weighing
    writeSettings("3", samples);
    EXPECT_THROW(repo->reload(), FormatException);
    EXPECT_EQ(repo->global().zskId, 1000);
    EXPECT_EQ(repo->rfid(), before.rfid);
}

TEST_F(SettingsFileTest, languageOutsideTheCodes_failsWithRangeError)
{
    auto samples = allSamples();
    samples[46] = QStringLiteral("2");
    writeSettings("3", samples);
    try {
        openRepo()->reload();
        ADD_FAILURE() << "loaded";
    } catch (const RangeError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("2 не входит в список элементов"));
    }
}

TEST_F(SettingsFileTest, readingStyles_followTheTable)
{
    const struct {
        int key;
        const char *stored;
        std::function<bool(const SettingsModel &)> check;
    } cases[] = {
        {18, "14400", [](const SettingsModel &m) { return m.weighing.serialPortBaudRate == 9600; }},
        {18, "19200", [](const SettingsModel &m) { return m.weighing.serialPortBaudRate == 19200; }},
        {19, "2", [](const SettingsModel &m) { return m.weighing.platform == WeighingPlatform::mechanical; }},
        {19, "x", [](const SettingsModel &m) { return m.weighing.platform == WeighingPlatform::digital; }},
        {14, "5", [](const SettingsModel &m) { return m.weighing.connectionType == 0; }},
        {36, "7", [](const SettingsModel &m) { return m.connection.collsSyncPeriodicity == Periodicity::manually; }},
        {36, "x", [](const SettingsModel &m) { return m.connection.collsSyncPeriodicity == Periodicity::hour3; }},
        {90, "-", [](const SettingsModel &m) { return m.connection.syncDelay == microseconds(300s); }},
        {90, "0:05:00", [](const SettingsModel &m) { return m.connection.syncDelay == microseconds(300s); }},
        {90, "1:02:03.5", [](const SettingsModel &m) { return m.connection.syncDelay == microseconds(3723500000); }},
        {80, "", [](const SettingsModel &m) { return !m.global.userLastId; }},
        {80, "x", [](const SettingsModel &m) { return !m.global.userLastId; }},
        {50, "TRUE", [](const SettingsModel &m) { return !m.global.zskBlocked; }},
        // A text that is no flag takes the missing key's value.
        {55, "", [](const SettingsModel &m) { return m.global.showUnhandledErrors; }},
        {55, "false", [](const SettingsModel &m) { return !m.global.showUnhandledErrors; }},
        {29, "-1", [](const SettingsModel &m) { return m.global.wpIndicatorColor == 0xFFFFFFFFu; }},
        {12, "2024-03-05T14:07:09.120+03:00",
         [](const SettingsModel &m) { return m.global.collectionsSyncTimestamp == DateTime::fromParts(2024, 3, 5, 11, 7, 9, 120, 0, true); }},
        {12, "yesterday", [](const SettingsModel &m) { return m.global.collectionsSyncTimestamp == DateTime::fromParts(1969, 1, 1); }},
        {51, "soon", [](const SettingsModel &m) { return !m.global.harvLockDate; }},
        {11, "never", [](const SettingsModel &m) { return m.global.loginTimestamp == GlobalSettingsModel::defaultValue().loginTimestamp; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " = " + c.stored);
        auto samples = allSamples();
        samples[c.key] = QString::fromUtf8(c.stored);
        writeSettings("3", samples);
        auto repo = openRepo();
        repo->reload();
        EXPECT_TRUE(c.check(repo->sections()));
    }
}

TEST_F(SettingsFileTest, valueThatIsNoText_countsAsMissing)
{
    QDir().mkpath(folder());
    // A hand-edited file: plain numbers, reals with a capital exponent among them.
    writeFileBytes(filePath(), encryptedFile("3", settingsBody({{100, AppMode().toString()}})
                                                      + QStringLiteral("0: 55\n104: 7\n7: 1E5\n8: -2.5E+3\n")));
    auto repo = openRepo();
    repo->reload();
    EXPECT_EQ(repo->global().zskId, -1);
    EXPECT_EQ(repo->rfid().port, 9500);
    EXPECT_EQ(repo->global().dataBasePath, QString());
    EXPECT_EQ(repo->global().logPath, QString());
}

TEST_F(SettingsFileTest, version2_readsAppModeFromKey95AndProtocolFromKeys97To99)
{
    auto samples = allSamples();
    samples.erase(100);
    samples[95] = QStringLiteral("3");
    samples[20] = QStringLiteral("1");
    writeSettings("2", samples);
    auto repo = openRepo();
    repo->reload();
    EXPECT_EQ(repo->global().appMode, AppMode({AppModes::mixedCargoShape}));
    EXPECT_EQ(repo->weighing().protocolId, 1097);
    EXPECT_EQ(repo->weighing().protocolVersion, 1099);
    EXPECT_EQ(repo->weighing().protocolOptions, samples[98]);

    // The next write converts the file to version 3 with every current key.
    repo->setDocs(repo->docs());
    EXPECT_TRUE(readFileBytes(filePath()).startsWith("3\r\n"));
    EXPECT_EQ(fileEntries().size(), std::size_t(kWrittenKeys));
    auto again = openRepo();
    again->reload();
    EXPECT_EQ(again->sections(), repo->sections());
}

TEST_F(SettingsFileTest, version1_readsAppModeAndProtocolFromLegacyKeys)
{
    auto samples = allSamples();
    samples.erase(100);
    samples[95] = QStringLiteral("9");   // no mode with that code: none
    samples[20] = QStringLiteral("1");   // old index 1: the protocol with id 5
    samples[21] = QStringLiteral("250");
    samples[22] = QStringLiteral("17");
    writeSettings("1", samples);
    auto repo = openRepo();
    repo->reload();
    EXPECT_EQ(repo->global().appMode, AppMode({AppModes::none}));
    EXPECT_EQ(repo->weighing().protocolId, 5);
    EXPECT_EQ(repo->weighing().protocolVersion, 0);
    const Options options = Options::parse(repo->weighing().protocolOptions);
    EXPECT_EQ(options.responseTime, 250ms);
    EXPECT_EQ(repo->weighing().protocolOptions,
              WeigherRDeviceProtocol::fromId(5)->fromOldOptions(17, false, false, std::nullopt, 250).toString());

    samples[20] = QStringLiteral("8");   // outside the old list: the default protocol
    writeSettings("1", samples);
    repo = openRepo();
    repo->reload();
    EXPECT_EQ(repo->weighing().protocolId, WeighingSettingsModel::defaultValue().protocolId);
    EXPECT_EQ(repo->weighing().protocolOptions, Options().toString());
}

// The settings reader's column of the damaged-content table.
// Damaged content reads as an empty file, whatever version its first line
// names; the reader leaves the file as it is, and the first write keeps a
// copy of it beside it before it writes the settings in its place. An empty
// file is no damage, and is said as empty when it was there before the run.
TEST_F(SettingsFileTest, damagedContent_readsAsMissingKeys_andIsKeptBesideTheFileBeforeTheFirstWrite)
{
    const QByteArray good = settingsTestCipher()->encrypt(settingsBody({{0, QStringLiteral("5")}}));
    const QByteArray whole = encryptedFile("3", settingsBody(allSamples()));
    const auto otherKey = SettingsCipher({QByteArray(32, 'z'), QByteArray(16, 0)});
    QByteArray noise(300, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 256);
    const struct {
        const char *name;
        QByteArray content;
        bool damaged;
    } cases[] = {
        {"empty file", QByteArray(), false},
        {"only a comment", QByteArrayLiteral("# nothing yet\n"), false},
        {"version 3, an empty body", encryptedFile("3", QString()), false},
        {"plain text that is not YAML", QByteArrayLiteral("0: 'open\n  - ]"), true},
        {"plain body that is not a mapping", QByteArrayLiteral("- 1\n- 2\n"), true},
        {"plain scalar", QByteArrayLiteral("hello"), true},
        {"bytes of no text", noise, true},
        {"version 2, invalid Base64", QByteArrayLiteral("2\r\n@@@@"), true},
        {"version 2, line end after the Base64", "2\r\n" + good + "\r\n", true},
        {"version 1, another key", "1\r\n" + otherKey.encrypt(settingsBody({{0, QStringLiteral("5")}})), true},
        {"version 2, encrypted body not a mapping", "2\r\n" + settingsTestCipher()->encrypt(QStringLiteral("[1, 2]")),
         true},
        {"version 3, bad padding", "3\r\n" + QByteArray(32, 'A').toBase64(), true},
        {"version 3, another key", "3\r\n" + otherKey.encrypt(settingsBody({{0, QStringLiteral("5")}})), true},
        {"version 3, cut in the middle", whole.left(whole.size() / 2), true},
        {"version 3, only the first line", QByteArrayLiteral("3\r\n"), true},
        {"version 17, of a later build", encryptedFile("17", settingsBody(allSamples())), true},
    };
    const auto copies = [&] {
        return QDir(folder()).entryList({QStringLiteral("2_settings_4.yaml.damaged-*")}, QDir::Files, QDir::Name);
    };
    const auto clock = std::make_shared<FakeClock>(DateTime::fromParts(2026, 12, 27, 10, 5, 9));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(folder());
        for (const QString &kept : copies())
            QFile::remove(folder() + QLatin1Char('/') + kept);
        writeFileBytes(filePath(), c.content);
        auto repo = std::make_unique<SettingsRepositoryYamlImpl>(settingsTestCipher(), folder(),
                                                                 std::make_shared<AtomicFileWriter>(), clock);
        repo->init(4);
        ASSERT_NO_THROW(repo->reload());
        EXPECT_EQ(repo->global().zskId, -1);
        EXPECT_EQ(repo->global().appMode, AppMode({AppModes::none}));
        EXPECT_EQ(repo->rfid().port, 9500);
        EXPECT_EQ(readFileBytes(filePath()), c.content) << "a reader never rewrites";
        const QString whole = QDir::toNativeSeparators(QFileInfo(filePath()).absoluteFilePath());
        EXPECT_EQ(repo->damagedFile(),
                  c.damaged ? std::optional(DamagedSettingsFile{whole, {}, {}}) : std::optional<DamagedSettingsFile>());
        EXPECT_EQ(repo->emptyFile(), c.damaged ? std::optional<QString>() : std::optional(whole));
        // The early reader of the start takes it the same way.
        SysSettingsRepositoryYamlImpl early(settingsTestCipher(), folder());
        ASSERT_NO_THROW(early.init(4));
        EXPECT_EQ(early.themeNumber(), 0);
        EXPECT_EQ(early.appMode(), AppMode({AppModes::none}));

        GlobalSettingsModel global = repo->global();
        global.zskId = 3;
        repo->setGlobal(global);
        global.zskId = 4;
        repo->setGlobal(global);
        if (!c.damaged) {
            EXPECT_TRUE(copies().isEmpty()) << copies().join(u' ').toStdString();
            continue;
        }
        ASSERT_EQ(copies(), QStringList{QStringLiteral("2_settings_4.yaml.damaged-20261227-100509")})
            << "one copy, before the first write";
        const QString copy = folder() + QStringLiteral("/2_settings_4.yaml.damaged-20261227-100509");
        EXPECT_EQ(readFileBytes(copy), c.content);
        EXPECT_EQ(repo->damagedFile(), std::optional(DamagedSettingsFile{
                                           whole, QDir::toNativeSeparators(QFileInfo(copy).absoluteFilePath()), {}}));
        EXPECT_TRUE(readFileBytes(filePath()).startsWith("3\r\n")) << "the settings are written in its place";
    }
}

// A file this build wrote holds every key this build writes: one that stops
// short of them, before or after the application modes, is damaged as other
// damage is: nothing of it is taken, the start goes on from the defaults
// without a failure, the early reader too, and the first write keeps the file
// beside itself. A file of an older build lacks the keys of newer builds by
// right: those start from their defaults and every other key is read; the
// application modes every file of its version holds it cannot lack.
TEST_F(SettingsFileTest, aFileOfThisBuildLackingAKey_isDamaged_whileAnOlderBuildsFileMayLackNewerKeys)
{
    std::vector<int> order;   // the written keys in write order
    for (const auto &row : settingsKeyTable()) {
        if (row.written())
            order.push_back(row.key);
    }
    const auto at = std::find(order.begin(), order.end(), 100);
    ASSERT_NE(at, order.end());
    ASSERT_NE(at + 1, order.end());
    const int afterModes = *(at + 1);
    const int thisBuild = kAppBuildVersion.build;
    const struct {
        const char *name;
        int build;
        std::set<int> left;   // the keys the file lacks
        bool damaged;
    } cases[] = {
        {"this build, whole", thisBuild, {}, false},
        {"this build, cut before the application modes", thisBuild, {100}, true},
        {"this build, cut right after the application modes", thisBuild, {}, true},
        {"this build, without the scale's address", thisBuild, {14, 15, 16, 97, 98}, true},
        {"this build, without its last key", thisBuild, {order.back()}, true},
        {"an older build, without the application modes", thisBuild - 1, {100}, true},
        {"an older build, without the keys of newer builds", thisBuild - 1, {120, 121, 122, 123, 124, 125, 126, 127, 128}, false},
        // Build 121 wrote every key but the server clock's lead (124), build
        // 122 every key but the steady clock's reading (125) and the names of
        // the lists a failed reference load did not receive (126), build 123
        // every key but the start of the computer that reading counts from
        // (127) and the kinds a failed document download did not receive
        // (128): a key added since needs a build of its own, or those builds'
        // files of the field would read as damaged ones of this build.
        {"build 121's own file, without the keys added after it", 121, {124, 125, 126, 127, 128}, false},
        {"build 122's own file, without the keys added after it", 122, {125, 126, 127, 128}, false},
        {"build 123's own file, without the keys added after it", 123, {127, 128}, false},
    };
    const auto clock = std::make_shared<FakeClock>(DateTime::fromParts(2026, 12, 27, 10, 5, 9));
    const QString whole = QDir::toNativeSeparators(QFileInfo(filePath()).absoluteFilePath());
    writeSettings("3", {});
    const SettingsModel blank = [&] {
        auto empty = openRepo();
        empty->reload();
        SettingsModel sections = empty->sections();
        // But the language: a damaged file is a site's, whose language is Russian.
        sections.global.language = Languages::ru;
        return sections;
    }();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        std::map<int, QString> samples = allSamples();
        samples[56] = QString::number(c.build);
        samples[43] = QStringLiteral("1");
        // The body in the writer's order; a cut leaves out every key from its place on.
        const bool cut = std::string_view(c.name).find("cut") != std::string_view::npos;
        const int from = c.left.empty() ? afterModes : *c.left.begin();
        QString body;
        bool stopped = false;
        for (const int key : order) {
            stopped = stopped || (cut && key == from);
            if (!stopped && c.left.count(key) == 0)
                body += settingsBody({{key, samples.at(key)}});
        }
        const QByteArray content = encryptedFile("3", body);
        writeFileBytes(filePath(), content);
        SettingsRepositoryYamlImpl repo(settingsTestCipher(), folder(), std::make_shared<AtomicFileWriter>(), clock);
        repo.init(4);
        ASSERT_NO_THROW(repo.reload());
        SysSettingsRepositoryYamlImpl early(settingsTestCipher(), folder());
        ASSERT_NO_THROW(early.init(4));
        if (c.damaged) {
            EXPECT_EQ(repo.damagedFile(), std::optional(DamagedSettingsFile{whole, {}, {}}));
            EXPECT_EQ(repo.global().zskId, -1) << "nothing of it is taken";
            EXPECT_EQ(writeSettingsBody(repo.sections()), writeSettingsBody(blank))
                << "every key as an empty file gives it";
            EXPECT_EQ(early.themeNumber(), 0);
            EXPECT_EQ(early.appMode(), AppMode({AppModes::none}));
            repo.setDocs(repo.docs());
            const QString copy = folder() + QStringLiteral("/2_settings_4.yaml.damaged-20261227-100509");
            EXPECT_EQ(readFileBytes(copy), content) << "kept beside itself before the first write";
        } else {
            EXPECT_FALSE(repo.damagedFile());
            EXPECT_EQ(repo.global().zskId, samples.at(0).toLongLong());
            EXPECT_EQ(repo.global().buildVersion, c.build);
            EXPECT_EQ(repo.weighing().netIP, samples.at(15));
            EXPECT_EQ(early.themeNumber(), samples.at(43).toInt());
            EXPECT_EQ(early.appMode(), AppMode({AppModes::conGroups, AppModes::mixedCargoShape}));
            for (const int key : c.left) {
                const SettingsKeyRow &row = *findSettingsKey(key);
                SettingsModel fallback = repo.sections();
                ASSERT_TRUE(row.assign(fallback, settingsKeyFallbackText(row, SettingsLoadContext{.fileVersion = 3})));
                EXPECT_EQ(row.format(repo.sections()), row.format(fallback)) << "key " << key << " at its default";
            }
        }
    }
}

// Values of the wrong type (a list where a number is, a text where a flag
// is, a number left unquoted) start from their defaults and are named; every
// key that reads keeps its value, and the first write keeps the file beside
// itself before it writes the settings in its place.
TEST_F(SettingsFileTest, keysThatDoNotRead_startFromTheirDefaults_areNamed_andTheOthersKeepTheirValues)
{
    std::map<int, QString> samples = allSamples();
    const struct {
        int key;
        const char *stored;   // as it stands in the YAML text
    } bad[] = {
        {1, "[12, 13]"},                 // wpId: a list
        {7, "{path: x.sqlite}"},         // dataBasePath: a mapping
        {55, "'yes'"},                   // showUnhandledErrors: a text that is no flag
        {47, "5"},                       // maxLoggingAge: a plain number, no text
        {36, "'often'"},                 // a periodicity that is no number
        {80, "'Иванов'"},                // userLastId: a text that is no number
        {81, "'7x'"},                    // userBeforeLastId: a number and more
    };
    QString body;
    for (const auto &[key, text] : samples) {
        const auto it = std::find_if(std::begin(bad), std::end(bad), [key = key](const auto &b) { return b.key == key; });
        body += it == std::end(bad) ? settingsBody({{key, text}})
                                    : QStringLiteral("%1: %2\n").arg(key).arg(QLatin1String(it->stored));
    }
    const QByteArray content = encryptedFile("3", body);
    auto expected = openRepo();
    expected->reload();   // a new file: the defaults
    const SettingsModel defaults = expected->sections();
    writeSettings("3", samples);
    const SettingsModel good = [&] {
        auto before = openRepo();
        before->reload();   // every sample
        return before->sections();
    }();
    writeFileBytes(filePath(), content);

    const auto clock = std::make_shared<FakeClock>(DateTime::fromParts(2026, 12, 27, 10, 5, 9));
    SettingsRepositoryYamlImpl repo(settingsTestCipher(), folder(), std::make_shared<AtomicFileWriter>(), clock);
    repo.init(4);
    ASSERT_NO_THROW(repo.reload());
    SettingsModel wanted = good;
    wanted.global.wpId = defaults.global.wpId;
    wanted.global.dataBasePath = defaults.global.dataBasePath;
    wanted.global.showUnhandledErrors = defaults.global.showUnhandledErrors;
    wanted.global.maxLoggingAge = defaults.global.maxLoggingAge;
    wanted.connection.collsSyncPeriodicity = defaults.connection.collsSyncPeriodicity;
    wanted.global.userLastId = defaults.global.userLastId;
    wanted.global.userBeforeLastId = defaults.global.userBeforeLastId;
    // Key by key, in the file's text form.
    EXPECT_EQ(writeSettingsBody(repo.sections()), writeSettingsBody(wanted));
    EXPECT_EQ(repo.global().wpId, -1);
    const QString whole = QDir::toNativeSeparators(QFileInfo(filePath()).absoluteFilePath());
    const QList<DamagedSettingsFile::Key> named = {{1, QStringLiteral("wpId")},
                                                   {7, QStringLiteral("dataBasePath")},
                                                   {36, QStringLiteral("collsSyncPeriodicity")},
                                                   {47, QStringLiteral("maxLoggingAge")},
                                                   {55, QStringLiteral("showUnhandledErrors")},
                                                   {80, QStringLiteral("userLastId")},
                                                   {81, QStringLiteral("userBeforeLastId")}};
    EXPECT_EQ(repo.damagedFile(), std::optional(DamagedSettingsFile{whole, {}, named}));
    EXPECT_FALSE(repo.emptyFile());

    repo.setDocs(repo.docs());
    const QString copy = folder() + QStringLiteral("/2_settings_4.yaml.damaged-20261227-100509");
    EXPECT_EQ(readFileBytes(copy), content) << "the file as it was, beside itself";
    ASSERT_TRUE(repo.damagedFile());
    EXPECT_EQ(repo.damagedFile()->keys, named);
    auto again = openRepo();
    again->reload();
    EXPECT_EQ(writeSettingsBody(again->sections()), writeSettingsBody(wanted)) << "what read is written back as it was";
    EXPECT_FALSE(again->damagedFile());
}

// A settings file that is there but cannot be read or written as a file is
// said with its whole path; the settings start from their defaults, and
// what could not be read is never written over. Each case fails for root too.
TEST_F(SettingsFileTest, aFileThatCannotBeReadOrWritten_isSaid_andWhatDidNotReadIsNotWrittenOver)
{
    using Problem = SettingsFileAccess::Problem;
    const QString whole = QDir::toNativeSeparators(QFileInfo(filePath()).absoluteFilePath());
    const struct {
        const char *name;
        std::function<void()> make;
        std::shared_ptr<const FileWriter> writer;
        std::optional<SettingsFileAccess> said;   // after the load and one write
    } cases[] = {
        {"a folder in its place",
         [&] {
             QDir().mkpath(filePath());
             writeFileBytes(filePath() + QStringLiteral("/kept.txt"), "kept");
         },
         std::make_shared<AtomicFileWriter>(), SettingsFileAccess{whole, Problem::folder, false, {}}},
        {"a link to itself", [&] { ASSERT_EQ(::symlink(qPrintable(filePath()), qPrintable(filePath())), 0); },
         std::make_shared<AtomicFileWriter>(), SettingsFileAccess{whole, Problem::notAFile, false, {}}},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(qPrintable(filePath()), 0600), 0); }, std::make_shared<AtomicFileWriter>(),
         SettingsFileAccess{whole, Problem::notAFile, false, {}}},
        {"a file whose write fails", [&] { writeSettings("3", allSamples()); },
         std::make_shared<test::HalfWayFailingWriter>(),
         SettingsFileAccess{whole, Problem::writeFailed, true, QStringLiteral("Диск заполнен.")}},
        {"a file that reads and writes", [&] { writeSettings("3", allSamples()); }, std::make_shared<AtomicFileWriter>(),
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        ASSERT_NO_FATAL_FAILURE(c.make());
        const QStringList before = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        auto repo = openRepo(c.writer);
        ASSERT_NO_THROW(repo->reload());
        if (!c.said || c.said->readable)
            EXPECT_EQ(repo->rfid().port, 1104) << "what read is taken";
        else
            EXPECT_EQ(repo->rfid().port, 9500) << "the defaults";
        EXPECT_FALSE(repo->damagedFile());
        EXPECT_FALSE(repo->emptyFile());
        repo->setRfid(repo->rfid().copyWith({.port = 1}));
        EXPECT_EQ(repo->fileAccess(), c.said);
        EXPECT_EQ(repo->rfid().port, 1) << "memory keeps the new values";
        EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before)
            << "no copy, no stray file";
        if (c.said && !c.said->readable) {
            const QFileInfo info(filePath());
            EXPECT_FALSE(info.isFile() && !info.isSymLink()) << "not replaced by a file";
        }
    }
    QDir(folder()).removeRecursively();
}

// Once the start is over, a change the file does not take is refused to its
// caller with the file and the reason, and the program goes on with what the
// file holds, as the next start will.
TEST_F(SettingsFileTest, afterTheStart_aFailedWriteIsThrownAndMemoryKeepsWhatTheFileHolds)
{
    writeSettings("3", allSamples());
    auto repo = openRepo(std::make_shared<test::HalfWayFailingWriter>());
    repo->reload();
    ASSERT_EQ(repo->rfid().port, 1104);
    repo->reportWriteFailures();
    const QString whole = QDir::toNativeSeparators(QFileInfo(filePath()).absoluteFilePath());
    try {
        repo->setRfid(repo->rfid().copyWith({.port = 1}));
        ADD_FAILURE() << "the failed write was not told";
    } catch (const SettingsWriteError &e) {
        EXPECT_EQ(e.file(), whole);
        EXPECT_EQ(e.reason(), QStringLiteral("Диск заполнен."));
        EXPECT_EQ(e.message(), QStringLiteral("Настройки не сохранены: Диск заполнен (%1)").arg(whole));
    }
    EXPECT_EQ(repo->rfid().port, 1104) << "memory keeps what the file holds";
    auto again = openRepo();
    again->reload();
    EXPECT_EQ(again->rfid().port, 1104);
    // A write that goes through is kept, and is what a later failure goes back to.
    auto writing = openRepo();
    writing->reload();
    writing->reportWriteFailures();
    writing->setRfid(writing->rfid().copyWith({.port = 2}));
    auto third = openRepo();
    third->reload();
    EXPECT_EQ(third->rfid().port, 2);
}

// Root reads and writes every file, so this runs as another user only.
TEST_F(SettingsFileTest, aFileThisUserMayNotReadOrWrite_isSaidAsNoRight)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may read and write every file";
    using Problem = SettingsFileAccess::Problem;
    const QString whole = QDir::toNativeSeparators(QFileInfo(filePath()).absoluteFilePath());
    const struct {
        QFileDevice::Permissions permissions;
        SettingsFileAccess said;
    } cases[] = {
        {QFileDevice::WriteOwner, {whole, Problem::noPermission, false, {}}},
        {QFileDevice::ReadOwner, {whole, Problem::noPermission, true, {}}},
    };
    for (const auto &c : cases) {
        writeSettings("3", allSamples());
        ASSERT_TRUE(QFile::setPermissions(filePath(), c.permissions));
        auto repo = openRepo();
        ASSERT_NO_THROW(repo->reload());
        EXPECT_EQ(repo->fileAccess(), std::optional(c.said));
        ASSERT_TRUE(QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
}

TEST_F(SettingsFileTest, failureInTheMiddleOfAWrite_leavesTheOldFileReadable)
{
    writeSettings("3", allSamples());
    const QByteArray before = readFileBytes(filePath());
    auto repo = openRepo(std::make_shared<test::HalfWayFailingWriter>());
    repo->reload();
    repo->setRfid(repo->rfid().copyWith({.port = 1}));
    EXPECT_EQ(repo->rfid().port, 1);   // memory keeps the new values
    EXPECT_EQ(readFileBytes(filePath()), before);

    auto reader = openRepo();
    reader->reload();
    EXPECT_EQ(reader->rfid().port, 1104);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 1);
}

#ifndef _WIN32   // killed by a signal
// The real writer, in a process killed at some moment of a run of writes.
// The child is a fresh run of this test program, so the folder and the moment
// of the kill travel in its environment.
TEST_F(SettingsFileTest, processKilledWhileWriting_leavesAWholeReadableFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeSettings("3", allSamples());
    // The child runs this body again up to its statement: it keeps the parent's folder.
    if (qEnvironmentVariableIsEmpty("VELLMORA_TEST_SETTINGS_DIR"))
        qputenv("VELLMORA_TEST_SETTINGS_DIR", folder().toLocal8Bit());
    bool written = false;
    for (const int killAfterMs : {5, 23, 41, 67, 150}) {
        SCOPED_TRACE(killAfterMs);
        qputenv("VELLMORA_TEST_KILL_MS", QByteArray::number(killAfterMs));
        EXPECT_EXIT(
            {
                const QString parentFolder = QString::fromLocal8Bit(qgetenv("VELLMORA_TEST_SETTINGS_DIR"));
                // The child's own fresh folder would outlive the kill.
                if (parentFolder != folder())
                    QDir(dirPath()).removeRecursively();
                SettingsRepositoryYamlImpl repo(settingsTestCipher(), parentFolder);
                repo.init(4);
                repo.reload();
                const int delay = qgetenv("VELLMORA_TEST_KILL_MS").toInt();
                std::thread([delay] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    std::raise(SIGKILL);
                }).detach();
                for (int i = 0;; ++i)
                    repo.setRfid(repo.rfid().copyWith({.port = 2000 + i % 1000}));
            },
            testing::KilledBySignal(SIGKILL), "");
        auto reader = openRepo();
        ASSERT_NO_THROW(reader->reload());
        const int port = reader->rfid().port;
        EXPECT_TRUE(port == 1104 || (port >= 2000 && port < 3000)) << port;
        written = written || port != 1104;
        EXPECT_EQ(fileEntries().size(), std::size_t(kWrittenKeys));
        EXPECT_EQ(reader->global().zskId, 1000);
    }
    EXPECT_TRUE(written) << "the killed writers must have replaced the file at least once";
    qunsetenv("VELLMORA_TEST_SETTINGS_DIR");
    qunsetenv("VELLMORA_TEST_KILL_MS");
}
#endif

TEST_F(SettingsFileTest, deletedFolder_isCreatedAgainByTheNextWrite_andMarksTheFileNew)
{
    auto repo = openRepo();
    repo->reload();
    repo->setDocs(repo->docs());
    EXPECT_FALSE(repo->fileCreated());
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    repo->setDocs(repo->docs());
    EXPECT_TRUE(QFile::exists(filePath()));
    EXPECT_TRUE(repo->fileCreated());
    EXPECT_EQ(fileEntries().size(), std::size_t(kWrittenKeys));
}

TEST_F(SettingsFileTest, databaseMissing_isDecidedOnceOnTheFirstLoad)
{
    auto samples = allSamples();
    samples[7] = path(QStringLiteral("gone.sqlite"));
    writeSettings("3", samples);
    auto repo = openRepo();
    EXPECT_FALSE(repo->databaseMissing());
    repo->reload();
    EXPECT_EQ(repo->databaseMissing(), true);
    repo->clearDatabaseMissing();
    EXPECT_FALSE(repo->databaseMissing());

    EXPECT_FALSE(repo->emptyDatabase());

    // A file of no bytes is no database: taken as missing, and said.
    writeFileBytes(path(QStringLiteral("empty.sqlite")), QByteArray());
    samples[7] = path(QStringLiteral("empty.sqlite"));
    writeSettings("3", samples);
    auto empty = openRepo();
    empty->reload();
    EXPECT_EQ(empty->databaseMissing(), true);
    EXPECT_EQ(empty->emptyDatabase(),
              std::optional(QDir::toNativeSeparators(QFileInfo(path(QStringLiteral("empty.sqlite"))).absoluteFilePath())));

    writeFileBytes(path(QStringLiteral("here.sqlite")), "x");
    samples[7] = path(QStringLiteral("here.sqlite"));
    writeSettings("3", samples);
    auto other = openRepo();
    other->reload();
    EXPECT_EQ(other->databaseMissing(), false);
    EXPECT_FALSE(other->emptyDatabase());
    writeSettings("3", allSamples());
    other->reload();
    EXPECT_EQ(other->databaseMissing(), false) << "later loads leave it";
}

TEST_F(SettingsFileTest, earlyReader_takesThemeAndModesWithoutCreatingTheFile)
{
    SysSettingsRepositoryYamlImpl none(settingsTestCipher(), folder());
    none.init(4);
    EXPECT_EQ(none.themeNumber(), 0);
    EXPECT_EQ(none.appMode(), AppMode());
    EXPECT_FALSE(QFile::exists(filePath()));

    writeSettings("3", {{43, QStringLiteral("1")}, {100, AppMode({AppModes::conGroups}).toString()}});
    SysSettingsRepositoryYamlImpl v3(settingsTestCipher(), folder());
    v3.init(4);
    EXPECT_EQ(v3.themeNumber(), 1);
    EXPECT_EQ(v3.appMode(), AppMode({AppModes::conGroups}));

    writeSettings("2", {{43, QString()}, {95, QStringLiteral("2")}});
    SysSettingsRepositoryYamlImpl v2(settingsTestCipher(), folder());
    v2.init(4);
    EXPECT_EQ(v2.themeNumber(), 0);
    EXPECT_EQ(v2.appMode(), AppMode({AppModes::ticketsOnServer}));

    writeSettings("3", {{43, QStringLiteral("x")}, {100, AppMode().toString()}});
    SysSettingsRepositoryYamlImpl failing(settingsTestCipher(), folder());
    EXPECT_THROW(failing.init(4), FormatException);

    // A file of version 3 without the modes every such file holds is damaged:
    // nothing of it is taken.
    writeSettings("3", {{43, QStringLiteral("2")}});
    SysSettingsRepositoryYamlImpl damaged(settingsTestCipher(), folder());
    ASSERT_NO_THROW(damaged.init(4));
    EXPECT_EQ(damaged.themeNumber(), 0);
    EXPECT_EQ(damaged.appMode(), AppMode({AppModes::none}));
}

} // namespace
} // namespace vm::test
