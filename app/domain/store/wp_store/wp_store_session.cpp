// The session part of the session store: the sign-in against the server and
// the persons file, the short list of recent users, and the sign-out.

#include "domain/store/wp_store/wp_store.h"

#include "domain/repository/ks_repository.h"
#include "domain/repository/personal_repository.h"
#include "domain/repository/token_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_error.h"
#include "utils/clock.h"
#include "utils/http_error.h"
#include "utils/scoped_count.h"

#include <QLoggingCategory>

namespace vm {

// Signs a person in and out and keeps the settings' record of recent users. A sign-in runs in two
// stages: the server check, which marks the session authenticated, then the match against the
// persons file, which sets the current user and the logged-in flag. The login and PIN are kept
// only after a local match, before the settings and the observables change. Sign-out clears both
// flags first and then empties the stored token, reporting a failed write through tokenLeft
// instead of throwing.
Q_DECLARE_LOGGING_CATEGORY(lcWpStore)

namespace {

// Gives the log lines their mode. Equal flags give "all", so both off reads the same as both on.
QString modeLabel(const AuthOptions &options)
{
    if (options.network == options.app)
        return QStringLiteral("all");
    return options.network ? QStringLiteral("network") : QStringLiteral("app");
}

} // namespace

// ---- session

QCoro::Task<bool> WpStore::auth(QString login, QString pin, AuthOptions options, AuthCallback onUser)
{
    const QString mode = modeLabel(options);
    std::exception_ptr keptServerFailure;
    bool serverAccepted = false;
    std::optional<qint64> serverUserId;

    if (options.network) {
        try {
            bool isNumber = false;
            // The server gets a number and the persons file the typed text: "0042" goes out as 42
            // but is compared below as "0042". Text that is no number counts as a failed server
            // step, so noException covers it too.
            const qint64 pinNumber = pin.toLongLong(&isNumber);
            if (!isNumber)
                throw StoreError(QString::fromUtf8("PIN-код должен состоять из цифр"));
            // Holds the count up across the suspension below and lowers it on a throw as well.
            const ScopedCount signingIn(m_signInsInFlight);
            serverUserId = co_await m_links.server->auth(login.toUpper(), pinNumber);
            serverAccepted = true;
            isAuthenticated.set(true);
        } catch (...) {
            if (!options.noException) {
                qCCritical(lcWpStore).noquote() << QStringLiteral("wp_store : auth (") + mode + QStringLiteral(") - false ")
                                                       + errDescription(std::current_exception());
                throw;
            }
            // Only stored here, because a coroutine may not co_await inside a catch handler; the
            // persons-file step therefore runs after the block, and the failure joins its log
            // line.
            keptServerFailure = std::current_exception();
        }
    }

    try {
        // With app off but the server step failed under noException, this is skipped and the
        // persons file decides after all.
        if (!options.app && serverAccepted) {
            SettingsStore::GlobalArgs changes{.userId = serverUserId.value_or(0)};
            co_await m_links.settings->setGlobal(std::move(changes));
            qCDebug(lcWpStore).noquote() << QStringLiteral("wp_store : auth (") + mode + QStringLiteral(") - true");
            co_return true;
        }

        const QString upperLogin = login.toUpper();
        std::optional<PersonModel> match;
        for (const PersonModel &person : m_links.persons->getAll()) {
            if (person.login && person.login->toUpper() == upperLogin) {
                if (person.pin && *person.pin == pin)
                    match = person;
                // The first entry with this login ends the search even when its PIN differs; a
                // later entry with the same login is not tried.
                break;
            }
        }
        SettingsStore::GlobalArgs changes{.loginTimestamp = m_clock->now()};
        std::exception_ptr unsaved;
        try {
            co_await m_links.settings->setGlobal(std::move(changes));
        } catch (const SettingsWriteError &) {
            unsaved = std::current_exception();
        }
        // A settings file that takes no write refuses a sign-in; a wrong
        // login or PIN is still said as such, not hidden behind the disk.
        if (unsaved && match)
            std::rethrow_exception(unsaved);
        if (unsaved)
            qCWarning(lcWpStore).noquote() << QStringLiteral("wp_store : auth (") + mode + QStringLiteral(") ")
                                                  + errDescription(unsaved);
        if (match) {
            m_authLogin = login;
            m_authPin = pin;
            co_await storeSignedInUser(*match);
        }
        // Without a match this empties currentUser, so a failed local sign-in also drops the
        // person who was there before.
        currentUser.setForced(match);
        if (match && onUser)
            co_await onUser(*match);

        // Read after onUser has finished, so isLoggedIn turns true only once the callback's work
        // is done; if the callback throws, the flag is not touched.
        const bool signedIn = currentUser().has_value();
        isLoggedIn.set(signedIn);
        const QString line = QStringLiteral("wp_store : auth (") + mode + QStringLiteral(") - login: ")
                             + (match ? match->login.value_or(QString()) : QStringLiteral("NULL")) + QStringLiteral(" - ")
                             + (signedIn ? QStringLiteral("true") : QStringLiteral("false"))
                             + (signedIn ? QString() : QString::fromUtf8(" ОШИБКА АВТОРИЗАЦИИ"));
        if (signedIn && !keptServerFailure)
            qCDebug(lcWpStore).noquote() << line;
        else
            qCWarning(lcWpStore).noquote()
                << line + (keptServerFailure ? QStringLiteral(" ") + errDescription(keptServerFailure) : QString());
        co_return signedIn;
    } catch (...) {
        qCCritical(lcWpStore).noquote() << QStringLiteral("wp_store : auth (") + mode + QStringLiteral(") - false ")
                                               + errDescription(std::current_exception());
        throw;
    }
}

// The person becomes the current user, and the last two other users move
// down the settings' short list (a support person never enters it).
QCoro::Task<> WpStore::storeSignedInUser(const PersonModel &person)
{
    const GlobalSettingsModel &global = m_links.settings->global();
    const qint64 newId = person.userId.value_or(-1);
    auto isSupport = [this](qint64 userId) {
        // An id no longer in the persons file counts as not support and stays in the list.
        for (const PersonModel &p : m_links.persons->getAll()) {
            if (p.userId == userId)
                return p.signSupport;
        }
        return false;
    };
    // Newest first, without the person signing in. With user 7 current and 4 and 9 before, a
    // sign-in by 4 gives 7, 9; one by 3 gives 7, 4, 9, of which 9 is dropped below.
    QList<qint64> previous;
    if (global.userId != -1 && global.userId != newId && !isSupport(global.userId))
        previous.append(global.userId);
    for (const std::optional<qint64> &id : {global.userLastId, global.userBeforeLastId}) {
        if (id && *id != newId)
            previous.append(*id);
    }
    // Missing places are filled with -1, the value that stands for no user above.
    SettingsStore::GlobalArgs changes{.userId = newId,
                                          .userLastId = previous.value(0, -1),
                                          .userBeforeLastId = previous.value(1, -1)};
    co_await m_links.settings->setGlobal(std::move(changes));
}

QCoro::Task<> WpStore::logout()
{
    isLoggedIn.set(false);
    isAuthenticated.set(false);
    // Without a token repository there is nothing to empty, and the sign-out counts as complete.
    if (m_links.token && !m_links.token->setToken(QString())) {
        // The operator is to mend the disk or the file: both are named.
        const TokenRepository::WriteFailure write = m_links.token->writeFailure().value_or(TokenRepository::WriteFailure{});
        QString text = QStringLiteral("Не удалось сохранить пустой токен сервера");
        if (!write.file.isEmpty())
            text += QStringLiteral(" в файл %1:\r\n%2").arg(write.file, write.reason);
        qCCritical(lcWpStore).noquote() << QStringLiteral("wp_store : logout ") + errDescription(StoreError(text));
        tokenLeft.set(write);
        co_return;
    }
    tokenLeft.set(std::nullopt);
    qCDebug(lcWpStore).noquote() << QStringLiteral("wp_store : logout");
    co_return;
}

} // namespace vm
