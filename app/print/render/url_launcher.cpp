#include "print/render/url_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace vm {

Q_LOGGING_CATEGORY(lcLauncher, "vellmora.print.launcher")

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
// Whether the desktop can hand a file to a program. Qt hands it to the first
// of these it finds on the PATH (the desktop's own opener, then a web browser)
// and, finding none, gives up with a warning of its own in English; so the
// launcher looks first and says it itself, in the words of the general log.
// A sandboxed program opens files through the desktop portal instead.
bool systemOpensFiles()
{
    if (QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP"))
        return true;
    for (const char *opener :
         {"xdg-open", "kde-open5", "kfmclient", "gnome-open", "google-chrome", "firefox", "mozilla", "opera"}) {
        if (!QStandardPaths::findExecutable(QLatin1String(opener)).isEmpty())
            return true;
    }
    return false;
}
#else
// Windows and macOS open every file through the system itself.
bool systemOpensFiles() { return true; }
#endif

} // namespace

bool DesktopUrlLauncher::canLaunch(const QUrl &url)
{
    if (!url.isValid())
        return false;
    return !url.isLocalFile() || QFileInfo(url.toLocalFile()).isFile();
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    if (url.isLocalFile() && !systemOpensFiles()) {
        qCWarning(lcLauncher).noquote()
            << QStringLiteral("Невозможно открыть документ %1: в системе не найдена программа для его открытия")
                   .arg(url.toString());
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace vm
