#pragma once

#include <QUrl>

namespace vm {

// Opens a file or a web page in the application the system associates with
// it, outside the program; the program does not wait for that application.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl &url) = 0;
    // False when the system could not hand the URL over.
    virtual bool launch(const QUrl &url) = 0;
};

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool canLaunch(const QUrl &url) override;
    bool launch(const QUrl &url) override;
};

} // namespace vm
