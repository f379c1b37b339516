/*
 * Checks how settings are stored on disk: as a version line followed by one Base64 line of
 * encrypted YAML, and where the key and counter start come from. The cipher tests work in memory,
 * and the file tests then put the same cipher under real files in a temporary folder, so a body
 * written there can be compared with a direct encryption. Deployment tests load the key material
 * from a config file and an environment built by hand. All three groups share one fixed key pair,
 * and the expected ciphertexts hold for that pair alone.
 */
#include "data/repository/settings/deployment_config.h"
#include "data/repository/settings/encrypted_settings_file.h"
#include "data/repository/settings/settings_cipher.h"

#include "file_bytes.h"
#include "half_way_failing_writer.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace vm::test {
namespace {

// A fixed test key; the application takes its own from the deployment.
SettingsCipherKey testKey()
{
    // The key is 32 characters taken as raw bytes, while the counter start is 32 hex digits
    // decoded to 16 bytes. Changing either one invalidates the Base64 constants below.
    return {QByteArrayLiteral("0123456789abcdef0123456789ABCDEF"), QByteArray::fromHex("00112233445566778899aabbccddeeff")};
}

std::shared_ptr<const SettingsCipher> testCipher()
{
    return std::make_shared<SettingsCipher>(testKey());
}

// Expected texts computed outside the program with
// openssl enc -aes-256-ctr -K <hex of key> -iv 00112233445566778899aabbccddeeff -nopad
// over the PKCS#7-padded UTF-8 body. The counter start ends in FF, so the
// second block also checks the carry into the byte before it.
TEST(SettingsCipher, knownAnswer_matchesIndependentAesCtr)
{
    const SettingsCipher cipher(testKey());
    // In UTF-8 the body takes 8 + 12 + 41 = 61 bytes, as each of the four Cyrillic letters needs
    // two. Three padding bytes bring it to 64, four AES blocks, which Base64 turns into 88
    // characters.
    const QString body = QString::fromUtf8("0: '-1'\n50: 'false'\n7: 'C:\\Users\\весы\\vellmora_0.sqlite'\n");
    const QByteArray expected = QByteArrayLiteral(
        "+wqjnNH3hI6f35tptMn8uPnitPwQ601g4AK0TJ8hwUkcAuuXmNcCkDCOAN4THDUsSy094RC3qT0MvM1ybnVgOw==");
    EXPECT_EQ(cipher.encrypt(body), expected);
    EXPECT_EQ(cipher.decrypt(expected), body);
}

TEST(SettingsCipher, sixteenByteBody_gainsWholePaddingBlock)
{
    const SettingsCipher cipher(testKey());
    // A body that already fills a block still gets 16 bytes of padding, otherwise its own last
    // byte would be read as a padding length. So 16 bytes become 32, and Base64 makes 44
    // characters of them.
    const QByteArray out = cipher.encrypt(QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(out, QByteArrayLiteral("+wGxiMjzlbOS1sAr8Mv4spqXg+Y3wX1Xsyj4CfxUoyo="));
    EXPECT_EQ(out.size(), 44);
    EXPECT_EQ(QByteArray::fromBase64(out).size(), 32);
}

TEST(SettingsCipher, padding_addsOneToSixteenBytesAndChecksThemAll)
{
    // The range crosses two block borders: length 15 gains 1 byte, 16 gains 16, 17 gains 15, and 0
    // becomes a full block of padding.
    for (int len = 0; len <= 33; ++len) {
        const QByteArray data(len, 'x');
        const QByteArray padded = SettingsCipher::pad(data);
        EXPECT_EQ(padded.size() % 16, 0);
        EXPECT_GE(padded.size() - len, 1);
        EXPECT_LE(padded.size() - len, 16);
        EXPECT_EQ(SettingsCipher::unpad(padded), data);
    }
    EXPECT_FALSE(SettingsCipher::unpad(QByteArray()));
    // The explicit length keeps the trailing zero byte in the array. Zero is outside the valid
    // padding range of 1 to 16.
    EXPECT_FALSE(SettingsCipher::unpad(QByteArray("abc\x00", 4)));
    // The array does hold 17 bytes, so the claimed count would fit; it is still refused, as
    // padding never exceeds one block of 16.
    EXPECT_FALSE(SettingsCipher::unpad(QByteArray(16, 'a') + QByteArray(1, 17)));
    // The last byte claims two padding bytes, but the one before it is 3, so looking at the last
    // byte alone is not enough.
    EXPECT_FALSE(SettingsCipher::unpad(QByteArray("ab\x02\x03\x03\x02", 6)));
    EXPECT_FALSE(SettingsCipher::unpad(QByteArray(2, 5)));   // claims more than it has
}

TEST(SettingsCipher, invalidUtf8_decodesWithReplacementCharacter)
{
    // Encrypt raw bytes by hand: the cipher's own encrypt takes text.
    const SettingsCipher cipher(testKey());
    const QByteArray good = cipher.encrypt(QStringLiteral("0: 'a'"));
    // CTR mode XORs the text with a key stream, so a change to one ciphertext byte changes just
    // the same bits of that text byte. Here 0x61 ^ 0xE1 = 0x80 turns "a" into 0xE1, and the ten
    // padding bytes after the six of text stay valid, so decryption reaches the UTF-8 step.
    QByteArray ct = QByteArray::fromBase64(good);
    // Flip a bit in "a" (byte 4) to make it 0xE1, an incomplete UTF-8 sequence.
    ct[4] = char(ct[4] ^ ('a' ^ 0xE1));
    const QString out = cipher.decrypt(ct.toBase64());
    EXPECT_TRUE(out.contains(QChar(0xFFFD)));
}

TEST(SettingsCipher, rejectsKeysOfWrongLength)
{
    // Each call gets one part a single byte short and the other part right, so both length checks
    // are exercised separately. The constructor itself throws, before any text is handled.
    EXPECT_THROW(SettingsCipher({QByteArray(31, 'k'), QByteArray(16, 0)}), std::invalid_argument);
    EXPECT_THROW(SettingsCipher({QByteArray(32, 'k'), QByteArray(15, 0)}), std::invalid_argument);
}

// Every way an encrypted body can be damaged ends in SettingsCipherError.
TEST(SettingsCipher, damagedBodies_failToDecrypt)
{
    const SettingsCipher cipher(testKey());
    // Decrypting with another key gives noise, which is noticed by its padding. The inputs are
    // fixed, so the result is the same on every run; after changing a key or the body, check this
    // case again, since noise ending in a byte of 1 would pass as padding.
    const SettingsCipher otherKey({QByteArrayLiteral("ffffffffffffffffffffffffffffffff"), testKey().iv});
    // The text is 11 bytes, padded to 16, so this is 24 Base64 characters. Cutting 3 leaves 21,
    // not a multiple of 4, whereas the blank replaces the ninth character and keeps the length at
    // 24. The 20-byte case is valid Base64 but not a whole number of blocks.
    const QByteArray good = cipher.encrypt(QStringLiteral("0: 'value'\n"));
    const struct {
        const char *name;
        QByteArray body;
        const SettingsCipher *with;
    } cases[] = {
        {"empty text", QByteArray(), &cipher},
        {"not Base64", QByteArrayLiteral("@@@@not base64@@@"), &cipher},
        {"line end after the Base64", good + "\r\n", &cipher},
        {"LF after the Base64", good + "\n", &cipher},
        {"Base64 cut short", good.left(good.size() - 3), &cipher},
        {"Base64 with a blank inside", good.left(8) + ' ' + good.mid(9), &cipher},
        {"another key", good, &otherKey},
        {"ciphertext of another length", QByteArray(20, 'A').toBase64(), &cipher},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.with->decrypt(c.body), SettingsCipherError);
    }
    // The untouched body must still decrypt, which shows that the cases above fail because of
    // their damage.
    EXPECT_EQ(cipher.decrypt(good), QStringLiteral("0: 'value'\n"));
}

class EncryptedSettingsFileTest : public TempDirTest {
protected:
    QString settingsDir() const { return path(QStringLiteral("settings")); }
    // The preset is fixed at 3, so two objects made with the same prefix point to the same file
    // even when their writers differ.
    EncryptedSettingsFile file(const char *prefix, QByteArray version, QList<QByteArray> readVersions,
                               std::shared_ptr<const FileWriter> writer = std::make_shared<AtomicFileWriter>()) const
    {
        return EncryptedSettingsFile(EncryptedSettingsFile::presetPath(settingsDir(), QString::fromLatin1(prefix), 3),
                                     std::move(version), std::move(readVersions), testCipher(), std::move(writer));
    }
};

TEST_F(EncryptedSettingsFileTest, write_givesVersionCrLfAndOneBase64LineWithoutFinalLineEnd)
{
    const auto f = file("2_settings_", "3", {"3", "2", "1"});
    EXPECT_TRUE(f.path().endsWith(QStringLiteral("settings/2_settings_3.yaml")));
    ASSERT_TRUE(f.write(QStringLiteral("0: '5'\n")));
    const QByteArray raw = readFileBytes(f.path());
    ASSERT_TRUE(raw.startsWith("3\r\n"));
    // Skips the version digit, CR and LF, three bytes in all; a version of two digits would need a
    // different offset.
    const QByteArray b64 = raw.mid(3);
    EXPECT_EQ(b64, SettingsCipher(testKey()).encrypt(QStringLiteral("0: '5'\n")));
    EXPECT_FALSE(b64.contains('\n'));
    EXPECT_FALSE(b64.contains('\r'));
    EXPECT_EQ(f.yamlOf(raw), QStringLiteral("0: '5'\n"));
    EXPECT_EQ(EncryptedSettingsFile::versionOf(raw), 3);
}

TEST_F(EncryptedSettingsFileTest, readVersions_decideWhatIsDecrypted)
{
    const SettingsCipher cipher(testKey());
    const QByteArray body = cipher.encrypt(QStringLiteral("0: 'x'\n"));
    const auto settings = file("2_settings_", "3", {"3", "2", "1"});
    // The list of read versions decides whether a body is decrypted, so this object knows only "1"
    // and treats other first lines as part of plain text.
    const auto persons = file("0_settings_", "1", {"1"});
    for (const char *v : {"1", "2", "3"}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(settings.yamlOf(QByteArray(v) + "\r\n" + body), QStringLiteral("0: 'x'\n"));
    }
    // A persons file whose first line is "3" is taken as plain text.
    const QByteArray three = "3\r\n" + body;
    EXPECT_EQ(persons.yamlOf(three), QString::fromLatin1(three));
    // The plain, oldest form is read as it stands.
    EXPECT_EQ(persons.yamlOf("-1: 0\n"), QStringLiteral("-1: 0\n"));
    // Once the version is recognised, a bad body is an error and does not fall back to plain text;
    // the extra line end counts as part of the Base64.
    EXPECT_THROW(settings.yamlOf("3\r\n" + body + "\r\n"), SettingsCipherError);
}

TEST_F(EncryptedSettingsFileTest, versionOf_readsTheFirstLineOrZero)
{
    EXPECT_EQ(EncryptedSettingsFile::versionOf(""), 0);
    EXPECT_EQ(EncryptedSettingsFile::versionOf("2\r\nabc"), 2);
    // The whole first line must be a number: a plain YAML line that merely starts with a digit
    // gives 0.
    EXPECT_EQ(EncryptedSettingsFile::versionOf("0: 'a'\n1: 'b'"), 0);
    EXPECT_EQ(EncryptedSettingsFile::versionOf("7"), 7);
}

TEST_F(EncryptedSettingsFileTest, reopen_createsFolderAndEmptyFileOnlyWhenMissing)
{
    const auto f = file("0_settings_", "1", {"1"});
    // The result tells whether the file was created by this call, hence false on the second call.
    // A new file is empty, without even a version line.
    EXPECT_TRUE(f.reopen());
    EXPECT_TRUE(QFile::exists(f.path()));
    EXPECT_EQ(readFileBytes(f.path()), QByteArray());
    EXPECT_FALSE(f.reopen());

    // A folder deleted while the program runs comes back with the next write.
    ASSERT_TRUE(QDir(settingsDir()).removeRecursively());
    EXPECT_TRUE(f.write(QStringLiteral("-1: 0\n")));
    EXPECT_TRUE(readFileBytes(f.path()).startsWith("1\r\n"));
}

TEST_F(EncryptedSettingsFileTest, failedWrite_leavesThePreviousFileWholeAndIsLogged)
{
    const auto good = file("2_settings_", "3", {"3"});
    ASSERT_TRUE(good.write(QStringLiteral("0: 'old'\n")));
    const QByteArray before = readFileBytes(good.path());

    const auto failing = file("2_settings_", "3", {"3"}, std::make_shared<test::HalfWayFailingWriter>());
    // The message handler is a plain function pointer, so its lambda cannot capture and can reach
    // only static data. Clearing the list keeps a repeated run in the same process from seeing old
    // messages.
    static QStringList logged;
    logged.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
        if (ctx.category && QByteArray(ctx.category) == "vellmora.settings.file")
            logged << msg;
    });
    EXPECT_FALSE(failing.write(QStringLiteral("0: 'new, and much longer than the old one'\n")));
    // The handler is global to the process, so it is put back before the ASSERT below, which could
    // leave the test early.
    qInstallMessageHandler(previous);

    EXPECT_EQ(readFileBytes(good.path()), before);
    EXPECT_EQ(good.yamlOf(readFileBytes(good.path())), QStringLiteral("0: 'old'\n"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("No space left on device")));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(settingsDir()).entryList(QDir::Files), QStringList{QStringLiteral("2_settings_3.yaml")});
}

TEST_F(EncryptedSettingsFileTest, writeRaw_failureReachesTheCaller)
{
    const auto failing = file("0_settings_", "1", {"1"}, std::make_shared<test::HalfWayFailingWriter>());
    failing.reopen();
    // Unlike write, which logs the failure and returns false, writeRaw throws, so its callers have
    // to handle the exception.
    EXPECT_THROW(failing.writeRaw(QByteArray()), std::runtime_error);
}

class DeploymentConfigTest : public TempDirTest {
protected:
    QString confPath() const { return path(QStringLiteral("deploy.conf")); }
};

TEST_F(DeploymentConfigTest, fileGivesKeyCounterAndDomain_environmentOverrides)
{
    writeFileBytes(confPath(), "# local\nsettings_key = 0123456789abcdef0123456789ABCDEF\n"
                           "settings_iv=00112233445566778899AABBCCDDEEFF\nserver_domain = https://example.test\n");
    // A default-constructed environment is empty, so variables set on the machine running the
    // tests cannot override the file.
    QProcessEnvironment env;
    auto config = DeploymentConfig::load(confPath(), env);
    EXPECT_EQ(config.cipherKey.key, testKey().key);
    EXPECT_EQ(config.cipherKey.iv, testKey().iv);
    EXPECT_EQ(config.serverDomain, QStringLiteral("https://example.test"));

    // Overrides work value by value: the counter start is left out here and still comes from the
    // file. The 32 letters "f" are taken as 32 raw bytes, not as hex digits, which would give only
    // 16.
    env.insert(QStringLiteral("VELLMORA_SETTINGS_KEY"), QStringLiteral("ffffffffffffffffffffffffffffffff"));
    env.insert(QStringLiteral("VELLMORA_SERVER_DOMAIN"), QStringLiteral("https://other.test"));
    config = DeploymentConfig::load(confPath(), env);
    EXPECT_EQ(config.cipherKey.key, QByteArray(32, 'f'));
    EXPECT_EQ(config.cipherKey.iv, testKey().iv);
    EXPECT_EQ(config.serverDomain, QStringLiteral("https://other.test"));
}

TEST_F(DeploymentConfigTest, missingOrMalformedValues_giveClearErrors)
{
    // Each message must name what the reader has to correct. The value ending in ZZ has the right
    // length, so only a check of the digits catches it; QByteArray::fromHex skips invalid
    // characters instead of reporting them.
    const struct {
        const char *content;
        const char *mentions;
    } cases[] = {
        {"", "VELLMORA_SETTINGS_KEY"},
        {"settings_key=short\nsettings_iv=00112233445566778899aabbccddeeff\n", "32 bytes"},
        {"settings_key=0123456789abcdef0123456789ABCDEF\n", "VELLMORA_SETTINGS_IV"},
        {"settings_key=0123456789abcdef0123456789ABCDEF\nsettings_iv=0011zz\n", "32 hexadecimal digits"},
        {"settings_key=0123456789abcdef0123456789ABCDEF\nsettings_iv=00112233445566778899aabbccddeeZZ\n",
         "32 hexadecimal digits"},
        {"just a line\n", "name = value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        writeFileBytes(confPath(), c.content);
        try {
            DeploymentConfig::load(confPath(), QProcessEnvironment());
            // Reached only when load returns normally. An exception of another type is not caught
            // here and fails the test through the framework.
            ADD_FAILURE() << "no error";
        } catch (const DeploymentConfigError &e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST_F(DeploymentConfigTest, environmentAlone_isEnoughWithoutFile)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("VELLMORA_SETTINGS_KEY"), QStringLiteral("0123456789abcdef0123456789ABCDEF"));
    env.insert(QStringLiteral("VELLMORA_SETTINGS_IV"), QStringLiteral("00112233445566778899aabbccddeeff"));
    // This path is never created: a missing file is no error as long as the environment supplies
    // key and counter start. The server domain is optional and stays empty.
    const auto config = DeploymentConfig::load(path(QStringLiteral("none.conf")), env);
    EXPECT_EQ(config.cipherKey.key, testKey().key);
    EXPECT_TRUE(config.serverDomain.isEmpty());
}

} // namespace
} // namespace vm::test
