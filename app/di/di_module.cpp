/*
 * Builds the running application by filling one service container in a fixed order. baseSysInit
 * reads the few early settings, apart from the step table; init then hands the table to run, which
 * announces and awaits one step at a time. Steps find what earlier ones registered in the
 * container, and a shared DiContext carries what does not belong there: the preset, the session
 * store awaiting its clean-up and the way to name the database file. The table's order is
 * therefore the order of dependencies. The first failure ends the run, and a failure to read a
 * file is rethrown with the file's path in its text.
 */
#include "di/di_module.h"

#include "di/network_reports.h"
#include "di/render_page_print.h"
#include "data/repository/app_instance/app_instance_repository_impl.h"
#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"
#include "data/repository/ks/ks_repository_rest_api_impl.h"
#include "data/repository/rfid/rfid_repository_socket_impl.h"
#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "data/repository/settings/settings_cipher.h"
#include "data/repository/settings/settings_export_file.h"
#include "data/repository/settings/settings_repository_yaml_impl.h"
#include "data/repository/settings/token_repository_yaml_impl.h"
#include "data/repository/weighing/weighing_repository_impl.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/remote/network/ks/ks_http_client.h"
#include "data/source/remote/periphery/weighing/weighing_service.h"
#include "data/repository/collections/reference_rows_converter_impl.h"
#include "domain/service/app_data_migrator/app_migrator.h"
#include "domain/service/log/log_service.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/app_controller.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/login/sign_in_session.h"
#include "ui/router/navigator.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "ui/widget/dialogs/support_reminder_dialog.h"
#include "ui/widget/help/help_store.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/sync_notice.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_button.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/settings/sys_settings_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "utils/assets/asset_store.h"
#include "print/render/doc_render_service.h"
#include "print/render/repository_print_documents.h"
#include "print/render/repository_print_references.h"
#include "print/render/url_launcher.h"
#include "ui/app_frame.h"
#include "utils/app_start/app_instance_repository.h"
#include "utils/app_start/app_startup.h"
#include "utils/clock.h"
#include "utils/http_error.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"

#include "domain/enums/range_error.h"
#include "utils/exceptions.h"
#include "vorn_widgets/utils/tr.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>
#include <yaml-cpp/exceptions.h>

#include <exception>
#include <functional>
#include <stdexcept>

namespace vm {
namespace {

Q_LOGGING_CATEGORY(lcDi, "vellmora.shell.di")

const DiEnvironment &environment(const Services &services)
{
    // Used when the caller registered no environment of its own. Being static, it outlives the
    // returned reference; a registered one must stay in the container while that reference is in
    // use.
    static const DiEnvironment defaults;
    const DiEnvironment *given = services.find<DiEnvironment>();
    return given ? *given : defaults;
}

std::shared_ptr<const SettingsCipher> cipherOf(const Services &services)
{
    auto cipher = services.shared<SettingsCipher>();
    // Without the cipher no settings file can be opened, so the caller has to register it before
    // baseSysInit and before the repository steps. Its absence is a wiring mistake, hence a
    // logic_error and not a file failure.
    if (!cipher)
        throw std::logic_error("the settings files' cipher is not registered");
    return cipher;
}

// ---- data: repositories, clients, devices (steps 3 to 9)

// A failure that already names the file the start could not read.
class StartupFileUnreadable final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What went wrong with a file the start could not read, in the interface
// language (the reader's own text is in English, or none); none for a
// failure whose text already says it.
std::optional<QString> unreadableReason(const std::exception_ptr &failure)
{
    // An exception_ptr can be examined only by throwing it again. The first matching handler wins,
    // so the specific types must stay above std::exception, which would otherwise take those
    // derived from it.
    try {
        std::rethrow_exception(failure);
    } catch (const db::SqliteError &e) {
        // SQLite's extended result codes keep the primary code in their low byte.
        // SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, which is SQLITE_IOERR, so each extended
        // code falls into the case of its family.
        switch (e.code() & 0xff) {
        case SQLITE_CORRUPT: return vw::tr(QStringLiteral("The database is damaged."), QStringLiteral("База данных повреждена."));
        case SQLITE_NOTADB:
            return vw::tr(QStringLiteral("The file is not a database."), QStringLiteral("Файл не является базой данных."));
        case SQLITE_IOERR: return vw::tr(QStringLiteral("The disk could not be read."), QStringLiteral("Ошибка чтения диска."));
        case SQLITE_CANTOPEN:
            return vw::tr(QStringLiteral("The file does not open: check its path and the rights to its folder."),
                          QStringLiteral("Файл не открывается: проверьте путь и права на его папку."));
        case SQLITE_FULL: return vw::tr(QStringLiteral("The disk is full."), QStringLiteral("Диск заполнен."));
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return vw::tr(QStringLiteral("No right to write the file."), QStringLiteral("Нет прав на запись файла."));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return vw::tr(QStringLiteral("The file is in use by another program."),
                          QStringLiteral("Файл занят другой программой."));
        default: return vw::tr(QStringLiteral("Database error."), QStringLiteral("Ошибка базы данных."));
        }
    } catch (const SettingsCipherError &) {
        return vw::tr(QStringLiteral("The file is damaged or encrypted with another key."),
                      QStringLiteral("Файл повреждён или зашифрован другим ключом."));
    } catch (const YAML::Exception &) {
        return vw::tr(QStringLiteral("The file is damaged: its text does not read."),
                      QStringLiteral("Файл повреждён: его текст не читается."));
    } catch (const FormatException &) {
        return vw::tr(QStringLiteral("A setting's value in the file does not read."),
                      QStringLiteral("Значение настройки в файле не читается."));
    } catch (const RangeError &) {
        return vw::tr(QStringLiteral("A setting's value in the file does not read."),
                      QStringLiteral("Значение настройки в файле не читается."));
    } catch (const std::exception &e) {
        // A wrapper of no known type may carry the real cause. rethrow_if_nested throws that
        // cause, and the search goes one level deeper with it; when nothing is nested it returns
        // quietly and the function ends with no reason.
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            return unreadableReason(std::current_exception());
        }
    } catch (...) {
    }
    // Reached by a standard exception with no cause inside it and by anything thrown that is not a
    // std::exception. The caller then falls back on the general description of the failure.
    return std::nullopt;
}

// The failure's own text, as its reader gave it.
QString readerText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // A thrown object that is not a std::exception has no what() to read.
        return errDescription(failure);
    }
}

// Throws the failure on, with the file's path and what went wrong before
// the reader's own text, so that the operator knows which file to mend or
// restore.
[[noreturn]] void throwNamingFile(const QString &path, const std::exception_ptr &failure)
{
    // A settings folder may be given relative to the working folder; the
    // operator needs the file's whole path to find it.
    const QString whole = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // The text is made of lines parted by CR LF: first the sentence with the path, then the reason
    // and the reader's own text, or the general description alone when no reason is known.
    QString text = l10n::text(l10n::key::loginPage_startupFileUnreadable, {{QStringLiteral("path"), whole}})
                   + QStringLiteral("\r\n");
    // The reason already says in words what SQLite's own reading of it
    // would say again: the reader's text follows it as it came.
    if (const std::optional<QString> reason = unreadableReason(failure))
        text += *reason + QStringLiteral("\r\n") + readerText(failure);
    else
        text += errDescription(failure);
    // throw_with_nested attaches the exception being handled at that moment, so the failure has to
    // be rethrown and caught first. Callers can then still reach the original cause under the new
    // text.
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        std::throw_with_nested(StartupFileUnreadable(text.toStdString()));
    }
}

// Reads one of the files the start-up opens. A file it cannot read stops the
// start naming it; a fault of the program itself goes on as it is.
void readingFile(const std::function<QString()> &path, const std::function<void()> &read)
{
    // The path comes as a function because it is asked for only after a failure, when the read has
    // already had its chance to settle which file it uses. Whatever is not a std::exception passes
    // through untouched.
    try {
        read();
    } catch (const std::exception &) {
        const std::exception_ptr failure = std::current_exception();
        // Naming a file would mislead here, since mending the file would not cure a programming
        // fault. The bare throw keeps the original exception object and its type.
        if (AppExceptionDialog::isProgramFault(failure))
            throw;
        throwNamingFile(path(), failure);
    }
}

// Whether the failure, or one it was made from, is a read of the database
// that failed, and nothing on the way names the file yet.
bool unnamedDatabaseReadFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StartupFileUnreadable &) {
        // This handler must stand before the one for std::exception. The type derives from
        // std::runtime_error and carries the original failure inside, so the general handler would
        // dig out the SqliteError and the file would be named twice.
        return false;
    } catch (const db::SqliteError &e) {
        // The outermost SqliteError decides; causes nested below it are not looked at.
        return e.isReadFailure();
    } catch (const std::exception &e) {
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            return unnamedDatabaseReadFailure(std::current_exception());
        }
    } catch (...) {
    }
    return false;
}

// The first step of the table: the other repositories, the server client and the devices take
// their settings from what it registers. The repository goes into the container only after init
// and reload have both passed, so no later step can find a half-read one. As in the other steps,
// the context is taken by reference and must outlive the task; run sees to that by awaiting each
// step.
QCoro::Task<> settingsRepositoryStep(DiContext &c)
{
    auto repository = std::make_shared<SettingsRepositoryYamlImpl>(
        cipherOf(c.services), environment(c.services).settingsFolder, std::make_shared<AtomicFileWriter>(),
        c.services.shared<Clock>());
    readingFile([&] { return repository->filePath(); }, [&] {
        repository->init(c.preset);
        repository->reload();
    });
    c.services.put<SettingsRepository>(repository);
    co_return;
}

QCoro::Task<> tokenRepositoryStep(DiContext &c)
{
    auto token = std::make_shared<TokenRepositoryYamlImpl>(cipherOf(c.services), environment(c.services).settingsFolder);
    // init comes first since it receives the preset; reload then reads again under the same guard,
    // so a failure of either call names the token file.
    readingFile([&] { return token->filePath(); }, [&] {
        token->init(c.preset);
        token->reload();
    });
    c.services.put<TokenRepository>(token);
    co_return;
}

QCoro::Task<> personalRepositoryStep(DiContext &c)
{
    auto persons =
        std::make_shared<PersonalRepositoryYamlImpl>(cipherOf(c.services), environment(c.services).settingsFolder);
    // Only init runs under the guard here. If it throws, the person repository stays unregistered
    // and the start ends.
    readingFile([&] { return persons->filePath(); }, [&] { persons->init(c.preset); });
    c.services.put<PersonalRepository>(persons);
    co_return;
}

QCoro::Task<> collectionsRepositoryStep(DiContext &c)
{
    // Needs settingsRepositoryStep to have run, because the settings supply the configured path of
    // the database.
    auto repository = std::make_shared<WpCollectionsRepositorySqliteImpl>(c.services.get<SettingsRepository>(),
                                                                          c.services.find<Clock>());
    // Gives the path the repository reports for its database, or the configured one while it
    // reports none, so that a failed opening can be named too. The lambda shares ownership of the
    // repository, which keeps it callable from the context for the rest of the run.
    const auto file = [repository] { return repository->dbPath().value_or(repository->configuredPath()); };
    readingFile(file, [&] {
        repository->init();
        repository->onLoad();
    });
    c.services.put<WpCollectionsRepository>(repository);
    // The later steps read it too (the settings may name another file by then).
    c.databaseFile = file;
    // How the reference rows of the server become the models of these tables.
    c.services.put<ReferenceRowsConverter>(std::make_shared<ReferenceRowsConverterImpl>());
    co_return;
}

QCoro::Task<> serverStep(DiContext &c)
{
    // Both objects are built from the container as it stands at that moment. The client is
    // registered first, so the factory of the repository on the next line can find it there.
    c.services.put<KsHttpClient>(KsHttpClient::fromServices(c.services));
    c.services.put<KsRepository>(KsRepositoryRestApiImpl::fromServices(c.services));
    co_return;
}

QCoro::Task<> weighingStep(DiContext &c)
{
    // The service reads its settings through the repository, so settingsRepositoryStep must come
    // first. It is registered under its own type and again behind WeighingRepository, both sharing
    // one object.
    auto service = std::make_shared<WeighingService>(c.services.shared<SettingsRepository>(),
                                                     environment(c.services).weighing);
    c.services.put<WeighingService>(service);
    // The first command also starts the worker, which receives the current settings ahead of it.
    // Nothing waits for the scale here: a missing or silent scale does not hold up the start.
    service->checkConnection();
    c.services.put<WeighingRepository>(std::make_shared<WeighingRepositoryImpl>(service));
    co_return;
}

QCoro::Task<> rfidStep(DiContext &c)
{
    auto rfid = std::make_shared<RfidRepositorySocketImpl>(c.services.shared<SettingsRepository>());
    // Awaited before the registration, so a failure here ends the start with no RFID repository in
    // the container.
    co_await rfid->realoadSettings();
    c.services.put<RfidRepository>(rfid);
}

// ---- domain: stores and services (steps 10 to 21)

QCoro::Task<> reopenDatabase(std::shared_ptr<WpCollectionsRepository> repository)
{
    // The reload itself is synchronous; the coroutine only gives it the task type that the
    // settings store's link expects. The repository is taken by value so that the coroutine holds
    // its own share of it.
    repository->realoadSettings();
    co_return;
}

SettingsStoreLinks settingsStoreLinks(const Services &services)
{
    // Each reload link is set only if its service is registered, and the others stay as
    // SettingsStoreLinks leaves them. This lets a shorter list of steps build the store without
    // scales, RFID, database or log. The lambdas share ownership of the services they reload.
    SettingsStoreLinks links;
    links.repository = services.shared<SettingsRepository>();
    if (auto weighing = services.shared<WeighingRepository>())
        links.reloadWeighing = [weighing] { return weighing->realoadSettings(); };
    if (auto rfid = services.shared<RfidRepository>())
        links.reloadRfid = [rfid] { return rfid->realoadSettings(); };
    if (auto database = services.shared<WpCollectionsRepository>())
        links.reloadDatabase = [database] { return reopenDatabase(database); };
    if (auto log = services.shared<LogService>())
        links.reloadLog = [log] { return log->realoadSettings(); };
    // The settings can be loaded before the theme is set up, so a refresh is skipped until the
    // theme is initialised.
    links.refreshTheme = [] {
        if (vw::NorvTheme::instance().isInitialized())
            vw::NorvTheme::instance().refresh();
    };
    links.applyLanguage = [](const Languages &language) { applyInterfaceLanguage(language.code()); };
    links.chooseFolder = environment(services).chooseFolder;
    links.documentsFolder = environment(services).documentsFolder;
    links.exchange = std::make_shared<SettingsExportFileYaml>();
    return links;
}

QCoro::Task<> settingsStoreStep(DiContext &c)
{
    auto store = std::make_shared<SettingsStore>(settingsStoreLinks(c.services));
    // The first load and init both finish before the store is registered. Its links are already in
    // place by then, so they must be complete when the store is constructed.
    co_await store->realoadSettings({.all = true, .isFirst = true});
    co_await store->init();
    c.services.put<SettingsStore>(store);
}

QCoro::Task<> logStep(DiContext &c)
{
    LogService &log = c.services.get<LogService>();
    // A weak pointer, because the store's reloadLog link holds the log service. A strong one would
    // close a ring of store, link, log service and settings source, and neither object would ever
    // be freed.
    std::weak_ptr<SettingsStore> settings = c.services.shared<SettingsStore>();
    log.setSettingsSource([settings]() -> std::optional<LogSettings> {
        auto store = settings.lock();
        // Once the store is gone the log service is told that there are no settings, instead of
        // being given stale ones.
        if (!store)
            return std::nullopt;
        const GlobalSettingsModel &global = store->global();
        return LogSettings{global.logPath, global.maxLoggingAge, global.maxLoggingFileWeight,
                           global.showUnhandledErrors};
    });
    // The trim's announcement counts as a step of its own.
    AppStartup *startup = c.services.find<AppStartup>();
    // The start-up object may be absent, in which case the announcement is dropped. It is held by
    // plain pointer, so it has to live as long as the log service can still report progress.
    log.setProgressSink([startup](const QString &text) {
        if (startup)
            startup->announce(text);
    });
    // Comes last so that the settings source and the progress sink are both in place when init
    // runs.
    co_await log.init();
}

QCoro::Task<> weighingStoreStep(DiContext &c)
{
    c.services.put<WeighingStore>(std::make_shared<WeighingStore>(c.services.shared<WeighingRepository>()));
    co_return;
}

QCoro::Task<> numberingStoreStep(DiContext &c)
{
    // The numbering data is loaded before the store is registered, so whoever finds it in the
    // container finds it filled.
    auto store = WpSysStore::fromServices(c.services);
    store->reload();
    c.services.put<WpSysStore>(store);
    co_return;
}

// The session store is registered only after its orphan clean-up (next step).
QCoro::Task<> sessionStoreStep(DiContext &c)
{
    auto store = WpStore::fromServices(c.services);
    // Any session is closed first and the data is loaded after that, so reloadAll works on a
    // logged-out store. Until the next step the store is reachable only through the context, not
    // through the container.
    co_await store->logout();
    store->reloadAll();
    c.pendingSessionStore = store;
}

QCoro::Task<> orphansStep(DiContext &c)
{
    // Must run right after sessionStoreStep, which puts the store into the context. The static
    // cast checks nothing, so no other type may ever be placed in pendingSessionStore.
    auto store = std::static_pointer_cast<WpStore>(c.pendingSessionStore);
    store->killGhosts();
    c.services.put<WpStore>(store);
    // Gives up the context's share; from here on the container is what the later steps take the
    // store from.
    c.pendingSessionStore.reset();
    co_return;
}

QCoro::Task<> documentStoreStep(DiContext &c)
{
    c.services.put<WpDocsStore>(WpDocsStore::fromServices(c.services));
    co_return;
}

// The print service reads documents and reference lists from the database at
// the moment of printing; its start removes the print files earlier runs left.
QCoro::Task<> printServiceStep(DiContext &c)
{
    const DiEnvironment &env = environment(c.services);
    auto database = c.services.shared<WpCollectionsRepository>();
    // Dereferenced below for the server's domain, so settingsStoreStep must have run before this
    // step.
    auto settings = c.services.shared<SettingsStore>();
    DocRenderServiceLinks links;
    links.data.documents = std::make_shared<RepositoryPrintDocuments>(database);
    links.data.references = std::make_shared<RepositoryPrintReferences>(
        RepositoryPrintReferencesLinks{database, c.services.shared<PersonalRepository>(), settings});
    // The fonts of the forms; the help reads the same store.
    auto assets = std::make_shared<FolderAssetStore>(env.assetsFolder);
    c.services.put<AssetStore>(assets);
    links.assets = assets;
    // An environment can bring its own launcher, for example one that opens nothing; otherwise the
    // desktop's is used.
    links.launcher = env.urlLauncher ? env.urlLauncher : std::make_shared<DesktopUrlLauncher>();
    links.clock = c.services.shared<Clock>();
    links.tempFolder = env.printFolder;
    links.preset = c.preset;
    links.serverDomain = settings->connection().domain;
    links.builtInServerDomain = ConnectionSettingsModel::builtInDomain();
    auto service = std::make_shared<DocRenderService>(std::move(links));
    // Runs before the registration, so the old print files are cleared before anyone can ask for a
    // new print.
    service->init();
    c.services.put<DocRenderService>(service);
    c.services.put<PagePrint>(std::make_shared<RenderPagePrint>(service));
    co_return;
}

QCoro::Task<> inmoveStoreStep(DiContext &c)
{
    c.services.put<WpDocsInmoveStore>(WpDocsInmoveStore::fromServices(c.services));
    co_return;
}

QCoro::Task<> helpStoreStep(DiContext &c)
{
    // Takes the store that printServiceStep registered, so that help and print forms share one.
    // When the steps run without printing, a store of its own is made over the same folder; it is
    // not registered and belongs to the help store.
    std::shared_ptr<const AssetStore> assets = c.services.shared<AssetStore>();
    if (!assets)
        assets = std::make_shared<FolderAssetStore>(environment(c.services).assetsFolder);
    auto store = std::make_shared<HelpStore>(std::move(assets));
    co_await store->init();
    c.services.put<HelpStore>(store);
}

QCoro::Task<> rfidStoreStep(DiContext &c)
{
    c.services.put<RfidStore>(
        std::make_shared<RfidStore>(c.services.shared<WpStore>(), c.services.shared<RfidRepository>()));
    co_return;
}

QCoro::Task<> migratorStep(DiContext &c)
{
    // Uses get, not find, since a migration cannot do without the settings, the documents and the
    // clock. It stands after all the other stores, and it is awaited, so the controller is built
    // only once the migration has ended.
    auto migrator = std::make_shared<AppMigrator>(c.services.get<SettingsStore>(), c.services.get<WpDocsStore>(),
                                                  c.services.get<Clock>());
    co_await migrator->run();
    c.services.put<AppMigrator>(migrator);
}

// ---- ui: the application controller (step 22)

QCoro::Task<> ignoreResult(QCoro::Task<bool> task)
{
    // Drops only the returned flag: an exception of the task still reaches whoever awaits this
    // one. The task is taken by value and lives in this coroutine until it ends.
    co_await std::move(task);
}

} // namespace

AppControllerLinks DiModule::appControllerLinks(const Services &services)
{
    // The session store must already be registered, which orphansStep does; it is dereferenced
    // below without a check.
    auto session = services.shared<WpStore>();
    AppControllerLinks l;
    l.settings = services.shared<SettingsStore>();
    l.clock = services.shared<Clock>();
    l.timers = services.shared<TimerFactory>();
    // These and the progress links are plain pointers to observables inside the session store.
    // They stay valid only while the container keeps that store, so the controller must go first.
    l.isLoggedIn = &session->isLoggedIn;
    l.currentUser = &session->currentUser;
    std::weak_ptr<WpStore> weak = session;
    l.logout = [weak] { return weak.lock()->logout(); };
    l.collectionsSynchronize = [weak] { return ignoreResult(weak.lock()->collectionsSynchronize(true)); };
    l.docsLongtermSendingSynchronize = [weak] {
        return ignoreResult(weak.lock()->docsLongtermSendingSynchronize(false, false));
    };
    l.docsBaseSynchronize = [weak](bool full) {
        return ignoreResult(full ? weak.lock()->docsBaseSynchronize(true, false, true)
                                 : weak.lock()->docsBaseSynchronize());
    };
    l.collections = {&session->collsLoader().collectionsSyncProgress,
                     &session->collsLoader().collectionsSyncException};
    l.docsSend = {&session->docsSender().progress, &session->docsSender().exception};
    l.docsLoad = {&session->docsLoader().docBaseSyncProgress, &session->docsLoader().docBaseSyncException};
    l.docsSendHidesMessage = [weak] { return weak.lock()->docsSender().isHideMessage.value(); };
    // The log and network links are optional and are left unset when the service is not
    // registered. appControllerStep registers NetworkReports before it asks for the links, so in a
    // full start that one is present.
    if (auto log = services.shared<LogService>())
        l.lastError = &log->lastError;
    if (auto *network = services.find<NetworkReports>())
        l.networkReports = &network->status;
    l.buttonLock = &vw::AppButton::kButtonDisableRx();
    // An open document holds synchronisation off when the settings ask for it.
    l.openPageFrames = [] { return ModalWrapper::openCount(); };
    l.clearTapHook = [] { vw::AppButton::setTapHook({}); };
    l.setSupportSign = [](bool on) { vw::NorvTheme::instance().setSupportSign(on); };
    // Without a navigator there is no link to the login page. The navigator is captured by plain
    // pointer and has to outlive the controller.
    if (Navigator *navigator = services.find<Navigator>())
        l.showLogin = [navigator] { navigator->resetTo(route::login); };
    l.showError = [](std::exception_ptr error) { return AppExceptionDialog::from(error); };
    l.showLogRecord = [](SysLogModel record, std::optional<qint64> number) {
        return AppExceptionDialog::fromSysLog(std::move(record), number);
    };
    l.showSupportReminder = [] { return showSupportReminderDialog(); };
    return l;
}

namespace {

QCoro::Task<bool> authFor(std::weak_ptr<WpStore> weak, SignInSession::AuthRequest request, SignInSession::OnUser onUser)
{
    // The locked pointer lives in the coroutine, so the session store cannot vanish while the
    // sign-in is waiting for an answer. All parameters are taken by value for the same reason: the
    // caller's copies may be gone by then.
    auto session = weak.lock();
    if (!session)
        throw std::logic_error("the session store is gone");
    AuthOptions options;
    options.app = request.app;
    options.network = request.network;
    options.noException = request.noException;
    co_return co_await session->auth(std::move(request.login), std::move(request.pin), options, std::move(onUser));
}

std::shared_ptr<SignInSession> signInSession(const std::shared_ptr<WpStore> &session)
{
    // The functions hold the session store weakly, while the three observables are plain pointers
    // into it. The sign-in object therefore does not keep the store alive and must not be used
    // after it.
    auto s = std::make_shared<SignInSession>();
    std::weak_ptr<WpStore> weak = session;
    s->auth = [weak](SignInSession::AuthRequest request, SignInSession::OnUser onUser) {
        return authFor(weak, std::move(request), std::move(onUser));
    };
    s->getWpList = [weak] { return weak.lock()->getWpList(); };
    s->fixCurrentZsk = [weak] { weak.lock()->fixCurrentZsk(); };
    s->updatePersonal = [weak] { return weak.lock()->collsLoader().updatePersonal(); };
    s->currentUser = &session->currentUser;
    s->tokenLeft = &session->tokenLeft;
    s->personList = &session->personList;
    return s;
}

QCoro::Task<> appControllerStep(DiContext &c)
{
    // Both registrations come before the controller: the sign-in object needs the session store,
    // and appControllerLinks looks up NetworkReports in the container. Put in later, the reports
    // would not be linked to the controller.
    c.services.put<SignInSession>(signInSession(c.services.shared<WpStore>()));
    c.services.put<NetworkReports>(std::make_shared<NetworkReports>());
    auto controller = std::make_shared<AppController>(DiModule::appControllerLinks(c.services));
    // Its progress notices show in the window (which goes before the controller).
    if (QWidget *window = vw::mainWindow())
        new SyncNotice(*controller, window);
    // The notice made above is a child of the window, and Qt deletes it with the window. Without a
    // main window there is no notice, and the controller works alone.
    c.services.put<AppController>(controller);
    co_return;
}

// clang-format off
const DiStep kSteps[] = {
    // DataDiModule
    {"Подключение источника настроек...", &settingsRepositoryStep},
    {"Подключение источника данных аутентификации...", &tokenRepositoryStep},
    {"Подключение источника данных о пользователях...", &personalRepositoryStep},
    {"Подключение источника документов и справочников...", &collectionsRepositoryStep},
    {"Подключение возможностей интернет запросов...", &serverStep},
    {"Подключение возможностей подключения к весам...", &weighingStep},
    {"Подключение источника RFID данных...", &rfidStep},
    // DomainDiModule
    {"Загрузка настроек...", &settingsStoreStep},
    {"Подключение сервиса логирования...", &logStep},
    {"Подключение сервиса взвешивания...", &weighingStoreStep},
    {"Подключение стора сервисной информации о документах...", &numberingStoreStep},
    {"Подключение стора доступа к справочниками и синхронизации...", &sessionStoreStep},
    {"Чистка призраков...", &orphansStep},
    {"Подключение доступа к документам...", &documentStoreStep},
    {"Подключение сервиса печати документов...", &printServiceStep},
    {"Подключение стора внутренних перемещений...", &inmoveStoreStep},
    {"Подключение стора справочной информации...", &helpStoreStep},
    {"Подключение стора RFID данных...", &rfidStoreStep},
    {"Проверка и миграция версии приложения...", &migratorStep},
    // UiDiModule
    {"Запуск основного контроллера приложения...", &appControllerStep},
};
// clang-format on

} // namespace

namespace DiModule {

std::span<const DiStep> steps()
{
    // The table has static storage, so the span stays valid for the whole run of the program. It
    // holds 20 steps, 7 for data, 12 for the domain and 1 for the interface; baseSysInit announces
    // two before them, which makes its first entry step 3.
    return kSteps;
}

void baseSysInit(Services &services, int preset)
{
    // The start-up object and the cipher must be registered beforehand. A missing cipher throws
    // out of this function, since it is looked up outside the try block below.
    AppStartup &startup = services.get<AppStartup>();
    startup.announce(QStringLiteral("Подключение источника базовых настроек..."));
    auto repository = std::make_shared<SysSettingsRepositoryYamlImpl>(cipherOf(services),
                                                                      environment(services).settingsFolder);
    // Unreadable early settings are logged and do not stop the start. The repository is registered
    // either way, so SysSettingsStore can always be built on it.
    try {
        repository->init(preset);
        qCInfo(lcDi).nospace().noquote() << "early settings of preset " << preset << ": theme "
                                         << repository->themeNumber() << ", application modes "
                                         << repository->appMode().toString();
    } catch (const std::exception &e) {
        qCCritical(lcDi).nospace().noquote() << "early settings of preset " << preset
                                             << " cannot be read, theme 0 and no application modes are used: "
                                             << e.what();
    }
    // What is shown before the full settings are read (the refusal of a
    // second instance of the preset among it) speaks the preset's language.
    if (const std::optional<Languages> language = repository->language())
        applyInterfaceLanguage(language->code());
    services.put<SysSettingsRepository>(repository);
    startup.announce(QStringLiteral("Загрузка базовых настроек..."));
    services.put<SysSettingsStore>(std::make_shared<SysSettingsStore>(repository));
}

QCoro::Task<> init(Services &services, int preset)
{
    // Not a coroutine itself: it passes on the task of run. The span made from the static table
    // remains valid while that task is suspended.
    return run(services, preset, kSteps);
}

QCoro::Task<> run(Services &services, int preset, std::span<const DiStep> steps)
{
    AppStartup &startup = services.get<AppStartup>();
    // Done once before the first step, and only when an instance repository is registered.
    if (auto *instances = services.find<AppInstanceRepository>())
        instances->refreshDeviceInfo();
    // One context serves the whole run and lives in this coroutine, so what a step leaves in it
    // survives until the following ones. The services and the steps are the caller's and must
    // outlive the task. It begins with no pending store and no database file.
    DiContext context{services, preset, nullptr, {}};
    for (const DiStep &step : steps) {
        // Awaited before the step starts, so the message names the work about to be done, and
        // stays the last one announced by this loop if the step fails.
        co_await startup.setInitMessage(QString::fromUtf8(step.message));
        std::exception_ptr failure;
        try {
            co_await step.run(context);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        // A damaged database may be read first by any step after its opening.
        if (context.databaseFile && unnamedDatabaseReadFailure(failure))
            throwNamingFile(context.databaseFile(), failure);
        // Reached when the failure is no database read, when its text already names a file, or
        // when no database has been opened yet. A SqliteError for a failed read in
        // numberingStoreStep, for instance, goes to throwNamingFile instead. Steps that have
        // passed stay registered; nothing is rolled back.
        std::rethrow_exception(failure);
    }
    // Only after every step has passed. A list of steps that registers no settings store skips it.
    if (SettingsStore *settings = services.find<SettingsStore>())
        settings->reportWriteFailures();
}

} // namespace DiModule

} // namespace vm
