/*
 * Checks the settings export: the text it writes, what loading gives back, and which damage
 * refuses the file or only falls back to a default. Most tests export sampleModel(), change some
 * of the text and load it again. load() also takes the current global settings, since the file
 * does not carry the fields that belong to the preset itself. For the ranged numbers the tests
 * expand the settings field tables through macros, so a new ranged field is covered without being
 * listed here. Random damage and a folder that does not exist close the set.
 */
#include "data/repository/settings/settings_export_file.h"
#include "domain/enums/range_error.h"

#include "fuzz.h"
#include "log_capture.h"
#include "settings_test_support.h"
#include "temp_dir.h"
#include "utils/exceptions.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <limits>

namespace vm::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

// Other tests search the exported text for these values literally, such as "netPort: 4001" or
// "syncDelay: 2". A value changed here has to be changed there too, because a replacement that
// finds nothing leaves the text as it was.
SettingsModel sampleModel()
{
    SettingsModel m = SettingsModel::defaultSettings();
    // The colour is 4279312947 in decimal, as the file shows it. The path has both an apostrophe
    // and backslashes, which forces double quotes and doubled backslashes in the output.
    m.global = m.global.copyWith({.wpIndicatorColor = 0xFF112233u, .dataBasePath = QStringLiteral("C:\\it's\\db.sqlite"),
                                  .logPath = QStringLiteral("l.log"), .weighingLogPath = QStringLiteral("w.log"),
                                  .maxLoggingAge = 9, .maxLoggingFileWeight = 77, .sessionMaxLength = 3,
                                  .themeNumber = 2, .language = Languages::ru, .showUnhandledErrors = false});
    // The 150999 microseconds hold a part below a millisecond, so the file gets 150. Five hours
    // are written as 18000000 milliseconds.
    m.docs = m.docs.copyWith({.isMainDriverTtn = true, .maxRowsPerPage = 25,
                              .barCodeKeyboardReadingDelay = microseconds(150999), .taraMaxAge = 5h,
                              .ppuTara = true});
    m.weighing = m.weighing.copyWith({.connectionType = 1, .netIP = QStringLiteral("10.0.0.5"), .netPort = 4001,
                                      .serialPortBaudRate = 19200, .platform = WeighingPlatform::mechanical,
                                      .protocolId = 7, .protocolOptions = QStringLiteral("{\"adr\":\"01\"}"),
                                      .manualTarringInput = false});
    m.rfid = m.rfid.copyWith({.enabled = true, .host = QStringLiteral("rfid.local"), .port = 9600});
    // The time-out of 0 is a valid value and must not be taken for an absent one. The delay of 125
    // seconds is no whole number of minutes and is written as 2.
    m.connection = m.connection.copyWith({.domain = QStringLiteral("https://srv.test"), .receiveTimeout = 0,
                                          .collsSyncPeriodicity = Periodicity::sec30,
                                          .syncDelay = microseconds(125s), .unsafe = true});
    return m;
}

class SettingsExportTest : public TempDirTest {
protected:
    SettingsExportFileYaml file;
    QString exportPath() const { return path(QStringLiteral("settings.yaml")); }
};

TEST_F(SettingsExportTest, writesFiveSectionsInOrderWithPlainNumbersAndQuotedTexts)
{
    const QString text = SettingsExportFileYaml::text(sampleModel());
    // Fixes the order of the global fields and the space after each section's colon. Enumerations
    // appear as numbers, here language 1.
    EXPECT_TRUE(text.startsWith(QStringLiteral("global: \n"
                                               "  wpIndicatorColor: 4279312947\n"
                                               "  wpIndicatorDarkModeColor: 4278947694\n"
                                               "  dataBasePath: \"C:\\\\it's\\\\db.sqlite\"\n"
                                               "  logPath: 'l.log'\n"
                                               "  weighingLogPath: 'w.log'\n"
                                               "  maxLoggingAge: 9\n"
                                               "  maxLoggingFileWeight: 77\n"
                                               "  sessionMaxLength: 3\n"
                                               "  themeNumber: 2\n"
                                               "  language: 1\n"
                                               "  showUnhandledErrors: false\n"
                                               "docs: \n"
                                               "  isPpuTaskFieldCropCombine: true\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  barCodeKeyboardReadingDelay: 150\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nweighing: \n  connectionType: 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  serialPortBaudRate: 19200\n  platform: 0\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nrfid: \n  enabled: true\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nconnection: \n  domain: 'https://srv.test'\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  collsSyncPeriodicity: 6\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  syncDelay: 2\n")));
    // The closing line is checked because a field added after notifyError would change the end of
    // the file.
    EXPECT_TRUE(text.endsWith(QStringLiteral("  notifyError: true\n")));
    // None of these may appear in the file: on loading, such fields are kept from the current
    // settings. "Timestamp" covers every name that contains it.
    EXPECT_FALSE(text.contains(QStringLiteral("zskId")));
    EXPECT_FALSE(text.contains(QStringLiteral("Timestamp")));
    EXPECT_FALSE(text.contains(QStringLiteral("buildVersion")));
    EXPECT_FALSE(text.contains(QStringLiteral("appMode")));
}

TEST_F(SettingsExportTest, saveThenLoad_givesBackEveryExportedField_andKeepsThePresetsOwn)
{
    const SettingsModel written = sampleModel();
    ASSERT_TRUE(file.save(exportPath(), written));

    // These fields are not in the file and are given distinct values, so a load that reset one of
    // them or took it from the written model would show.
    GlobalSettingsModel current = GlobalSettingsModel::defaultValue().copyWith(
        {.presetNumber = 3, .zskId = 11, .zskBlocked = true, .wpId = 12, .userId = 13, .userLastId = 14,
         .docsBaseSyncTimestamp = DateTime::fromParts(2024, 5, 6), .buildVersion = 120, .debugMode = true,
         .appMode = AppMode({AppModes::conGroups})});
    const SettingsModel read = file.load(exportPath(), current);

    SettingsModel expected = written;
    // Starts from the current settings and takes over just the exported global fields. A further
    // exported field has to be added here as well, or the comparison fails.
    expected.global = current.copyWith({.wpIndicatorColor = written.global.wpIndicatorColor,
                                        .wpIndicatorDarkModeColor = written.global.wpIndicatorDarkModeColor,
                                        .dataBasePath = written.global.dataBasePath,
                                        .logPath = written.global.logPath,
                                        .weighingLogPath = written.global.weighingLogPath,
                                        .maxLoggingAge = written.global.maxLoggingAge,
                                        .maxLoggingFileWeight = written.global.maxLoggingFileWeight,
                                        .sessionMaxLength = written.global.sessionMaxLength,
                                        .themeNumber = written.global.themeNumber,
                                        .language = written.global.language,
                                        .showUnhandledErrors = written.global.showUnhandledErrors});
    expected.docs.barCodeKeyboardReadingDelay = 150ms;   // below a millisecond is dropped
    expected.connection.syncDelay = microseconds(120s);  // whole minutes only
    EXPECT_EQ(read, expected);

    SettingsModel noDelay = written;
    // An unset delay is stored as -1 and must come back unset, not as minus one minute.
    noDelay.connection.syncDelay = std::nullopt;
    ASSERT_TRUE(file.save(exportPath(), noDelay));
    EXPECT_TRUE(readFileBytes(exportPath()).contains("  syncDelay: -1\n"));
    EXPECT_FALSE(file.load(exportPath(), current).connection.syncDelay);
}

TEST_F(SettingsExportTest, outOfRangeNumbers_readAsTheirFallbacks)
{
    ASSERT_TRUE(file.save(exportPath(), sampleModel()));
    QString text = QString::fromUtf8(readFileBytes(exportPath()));
    // A number that is well formed but not among the allowed choices does not fail the load; 14400
    // gives 9600, and the replaced values below have fallbacks of their own.
    text.replace(QStringLiteral("serialPortBaudRate: 19200"), QStringLiteral("serialPortBaudRate: 14400"));
    text.replace(QStringLiteral("platform: 0"), QStringLiteral("platform: 7"));
    text.replace(QStringLiteral("collsSyncPeriodicity: 6"), QStringLiteral("collsSyncPeriodicity: 9"));
    text.replace(QStringLiteral("connectionType: 1"), QStringLiteral("connectionType: 5"));
    // 8574280243 is 4279312947 plus 2 to the power of 32, so dropping everything above 32 bits
    // gives back the sample's colour.
    text.replace(QStringLiteral("wpIndicatorColor: 4279312947"), QStringLiteral("wpIndicatorColor: 8574280243"));
    // A section the loader does not know is passed over without an error.
    text += QStringLiteral("extra: \n  unknown: 1\n");
    writeFileBytes(exportPath(), text.toUtf8());
    const SettingsModel read = file.load(exportPath(), GlobalSettingsModel());
    EXPECT_EQ(read.weighing.serialPortBaudRate, 9600);
    EXPECT_EQ(read.weighing.platform, WeighingPlatform::mechanical);
    EXPECT_EQ(read.connection.collsSyncPeriodicity, Periodicity::manually);
    EXPECT_EQ(read.weighing.connectionType, 0);
    EXPECT_EQ(read.global.wpIndicatorColor, 0xFF112233u);   // low 32 bits
}

TEST_F(SettingsExportTest, incompleteOrWrongFiles_failAsAWhole)
{
    ASSERT_TRUE(file.save(exportPath(), sampleModel()));
    const QString good = QString::fromUtf8(readFileBytes(exportPath()));
    // The first five cases each make one change to a good export, so the failure has a single
    // cause; the last two replace the whole content. Each edit works on a copy, as remove and
    // replace alter the string in place.
    const struct {
        const char *name;
        QString content;
    } cases[] = {
        {"lacks notifyError", QString(good).remove(QStringLiteral("  notifyError: true\n"))},
        {"lacks the rfid section", QString(good).replace(QStringLiteral("rfid: "), QStringLiteral("rfidx: "))},
        {"text where an integer belongs", QString(good).replace(QStringLiteral("netPort: 4001"), QStringLiteral("netPort: 'x'"))},
        {"integer where a boolean belongs", QString(good).replace(QStringLiteral("ppuTara: true"), QStringLiteral("ppuTara: 1"))},
        {"real with a capital exponent where a text belongs",
         QString(good).replace(QStringLiteral("logPath: 'l.log'"), QStringLiteral("logPath: 1E5"))},
        {"not YAML", QStringLiteral("global: [\n")},
        {"not a mapping", QStringLiteral("- 1\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(exportPath(), c.content.toUtf8());
        EXPECT_ANY_THROW(file.load(exportPath(), GlobalSettingsModel()));
    }
    // An absent file throws as well, instead of yielding defaults.
    EXPECT_ANY_THROW(file.load(path(QStringLiteral("absent.yaml")), GlobalSettingsModel()));

    // Unlike the platform or the periodicity, an unknown language has no fallback: it refuses the
    // file with a RangeError whose text names the number.
    writeFileBytes(exportPath(), QString(good).replace(QStringLiteral("language: 1"), QStringLiteral("language: 2")).toUtf8());
    try {
        file.load(exportPath(), GlobalSettingsModel());
        // Reached only if the load returns, which would be the failure.
        ADD_FAILURE() << "loaded";
    } catch (const RangeError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("2 не входит в список элементов"));
    }
}

// A number the program cannot use (a negative count or time-out, a port
// beyond 65535, one beyond what its field holds) reads as the field's
// default with a log line naming it: one number never refuses the file.
TEST_F(SettingsExportTest, numbersTheProgramCannotUse_readAsTheFieldsDefaultWithALogLine)
{
    ASSERT_TRUE(file.save(exportPath(), sampleModel()));
    const QString good = QString::fromUtf8(readFileBytes(exportPath()));
    // The lambdas in the table hold this by reference, so it must be declared before them and live
    // as long.
    const SettingsModel d = SettingsModel::defaultSettings();
    // Each row swaps one line of a good export for an unusable number and names the field as the
    // log line must show it. 4294967376 is 2 to the power of 32 plus 80, so cutting it to 32 bits
    // would give the plausible port 80. 2147483648 is one more than a signed 32-bit integer holds,
    // and the 64-bit extremes would overflow when turned into microseconds.
    const struct {
        const char *from;
        const char *to;
        const char *field;
        std::function<bool(const SettingsModel &)> isDefault;
    } cases[] = {
        {"netPort: 4001", "netPort: 4294967376", "weighing.netPort", [&](const SettingsModel &m) { return m.weighing.netPort == d.weighing.netPort; }},
        {"netPort: 4001", "netPort: -80", "weighing.netPort", [&](const SettingsModel &m) { return m.weighing.netPort == d.weighing.netPort; }},
        {"netPort: 4001", "netPort: 65536", "weighing.netPort", [&](const SettingsModel &m) { return m.weighing.netPort == d.weighing.netPort; }},
        {"  port: 9600", "  port: 0", "rfid.port", [&](const SettingsModel &m) { return m.rfid.port == d.rfid.port; }},
        {"receiveTimeout: 0", "receiveTimeout: -5", "connection.receiveTimeout",
         [&](const SettingsModel &m) { return m.connection.receiveTimeout == d.connection.receiveTimeout; }},
        {"maxRowsPerPage: 25", "maxRowsPerPage: 2147483648", "docs.maxRowsPerPage",
         [&](const SettingsModel &m) { return m.docs.maxRowsPerPage == d.docs.maxRowsPerPage; }},
        {"maxLoggingAge: 9", "maxLoggingAge: -1", "global.maxLoggingAge",
         [&](const SettingsModel &m) { return m.global.maxLoggingAge == d.global.maxLoggingAge; }},
        {"barCodeKeyboardReadingDelay: 150", "barCodeKeyboardReadingDelay: 9223372036854775807",
         "docs.barCodeKeyboardReadingDelay",
         [&](const SettingsModel &m) { return m.docs.barCodeKeyboardReadingDelay == d.docs.barCodeKeyboardReadingDelay; }},
        {"taraMaxAge: 18000000", "taraMaxAge: -9223372036854775807", "docs.taraMaxAge",
         [&](const SettingsModel &m) { return m.docs.taraMaxAge == d.docs.taraMaxAge; }},
        {"syncDelay: 2", "syncDelay: 9223372036854775807", "connection.syncDelay",
         [&](const SettingsModel &m) { return m.connection.syncDelay == d.connection.syncDelay; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        // Without this check a pattern that no longer matches would leave the file good, and the
        // row would test nothing.
        ASSERT_TRUE(good.contains(QLatin1String(c.from)));
        writeFileBytes(exportPath(), QString(good).replace(QLatin1String(c.from), QLatin1String(c.to)).toUtf8());
        // Created just before the load, so that the writing above adds nothing to the captured
        // messages.
        LogCapture log;
        const SettingsModel read = file.load(exportPath(), GlobalSettingsModel());
        EXPECT_TRUE(c.isDefault(read));
        // Takes what follows the colon, so "netPort: -80" gives "-80", the number as the file has
        // it and not a converted one.
        const QString value = QString::fromLatin1(c.to).section(QStringLiteral(": "), 1);
        EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("settings file: %1 = %2 cannot be used, the default is taken")
                                              .arg(QLatin1String(c.field), value)));
        // Nothing else of the file is lost.
        EXPECT_EQ(read.connection.domain, QStringLiteral("https://srv.test"));
        EXPECT_EQ(read.weighing.protocolId, 7);
    }
}

// What the encrypted settings file takes, the export writes and the import
// reads back unchanged: the page's ranges bound only what a person types.
TEST_F(SettingsExportTest, numbersTheSettingsFileTakes_areExportedAndImportedBackUnchanged)
{
    SettingsModel m = sampleModel();
    m.global.themeNumber = 5;
    m.global.sessionMaxLength = 168;
    m.docs.maxChangeLoggingAge = 365;
    m.docs.mouseScrollingMinDurationFromTable = 6000;
    m.docs.maxRowsPerPage = 10000;
    m.docs.taraWarningAge = 48h;
    // A whole number of minutes, so nothing is lost to rounding on the way through the file.
    m.connection.syncDelay = std::chrono::minutes(20000);
    ASSERT_TRUE(file.save(exportPath(), m));
    const SettingsModel read = file.load(exportPath(), m.global);
    // Compares the texts and not the models: the sample's 150999 microseconds come back as 150000,
    // so the models differ while both export as 150.
    EXPECT_EQ(SettingsExportFileYaml::text(read), SettingsExportFileYaml::text(m));
    EXPECT_EQ(read.global.themeNumber, 5);
    EXPECT_EQ(read.global.sessionMaxLength, 168);
    EXPECT_EQ(read.docs.maxChangeLoggingAge, 365);
    EXPECT_EQ(read.docs.mouseScrollingMinDurationFromTable, 6000);
    EXPECT_EQ(read.docs.maxRowsPerPage, 10000);
    EXPECT_EQ(read.docs.taraWarningAge, microseconds(48h));
}

// Every number of the export file with a range, straight from the settings
// field table: the field's section and name, its range, and how a number of
// the file's unit is put into the model.
struct RangedField {
    // Both names come from string literals made by the macro below, so the pointers stay valid for
    // the whole run.
    const char *section;
    const char *name;
    // low and high are the bounds of the settings page; usableLow and usableHigh are the wider or
    // equal bounds of what the program can work with.
    SettingRange range;
    // A plain function pointer is enough because the lambdas assigned to it capture nothing.
    bool (*set)(SettingsModel &m, qint64 v);   // false: the field's type cannot hold v
};

// Puts a number in the file's unit into a field, choosing the conversion by the field's type at
// compile time. A false result tells the caller that the type cannot take the number, and the
// field is then unchanged.
template <typename T>
bool setNumber(T &field, qint64 v)
{
    if constexpr (std::is_same_v<T, microseconds>) {   // milliseconds in the file
        // A 150 from the file becomes 150000 microseconds. The product must fit into 64 bits.
        field = microseconds(v * 1000);
        return true;
    } else if constexpr (std::is_same_v<T, std::optional<microseconds>>) {   // whole minutes in the file
        // A 2 from the file becomes 120 seconds. The file's -1 for "no delay" gets no special
        // treatment here.
        field = microseconds(std::chrono::minutes(v));
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        // The comparison is made in 64 bits before the cast; otherwise a number too large for the
        // field would be cut to some other number and seem to fit.
        if (v < qint64(std::numeric_limits<T>::min()) || v > qint64(std::numeric_limits<T>::max()))
            return false;
        field = T(v);
        return true;
    } else {
        // Texts and enumerations end here. The macro creates a setter for every row of the tables,
        // so this must compile for those types too.
        return false;
    }
}

// Turns one row of a settings table into one array element; the closing comma lets rows follow
// each other. Only the section, the name and exportAt are used, and the other parameters take up
// the row's remaining columns, so a column added to the tables must be added here. A row whose
// exportAt is not above 0 is marked unbounded, and rangedFields() then drops it.
#define VM_TEST_RANGED(section, Type, name, init, key, form, read, since, exportAt, store, range, page)               \
    RangedField{#section, #name, exportAt > 0 ? decltype(SettingsModel::section)::Ranges::name : settings_range::unbounded, \
                [](SettingsModel &m, qint64 v) { return setNumber(m.section.name, v); }},
// The tables pass only the columns of a row, so each section needs a macro of its own that puts
// the section's name in front.
#define VM_TEST_GLOBAL(...) VM_TEST_RANGED(global, __VA_ARGS__)
#define VM_TEST_DOCS(...) VM_TEST_RANGED(docs, __VA_ARGS__)
#define VM_TEST_WEIGHING(...) VM_TEST_RANGED(weighing, __VA_ARGS__)
#define VM_TEST_RFID(...) VM_TEST_RANGED(rfid, __VA_ARGS__)
#define VM_TEST_CONNECTION(...) VM_TEST_RANGED(connection, __VA_ARGS__)

std::vector<RangedField> rangedFields()
{
    // Each table takes two macros for its rows; giving the same one twice makes every row an
    // element, whichever kind it is.
    const RangedField all[] = {VM_GLOBAL_SETTINGS(VM_TEST_GLOBAL, VM_TEST_GLOBAL) VM_DOCS_SETTINGS(VM_TEST_DOCS, VM_TEST_DOCS)
                                   VM_WEIGHING_SETTINGS(VM_TEST_WEIGHING, VM_TEST_WEIGHING)
                                       VM_RFID_SETTINGS(VM_TEST_RFID, VM_TEST_RFID)
                                           VM_CONNECTION_SETTINGS(VM_TEST_CONNECTION, VM_TEST_CONNECTION)};
    std::vector<RangedField> out;
    for (const RangedField &f : all) {
        // Drops the fields that are not exported along with those that have no range.
        if (f.range != settings_range::unbounded)
            out.push_back(f);
    }
    return out;
}

// The export text with one value of one section replaced.
QString withValue(QString text, const char *section, const char *name, qint64 v)
{
    // Finds the section first, since a field name alone need not be unique in the file. The line
    // break in front ensures that the header begins a line.
    const qsizetype start = text.indexOf(u'\n' + QLatin1String(section) + QStringLiteral(": \n"));
    // The first section has no line break before it, so it is recognised by the start of the text
    // and searched from 0.
    const qsizetype from = start < 0 && text.startsWith(QLatin1String(section) + QStringLiteral(": \n")) ? 0 : start;
    // EXPECT is used because the fatal ASSERT macros work only in functions that return nothing.
    EXPECT_GE(from, 0) << section;
    // The line break and two spaces belong to the pattern, so "port" cannot match the end of a
    // longer name. The match takes in the line breaks on both sides, and the replacement writes
    // both back.
    const QRegularExpression line(QStringLiteral("\n  ") + QLatin1String(name) + QStringLiteral(": [^\n]*\n"));
    const QRegularExpressionMatch m = line.match(text, from);
    EXPECT_TRUE(m.hasMatch()) << section << "." << name;
    text.replace(m.capturedStart(), m.capturedLength(),
                 QStringLiteral("\n  ") + QLatin1String(name) + QStringLiteral(": ") + QString::number(v) + u'\n');
    return text;
}

// Each ranged number: the page's bounds and what the program can use come
// back unchanged; one past what it can use reads as the field's default.
TEST_F(SettingsExportTest, everyRangedNumber_whatTheProgramCanUseComesBackUnchanged_andOnePastItReadsAsTheDefault)
{
    const std::vector<RangedField> fields = rangedFields();
    // Guards against tables that expand to nothing, in which case the loop would pass without
    // testing a single field.
    ASSERT_GE(fields.size(), 20u) << "every ranged number of the page and the file";
    const SettingsModel defaults = SettingsModel::defaultSettings();
    for (const RangedField &f : fields) {
        SCOPED_TRACE(std::string(f.section) + "." + f.name);
        std::vector<qint64> kept{f.range.low, f.range.high, f.range.usableLow};
        // Where the program can use more than the page allows, a number well past the page's bound
        // is tried too: a high of 100 gives 1007. A field whose usable bound lies between these
        // two would need another number here.
        if (f.range.usableHigh > f.range.high)
            kept.push_back(f.range.high * 10 + 7);
        for (const qint64 v : kept) {
            SettingsModel m = sampleModel();
            // Skips a number that the field's type cannot hold, as no model could contain it.
            if (!f.set(m, v))
                continue;
            ASSERT_TRUE(file.save(exportPath(), m)) << v;
            // Texts are compared because the sample's bar code delay loses its part below a
            // millisecond in the file.
            EXPECT_EQ(SettingsExportFileYaml::text(file.load(exportPath(), m.global)), SettingsExportFileYaml::text(m))
                << "a file the export wrote reads back unchanged: " << v;
        }
        const QString good = SettingsExportFileYaml::text(sampleModel());
        std::vector<qint64> past;   // nothing past the widest number
        // The comparison with the limit keeps the subtraction from overflowing, and the one below
        // does the same for the addition.
        if (f.range.usableLow > std::numeric_limits<qint64>::min())
            past.push_back(f.range.usableLow - 1);
        if (f.range.usableHigh < std::numeric_limits<qint64>::max())
            past.push_back(f.range.usableHigh + 1);
        for (const qint64 v : past) {
            if (v < 0 && QLatin1String(f.name) == QLatin1String("syncDelay"))
                continue;   // below 0 is the file's "no delay"
            // The number goes straight into the text, not through the model, because the field's
            // type may be unable to hold it.
            writeFileBytes(exportPath(), withValue(good, f.section, f.name, v).toUtf8());
            SettingsModel expected = sampleModel();
            SettingsModel fromDefaults = defaults;
            // The field's default, put in the sample the way the file reads it.
            const QString defaultsText = SettingsExportFileYaml::text(fromDefaults);
            // Reads the default out of exported default settings, which yields it already in the
            // file's unit, ready for the setter. The search starts at the section's header, so an
            // equal name in an earlier section is not picked up.
            const QRegularExpression line(QStringLiteral("\n  ") + QLatin1String(f.name) + QStringLiteral(": (-?\\d+)\n"));
            const qsizetype sectionAt = defaultsText.indexOf(QLatin1String(f.section) + QStringLiteral(": \n"));
            const QRegularExpressionMatch d = line.match(defaultsText, sectionAt);
            ASSERT_TRUE(d.hasMatch());
            ASSERT_TRUE(f.set(expected, d.captured(1).toLongLong()));
            LogCapture log;
            // The expected model is the sample with just this one field at its default, so damage
            // to any other exported field would show as well.
            EXPECT_EQ(SettingsExportFileYaml::text(file.load(exportPath(), expected.global)),
                      SettingsExportFileYaml::text(expected))
                << v;
            // One unusable number must give exactly one message, neither silence nor a repeated
            // one.
            EXPECT_EQ(log.entries().size(), 1u) << v;
        }
    }
}

TEST_F(SettingsExportTest, randomDamageToTheExportFile_endsInSettingsOrTheLoadFailure)
{
    ASSERT_TRUE(file.save(exportPath(), sampleModel()));
    const QByteArray good = readFileBytes(exportPath());
    // The damage starts from a good export. The numbers supplied lie at or past the limits the
    // loader has to respect: 65536 is one above the highest port, and the last two are the
    // extremes of 64 bits.
    Mutator mutator(0xE5907, {good}, {"4294967376", "-1", "65536", "9223372036854775807", "-9223372036854775808"});
    fuzzCases(mutator, 3000, [&](const QByteArray &bytes) {
        writeFileBytes(exportPath(), bytes);
        try {
            const SettingsModel read = file.load(exportPath(), GlobalSettingsModel());
            // If a damaged file does load, its ports must lie between 1 and 65535 and the time-out
            // must not be negative; 0 is allowed there.
            if (read.weighing.netPort < 1 || read.weighing.netPort > 65535 || read.rfid.port < 1
                || read.rfid.port > 65535 || read.connection.receiveTimeout < 0)
                ADD_FAILURE() << "a value out of its range was loaded: " << describeInput(bytes);
        } catch (const FormatException &) {
        } catch (const RangeError &) {
        }
    });
}

TEST_F(SettingsExportTest, saveIntoAMissingFolder_givesFalse)
{
    // Saving does not create the folders on the way; it reports the failure through its result
    // instead of throwing.
    EXPECT_FALSE(file.save(path(QStringLiteral("no/such/folder/settings.yaml")), sampleModel()));
}

} // namespace
} // namespace vm::test
