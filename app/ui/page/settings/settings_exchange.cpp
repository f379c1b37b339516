/*
 * Writes the settings to a file the user picks and reads them back from one. Export merges the
 * form's state with the stored sections and defaults before saving; import passes the loaded
 * settings to the page through the apply link. Both are coroutines that wait for dialogs under the
 * page life's guard, stop quietly when no file is chosen, and finish with a message about success
 * or failure.
 */
#include "ui/page/settings/settings_exchange.h"

#include "domain/store/settings/settings_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/settings/settings_forms.h"
#include "ui/page/settings/settings_page_controller.h"
#include "ui/router/page_life.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "utils/exceptions.h"
#include "utils/http_error.h"

#include <QStandardPaths>

namespace vm {

SettingsExchange::SettingsExchange(SettingsPageContext page, Links links) : m_page(page), m_links(std::move(links)) {}

QString SettingsExchange::documentsFolder() const
{
    // A folder supplied through the links takes precedence over the system's documents folder.
    if (m_links.documentsFolder)
        return m_links.documentsFolder();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QCoro::Task<> SettingsExchange::exportFile()
{
    QString title = l10n::text(l10n::key::buttons_saveToFile);
    QString folder = documentsFolder();
    QString name = QStringLiteral("settings.yaml");
    const std::optional<QString> path =
        co_await m_page.life.guard(m_page.dialogs.saveFile(std::move(title), std::move(folder), std::move(name)));
    if (!path)
        co_return;
    // A false result and an exception are treated alike: both end in the same message with the
    // path.
    bool ok = false;
    try {
        ok = m_page.settings.saveToFile(*path, m_page.forms.toExport(m_page.settings.sections(), m_page.defaults));
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        QString text = QStringLiteral("Не удалось сохранить настройки в файл:\r\n") + *path;
        co_await m_page.life.guard(m_page.dialogs.error(std::move(text)));
        co_return;
    }
    QString done = QStringLiteral("Настройки сохранены в файл:\r\n") + *path;
    co_await m_page.life.guard(m_page.dialogs.attention(std::move(done)));
}

QCoro::Task<> SettingsExchange::importFile()
{
    QString title = l10n::text(l10n::key::buttons_loadFromFile);
    QString folder = documentsFolder();
    const std::optional<QString> path =
        co_await m_page.life.guard(m_page.dialogs.openFile(std::move(title), std::move(folder)));
    if (!path)
        co_return;
    // The exception is kept and handled after the try block, because co_await is not allowed
    // inside a catch handler.
    std::exception_ptr failure;
    try {
        // Loading and applying share one try, so a failure while applying is also reported as a
        // failed load.
        m_links.apply(m_page.settings.loadFromFile(*path));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A file that cannot be read is the operator's to mend, not a fault of
        // the program: the page's own error names the file and what is wrong.
        if (AppExceptionDialog::isProgramFault(failure))
            std::rethrow_exception(failure);
        // Rethrown only to sort it by type: a FormatException gives its bare message, anything
        // else goes through errDescription.
        QString reason;
        try {
            std::rethrow_exception(failure);
        } catch (const FormatException &e) {
            reason = e.message();   // what is wrong with the file, without the exception's kind
        } catch (...) {
            reason = errDescription(failure);
        }
        QString text = QStringLiteral("Не удалось загрузить настройки из файла:\r\n") + *path + QStringLiteral("\r\n")
            + reason;
        co_await m_page.life.guard(m_page.dialogs.error(std::move(text)));
        co_return;
    }
    // Nothing is stored yet: the page says how the loaded settings are kept.
    QString done = QStringLiteral("Настройки загружены из файла:\r\n") + *path
        + QStringLiteral("\r\nЧтобы применить их, нажмите «") + l10n::text(l10n::key::buttons_accept) + QStringLiteral("».");
    co_await m_page.life.guard(m_page.dialogs.attention(std::move(done)));
}

} // namespace vm
