#pragma once
// The set-up of every long-lived object of the program, once per process,
// in a fixed order, each registered in the service container by the type
// the later ones look it up by. Two stages: the early settings before the
// window exists, and the rest when the sign-in page first opens.

#include "data/source/remote/periphery/weighing/weighing_controller.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace vm {

class Services;
struct AppControllerLinks;
class UrlLauncher;

// What the set-up takes from the process beyond the container: where the
// settings files are, the scale's ports, and the dialogs a new configuration
// may ask. Registered in the container before the first stage; tests put
// their own folder and fakes here.
struct DiEnvironment {
    QString settingsFolder = QStringLiteral("settings");
    WeighingWorkerEnvironment weighing = WeighingWorkerEnvironment::system();
    // The folder chooser of a new configuration; empty: the documents folder.
    std::function<QCoro::Task<std::optional<QString>>(const QString &title)> chooseFolder;
    // The user's documents folder; empty: the system's.
    std::function<QString()> documentsFolder;
    // The folder that holds "assets/" and the change history; empty: the program's.
    QString assetsFolder;
    // Where prints are written and cleaned up; empty: the system's temporary folder.
    QString printFolder;
    // Opens a print in the system's viewer; none: the desktop's.
    std::shared_ptr<UrlLauncher> urlLauncher;
};

// One announced step of the set-up.
struct DiStep {
    const char *message;
    QCoro::Task<> (*run)(struct DiContext &context);
};

// The container and the preset the steps work on, and the session store
// between its creation and its registration.
struct DiContext {
    Services &services;
    int preset;
    std::shared_ptr<void> pendingSessionStore;
    // The database file the steps read, once its step has opened it.
    std::function<QString()> databaseFile;
};

namespace DiModule {

// First stage, before the window: the early settings source and store,
// steps 1 and 2. An early settings file that cannot be read is logged and
// leaves theme 0 and no application modes; the full load reports the file.
void baseSysInit(Services &services, int preset);

// Second stage: the device identity, then steps 3 to 22 (23 when the log
// announces its trim). A failing step ends the stage there: nothing after
// it is created or registered, and its failure is thrown on; one that could
// not read the database names the database file.
QCoro::Task<> init(Services &services, int preset);

// The steps of the second stage, in order.
std::span<const DiStep> steps();

// The second stage over a given list of steps (tests replace one of them).
QCoro::Task<> run(Services &services, int preset, std::span<const DiStep> steps);

// What the application controller is given from the registered services.
AppControllerLinks appControllerLinks(const Services &services);

} // namespace DiModule

} // namespace vm
