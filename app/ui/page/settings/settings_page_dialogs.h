#pragma once

#include "ui/page/settings/settings_page_controller.h"

namespace vm {

class HelpStore;

// The colour picker's HSL values: "HSL: 210°, 83%, 82%".
QString colourHslText(quint32 argb);

// The settings page's dialogs on the window: the file and folder pickers of
// the system, the kit's colour, alert and exception dialogs and the help.
class WindowSettingsPageDialogs final : public SettingsPageDialogs {
public:
    explicit WindowSettingsPageDialogs(const HelpStore *help) : m_help(help) {}

    QCoro::Task<std::optional<QString>> chooseFolder(QString title, QString start) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString folder, QString fileName) override;
    QCoro::Task<std::optional<QString>> openFile(QString title, QString folder) override;
    QCoro::Task<std::optional<quint32>> pickColour(quint32 current, quint32 builtIn) override;
    QCoro::Task<> showHelp(QString assetPath) override;
    QCoro::Task<> attention(QString text) override;
    QCoro::Task<> error(QString text) override;
    QCoro::Task<bool> confirm(QString text) override;
    QCoro::Task<> showException(std::exception_ptr error, std::optional<QString> message) override;

private:
    const HelpStore *m_help;
};

} // namespace vm
