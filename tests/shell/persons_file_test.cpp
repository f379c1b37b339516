/*
 * Checks the persons repository on files in a temporary folder, encrypted with the shared test
 * cipher. Most tests write through one repository and read through another one made by open(), so
 * that the file is judged and not the memory of the first object. A table of hand-made contents
 * states for each whether init throws and how many persons are loaded all the same. At the end a
 * writer that reports failure shows what memory and file hold when a write does not succeed.
 */
#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "utils/exceptions.h"

#include "settings_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace vm::test {
namespace {

PersonModel person(qint64 id, const char *login, bool support = false)
{
    PersonModel p;
    p.id = id;
    // The apostrophes make the writer put this text in double quotes, while texts without them
    // come out in single quotes.
    p.name = QString::fromUtf8("Иванов И.И. 'старший'");
    p.post = QStringLiteral("weigher");
    p.userId = 1000 + id;
    p.login = QString::fromLatin1(login);
    // The leading zeros show that a PIN is a text: read as a number it would come back as 42.
    p.pin = QStringLiteral("0042");
    // Odd ids are administrators, so persons 1 and 3 have the flag and 2 does not.
    p.signAdmin = id % 2 == 1;
    p.signDocs = true;
    p.signMobile = false;
    p.signSupport = support;
    return p;
}

class PersonsFileTest : public TempDirTest {
protected:
    QString folder() const { return path(QStringLiteral("settings")); }
    // The 2 in the file name is the number passed to init, so both must change together.
    QString filePath() const { return folder() + QStringLiteral("/0_settings_2.yaml"); }

    // Each call makes a new object that loads the file afresh, which is how the tests see what was
    // really stored.
    std::unique_ptr<PersonalRepositoryYamlImpl> open()
    {
        auto repo = std::make_unique<PersonalRepositoryYamlImpl>(settingsTestCipher(), folder());
        repo->init(2);
        return repo;
    }
    void writeFile(const QByteArray &bytes)
    {
        // Needed because a test may write its content before any repository has created the
        // folder.
        QDir().mkpath(folder());
        writeFileBytes(filePath(), bytes);
    }
    // Skips the 3 bytes of the format line "1\r\n" and decrypts the rest. It must not be called on
    // the empty file, which has no 3 bytes to skip. The view points into a temporary array that
    // lives until the end of this statement.
    QString body() { return settingsTestCipher()->decrypt(QByteArrayView(readFileBytes(filePath())).sliced(3)); }
};

TEST_F(PersonsFileTest, missingFile_isCreatedEmptyWithNoPersons)
{
    auto repo = open();
    EXPECT_TRUE(repo->getAll().isEmpty());
    EXPECT_TRUE(QFile::exists(filePath()));
    // The new file has no bytes at all, not even a format line.
    EXPECT_EQ(readFileBytes(filePath()), QByteArray());
}

TEST_F(PersonsFileTest, writtenPersons_readBackInOrderWithNulls)
{
    auto repo = open();
    PersonModel bare = person(3, "x");
    // The three optional fields must be written as null, not left out, and come back unset.
    bare.userId = std::nullopt;
    bare.login = std::nullopt;
    bare.pin = std::nullopt;
    const QList<PersonModel> list{person(1, "ivanov", true), bare};
    repo->addPersonList(list);
    EXPECT_TRUE(readFileBytes(filePath()).startsWith("1\r\n"));
    // Key -1 holds the count and the persons follow under their position from 0, not under their
    // id: the person with id 3 stands under key 1.
    EXPECT_EQ(body(), QString::fromUtf8("-1: 2\n"
                                        "0: \n"
                                        "  id: 1\n"
                                        "  name: \"Иванов И.И. 'старший'\"\n"
                                        "  post: 'weigher'\n"
                                        "  userId: 1001\n"
                                        "  login: 'ivanov'\n"
                                        "  pin: '0042'\n"
                                        "  signAdmin: true\n"
                                        "  signDocs: true\n"
                                        "  signMobile: false\n"
                                        "  signSupport: true\n"
                                        "1: \n"
                                        "  id: 3\n"
                                        "  name: \"Иванов И.И. 'старший'\"\n"
                                        "  post: 'weigher'\n"
                                        "  userId: null\n"
                                        "  login: null\n"
                                        "  pin: null\n"
                                        "  signAdmin: true\n"
                                        "  signDocs: true\n"
                                        "  signMobile: false\n"
                                        "  signSupport: false\n"));
    EXPECT_EQ(open()->getAll(), list);
}

TEST_F(PersonsFileTest, addWithoutRemove_appends_removeAllThenEmptyListLeavesOnlyTheCount)
{
    auto repo = open();
    repo->addPersonList({person(1, "a")});
    // The same object adds twice, so the second list must join the first in memory and in the
    // file.
    repo->addPersonList({person(2, "b")});
    EXPECT_EQ(open()->getAll().size(), 2);

    repo->removeAll();
    EXPECT_TRUE(repo->getAll().isEmpty());
    EXPECT_EQ(readFileBytes(filePath()), QByteArray());
    // Removing everything leaves a file of zero bytes, while adding an empty list still writes a
    // full encrypted file with the count 0.
    repo->addPersonList({});
    EXPECT_EQ(body(), QStringLiteral("-1: 0\n"));
    EXPECT_TRUE(open()->getAll().isEmpty());
}

TEST_F(PersonsFileTest, replaceAll_putsTheNewListInPlaceOfTheOld)
{
    auto repo = open();
    repo->addPersonList({person(1, "a"), person(2, "b")});
    const QString folder = QFileInfo(filePath()).absolutePath();
    // Listed after the first write, so the persons file itself is part of the comparison.
    const QStringList before = QDir(folder).entryList(QDir::Files);

    repo->replaceAll({person(3, "c")});
    ASSERT_EQ(open()->getAll().size(), 1);
    EXPECT_EQ(open()->getAll().front().id, 3);
    EXPECT_EQ(repo->getAll().size(), 1);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
}

TEST_F(PersonsFileTest, plainOldestForm_isReadAndReplacedByEncryptedOnNextWrite)
{
    // An unencrypted file without a format line. It omits userId, login, pin and signSupport,
    // which must read as unset and false.
    writeFile("-1: 1\n0:\n  id: 5\n  name: Petrov\n  post: 'boss'\n  signAdmin: true\n  signDocs: false\n"
              "  signMobile: true\n");
    auto repo = open();
    ASSERT_EQ(repo->getAll().size(), 1);
    const PersonModel &p = repo->getAll().front();
    EXPECT_EQ(p.id, 5);
    EXPECT_EQ(p.name, QStringLiteral("Petrov"));
    EXPECT_FALSE(p.userId || p.login || p.pin);
    EXPECT_TRUE(p.signAdmin && p.signMobile);
    EXPECT_FALSE(p.signDocs || p.signSupport);

    // Adding nobody still rewrites the file, which is enough to turn it into the encrypted form
    // with the same person.
    repo->addPersonList({});
    EXPECT_TRUE(readFileBytes(filePath()).startsWith("1\r\n"));
    EXPECT_EQ(open()->getAll(), repo->getAll());
}

// The persons reader's column of the damaged-content table, and its entry rules.
TEST_F(PersonsFileTest, damagedContent_failsOrLoadsNoPersonsAsTheReaderRules)
{
    // Announces two persons but holds only the first. Used alone it lacks the second; other cases
    // append a second entry with a single flaw, or a valid one.
    const QByteArray oneValid = "-1: 2\n0:\n  id: 1\n  name: 'a'\n  post: 'p'\n  signAdmin: false\n"
                                "  signDocs: false\n  signMobile: false\n";
    const struct {
        const char *name;
        QByteArray content;
        bool fails;
        // Counts for failing cases too: when the second person is refused, init throws but the
        // first stays loaded. An absent or non-integer count, by contrast, loads nobody without an
        // error.
        int loaded;
    } cases[] = {
        {"empty file", QByteArray(), false, 0},
        {"plain text that is not YAML", "-1: [1,\n", true, 0},
        {"body not a mapping", "- 1\n- 2\n", false, 0},
        {"count missing", "0:\n  id: 1\n", false, 0},
        {"count not an integer", "-1: 'two'\n0:\n  id: 1\n", false, 0},
        {"encrypted, invalid Base64", "1\r\n!!!!", true, 0},
        {"encrypted, line end after the Base64", "1\r\n" + settingsTestCipher()->encrypt(QStringLiteral("-1: 0\n")) + "\r\n", true, 0},
        {"encrypted, another key",
         "1\r\n" + SettingsCipher({QByteArray(32, 'q'), QByteArray(16, 1)}).encrypt(QStringLiteral("-1: 0\n")), true, 0},
        {"first line 3 is read as plain text", "3\r\n" + settingsTestCipher()->encrypt(QStringLiteral("-1: 0\n")), false, 0},
        {"second person missing", oneValid, true, 1},
        {"second person without signMobile",
         oneValid + "1:\n  id: 2\n  name: 'b'\n  post: 'p'\n  signAdmin: false\n  signDocs: false\n", true, 1},
        {"second person with a numeric PIN",
         oneValid + "1:\n  id: 2\n  name: 'b'\n  post: 'p'\n  pin: 1234\n  signAdmin: false\n  signDocs: false\n"
                    "  signMobile: false\n", true, 1},
        {"second person whose name is a real with a capital exponent",
         oneValid + "1:\n  id: 2\n  name: 1E5\n  post: 'p'\n  signAdmin: false\n  signDocs: false\n"
                    "  signMobile: false\n", true, 1},
        {"second person with a text id",
         oneValid + "1:\n  id: 'two'\n  name: 'b'\n  post: 'p'\n  signAdmin: false\n  signDocs: false\n"
                    "  signMobile: false\n", true, 1},
        {"signSupport null and entries past the count ignored",
         oneValid + "1:\n  id: 2\n  name: 'b'\n  post: 'p'\n  signAdmin: false\n  signDocs: false\n"
                    "  signMobile: false\n  signSupport: null\n2: 'junk'\n", false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.content);
        // Built directly instead of through open(), because the object must outlive a throwing
        // init to be asked what it has loaded.
        PersonalRepositoryYamlImpl repo(settingsTestCipher(), folder());
        if (c.fails)
            EXPECT_ANY_THROW(repo.init(2));
        else
            EXPECT_NO_THROW(repo.init(2));
        EXPECT_EQ(repo.getAll().size(), c.loaded);
        // A signSupport that is absent or null must both end up as false.
        for (const auto &p : repo.getAll())
            EXPECT_FALSE(p.signSupport);
    }
}

// Writes nothing and returns an error text, so the file keeps its previous bytes.
class FailingWriter final : public FileWriter {
public:
    QString replace(const QString &, const QByteArray &) const override { return QStringLiteral("disk full"); }
};

TEST_F(PersonsFileTest, failedWrites_keepMemory_removeAllReportsItsError)
{
    auto good = open();
    good->addPersonList({person(1, "a")});
    const QByteArray before = readFileBytes(filePath());

    PersonalRepositoryYamlImpl repo(settingsTestCipher(), folder(), std::make_shared<FailingWriter>());
    // Reading does not go through the failing writer, so the person stored by the first repository
    // is loaded here.
    repo.init(2);
    // A failed add does not throw: memory then holds two persons while the file still has one.
    repo.addPersonList({person(2, "b")});
    EXPECT_EQ(repo.getAll().size(), 2);
    EXPECT_EQ(readFileBytes(filePath()), before);
    // Unlike adding, removing reports the failure by throwing, and it must do so before memory is
    // cleared, so both persons remain.
    EXPECT_THROW(repo.removeAll(), std::runtime_error);
    EXPECT_EQ(repo.getAll().size(), 2);
}

} // namespace
} // namespace vm::test
