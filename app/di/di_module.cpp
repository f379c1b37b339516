#include "di/di_module.h"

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
#include "data/source/remote/network/ks/ks_http_client.h"
#include "data/source/remote/periphery/weighing/weighing_service.h"
#include "domain/service/log/log_service.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/settings/sys_settings_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "ui/app_frame.h"
#include "utils/app_start/app_instance_repository.h"
#include "utils/app_start/app_startup.h"
#include "utils/clock.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QLoggingCategory>

namespace vm {
namespace {

Q_LOGGING_CATEGORY(lcDi, "vellmora.shell.di")

const DiEnvironment &environment(const Services &services)
{
    static const DiEnvironment defaults;
    const DiEnvironment *given = services.find<DiEnvironment>();
    return given ? *given : defaults;
}

std::shared_ptr<const SettingsCipher> cipherOf(const Services &services)
{
    auto cipher = services.shared<SettingsCipher>();
    if (!cipher)
        throw std::logic_error("the settings files' cipher is not registered");
    return cipher;
}

// ---- data: repositories, clients, devices (steps 3 to 9)

QCoro::Task<> settingsRepositoryStep(DiContext &c)
{
    auto repository = std::make_shared<SettingsRepositoryYamlImpl>(cipherOf(c.services),
                                                                   environment(c.services).settingsFolder);
    repository->init(c.preset);
    repository->reload();
    c.services.put<SettingsRepository>(repository);
    co_return;
}

QCoro::Task<> tokenRepositoryStep(DiContext &c)
{
    auto token = std::make_shared<TokenRepositoryYamlImpl>(cipherOf(c.services), environment(c.services).settingsFolder);
    token->init(c.preset);
    token->reload();
    c.services.put<TokenRepository>(token);
    co_return;
}

QCoro::Task<> personalRepositoryStep(DiContext &c)
{
    auto persons =
        std::make_shared<PersonalRepositoryYamlImpl>(cipherOf(c.services), environment(c.services).settingsFolder);
    persons->init(c.preset);
    c.services.put<PersonalRepository>(persons);
    co_return;
}

QCoro::Task<> collectionsRepositoryStep(DiContext &c)
{
    auto repository = std::make_shared<WpCollectionsRepositorySqliteImpl>(c.services.get<SettingsRepository>(),
                                                                          c.services.find<Clock>());
    repository->init();
    repository->onLoad();
    c.services.put<WpCollectionsRepository>(repository);
    co_return;
}

QCoro::Task<> serverStep(DiContext &c)
{
    c.services.put<KsHttpClient>(KsHttpClient::fromServices(c.services));
    c.services.put<KsRepository>(KsRepositoryRestApiImpl::fromServices(c.services));
    co_return;
}

QCoro::Task<> weighingStep(DiContext &c)
{
    auto service = std::make_shared<WeighingService>(c.services.shared<SettingsRepository>(),
                                                     environment(c.services).weighing);
    c.services.put<WeighingService>(service);
    service->checkConnection();
    c.services.put<WeighingRepository>(std::make_shared<WeighingRepositoryImpl>(service));
    co_return;
}

QCoro::Task<> rfidStep(DiContext &c)
{
    auto rfid = std::make_shared<RfidRepositorySocketImpl>(c.services.shared<SettingsRepository>());
    co_await rfid->realoadSettings();
    c.services.put<RfidRepository>(rfid);
}

// ---- domain: stores and services (steps 10 to 21)

QCoro::Task<> reopenDatabase(std::shared_ptr<WpCollectionsRepository> repository)
{
    repository->realoadSettings();
    co_return;
}

SettingsStoreLinks settingsStoreLinks(const Services &services)
{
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
    co_await store->realoadSettings({.all = true, .isFirst = true});
    co_await store->init();
    c.services.put<SettingsStore>(store);
}

QCoro::Task<> logStep(DiContext &c)
{
    LogService &log = c.services.get<LogService>();
    std::weak_ptr<SettingsStore> settings = c.services.shared<SettingsStore>();
    log.setSettingsSource([settings]() -> std::optional<LogSettings> {
        auto store = settings.lock();
        if (!store)
            return std::nullopt;
        const GlobalSettingsModel &global = store->global();
        return LogSettings{global.logPath, global.maxLoggingAge, global.maxLoggingFileWeight,
                           global.showUnhandledErrors};
    });
    // The trim's announcement counts as a step of its own.
    AppStartup *startup = c.services.find<AppStartup>();
    log.setProgressSink([startup](const QString &text) {
        if (startup)
            startup->announce(text);
    });
    co_await log.init();
}

QCoro::Task<> weighingStoreStep(DiContext &c)
{
    c.services.put<WeighingStore>(std::make_shared<WeighingStore>(c.services.shared<WeighingRepository>()));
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
};
// clang-format on

} // namespace

namespace DiModule {

std::span<const DiStep> steps()
{
    return kSteps;
}

void baseSysInit(Services &services, int preset)
{
    AppStartup &startup = services.get<AppStartup>();
    startup.announce(QStringLiteral("Подключение источника базовых настроек..."));
    auto repository = std::make_shared<SysSettingsRepositoryYamlImpl>(cipherOf(services),
                                                                      environment(services).settingsFolder);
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
    services.put<SysSettingsRepository>(repository);
    startup.announce(QStringLiteral("Загрузка базовых настроек..."));
    services.put<SysSettingsStore>(std::make_shared<SysSettingsStore>(repository));
}

QCoro::Task<> init(Services &services, int preset)
{
    AppStartup &startup = services.get<AppStartup>();
    if (auto *instances = services.find<AppInstanceRepository>())
        instances->refreshDeviceInfo();
    DiContext context{services, preset, nullptr};
    for (const DiStep &step : kSteps) {
        co_await startup.setInitMessage(QString::fromUtf8(step.message));
        co_await step.run(context);
    }
}

} // namespace DiModule

} // namespace vm
