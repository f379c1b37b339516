// Damaged settings, persons and token files: the fault random input once
// found, and bounded, seeded random damage to valid files that every reader
// must end in its values or in the failure it documents, never a crash or a hang.
#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "data/repository/settings/settings_key_table.h"
#include "data/repository/settings/settings_repository_yaml_impl.h"
#include "data/repository/settings/token_repository_yaml_impl.h"
#include "domain/enums/range_error.h"
#include "utils/exceptions.h"

#include "fuzz.h"
#include "settings_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLoggingCategory>

#include <yaml-cpp/exceptions.h>

namespace vm::test {
namespace {

// The readers log what they find damaged; a hundred thousand damaged files
// would flood the test output.
class QuietLogs final {
public:
    QuietLogs() { QLoggingCategory::setFilterRules(QStringLiteral("vellmora.settings.*=false")); }
    ~QuietLogs() { QLoggingCategory::setFilterRules(QString()); }
};

class BadSettingsFilesTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        QDir().mkpath(folder());
    }
    QString folder() const { return path(QStringLiteral("settings")); }
    QString file(const char *prefix) const
    {
        return folder() + u'/' + QLatin1String(prefix) + QStringLiteral("7.yaml");
    }

    // The plain body inside a file the writer made.
    static QByteArray bodyOf(const QByteArray &file, int versionLength = 1)
    {
        return settingsTestCipher()->decrypt(QByteArrayView(file).sliced(versionLength + 2)).toUtf8();
    }
};

// Year 294248 and beyond do not fit in the instants' microseconds; such a
// stored date reads as no date.
TEST_F(BadSettingsFilesTest, dateBeyondTheRangeOfInstants_readsAsNoDate)
{
    writeFileBytes(file(SettingsRepositoryYamlImpl::kFilePrefix),
                   encryptedFile("2", settingsBody({{51, QStringLiteral("294248-01-01")},
                                                    {52, QStringLiteral("-294248-01-01 00:00:00.000")},
                                                    {53, QStringLiteral("275760-09-12 00:00:00.000")}})));
    SettingsRepositoryYamlImpl repo(settingsTestCipher(), folder());
    repo.init(7);
    repo.reload();
    EXPECT_FALSE(repo.global().harvLockDate);
    EXPECT_FALSE(repo.global().imoveLockDate);
    ASSERT_TRUE(repo.global().prodIncomeLockDate);
    EXPECT_EQ(repo.global().prodIncomeLockDate->year(), 275760);
}

// A settings file that was there but whose language did not read is a
// site's file: its interface starts in Russian, in the early reader as in
// the full load, so that the damage notice and the sign-in speak it. Only a
// file that holds no settings yet takes the device's language.
TEST_F(BadSettingsFilesTest, languageOfADamagedFile_startsFromRussian_whileAFileWithoutSettingsTakesTheDevicesOne)
{
    const QString path = file(SettingsRepositoryYamlImpl::kFilePrefix);
    QByteArray whole;
    {
        SettingsRepositoryYamlImpl writer(settingsTestCipher(), folder());
        writer.init(7);
        writer.reload();
        writer.setGlobal(writer.global().copyWith({.zskId = 3, .wpId = 12, .language = Languages::en}));
        whole = readFileBytes(path);
    }
    QString body = QString::fromUtf8(bodyOf(whole));
    ASSERT_TRUE(body.contains(QStringLiteral("\n46: '0'\n")));
    const auto withLanguage = [&](const QString &line) {
        QString changed = body;
        changed.replace(QStringLiteral("\n46: '0'\n"), line);
        return encryptedFile("3", changed);
    };
    const Languages device = GlobalSettingsModel::generateDefaultValue().language;
    ASSERT_EQ(device, Languages::en) << "a device locale of a language and a country gives English";
    const struct {
        const char *name;
        std::optional<QByteArray> content;   // none: no file
        Languages language;
        std::optional<Languages> early;   // what the early reader gives
    } cases[] = {
        {"this build's file without its language", withLanguage(QStringLiteral("\n")), Languages::ru, Languages::ru},
        {"a language that is no text", withLanguage(QStringLiteral("\n46:\n  - 1\n")), Languages::ru, Languages::ru},
        {"a body that does not decrypt", QByteArray("3\r\n@@@@"), Languages::ru, Languages::ru},
        {"the language English as stored", whole, Languages::en, Languages::en},
        {"an empty file", QByteArray(), device, std::nullopt},
        {"no file", std::nullopt, device, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (c.content)
            writeFileBytes(path, *c.content);
        SysSettingsRepositoryYamlImpl early(settingsTestCipher(), folder());
        early.init(7);
        EXPECT_EQ(early.language(), c.early);
        SettingsRepositoryYamlImpl repo(settingsTestCipher(), folder());
        repo.init(7);
        repo.reload();
        EXPECT_EQ(repo.global().language, c.language);
    }
}

// The readers' own code on the content a file read gives, as reload and init
// run it; damaged content never fails the load; the file system stays out, so the cases run fast. Each case
// encrypts or decrypts and parses a whole file, so fewer cases than for the
// small texts keep it to a few seconds.
TEST_F(BadSettingsFilesTest, randomDamageToSettingsFiles_endsInSettingsOrTheLoadFailure)
{
    // A whole file as the writer makes it, its body in the clear (read as a
    // file of version 0) and an older version.
    SettingsRepositoryYamlImpl writer(settingsTestCipher(), folder());
    writer.init(7);
    writer.reload();
    writer.setGlobal(writer.global());
    const QByteArray written = readFileBytes(writer.filePath());
    const QByteArray body = bodyOf(written);
    Mutator mutator(0x5E7, {written, body, "2\r\n" + settingsTestCipher()->encrypt(QString::fromUtf8(body))});

    const EncryptedSettingsFile file(writer.filePath(), "3", {"3", "2", "1"}, settingsTestCipher());
    QuietLogs quiet;
    int round = 0;
    fuzzCases(mutator, 8000, [&](const QByteArray &damaged) {
        // Every other case damages the body and encrypts it, so that the key
        // table meets the damage, not only the decryption.
        const QByteArray content =
            round++ % 2 ? damaged : "3\r\n" + settingsTestCipher()->encrypt(QString::fromUtf8(damaged));
        SettingsLoadContext context;
        SettingsFileFindings findings;
        const auto values = settingsFileValues(file, content, &context.fileVersion, &findings);
        for (SettingsSection section : {SettingsSection::global, SettingsSection::docs, SettingsSection::connection,
                                        SettingsSection::weighing, SettingsSection::rfid}) {
            SettingsModel model = SettingsModel::defaultSettings();
            // Content that holds no settings starts from the defaults, whatever
            // version its first line names: only a value that is there fails.
            try {
                readSettingsSection(section, values, context, model);
            } catch (const FormatException &e) {
                EXPECT_FALSE(findings.damaged || findings.blank) << qPrintable(e.message()) << describeInput(content);
            } catch (const RangeError &) {
                EXPECT_FALSE(findings.damaged || findings.blank) << describeInput(content);
            }
        }
    });
}

TEST_F(BadSettingsFilesTest, randomDamageToPersonsAndTokenFiles_endsInTheirValuesOrTheReadFailure)
{
    PersonalRepositoryYamlImpl persons(settingsTestCipher(), folder());
    persons.init(7);
    PersonModel person;
    person.id = 12;
    person.name = QStringLiteral("Петров П. П.");
    person.post = QStringLiteral("весовщик");
    person.userId = 7001;
    person.login = QStringLiteral("petrov");
    person.pin = QStringLiteral("0420");
    person.signAdmin = true;
    persons.addPersonList({person, person});
    const QByteArray personsFile = readFileBytes(persons.filePath());

    TokenRepositoryYamlImpl token(settingsTestCipher(), folder());
    token.init(7);
    token.setToken(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.token"));
    const QByteArray tokenFile = readFileBytes(token.filePath());

    const EncryptedSettingsFile file(persons.filePath(), "1", {"1"}, settingsTestCipher());
    Mutator mutator(0x9E450, {personsFile, bodyOf(personsFile), tokenFile, bodyOf(tokenFile)});
    QuietLogs quiet;
    int round = 0;
    fuzzCases(mutator, 50000, [&](const QByteArray &damaged) {
        const QByteArray content =
            round++ % 2 ? damaged : "1\r\n" + settingsTestCipher()->encrypt(QString::fromUtf8(damaged));
        try {
            QList<PersonModel> read;
            PersonalRepositoryYamlImpl::readPersons(file, content, read);
        } catch (const SettingsCipherError &) {
        } catch (const YAML::Exception &) {
        } catch (const FormatException &) {
        }
        try {
            (void)TokenRepositoryYamlImpl::readToken(file, content);
        } catch (const SettingsCipherError &) {
        }
    });
}

// The settings' duration text ("0:05:00.000000", "-" for none) on its own,
// as the key table and the export file read it.
TEST(BadSettingsTexts, randomDamageToDurationTexts_endsInADurationOrNone)
{
    Mutator mutator(0xD0D0, {"0:05:00.000000", "-12:00:00.5", "999999999:59:59.999999", "-"});
    fuzzCases(mutator, 100000, [](const QByteArray &text) {
        // What reads, writes and reads back equal.
        if (const auto d = parseSettingsDuration(QString::fromUtf8(text))) {
            EXPECT_EQ(parseSettingsDuration(settingsDurationText(*d)), d) << describeInput(text);
        }
    });
}

} // namespace
} // namespace vm::test
