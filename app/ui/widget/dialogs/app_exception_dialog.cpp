/*
 * Shows a failure to the user in a single alert dialog and tells faults of the program apart from
 * failures of an operation. execVoidFunc() runs an operation and passes what it throws to from(),
 * which makes a log record of it for fromSysLog() to show; program faults are thrown on to the
 * caller instead. One flag for the whole process keeps a second dialog from opening over the
 * first, and a failure that arrives meanwhile is not shown. logFailure() stands apart and writes
 * to the log without a dialog.
 */
#include "ui/widget/dialogs/app_exception_dialog.h"

#include "domain/service/log/log_service.h"
#include "ui/l18n/app_localization.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "utils/date_format.h"
#include "utils/json.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/safe_text_browser.h"

#include <QFrame>
#include <QLabel>

#include <typeinfo>
#include <variant>

namespace vm::AppExceptionDialog {

namespace {

// A plain bool without a lock, so everything that reads or sets it belongs on one thread.
bool &openFlag()
{
    static bool open = false;
    return open;
}

// 42 becomes "000042"; a number longer than six digits is kept whole.
QString paddedNumber(qint64 n)
{
    return QString::number(n).rightJustified(6, QLatin1Char('0'));
}

QString messageLine(const SysLogModel &record)
{
    QString text = record.message.isEmpty()
                       ? record.errorDescription.value_or(QString())
                       : record.message + QStringLiteral(" : ") + record.errorDescription.value_or(QString());
    // Carriage returns go first, so a "\r\n" ends up as one space: "Save failed" with
    // "disk\r\nfull" reads "Save failed : disk full".
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QWidget *serverAnswer(const SysLogModel &record)
{
    const vw::AppThemeI &t = vw::theme();
    QWidget *window = vw::mainWindow();
    const QSize area = window ? window->size() : QSize(1024, 768);
    auto *region = new QWidget;
    region->setObjectName(QStringLiteral("vm.serverAnswer"));
    // Leaves room for the rest of the dialog, but never falls below 200 by 120. Without a main
    // window the size is 824 by 468; a window of 350 by 400 would leave 150 by 100 and gets the
    // minimum.
    region->setFixedSize(std::max(200, area.width() - 200), std::max(120, area.height() - 300));
    auto *row = new QHBoxLayout(region);
    row->setContentsMargins(0, 8, 0, 0);
    row->addWidget(vw::makeDivider(Qt::Vertical, t.separatorColor()));
    auto *column = new QVBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Тело ответа сервера:"));
    column->addWidget(caption);
    column->addWidget(vw::makeDivider(Qt::Horizontal, t.separatorColor()));
    auto *html = new vw::SafeTextBrowser;
    html->setObjectName(QStringLiteral("vm.serverAnswerBody"));
    html->setFrameShape(QFrame::NoFrame);
    html->setHtml(record.httpResponseBody.value_or(QString()));
    column->addWidget(html, 1);
    row->addLayout(column, 1);
    return region;
}

// Clears the open flag however the dialog ends.
struct OpenGuard {
    OpenGuard() { openFlag() = true; }
    ~OpenGuard() { openFlag() = false; }
};

} // namespace

// Throws the exception again only to sort it by type, so `error` must not be null. Derived types
// count as well: std::out_of_range and std::invalid_argument are logic errors and give true, while
// a std::runtime_error falls through to false.
bool isProgramFault(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::logic_error &) {
        return true;
    } catch (const std::bad_optional_access &) {
        return true;
    } catch (const std::bad_variant_access &) {
        return true;
    } catch (const std::bad_function_call &) {
        return true;
    } catch (const std::bad_cast &) {
        return true;
    } catch (const std::bad_alloc &) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isOpen()
{
    return openFlag();
}

void logFailure(const std::exception_ptr &error, const QString &message)
{
    // Without a registered LogService the failure is dropped silently.
    if (auto *log = Services::global().find<LogService>())
        log->log(message, error, false);
}

// The record is taken by value because the coroutine's frame has to keep it while the dialog is
// open.
QCoro::Task<> fromSysLog(SysLogModel record, std::optional<qint64> num)
{
    if (openFlag())
        co_return;
    // Set before the first co_await, so no other call can slip in between the test and the flag.
    // The guard lives in the coroutine's frame and so holds the flag until the dialog is done.
    OpenGuard guard;
    const vw::AppThemeI &t = vw::theme();
    // A number from the caller wins over the record's own; with neither, the title goes without
    // one.
    const std::optional<qint64> number = num ? num : record.errorNumber;
    const QString title = number ? l10n::text(l10n::key::exception_errorWithNum, {{QStringLiteral("num"), paddedNumber(*number)}})
                                 : l10n::text(l10n::key::exception_error);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *message = new QLabel(messageLine(record));
    message->setObjectName(QStringLiteral("vm.exceptionMessage"));
    // The failure's text as written: a server's HTML in it is neither drawn
    // as a page nor lets an image load a local file.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const vw::TextStyle style = t.theme().titleMedium;
    message->setFont(style.font());
    column->addWidget(message);
    // The server's page is added only for a type of exactly "text/html"; an absent type counts as
    // no page.
    if (record.httpResponseContentType && *record.httpResponseContentType == QLatin1String("text/html")) {
        column->addWidget(vw::makeDivider(Qt::Horizontal, t.separatorColor()));
        column->addWidget(serverAnswer(record));
    }

    // The whole record is turned into text now, and the button keeps its own copy of it. Its
    // handler only fills the clipboard, so the dialog stays open after copying.
    const QString json = QString::fromStdString(record.toJson().dump());
    auto *copy = new vw::AppButton(vw::ButtonSetup{.onPressed = [json] { vw::clipboard().setText(json); },
                                                  .prefixIcon = vw::Icon::Copy,
                                                  .textButton = true,
                                                  .tooltipMessage = QStringLiteral("Копировать")});
    copy->setObjectName(QStringLiteral("vm.exceptionCopy"));

    AppAlertDialog dialog({.content = body,
                           .title = title,
                           .actions = {copy},
                           .extraContent = record.error.value_or(QString()) + QStringLiteral("\r\n\r\n")
                                           + record.stackTrace.value_or(QString()),
                           .isOnlyContinue = true,
                           .titlePrefix = vw::Icon::Warning,
                           .titlePrefixColor = t.badColor()});
    // The result is not used: a dialog with only a continue button has no accept to report.
    co_await dialog.show();
}

QCoro::Task<> from(std::exception_ptr error, std::optional<QString> message, std::optional<QString> stackTrace)
{
    SysLogModel record = LogService::sysLogModelFromParams(error, std::nullopt, QStringLiteral("SEVERE"),
                                                           message.value_or(QString()), stackTrace, kMinDateTime);
    co_await fromSysLog(std::move(record), std::nullopt);
}

// The operation is taken by value, so a lambda's captures stay alive in this frame while its
// coroutine is suspended. After a shown failure the function returns normally, so the caller
// cannot tell it from success. An empty operation throws std::bad_function_call, which counts as a
// program fault.
QCoro::Task<> execVoidFunc(std::function<QCoro::Task<>()> operation)
{
    std::exception_ptr failure;
    try {
        co_await operation();
        co_return;
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch block; the dialog is
        // opened after it.
        failure = std::current_exception();
        if (isProgramFault(failure))
            throw;
    }
    co_await from(failure);
}

} // namespace vm::AppExceptionDialog
