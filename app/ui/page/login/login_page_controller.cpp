/*
 * Drives the sign-in page from program start to the opening of the browser page. start() runs
 * init(), which goes straight to the card when the stores are registered, ends the program when
 * the preset already runs, or else runs the second start-up stage and then shows its notices.
 * signIn() leads a bound computer to the browser; an unbound one gets a list of weighing points,
 * and acceptWeightZone() stores the choice, loads the persons, binds the computer and signs in
 * again. bindServices() fills m_settings and m_session, which the later steps rest on. Results
 * reach the view as observables or through m_dialogs, and long waits go through m_life, so that
 * they are tied to the page's life.
 */
#include "ui/page/login/login_page_controller.h"

#include "utils/ascii_digit.h"

#include "domain/enums/app_modes.h"
#include "domain/enums/languages.h"
#include "domain/service/app_data_migrator/app_migrator.h"
#include "domain/store/settings/settings_store.h"
#include "ui/app_controller.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/login/sign_in_session.h"
#include "ui/router/page_life.h"
#include "ui/router/routes.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "utils/app_start/app_args.h"
#include "utils/app_start/app_startup.h"
#include "utils/assets/asset_store.h"
#include "utils/clock.h"
#include "utils/http_error.h"
#include "utils/services.h"
#include "utils/zone/unhandled_error.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QCoreApplication>
#include <QDir>

namespace vm {
namespace {

// Preset 0 stands in when no options are registered. This is a free function because the
// constructor needs the value in its initializer list.
int presetOf(const Services &services)
{
    const AppArgsOptions *options = services.find<AppArgsOptions>();
    return options ? options->preset : 0;
}

// The sign-in's failure: the operation's own failures come back as a value,
// program faults go on.
template <typename T>
struct Attempt {
    // After attempt() returns, exactly one of the two is set, so callers may test either. For
    // Attempt<bool> a set value can still be false: that is an answer, not a failure.
    std::optional<T> value;
    std::exception_ptr failure;
};

// Callers put guard() around attempt() and not inside it, so a PageClosed raised by the guard
// passes by this catch and is not mistaken for a failure of the operation.
template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task)
{
    Attempt<T> out;
    try {
        out.value = co_await std::move(task);
    } catch (...) {
        out.failure = std::current_exception();
        if (AppExceptionDialog::isProgramFault(out.failure))
            throw;
    }
    co_return out;
}

// Gives a task without a result the value true, since Attempt<void> would need
// std::optional<void>, which does not exist. The true itself tells nothing; only the absence of a
// failure counts.
QCoro::Task<bool> done(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// A writer's reason as the card says it: what the disk or file is, and what
// to do about it.
struct DiskAdvice {
    QString what;   // "диск заполнен"
    QString todo;   // "Освободите место на диске"
};

// The known reasons are compared as whole sentences, full stop included, so a change of wording at
// the writer's side silently falls through to the general advice at the end. The parameter is
// taken by value because that last branch edits it.
DiskAdvice diskAdvice(QString reason)
{
    if (reason == QStringLiteral("Диск заполнен."))
        return {QStringLiteral("диск заполнен"), QStringLiteral("Освободите место на диске")};
    if (reason == QStringLiteral("Диск доступен только для чтения."))
        return {QStringLiteral("диск доступен только для чтения"), QStringLiteral("Сделайте диск доступным для записи")};
    if (reason == QStringLiteral("Нет прав на запись файла."))
        return {QStringLiteral("нет прав на запись файла"),
                QStringLiteral("Дайте пользователю, от имени которого запущена программа, права на запись этого файла "
                               "и его папки")};
    // An unknown reason is fitted into the middle of a sentence: "Файл занят." becomes "файл
    // занят".
    if (reason.endsWith(u'.'))
        reason.chop(1);
    // The check comes after the chop because a reason of a lone full stop is empty by now, and
    // reason[0] needs at least one character.
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return {reason, QStringLiteral("Проверьте место на диске и права на этот файл и его папку")};
}

} // namespace

namespace {

// The page's dialogs and timers must be registered: without timers the
// check mark and the focus would not wait, without dialogs nothing would show.
template <typename T>
T &required(const Services &services, const char *name)
{
    // Runs in the constructor's initializer list, so a missing service stops the page from being
    // made at all, with the service's name in the error.
    if (T *found = services.find<T>())
        return *found;
    throw RouteError(std::string("the sign-in page needs ") + name + ", and none is registered");
}

// "Ошибка #000001": the preset already runs. The placeholders are named
// without their "@": the fill puts it in front.
// A refusal that rests on the heartbeat file's time alone names the file and
// what to do when nothing runs, in the language of the refusal.
QString unverifiedHeartbeatText(const QString &file)
{
    // Every language other than "ru" gets the English text.
    const QString text = l10n::currentLanguage() == QStringLiteral("ru")
        ? QStringLiteral("Так говорит файл отметки запущенного экземпляра %1: он изменён в последние секунды или его "
                         "время впереди часов компьютера, а процесс, который его записал, проверить нельзя. Если "
                         "приложение с этим пресетом не запущено ни на этом компьютере, ни на другом, удалите этот "
                         "файл и запустите приложение снова.")
        : QStringLiteral("So says the running-instance mark %1: it was modified in the last seconds or its time is "
                         "ahead of the computer's clock, and the process that wrote it cannot be checked. If the "
                         "application with this preset is running neither on this computer nor on another, delete "
                         "this file and start the application again.");
    return text.arg(QDir::toNativeSeparators(file));
}

// An empty unverifiedHeartbeat leaves the plain subtitle; otherwise the advice about the file
// follows it on a new line.
PageMessage duplicatePresetMessage(int preset, const QString &unverifiedHeartbeat)
{
    QString description =
        l10n::text(l10n::key::exception_duplicateOfThePresetSubtitle, {{QStringLiteral("preset"), QString::number(preset)}});
    if (!unverifiedHeartbeat.isEmpty())
        description += QLatin1Char('\n') + unverifiedHeartbeatText(unverifiedHeartbeat);
    return PageMessage{
        l10n::text(l10n::key::exception_errorWithNum, {{QStringLiteral("num"), QStringLiteral("000001")}}),
        l10n::text(l10n::key::exception_duplicateOfThePresetTitle), description, PageMessage::Tone::error};
}

// A set-up that needs an administrator's sign-in.
PageMessage administratorRequiredMessage()
{
    return PageMessage{l10n::text(l10n::key::glabels_attention),
                       l10n::text(l10n::key::exception_setupUserIsNotAnAdministrator), std::nullopt,
                       PageMessage::Tone::attention};
}

} // namespace

LoginPageController::LoginPageController(Services &services, Navigator &navigator)
    : preset(presetOf(services)),
      m_services(services),
      m_navigator(navigator),
      m_dialogs(required<PageDialogs>(services, "PageDialogs")),
      m_life(required<TimerFactory>(services, "TimerFactory"))
{
    // A replaceable function, so the exit can be observed without ending the program.
    // QCoreApplication::exit only asks the event loop to stop and then returns, so callers must
    // still leave their own function after it.
    exitProcess = [](int status) { QCoreApplication::exit(status); };
}

LoginPageController::~LoginPageController() = default;

void LoginPageController::close()
{
    m_life.end();
}

void LoginPageController::after(int ms, std::function<void()> action)
{
    m_life.timer(true, std::move(action)).start(ms);
}

void LoginPageController::start()
{
    m_life.spawn(init());
}

// Called first by init() and again after the second stage. False means that one of the two stores
// is not registered: to init() this says the start-up has not run yet, to runSecondStage() that it
// failed. In that case isInitialized and the fields are left untouched.
bool LoginPageController::bindServices()
{
    m_settings = m_services.find<SettingsStore>();
    m_session = m_services.find<SignInSession>();
    if (!m_settings || !m_session)
        return false;
    // With the notification switched off, or without an AppController, connectivityStatus is not
    // set here.
    if (m_settings->connection().networkStatusNotification) {
        if (AppController *app = m_services.find<AppController>())
            connectivityStatus.set(&app->networkStatus);
    }
    isInitialized.set(true);
    // Mixing the value with std::nullopt makes the conditional yield a copy, and the reference
    // keeps that copy alive to the end of the function. Later changes of currentUser do not show
    // in it.
    const auto &user = m_session->currentUser ? m_session->currentUser->value() : std::nullopt;
    // Fills in the known user's login, or empties the field when there is none; setLogin also
    // works out again whether the button is enabled.
    setLogin(user && user->login ? *user->login : QString());
    // A sign-out (or the start's) that could not empty the token file is
    // told where the weigher now is.
    if (m_session->tokenLeft && m_session->tokenLeft->value()) {
        const TokenRepository::WriteFailure &left = *m_session->tokenLeft->value();
        signInErrorText.set(tokenLeftText(left.file, left.reason));
    }
    return true;
}

// The window is shown before anything is awaited, so the progress is visible while the second
// stage runs.
QCoro::Task<> LoginPageController::init()
{
    if (showWindow)
        showWindow();
    if (bindServices()) {
        // Opened again (after a sign-out): straight to the card.
        showCheckMark.set(false);
        after(kFocusDelayMs, [this] { focusRequest.setForced(LoginField::login); });
        co_return;
    }
    const AppArgsOptions *options = m_services.find<AppArgsOptions>();
    // Missing options count as a first instance. This check comes after bindServices(), so a page
    // opened again after a sign-out never reaches it.
    if (options && !options->isFirstInstance) {
        // Waits until the message is closed. If it could not be shown, that failure is reported
        // and the program still exits with status 1.
        const auto closed = co_await m_life.guard(attempt(done(showDuplicatePreset())));
        if (closed.failure)
            reportUnhandledError(closed.failure);
        exitProcess(1);
        co_return;
    }
    co_await runSecondStage();
}

// Tells two cases apart: an empty key list means the whole file was not read, otherwise only the
// listed keys stand at their defaults. The sentences about the copy and about checking the
// settings are then added to match.
PageMessage LoginPageController::damagedSettingsMessage(const DamagedSettingsFile &damaged)
{
    QString text;
    if (damaged.keys.isEmpty()) {
        text = QStringLiteral("Файл настроек %1 повреждён и не прочитан.").arg(damaged.file);
    } else {
        QStringList keys;
        bool binding = false;
        for (const DamagedSettingsFile::Key &key : damaged.keys) {
            // Key 0 with field X is listed as "0 (X)".
            keys << QStringLiteral("%1 (%2)").arg(key.key).arg(key.field);
            // One unread key of these two is enough to add the advice to choose the weighing point
            // again.
            binding = binding || key.key == 0 || key.key == 1;
        }
        // The two-argument form of arg() fills both places in one pass, so a "%2" inside the
        // file's path is not taken for a placeholder.
        text = QStringLiteral("В файле настроек %1 не прочитаны значения ключей %2: эти настройки начаты со значений "
                              "по умолчанию, остальные прочитаны.")
                   .arg(damaged.file, keys.join(QStringLiteral(", ")));
        if (binding)
            text += QStringLiteral(" Привязка к весовой площадке не прочитана: войдите при связи с сервером и "
                                   "выберите площадку снова.");
    }
    // Nothing was written yet: the copy is made by the first write, at the
    // sign-in, and a write that cannot keep one leaves the file as it is.
    text += damaged.copy.isEmpty()
        ? QStringLiteral(" Файл пока не изменён: при входе, перед первой записью настроек, его копия будет сохранена "
                         "рядом с ним, и только затем файл будет перезаписан.")
        : QStringLiteral(" Его копия сохранена: %1.").arg(damaged.copy);
    if (damaged.keys.isEmpty())
        text += QStringLiteral(" Настройки начаты со значений по умолчанию: проверьте язык, адрес сервера и путь к базе "
                               "данных.");
    return PageMessage{.title = QStringLiteral("Файл настроек повреждён"), .text = text};
}

// Each text is built in the same order: what is wrong with the file, what that means for the
// settings, what to do. A new Problem value needs a case of its own, since text starts empty and
// there is no default branch.
PageMessage LoginPageController::settingsAccessMessage(const SettingsFileAccess &access)
{
    using Problem = SettingsFileAccess::Problem;
    // Readable files keep their values for this run and lose only later changes; unreadable ones
    // start from the defaults.
    const QString unsaved = access.readable
        ? QStringLiteral(" Настройки прочитаны, но их изменения не сохраняются.")
        : QStringLiteral(" Настройки начаты со значений по умолчанию и не сохраняются.");
    QString text;
    switch (access.problem) {
    case Problem::folder:
        text = QStringLiteral("На месте файла настроек %1 находится папка.").arg(access.file) + unsaved
            + QStringLiteral(" Переименуйте или удалите эту папку и запустите программу снова.");
        break;
    case Problem::notAFile:
        text = QStringLiteral("Файл настроек %1 не читается: на его месте не обычный файл (ссылка, которая никуда не "
                              "ведёт, устройство или канал).")
                   .arg(access.file)
            + unsaved + QStringLiteral(" Замените его обычным файлом или удалите и запустите программу снова.");
        break;
    case Problem::noPermission:
        // Both wordings hold one %1, so the single arg() fits whichever is chosen. It is applied
        // before the other parts are joined on.
        text = (access.readable ? QStringLiteral("Нет прав на запись файла настроек %1 или его папки.")
                                : QStringLiteral("Нет прав на чтение файла настроек %1."))
                   .arg(access.file)
            + unsaved
            + QStringLiteral(" Дайте пользователю, от имени которого запущена программа, права на чтение и запись "
                             "этого файла и его папки и запустите программу снова.");
        break;
    case Problem::readOnlyDisk:
        text = QStringLiteral("Файл настроек %1 находится на диске, доступном только для чтения.").arg(access.file)
            + unsaved + QStringLiteral(" Сделайте диск доступным для записи и запустите программу снова.");
        break;
    case Problem::writeFailed: {
        // The reason is a sentence of its own; in brackets it goes without its full stop.
        QString reason = access.reason;
        if (reason.endsWith(u'.'))
            reason.chop(1);
        text = QStringLiteral("Файл настроек %1 не удалось записать (%2).").arg(access.file, reason) + unsaved
            + QStringLiteral(" Проверьте место на диске и права на этот файл и его папку.");
        break;
    }
    }
    if (access.problem == Problem::noPermission && !access.readable)
        text += QStringLiteral(" Файл не изменён.");
    return PageMessage{.title = QStringLiteral("Файл настроек недоступен"), .text = text};
}

PageMessage LoginPageController::emptySettingsMessage(const QString &file)
{
    return PageMessage{.title = QStringLiteral("Файл настроек пуст"),
                       .text = QStringLiteral("Файл настроек %1 пуст. Настройки начаты со значений по умолчанию: "
                                              "проверьте язык, адрес сервера и путь к базе данных.")
                                   .arg(file)};
}

// With the reason "Диск заполнен." and a file F the card reads "Вход не выполнен: диск заполнен
// (F). Освободите место на диске и войдите снова."
QString LoginPageController::signInUnsavedText(const QString &file, const QString &reason)
{
    const DiskAdvice advice = diskAdvice(reason);
    return QStringLiteral("Вход не выполнен: %1 (%2). %3 и войдите снова.").arg(advice.what, file, advice.todo);
}

QString LoginPageController::tokenLeftText(const QString &file, const QString &reason)
{
    const DiskAdvice advice = diskAdvice(reason);
    return QStringLiteral("Выход выполнен, но токен сервера не удалён из файла %1: %2. %3: при следующем запуске "
                          "программы токен будет удалён.")
        .arg(file, advice.what, advice.todo);
}

PageMessage LoginPageController::emptyDatabaseMessage(const QString &file)
{
    return PageMessage{.title = QStringLiteral("База данных была пуста"),
                       .text = QStringLiteral("Файл базы данных %1 был пуст (0 байт): начата новая база данных. "
                                              "Справочники и документы загружаются с сервера заново.")
                                   .arg(file)};
}

// The order matters: the stage registers the stores, bindServices() picks them up, and only then
// can the theme and the notices read the settings.
QCoro::Task<> LoginPageController::runSecondStage()
{
    const auto stage = co_await m_life.guard(attempt(done(m_services.get<AppStartup>().runSecondStage(preset))));
    // After a failed stage the || skips bindServices(), so isInitialized stays unset. A stage that
    // ends well but leaves a store unregistered is treated as a failure too, with an error made up
    // for it.
    if (stage.failure || !bindServices()) {
        // Shown with its text and a way out, instead of a progress that never ends.
        const std::exception_ptr failure =
            stage.failure ? stage.failure
                          : std::make_exception_ptr(std::logic_error("the session store was not set up"));
        startupFailure.set(errDescription(failure));
        reportUnhandledError(failure);
        co_return;
    }
    // The settings now decide the theme.
    if (vw::NorvTheme::instance().isInitialized())
        vw::NorvTheme::instance().refresh();
    // Started before the dialogs, so the card comes on time even while a notice waits to be
    // closed. The focus follows kFocusDelayMs after the card, as on the path in init().
    after(kCheckMarkMs, [this] {
        showCheckMark.set(false);
        after(kFocusDelayMs, [this] { focusRequest.setForced(LoginField::login); });
    });
    // A settings file that did not read: the operator is told before anything
    // else, since the settings now stand at their defaults.
    if (const std::optional<SettingsFileAccess> access = m_settings->fileAccess())
        co_await m_life.guard(m_dialogs.message(settingsAccessMessage(*access)));
    if (const std::optional<DamagedSettingsFile> damaged = m_settings->damagedFile())
        co_await m_life.guard(m_dialogs.message(damagedSettingsMessage(*damaged)));
    if (const std::optional<QString> empty = m_settings->emptyFile())
        co_await m_life.guard(m_dialogs.message(emptySettingsMessage(*empty)));
    if (const std::optional<QString> database = m_settings->emptyDatabase())
        co_await m_life.guard(m_dialogs.message(emptyDatabaseMessage(*database)));
    // Meanwhile, what is new when the program was updated.
    const AppMigrator *migrator = m_services.find<AppMigrator>();
    // Holding the shared pointer in the coroutine keeps the asset store alive until the dialog is
    // closed. Without a store or a migrator the news is skipped.
    std::shared_ptr<const AssetStore> assets = m_services.shared<AssetStore>();
    if (migrator && assets)
        co_await m_life.guard(m_dialogs.whatIsNew(migrator->previousBuildVersion()));
}

void LoginPageController::onExitAfterFailure()
{
    exitProcess(1);
}

// ---- sign-in

void LoginPageController::setLogin(const QString &text)
{
    // The cut comes before the value is stored, so login never holds more than kLoginMaxLength
    // characters, whether typed or taken from a person's record.
    login.set(text.left(kLoginMaxLength));
    signInValidator();
}

// Other characters are dropped before the length is cut, so they do not use up places: "12a3" is
// stored as "123", provided the limit allows three digits.
void LoginPageController::setPin(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    pin.set(digits.left(kPinMaxLength));
    signInValidator();
}

void LoginPageController::signInValidator()
{
    // A field of spaces alone counts as empty, in line with signIn(), which trims both values
    // before sending them.
    signInEnabled.set(!login.value().trimmed().isEmpty() && !pin.value().trimmed().isEmpty());
}

// Only a zskId above the default counts as bound; a stored wpId alone does not. acceptWeightZone()
// relies on this when it stores the point first and the zskId last.
bool LoginPageController::isBound() const
{
    return m_settings && m_settings->global().zskId > GlobalSettingsModel::defaultValue().zskId;
}

QCoro::Task<> LoginPageController::onSignInButtonPressed()
{
    // A second press (Enter in the PIN field) while one runs is ignored.
    if (!signInEnabled.value() || isSigningIn.value() || !m_session)
        co_return;
    isSigningIn.set(true);
    std::exception_ptr failure;
    try {
        co_await m_life.guard(signIn());
    } catch (const PageClosed &) {
        co_return;   // signed in (the browser replaced the page) or closed meanwhile
    } catch (...) {
        // The failure is kept until isSigningIn is cleared and only then thrown on; otherwise the
        // page would stay busy and ignore further presses.
        failure = std::current_exception();
    }
    isSigningIn.set(false);
    if (failure)
        std::rethrow_exception(failure);
}

// Failures are sorted in a fixed order: an unwritten settings file, a refused login, anything
// else. Only after these does the path part for bound and unbound computers.
QCoro::Task<> LoginPageController::signIn()
{
    // Read once, before the waiting, so that the request and the path taken after it rest on the
    // same answer.
    const bool bound = isBound();
    SignInSession::AuthRequest request;
    request.login = login.value().trimmed();
    request.pin = pin.value().trimmed();
    request.app = bound;
    request.network = true;
    request.noException = bound;
    SignInSession::OnUser onUser = [this](const PersonModel &person) { return onUserReaction(person); };
    const auto result = co_await m_life.guard(attempt(m_session->auth(std::move(request), std::move(onUser))));

    // A settings file that does not take the sign-in: the card says so and
    // what to do, in the words of the sign-in.
    if (result.failure) {
        std::optional<QString> unsaved;
        // An exception_ptr shows its type only when thrown again. Types other than
        // SettingsWriteError leave unsaved empty and go on to the dialog below.
        try {
            std::rethrow_exception(result.failure);
        } catch (const SettingsWriteError &e) {
            unsaved = signInUnsavedText(e.file(), e.reason());
        } catch (...) {
        }
        if (unsaved) {
            signInErrorText.set(unsaved);
            co_return;
        }
    }
    // A wrong login or PIN is told by the server's error code, not by its text.
    const bool authFailure = result.failure && isServerAuthorizationFailure(result.failure);
    if (result.failure)
        co_await m_life.guard(m_dialogs.failure(result.failure, QStringLiteral("Сбой при авторизации в приложении")));
    // A refusal by the server gives the dialog and then the red line; a plain false from auth()
    // gives the red line alone.
    if (authFailure || (result.value && !*result.value)) {
        signInErrorText.set(l10n::text(l10n::key::loginPage_loginOrPasswordInvalid));
        co_return;
    }
    // What is left here is a failure of another kind: the dialog above has shown its details, so
    // the card carries only the general error text.
    if (!result.value) {
        signInErrorText.set(l10n::text(l10n::key::exception_error));
        co_return;
    }
    if (bound) {
        co_await enterBrowser();
        co_return;
    }

    // First set-up: the server accepted an unbound computer's user.
    const auto zones = co_await m_life.guard(attempt(m_session->getWpList()));
    if (zones.failure) {
        co_await m_life.guard(m_dialogs.failure(zones.failure, QString()));
        co_return;
    }
    // An empty list is taken to mean that this user may not set the computer up, not that there
    // are no weighing points.
    if (zones.value->isEmpty()) {
        PageMessage notAdministrator = administratorRequiredMessage();
        co_await m_life.guard(m_dialogs.message(std::move(notAdministrator)));
        co_return;
    }
    weightZones.assign({zones.value->begin(), zones.value->end()});
    // Applies the filter text still in the field to the new list; without this the filtered list
    // would not follow weightZones.
    onWeightZoneFilterChanged(weightZoneFilter.value());
    focusRequest.setForced(LoginField::weightZoneFilter);
}

// Needs a finished sign-in, since it reads currentUser. The support sign is set before the
// navigation, which replaces this page.
QCoro::Task<> LoginPageController::enterBrowser()
{
    const auto &user = m_session->currentUser->value();
    vw::NorvTheme::instance().setSupportSign(user && user->signSupport);
    if (AppController *app = m_services.find<AppController>())
        app->supportCheck();
    m_navigator.replace(route::browser);
    // There is no co_await above, so this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<> LoginPageController::showDuplicatePreset()
{
    const AppArgsOptions *options = m_services.find<AppArgsOptions>();
    PageMessage duplicate = duplicatePresetMessage(preset, options ? options->unverifiedHeartbeat : QString());
    co_await m_dialogs.message(std::move(duplicate));
}

// Takes the person by value: the callbacks pass a reference, and the copy in the coroutine's frame
// stays valid while the dialog is open.
QCoro::Task<> LoginPageController::onUserReaction(PersonModel person)
{
    // The notice concerns only a support user on a computer whose modes include conGroups; for
    // others the sign-in goes on without a word.
    if (!person.signSupport || !m_settings || !m_settings->global().appMode.contains(AppModes::conGroups))
        co_return;
    QString notice = QStringLiteral(
        "При входе пользователя с признаком «Технической поддержки»:\r\n1. Будет отключена резервация номеров "
        "«Приёмки партий группы контейнеров»;");
    co_await m_dialogs.attention(std::move(notice));
}

// ---- first set-up: the weighing point

void LoginPageController::onWeightZoneFilterChanged(const QString &text)
{
    weightZoneFilter.set(text);
    const QString filter = text.toLower();
    std::vector<AdmWeightZoneModel> kept;
    for (const AdmWeightZoneModel &zone : weightZones.value()) {
        // Either text may match: "nor" finds a point named "North" as well as one with "north" in
        // its description. An empty filter is contained in every text, so it keeps the whole list.
        if (zone.wpName.toLower().contains(filter) || zone.wpDesc.toLower().contains(filter))
            kept.push_back(zone);
    }
    filteredWeightZones.assign(std::move(kept));
}

void LoginPageController::onBackButtonPressed()
{
    // The filter text is left as it is; signIn() applies it again to the next list.
    // acceptWeightZone() also comes here when the last sign-in does not succeed.
    selectedWeightZone.set(std::nullopt);
    weightZones.clear();
}

QCoro::Task<> LoginPageController::onAcceptButtonPressed()
{
    co_await PageLife::quietly(acceptWeightZone());
}

// Works as a transaction in steps: store the point, load the persons, store the binding, sign in.
// A failure before the binding is stored puts the old point back; after that the computer stays
// bound.
QCoro::Task<> LoginPageController::acceptWeightZone()
{
    if (!selectedWeightZone.value() || !m_session || isSigningIn.value())
        co_return;
    // A copy, as is the state kept below: the selection and the settings may change during the
    // waits, while each step must use the same point and the same way back.
    const AdmWeightZoneModel zone = *selectedWeightZone.value();
    isSigningIn.set(true);
    const GlobalSettingsModel before = m_settings->global();

    // The persons are asked for the chosen point (requests carry the stored
    // point); the computer is bound, by its site, only once they are here, so
    // that no start ever finds a bound computer without its persons file.
    SettingsStore::GlobalArgs point;
    point.wpId = zone.id;
    // A settings file that is not written binds nothing: told, and the choice stays open.
    const auto pointSaved = co_await m_life.guard(attempt(done(m_settings->setGlobal(std::move(point)))));
    if (pointSaved.failure) {
        isSigningIn.set(false);
        co_await m_life.guard(m_dialogs.failure(pointSaved.failure, QString()));
        co_return;
    }
    const auto persons = co_await m_life.guard(attempt(m_session->updatePersonal()));
    // A failure and an answer of false both undo the point, but only a failure has something to
    // show in a dialog. With point 3 stored before and 7 chosen, the store goes from 3 to 7 and
    // back to 3.
    if (!persons.value || !*persons.value) {
        SettingsStore::GlobalArgs back;
        back.wpId = before.wpId;
        co_await m_life.guard(m_settings->setGlobal(std::move(back)));
        isSigningIn.set(false);
        if (persons.failure)
            co_await m_life.guard(m_dialogs.failure(persons.failure, QString()));
        co_return;
    }
    // From this write on isBound() can answer true, so it must come after updatePersonal() has
    // succeeded.
    SettingsStore::GlobalArgs bind;
    bind.zskId = zone.wpZsk;
    const auto bound = co_await m_life.guard(attempt(done(m_settings->setGlobal(std::move(bind)))));
    if (bound.failure) {
        SettingsStore::GlobalArgs back;
        back.wpId = before.wpId;
        // The result of this step back is not looked at: the dialog below tells about the failed
        // binding, which is the cause.
        co_await m_life.guard(attempt(done(m_settings->setGlobal(std::move(back)))));
        isSigningIn.set(false);
        co_await m_life.guard(m_dialogs.failure(bound.failure, QString()));
        co_return;
    }
    m_session->fixCurrentZsk();

    SignInSession::AuthRequest request;
    request.login = login.value().trimmed();
    request.pin = pin.value().trimmed();
    // The persons have just been loaded, so this second check is asked for without the network.
    request.network = false;
    SignInSession::OnUser onUser = [this](const PersonModel &person) { return onUserReaction(person); };
    const auto local = co_await m_life.guard(attempt(m_session->auth(std::move(request), std::move(onUser))));
    // Cleared before the result is examined, so each way out below leaves the page ready for
    // another try.
    isSigningIn.set(false);
    if (!local.value || !*local.value) {
        // Bound now, but this person is not in the downloaded list (or the
        // PIN differs): back to the sign-in card with the reason.
        onBackButtonPressed();
        signInErrorText.set(l10n::text(local.failure ? l10n::key::exception_error
                                                     : l10n::key::loginPage_loginOrPasswordInvalid));
        if (local.failure)
            co_await m_life.guard(m_dialogs.failure(local.failure, QStringLiteral("Сбой при авторизации в приложении")));
        co_return;
    }
    co_await enterBrowser();
}

// ---- recent users

std::optional<RecentUsersMenu> LoginPageController::onMoreLoginTap() const
{
    // No menu without a remembered tap, since its place is worked out from that tap.
    if (!m_moreLoginLastTap || !m_session || !m_settings)
        return std::nullopt;
    // The conditional yields a copy of the list, which lives to the end of the function; the
    // pointers from findById point into it.
    const auto &persons = m_session->personList ? m_session->personList->value() : std::vector<PersonModel>{};
    const auto findById = [&persons](qint64 id) -> const PersonModel * {
        for (const PersonModel &p : persons) {
            if (p.userId == id)
                return &p;
        }
        return nullptr;
    };
    QList<qint64> ids;
    if (const auto &user = m_session->currentUser->value(); user && user->userId)
        ids << *user->userId;
    // The stored ids are taken only while their persons are still in the list. With current user
    // 5, last 8 and the one before 9 no longer listed, the menu holds 5 and 8.
    for (const std::optional<qint64> &id : {m_settings->global().userLastId, m_settings->global().userBeforeLastId}) {
        if (id && findById(*id))
            ids << *id;
    }
    if (ids.isEmpty())
        return std::nullopt;
    // The menu opens kMenuOffset to the left of the tap, at the same height.
    RecentUsersMenu menu{*m_moreLoginLastTap - QPoint(kMenuOffset, 0), {}};
    for (qint64 id : ids) {
        const PersonModel *person = findById(id);
        // The current user was added without a look in the list, so the person may be missing here
        // and the name stays empty.
        menu.entries << RecentUserEntry{id, person ? person->name : QString()};
    }
    return menu;
}

// Only fills in the login and moves to the PIN; nobody is signed in here. A person without a login
// is passed over, and an id that is not found changes nothing.
void LoginPageController::onRecentUserChosen(qint64 userId)
{
    if (!m_session || !m_session->personList)
        return;
    for (const PersonModel &p : m_session->personList->value()) {
        if (p.userId == userId && p.login) {
            setLogin(*p.login);
            focusRequest.setForced(LoginField::pin);
            return;
        }
    }
}

// ---- settings dialog

QString LoginPageController::domain() const
{
    return m_settings ? m_settings->connection().domain : QString();
}

bool LoginPageController::unsafe() const
{
    return m_settings && m_settings->connection().unsafe;
}

Languages LoginPageController::language() const
{
    // Until the stores are bound the dialog's getters answer with fixed values: English here, an
    // empty domain and false above.
    return m_settings ? m_settings->global().language : Languages::en;
}

QCoro::Task<> LoginPageController::applySettings(QString domain, bool unsafe, Languages language)
{
    // The store outlives the page: the connection is stored even when the
    // language change closed the page meanwhile.
    SettingsStore *settings = m_settings;
    if (!settings)
        co_return;
    SettingsStore::GlobalArgs args;
    args.language = language;
    // The page may be gone once this wait ends, so nothing after it may touch a member, and
    // m_life.guard is not used. If storing the language throws, the connection is not stored.
    co_await settings->setGlobal(std::move(args));
    co_await settings->setConnection(domain.trimmed(), unsafe);
}

} // namespace vm
