/*
 * Checks how the token repository stores one token in its encrypted file and what it makes of
 * damaged content and refused writes. Opening a repository runs init, which creates a missing
 * file, but the token is read only by reload, so tests that want the stored value call both. Tests
 * open a second repository on the same path to see what reached the disk, and pass in another
 * FileWriter to make a write fail.
 */
#include "data/repository/settings/settings_cipher.h"
#include "data/repository/settings/token_repository_yaml_impl.h"
#include "half_way_failing_writer.h"

#include "settings_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace vm::test {
namespace {

class TokenFileTest : public TempDirTest {
protected:
    QString folder() const { return path(QStringLiteral("settings")); }
    QString filePath() const { return folder() + QStringLiteral("/1_settings_5.yaml"); }

    // Returns the repository after init and before reload: until the caller reloads, the token
    // from the file is not in memory.
    std::unique_ptr<TokenRepositoryYamlImpl> open(std::shared_ptr<const FileWriter> writer = std::make_shared<AtomicFileWriter>())
    {
        auto repo = std::make_unique<TokenRepositoryYamlImpl>(settingsTestCipher(), folder(), std::move(writer));
        repo->init(5);
        return repo;
    }
    void writeFile(const QByteArray &bytes)
    {
        // The folder may not exist yet, as a test can write the file before it opens any
        // repository.
        QDir().mkpath(folder());
        writeFileBytes(filePath(), bytes);
    }
};

TEST_F(TokenFileTest, missingFile_isCreatedEmptyAndGivesTheEmptyToken)
{
    auto repo = open();
    EXPECT_TRUE(QFile::exists(filePath()));
    repo->reload();
    EXPECT_EQ(repo->token(), QString());
    EXPECT_EQ(readFileBytes(filePath()), QByteArray());
}

// The token holds an apostrophe and a backslash, so it is written in double quotes with the
// backslash doubled. The body follows the version line as Base64 without a closing line end, and
// slicing off 3 bytes removes exactly "1\r\n".
TEST_F(TokenFileTest, setToken_writesVersionOneAndTheEncryptedKeyZero_andReadsBack)
{
    auto repo = open();
    const QString token = QStringLiteral("eyJhbGciOi'J9.x\\y");
    ASSERT_TRUE(repo->setToken(token));
    const QByteArray raw = readFileBytes(filePath());
    ASSERT_TRUE(raw.startsWith("1\r\n"));
    EXPECT_FALSE(raw.endsWith("\n"));
    EXPECT_EQ(settingsTestCipher()->decrypt(QByteArrayView(raw).sliced(3)),
              QStringLiteral("0: \"eyJhbGciOi'J9.x\\\\y\"\n"));

    auto again = open();
    again->reload();
    EXPECT_EQ(again->token(), token);
}

// The token reader's column of the damaged-content table, and the plain form.
TEST_F(TokenFileTest, fileContents_giveTheTokenTheEmptyTokenOrAFailure)
{
    const QByteArray good = settingsTestCipher()->encrypt(QStringLiteral("0: 'abc'\n"));
    // Same sizes as the test key but other bytes, so the failure comes from the key and not from
    // its length.
    const SettingsCipher otherKey({QByteArray(32, 'z'), QByteArray(16, 0)});
    enum Outcome { token, emptyToken, fails };
    // The first line decides the path. With version 1 the rest is decrypted and a failure there is
    // an error; anything else is taken as plain text, where unusable content merely gives the
    // empty token. That is why an encrypted body behind a 3 does not throw.
    const struct {
        const char *name;
        QByteArray content;
        Outcome outcome;
    } cases[] = {
        {"encrypted token", "1\r\n" + good, token},
        {"plain oldest form", "0: 'abc'\n", token},
        {"empty file", QByteArray(), emptyToken},
        {"plain text that is not YAML", "0: 'open\n  - ]", emptyToken},
        {"plain body that is not a mapping", "- abc\n", emptyToken},
        {"key 0 absent", "1: 'abc'\n", emptyToken},
        {"value that is no text", "0: 12\n", emptyToken},
        {"value that is a real with a capital exponent", "0: 1E5\n", emptyToken},
        {"value that is a mapping", "0:\n  a: 'b'\n", emptyToken},
        {"first line 3 is read as plain text", "3\r\n" + good, emptyToken},
        {"encrypted body that is no mapping", "1\r\n" + settingsTestCipher()->encrypt(QStringLiteral("[1, 2]")),
         emptyToken},
        {"invalid Base64", "1\r\n@@@@", fails},
        {"line end after the Base64", "1\r\n" + good + "\r\n", fails},
        {"another key", "1\r\n" + otherKey.encrypt(QStringLiteral("0: 'abc'\n")), fails},
        {"bad padding", "1\r\n" + QByteArray(32, 'A').toBase64(), fails},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.content);
        auto repo = open();
        // Puts a known token into memory, so that a failed read, which must leave it, differs from
        // a read that yields the empty token.
        ASSERT_TRUE(repo->setToken(QStringLiteral("before")));
        // setToken has just overwritten the file, so the case's content has to be put back before
        // the reload.
        writeFile(c.content);
        if (c.outcome == fails) {
            EXPECT_THROW(repo->reload(), SettingsCipherError);
            EXPECT_EQ(repo->token(), QStringLiteral("before")) << "a failed read loads nothing";
        } else {
            repo->reload();
            EXPECT_EQ(repo->token(), c.outcome == token ? QStringLiteral("abc") : QString());
        }
        EXPECT_EQ(readFileBytes(filePath()), c.content) << "a reader never rewrites";
    }
}

// Memory and disk part ways here on purpose: the running program goes on with the new token, while
// the next start reads the old one. The file must be byte for byte the old one, without a
// half-written rest.
TEST_F(TokenFileTest, failedWrite_keepsTheOldFileAndTheNewTokenInMemory)
{
    // This repository lives for one statement; only the file remains.
    open()->setToken(QStringLiteral("old"));
    const QByteArray before = readFileBytes(filePath());
    auto failing = open(std::make_shared<test::HalfWayFailingWriter>());
    EXPECT_FALSE(failing->setToken(QStringLiteral("new")));
    EXPECT_EQ(failing->token(), QStringLiteral("new"));
    EXPECT_EQ(readFileBytes(filePath()), before);
    auto reader = open();
    reader->reload();
    EXPECT_EQ(reader->token(), QStringLiteral("old"));
}

// A write the system refuses is told with the file's whole path and the
// reason in the operator's words; a write that goes through clears it.
TEST_F(TokenFileTest, failedWrite_namesTheFileAndTheReasonInTheOperatorsWords)
{
    class RefusingWriter final : public FileWriter {
    public:
        explicit RefusingWriter(int code) : m_code(code) {}
        // Hands back the system's text for the code and ignores path and bytes, so nothing is
        // written. That text is what the repository gets from this writer to derive its reason
        // from.
        QString replace(const QString &, const QByteArray &) const override { return qt_error_string(m_code); }

    private:
        int m_code;
    };
    // Several codes share one wording: a full disk and an exhausted quota, or the two refusals of
    // rights. EIO stands for codes without wording of their own, where the system's text is passed
    // on inside a general sentence.
    const struct {
        int code;
        QString reason;
    } cases[] = {
        {ENOSPC, QStringLiteral("Диск заполнен.")},
        {EDQUOT, QStringLiteral("Диск заполнен.")},
        {EROFS, QStringLiteral("Диск доступен только для чтения.")},
        {EACCES, QStringLiteral("Нет прав на запись файла.")},
        {EPERM, QStringLiteral("Нет прав на запись файла.")},
        {EIO, QStringLiteral("Ошибка записи файла: %1.").arg(qt_error_string(EIO))},
    };
    // Built as an absolute path with native separators, the form in which the failure must name
    // the file.
    const QString whole = QDir::toNativeSeparators(QFileInfo(filePath()).absoluteFilePath());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // A new repository per case, so that no failure of the previous case is left when the next
        // line checks for none.
        auto repo = open(std::make_shared<RefusingWriter>(c.code));
        EXPECT_FALSE(repo->writeFailure());
        EXPECT_FALSE(repo->setToken(QString()));
        EXPECT_EQ(repo->writeFailure(), std::optional(TokenRepository::WriteFailure{whole, c.reason}));
    }
    auto repo = open();
    EXPECT_TRUE(repo->setToken(QString()));
    EXPECT_FALSE(repo->writeFailure());
}

} // namespace
} // namespace vm::test
