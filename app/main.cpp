// Program entry: wires the first stage of start-up. The decisions live in the
// libraries (log, command line, instance rule); this file only puts them in order.
#include "bios_info/device_identity.h"
#include "di/di_module.h"
#include "data/repository/app_instance/app_instance_repository_impl.h"
#include "data/repository/settings/deployment_config.h"
#include "domain/service/log/log_service.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/settings/sys_settings_store.h"
#include "ui/app_frame.h"
#include "ui/page/doc_core/standard_page_dialogs.h"
#include "ui/page/pages.h"
#include "ui/widget/dialogs/folder_chooser.h"
#include "ui/router/navigator.h"
#include "ui/theme/app_themes.h"
#include "ui/window/first_paint_probe.h"
#include "utils/app_start/app_args.h"
#include "utils/app_start/app_startup.h"
#include "utils/clock.h"
#include "utils/log_record.h"
#include "utils/services.h"
#include "utils/zone/unhandled_error.h"
#include "vorn_widgets/core/kit_env.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QSize>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace {
Q_LOGGING_CATEGORY(lcMain, "vellmora.shell.main")

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The start-up benchmark's second mode (scripts/bench): with
// VELLMORA_EXIT_WHEN_SIGN_IN_USABLE set, the moment the sign-in card is
// usable is reported as "sign-in usable <steady clock ns> <ms waited>", the
// milliseconds being what the start-up waited for its own sake on the way
// (the steps' pauses, the check mark, the card's fade), and the process ends.
// A first start there takes the documents folder without asking, so that an
// unattended run reaches the card; the measured starts find their settings.
bool exitWhenSignInUsableIfAsked(const vm::AppStartup &startup)
{
    if (!qEnvironmentVariableIsSet("VELLMORA_EXIT_WHEN_SIGN_IN_USABLE"))
        return false;
    vm::watchSignInUsable([&startup](int pageAnimationMs) {
        const qint64 now = steadyNowNs();
        const auto paused = std::chrono::duration_cast<std::chrono::milliseconds>(startup.pausedFor()).count();
        std::printf("sign-in usable %lld %lld\n", static_cast<long long>(now),
                    static_cast<long long>(paused + pageAnimationMs));
        std::fflush(stdout);
        std::_Exit(0);
    });
    return true;
}

// Everything of the start after the log: the command line, the instance
// check, the deployment's key, the early settings, the window; then the event loop.
int startAndRun(QApplication &app, const vm::Clock &clock, const std::shared_ptr<vm::LogService> &logService)
{
    vm::Services &services = vm::Services::global();

    // A demonstration keeps its instance mark in its own folder, so that two
    // demonstrations from two copies of the program run side by side; the
    // installed program's preset is one per computer.
    auto instances = std::make_shared<vm::AppInstanceRepositoryImpl>(
        clock, vm::BiosInfo::instance(), qEnvironmentVariable("VELLMORA_INSTANCE_FOLDER"));
    services.put<vm::AppInstanceRepository>(instances);

    // Help and a wrong command line were answered before the window system started.
    std::optional<vm::AppArgsOptions> options;
    {
        QTextStream out(stdout);
        vm::ArgsRunner runner(*instances);
        options = runner.run(app.arguments().mid(1), out);
    }
    if (!options)
        return 0;

    // From here on, failures nothing else handles go to the log.
    vm::setUnhandledErrorHandler([log = logService.get()](std::exception_ptr error, const QString &trace) {
        log->onZoneError(error, trace);
    });
    services.put<vm::AppArgsOptions>(std::make_shared<vm::AppArgsOptions>(*options));
    qCInfo(lcMain).nospace() << "preset " << options->preset
                             << (options->isFirstInstance ? " started" : " is already running in another instance");

    // The settings files cannot be read without the deployment's key.
    std::shared_ptr<vm::SettingsCipher> cipher;
    try {
        cipher = vm::DeploymentConfig::installForApplication();
        services.put<vm::SettingsCipher>(cipher);
    } catch (const vm::DeploymentConfigError &e) {
        QTextStream(stderr) << "Vellmora cannot start: " << QString::fromUtf8(e.what()) << '\n';
        qCCritical(lcMain) << "cannot start:" << e.what();
        vm::setUnhandledErrorHandler({});
        services.clear();
        return 1;
    }

    // The start-up's clock, timers and progress, and the place of its files.
    services.put<vm::Clock>(std::make_shared<vm::SystemClock>());
    auto timers = std::make_shared<vm::QtTimerFactory>();
    services.put<vm::TimerFactory>(timers);
    // The pages' dialogs and clipboard (their printing comes with the render service).
    services.put<vm::PageDialogs>(std::make_shared<vm::StandardPageDialogs>(services));
    services.put<vw::Clipboard>(std::shared_ptr<vw::Clipboard>(std::shared_ptr<void>(), &vm::kitClipboardSeam()));
    auto startup = std::make_shared<vm::AppStartup>(*timers);
    services.put<vm::AppStartup>(startup);
    const bool unattended = exitWhenSignInUsableIfAsked(*startup);
    auto environment = std::make_shared<vm::DiEnvironment>();
    if (!unattended)
        environment->chooseFolder = [](const QString &title) { return vm::chooseFolderDialog(title); };
    services.put<vm::DiEnvironment>(environment);

    // The early settings (steps 1 and 2): the theme and the application
    // modes, before any window. The rest is set up when the sign-in page
    // first opens.
    vm::DiModule::baseSysInit(services, options->preset);
    startup->setSecondStage([&services](int preset) { return vm::DiModule::init(services, preset); });

    // The window: themes by the theme number (the full settings once they
    // exist, the early ones until then), the frame on the sign-in route. The
    // window stays hidden until the sign-in page shows it.
    vw::setUnhandledErrorSink([](std::exception_ptr error) { vm::reportUnhandledError(error); });
    QApplication::setStyle(QStringLiteral("Fusion"));
    vm::initAppThemes([&services]() -> std::optional<int> {
        if (auto *store = services.find<vm::SettingsStore>())
            return store->global().themeNumber;
        if (auto *early = services.find<vm::SysSettingsStore>())
            return early->repository().themeNumber();
        return std::nullopt;
    });
    vm::PageRegistry pages;
    vm::registerAppPages(pages);
    auto frame = std::make_unique<vm::App>(services, pages, *timers);
    // Sign-out by the scheduler goes through the frame's navigator.
    services.put<vm::Navigator>(std::shared_ptr<vm::Navigator>(std::shared_ptr<void>(), &frame->navigator()));
    try {
        frame->start();
    } catch (const vm::RouteError &e) {
        qCCritical(lcMain) << "the first page cannot open:" << e.what();
        frame->showWindow();
    }

    const int status = app.exec();
    services.put<vm::Navigator>(nullptr);
    frame.reset();   // writes a window state still waiting for its delay
    vm::setUnhandledErrorHandler({});
    services.clear();
    return status;
}

// The instance check alone (scripts/run, before it starts a demonstration's
// peers on the folder a running demonstration uses): with
// VELLMORA_CHECK_INSTANCE_ONLY set, the program tells by the single-instance
// rule of a start whether the preset is free, takes nothing, and ends:
// "preset N is free" and status 0, or "preset N is already running in
// another instance" and status 3; a check that cannot be made ends as a
// failed start does, with status 1.
constexpr int kPresetHeldStatus = 3;

int checkInstanceOnly(int preset)
{
    QTextStream out(stdout);
    try {
        static vm::SystemClock clock;
        const vm::AppInstanceRepositoryImpl instances(clock, vm::BiosInfo::instance(),
                                                      qEnvironmentVariable("VELLMORA_INSTANCE_FOLDER"));
        if (instances.heldByAnother(preset)) {
            out << "preset " << preset << " is already running in another instance\n";
            return kPresetHeldStatus;
        }
        out << "preset " << preset << " is free\n";
        return 0;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "Vellmora cannot start: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}

// Answers "--help", a wrong command line and the instance check alone
// without a window system, so that they work in a terminal without a
// display. None: start the program.
std::optional<int> answerCommandLine(int argc, char **argv)
{
    // The core application only decodes the words as the platform does.
    QCoreApplication core(argc, argv);
    try {
        const vm::CommandLine line = vm::parseCommandLine(core.arguments().mid(1));
        if (!line.help) {
            if (qEnvironmentVariableIsSet("VELLMORA_CHECK_INSTANCE_ONLY"))
                return checkInstanceOnly(line.preset);
            return std::nullopt;
        }
        QTextStream out(stdout);
        vm::writeHelp(out);
        return 0;
    } catch (const vm::CommandLineError &e) {
        QTextStream err(stderr);
        err << e.text() << "\n\n" << vm::commandLineUsage();
        return 2;
    }
}

// The start-up benchmark's mode (scripts/bench): with
// VELLMORA_EXIT_AFTER_FIRST_PAINT set, the first paint of the sign-in page
// is reported on the standard output as "first paint <steady clock ns> <w>x<h>"
// and the process ends there. The steady clock is the system's monotonic one, so
// the process that started the program can subtract its own start time.
void exitAfterFirstPaintIfAsked()
{
    if (!qEnvironmentVariableIsSet("VELLMORA_EXIT_AFTER_FIRST_PAINT"))
        return;
    vm::watchFirstPaint(QStringLiteral("LoginPage"), [](const QSize &window) {
        std::printf("first paint %lld %dx%d\n", static_cast<long long>(steadyNowNs()), window.width(),
                    window.height());
        std::fflush(stdout);
        // At once: the start-up the paint interrupts is still under way
        // (its steps wait on timers), and only the paint is measured.
        std::_Exit(0);
    });
}

// Reading the system's fonts (the font configuration, its files, the list
// of families) takes the first text layout several milliseconds. A one-off
// thread does it while the window is being made; Qt's font database guards
// itself, so a layout that comes first waits for the list instead of
// reading it again. The database needs the application object, yet the
// thread is started before it: a new thread takes a while to run at all,
// and that while passes as the application is made. The thread touches no
// widget and ends by itself.
class FontListReader {
public:
    FontListReader()
        : m_thread([made = m_applicationMade.get_future()]() mutable {
              if (made.get())
                  QFontDatabase::families();
          })
    {
    }
    FontListReader(const FontListReader &) = delete;
    FontListReader &operator=(const FontListReader &) = delete;
    // No application was made: the thread ends without reading.
    ~FontListReader()
    {
        if (m_thread.joinable())
            m_applicationMade.set_value(false);
    }

    // The application object exists: the thread reads now. The caller keeps
    // the thread, so that it is joined before the application goes.
    [[nodiscard]] std::jthread applicationMade()
    {
        m_applicationMade.set_value(true);
        return std::move(m_thread);
    }

private:
    std::promise<bool> m_applicationMade;
    std::jthread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;
    FontListReader fonts;
    QApplication app(argc, argv);
    const std::jthread fontReading = fonts.applicationMade();
    exitAfterFirstPaintIfAsked();
    static vm::SystemClock clock;

    // The log comes first, so that everything after it is recorded; it writes
    // to "base_log.log" in the working folder until the settings name the preset's file.
    auto logService = std::make_shared<vm::LogService>(clock);
    logService->baseInit();
    vm::Services::global().put<vm::LogService>(logService);

    // A failure of the start (the temporary folder, a file that cannot be
    // read, anything unforeseen) ends the process with a message and a
    // status, never with an abort.
    try {
        return startAndRun(app, clock, logService);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        QString text = QStringLiteral("unknown error");
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
        }
        QTextStream(stderr) << "Vellmora cannot start: " << text << '\n';
        vm::logSevere(lcMain(), QStringLiteral("Vellmora cannot start"), failure);
        vm::setUnhandledErrorHandler({});
        vm::Services::global().clear();
        return 1;
    }
}
