#include "print/render/url_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace vm {

bool DesktopUrlLauncher::canLaunch(const QUrl &url)
{
    if (!url.isValid())
        return false;
    return !url.isLocalFile() || QFileInfo(url.toLocalFile()).isFile();
}

bool DesktopUrlLauncher::launch(const QUrl &url) { return QDesktopServices::openUrl(url); }

} // namespace vm
