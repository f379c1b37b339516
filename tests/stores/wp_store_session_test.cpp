/*
 * Exercises signing in and out of WpStore, its reads from the central server and its administrator
 * log, using a test server, a persons file and in-memory settings. Sign-in has two parts: the
 * server step sets isAuthenticated and the token, and the persons file step sets isLoggedIn and
 * currentUser. AuthOptions can switch off either part, and the tests compare the flags, the user
 * ids in the settings and the log lines. Settings edited by a test must be re-read through
 * settingsStore before the store call that depends on them.
 */
#include "domain/store/wp_store/wp_store.h"

#include "log_capture.h"
#include "stores_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// userId is derived as 1000 + id, so person 1 is user 1001, matching the ids seeded on the server.
// The PIN is kept as text, leading zeros included.
PersonModel person(qint64 id, const char *login, const char *pin, bool admin = false, bool support = false)
{
    PersonModel p;
    p.id = id;
    p.name = QStringLiteral("Person ") + QString::number(id);
    p.userId = 1000 + id;
    p.login = QString::fromLatin1(login);
    p.pin = QString::fromLatin1(pin);
    p.signAdmin = admin;
    p.signSupport = support;
    return p;
}

class WpStoreSessionTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        // Logins are stored in mixed case and the server has them in capitals, which lets the
        // tests check case handling. Person 3 is support staff and is missing from the server's
        // users.
        persons->addPersonList({person(1, "ivanov", "42", true), person(2, "Petrov", "0042"),
                                person(3, "support", "7", false, true)});
        // Here PINs are numbers, so the server holds 42 for Petrov while the persons file holds
        // the text "0042".
        server.store().seed(R"({"users": [{"login": "IVANOV", "pin": 42, "user_id": 1001},
                                          {"login": "PETROV", "pin": 42, "user_id": 1002}]})");
        runVoid(settingsStore->realoadSettings({.all = true}));
        WpStoreLinks links = storeLinks();
        store = std::make_unique<WpStore>(links);
    }

    // Returns whether sign-in succeeded, and also fails the test if auth() ended in a failure. A
    // test expecting a refusal must pass noException, or call auth() directly to look at the
    // failure.
    bool signIn(const char *login, const char *pin, AuthOptions options = {})
    {
        auto outcome = run(store->auth(QString::fromLatin1(login), QString::fromLatin1(pin), options));
        // The description after the stream operator is evaluated only when the expectation fails,
        // so it is not asked to describe an absent failure.
        EXPECT_FALSE(outcome->failure) << qPrintable(errDescription(outcome->failure));
        return outcome->value.value_or(false);
    }

    std::unique_ptr<WpStore> store;
};

// Follows one full sign-in through each place it leaves a trace: the request, the token, both
// flags, the current user, the callback, the settings and the remembered credentials.
TEST_F(WpStoreSessionTest, rightLoginAndPin_signInAndStoreTheToken)
{
    std::optional<PersonModel> told;
    auto outcome = run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42"), {},
                                   [&](const PersonModel &p) -> QCoro::Task<> {
                                       told = p;
                                       co_return;
                                   }));
    ASSERT_TRUE(outcome->value.value_or(false));
    // The login "ivanov" goes out in capitals and the PIN as a number, while authLogin() and
    // authPin() below still give the text as typed.
    EXPECT_EQ(server.body(0)["login"], "IVANOV");
    EXPECT_EQ(server.body(0)["pin"], 42);
    EXPECT_TRUE(token->value.startsWith(QStringLiteral("token-")));
    EXPECT_TRUE(store->isAuthenticated());
    EXPECT_TRUE(store->isLoggedIn());
    ASSERT_TRUE(store->currentUser());
    EXPECT_EQ(store->currentUser()->userId, 1001);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->id, 1);
    EXPECT_EQ(settings.global().userId, 1001);
    EXPECT_EQ(settings.global().loginTimestamp, clock.now());
    EXPECT_EQ(store->authLogin(), QStringLiteral("ivanov"));
    EXPECT_EQ(store->authPin(), QStringLiteral("42"));
}

// The same refusal has two forms: with noException it is a plain false and a warning in the log,
// by default a failure and a critical line.
TEST_F(WpStoreSessionTest, wrongPin_givesInvalidLoginOrTheServerFailure)
{
    LogCapture log;
    EXPECT_FALSE(signIn("ivanov", "43", {.noException = true}));
    EXPECT_FALSE(store->isLoggedIn());
    EXPECT_FALSE(store->isAuthenticated());
    EXPECT_FALSE(store->currentUser());
    EXPECT_TRUE(log.has(QtWarningMsg, QString::fromUtf8("wp_store : auth (all) - login: NULL - false ОШИБКА АВТОРИЗАЦИИ")));

    // Calls auth() directly because signIn() would count the expected failure as a test error.
    auto thrown = run(store->auth(QStringLiteral("ivanov"), QStringLiteral("43")));
    ASSERT_TRUE(thrown->failure);
    EXPECT_TRUE(isServerAuthorizationFailure(thrown->failure));
    EXPECT_TRUE(log.has(QtCriticalMsg, QStringLiteral("wp_store : auth (all) - false")));
}

// With the server unreachable the persons file decides, so the user is logged in but not
// authenticated.
TEST_F(WpStoreSessionTest, offlineBoundComputer_signsInThroughThePersonsFileByPinText)
{
    // A stored user has to be there before the sign-in. It also becomes userLastId once user 1002
    // takes over.
    settings.m_global.userId = 1001;
    runVoid(settingsStore->realoadSettings({.all = true}));
    server.close();   // the central server cannot be reached

    // "0042" is the stored text; 42 is not the same PIN.
    EXPECT_FALSE(signIn("petrov", "42", {.noException = true}));
    // The stored login is "Petrov", so capitals here and lower case further down show that case is
    // ignored.
    EXPECT_TRUE(signIn("PETROV", "0042", {.noException = true}));
    EXPECT_TRUE(store->isLoggedIn());
    EXPECT_FALSE(store->isAuthenticated());
    EXPECT_EQ(store->currentUser()->userId, 1002);
    EXPECT_EQ(settings.global().userId, 1002);
    EXPECT_EQ(settings.global().userLastId, 1001);

    // Without the network step the persons file alone decides.
    EXPECT_TRUE(signIn("petrov", "0042", {.network = false}));
}

// With app set to false the persons file step is skipped: the user id still reaches the settings,
// but no current user is set.
TEST_F(WpStoreSessionTest, serverOnlySignIn_storesTheServerUserWithoutThePersonsFile)
{
    EXPECT_TRUE(signIn("ivanov", "42", {.app = false}));
    EXPECT_TRUE(store->isAuthenticated());
    EXPECT_FALSE(store->isLoggedIn());
    EXPECT_FALSE(store->currentUser());
    EXPECT_EQ(settings.global().userId, 1001);
}

// Rows: the stored user, last and before-last ids, who signs in, and the
// three ids afterwards (-1 for none).
struct HistoryCase {
    const char *name;
    qint64 userId;
    // An empty value means nothing is stored in that place, while the expected columns write the
    // same state as -1.
    std::optional<qint64> last, beforeLast;
    const char *login;
    const char *pin;
    qint64 expectedLast, expectedBeforeLast;
};

// The previous user goes to the front of a two-place list, and the new user is taken out of it.
// With 1002 stored and 1005, 1006 behind, signing in as 1001 gives 1002, 1005 and drops 1006. With
// 1002 stored and 1001, 1005 behind, 1001 leaves and 1005 stays second.
TEST_F(WpStoreSessionTest, signIn_movesThePreviousUsersDownTheShortList)
{
    const HistoryCase cases[] = {
        {"first sign-in", -1, std::nullopt, std::nullopt, "ivanov", "42", -1, -1},
        {"another user moves down", 1002, std::nullopt, std::nullopt, "ivanov", "42", 1002, -1},
        {"two move down", 1002, 1005, 1006, "ivanov", "42", 1002, 1005},
        {"the same user stays out", 1001, 1002, std::nullopt, "ivanov", "42", 1002, -1},
        {"the new user leaves the list", 1002, 1001, 1005, "ivanov", "42", 1002, 1005},
        {"support staff never enters it", 1003, 1002, std::nullopt, "ivanov", "42", 1002, -1},
    };
    server.close();
    for (const HistoryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's sign-in changed all three ids, so each row sets them again and has
        // the settings re-read before signing in.
        settings.m_global.userId = c.userId;
        settings.m_global.userLastId = c.last;
        settings.m_global.userBeforeLastId = c.beforeLast;
        runVoid(settingsStore->realoadSettings({.all = true}));
        ASSERT_TRUE(signIn(c.login, c.pin, {.network = false}));
        EXPECT_EQ(settings.global().userId, 1001);
        EXPECT_EQ(settings.global().userLastId.value_or(-1), c.expectedLast);
        EXPECT_EQ(settings.global().userBeforeLastId.value_or(-1), c.expectedBeforeLast);
    }
}

// The pages rebuild the user's session when the user is told, also when the
// same person signs in again after a sign-out.
TEST_F(WpStoreSessionTest, signingInAgainAsTheSameUser_retellsTheUser)
{
    ASSERT_TRUE(signIn("ivanov", "42"));
    runVoid(store->logout());
    // Sign-out keeps the current user, so the second sign-in sets an equal value and must still
    // notify. A single 1001 also shows that no empty user, recorded as -1, was told in between.
    QList<qint64> told;
    auto subscription = store->currentUser.subscribe(
        [&](const std::optional<PersonModel> &user) { told.append(user ? user->userId.value_or(0) : -1); });
    ASSERT_TRUE(signIn("ivanov", "42"));
    EXPECT_EQ(told, (QList<qint64>{1001}));
}

// The user stays set after sign-out, so isLoggedIn, not the presence of currentUser, tells whether
// a session is open.
TEST_F(WpStoreSessionTest, logout_clearsTheSessionAndTheTokenButKeepsTheUser)
{
    ASSERT_TRUE(signIn("ivanov", "42"));
    runVoid(store->logout());
    EXPECT_FALSE(store->isLoggedIn());
    EXPECT_FALSE(store->isAuthenticated());
    EXPECT_TRUE(token->value.isEmpty());
    EXPECT_TRUE(store->currentUser());
}

// The token file cannot be written (a full disk, a disk or file that may not
// be written): the session ends all the same, and the file and why, in the
// operator's words, are kept for the sign-in page; a later sign-out that
// empties the file clears them.
TEST_F(WpStoreSessionTest, logoutWhoseTokenFileCannotBeWritten_endsTheSessionAndKeepsTheFileAndTheReason)
{
    // Stands in for a token file that can be made unwritable. The token in memory changes even
    // when the write is reported as failed, which is how the test sees that it was emptied.
    class UnwritableToken final : public TokenRepository {
    public:
        const QString &token() const override { return m_token; }
        bool setToken(const QString &token) override
        {
            m_token = token;
            return writable;
        }
        std::optional<WriteFailure> writeFailure() const override
        {
            if (writable)
                return std::nullopt;
            return WriteFailure{QStringLiteral("/srv/vesy/settings/1_settings_0.yaml"), QStringLiteral("Диск заполнен.")};
        }
        bool writable = false;

    private:
        // Starts non-empty, so an empty token after sign-out proves that it was cleared.
        QString m_token = QStringLiteral("kept");
    };
    WpStoreLinks links = storeLinks();
    auto unwritable = std::make_shared<UnwritableToken>();
    // The link is replaced before a separate store is built from it; the fixture's own store keeps
    // its usual token repository.
    links.token = unwritable;
    WpStore failing(links);
    // The flags are set by hand, without a sign-in, so that sign-out has something to clear.
    failing.isLoggedIn.set(true);
    failing.isAuthenticated.set(true);
    auto outcome = runVoid(failing.logout());
    // The failed write is not passed on as a failure of logout(); it is read from tokenLeft()
    // instead.
    EXPECT_FALSE(outcome->failure);
    EXPECT_FALSE(failing.isLoggedIn());
    EXPECT_FALSE(failing.isAuthenticated());
    EXPECT_TRUE(unwritable->token().isEmpty()) << "the session is not used again";
    EXPECT_EQ(failing.tokenLeft(), std::optional(TokenRepository::WriteFailure{
                                       QStringLiteral("/srv/vesy/settings/1_settings_0.yaml"), QStringLiteral("Диск заполнен.")}));

    unwritable->writable = true;
    runVoid(failing.logout());
    EXPECT_EQ(failing.tokenLeft(), std::nullopt);
}

// Before sign-in the answer is an empty list and no request is sent. After it the list comes from
// the server, and a server failure is both logged and passed on.
TEST_F(WpStoreSessionTest, getWpList_asksTheServerOnlyWhenAuthenticated)
{
    server.store().seed(R"({"get_adm_wp": [{"id": 12, "wp_name": "Весы 1", "wp_desc": "въезд", "wp_zsk": 3}]})");
    auto before = run(store->getWpList());
    EXPECT_TRUE(before->value->isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    ASSERT_TRUE(signIn("ivanov", "42"));
    auto after = run(store->getWpList());
    ASSERT_EQ(after->value->size(), 1);
    EXPECT_EQ(after->value->first().wpName, QString::fromUtf8("Весы 1"));
    EXPECT_EQ(after->value->first().wpZsk, 3);

    LogCapture log;
    server.failNext(500, -20010, QStringLiteral("boom"));
    EXPECT_TRUE(run(store->getWpList())->failure);
    EXPECT_TRUE(log.has(QtCriticalMsg, QStringLiteral("wp_store : getWpList")));
}

// getServerTime() swallows a failure unless called with true, while getVsd() passes it on without
// being asked.
TEST_F(WpStoreSessionTest, serverReads_passOnOrSwallowFailuresAsAsked)
{
    server.store().seed(R"({"server_time": "17.12.2026 10:20:30", "storage": [7, 8], "parties": [1, 2]})");
    auto time = run(store->getServerTime());
    // There are two levels to check: the call's own result and the optional time inside it. A
    // swallowed failure leaves the first filled and the second empty.
    ASSERT_TRUE(time->value && *time->value);
    EXPECT_EQ((*time->value)->hour(), 10);
    EXPECT_EQ(valueOf(run(store->getStoreHarvParty(55))), 7);
    EXPECT_EQ(valueOf(run(store->getPartiesFromStorage(7))), (QList<qint64>{1, 2}));

    server.failNext(500, -1, QStringLiteral("down"));
    auto swallowed = run(store->getServerTime());
    EXPECT_FALSE(swallowed->failure);
    EXPECT_FALSE(*swallowed->value);
    // failNext() covers one request, so it is repeated before each call that should fail.
    server.failNext(500, -1, QStringLiteral("down"));
    EXPECT_TRUE(run(store->getServerTime(true))->failure);

    LogCapture log;
    server.failNext(500, -1, QStringLiteral("down"));
    EXPECT_TRUE(run(store->getVsd(99))->failure);
    EXPECT_TRUE(log.has(QtCriticalMsg, QStringLiteral("000003 wp_store : getVsd")));
}

// Lines are kept only while an administrator is signed in; those added before sign-in or by
// another user are dropped.
TEST_F(WpStoreSessionTest, adminLog_keepsTheLastThousandLinesOfAnAdministrator)
{
    QString told;
    store->admLogCallback = [&](const QString &text) { told = text; };
    store->addAdmLog(QStringLiteral("before sign-in"));
    EXPECT_TRUE(store->admLog().isEmpty());

    ASSERT_TRUE(signIn("ivanov", "42"));
    for (int i = 0; i < 1005; ++i)
        store->addAdmLog(QStringLiteral("line ") + QString::number(i));
    ASSERT_EQ(store->admLog().size(), 1000);
    EXPECT_TRUE(store->admLog().first().endsWith(QStringLiteral("line 5")));
    // The callback gets the whole log as one text with the newest line first; 1000 lines need 999
    // separators.
    EXPECT_TRUE(told.startsWith(store->admLog().last()));
    EXPECT_EQ(told.count(QStringLiteral("\r\n")), 999);

    // Replacing the log also calls the callback, here with an empty text.
    store->setAdmLog({});
    EXPECT_TRUE(told.isEmpty());

    ASSERT_TRUE(signIn("petrov", "0042", {.network = false}));
    store->addAdmLog(QStringLiteral("not an administrator"));
    EXPECT_TRUE(store->admLog().isEmpty());
}

} // namespace
} // namespace vm::test
