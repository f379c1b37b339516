#pragma once

#include "ui/page/settings/settings_page_context.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>

namespace vm {

// The settings page's export to and import from a plain settings file: the
// file dialogs, the file and the page's own texts of what went wrong.
class SettingsExchange final {
public:
    struct Links {
        // The user's documents folder, where the file dialogs start; empty: the system's.
        std::function<QString()> documentsFolder;
        // Puts a read model on the page; throws (changing nothing) when it cannot be read.
        std::function<void(const SettingsModel &)> apply;
    };
    SettingsExchange(SettingsPageContext page, Links links);
    SettingsExchange(const SettingsExchange &) = delete;
    SettingsExchange &operator=(const SettingsExchange &) = delete;

    // The page's values, as its saves would store them, to a chosen file.
    QCoro::Task<> exportFile();
    // A chosen file's values onto the page; nothing is stored.
    QCoro::Task<> importFile();

private:
    QString documentsFolder() const;

    SettingsPageContext m_page;
    Links m_links;
};

} // namespace vm
