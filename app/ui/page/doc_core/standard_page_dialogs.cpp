/*
 * Answers a page's dialog requests as coroutines, each awaiting a concrete dialog and turning its
 * result into the page's own types. Messages and questions share one setup function. Stores and
 * assets are looked up in the container at each call rather than held; the help, the news and the
 * box card end without showing anything when theirs is absent. The clipboard adapter at the end
 * forwards to the kit.
 */
#include "ui/page/doc_core/standard_page_dialogs.h"

#include "ui/widget/help/help_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "ui/widget/dialogs/inmove_box_dialog.h"
#include "ui/widget/dialogs/reverse_weighing_dialog.h"
#include "ui/widget/help/help_dialog.h"
#include "ui/widget/session_lists.h"
#include "utils/assets/asset_store.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/dialogs/date_picker_dialog.h"

#include <QLabel>

namespace vm {

namespace {

QColor signColour(PageMessage::Tone tone)
{
    switch (tone) {
    case PageMessage::Tone::attention: return QColor::fromRgba(0xFFFFA000);
    case PageMessage::Tone::error: return QColor::fromRgba(0xFFF44336);
    case PageMessage::Tone::none: break;
    }
    // An invalid colour for a message without a sign; alertSetup() pairs it with Icon::None.
    return {};
}

AppAlertDialog::Setup alertSetup(const PageMessage &message, bool onlyContinue)
{
    auto *text = new QLabel(message.text);
    text->setWordWrap(true);
    // A QLabel left to itself guesses the format, and a message containing tags would be drawn as
    // markup.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setObjectName(QStringLiteral("vm.pageDialogText"));
    return AppAlertDialog::Setup{.content = text,
                                 .title = message.title,
                                 .extraContent = message.description,
                                 .isOnlyContinue = onlyContinue,
                                 .titlePrefix = message.tone == PageMessage::Tone::none ? vw::Icon::None
                                                                                         : vw::Icon::Warning,
                                 .titlePrefixColor = signColour(message.tone)};
}

QDate dayOf(const DateTime &moment)
{
    return QDate(moment.year(), moment.month(), moment.day());
}

class KitClipboard final : public vw::Clipboard {
public:
    // The kit is asked for its clipboard at each call, so one put in its place later is used at
    // once.
    void setText(const QString &text) override { vw::clipboard().setText(text); }
    QString text() const override { return vw::clipboard().text(); }
};

} // namespace

QCoro::Task<> StandardPageDialogs::message(PageMessage message)
{
    // Toned messages take the titled form, so alertSetup()'s warning icon comes into play only for
    // confirm().
    if (message.tone != PageMessage::Tone::none) {
        AppAlertDialog dialog =
            AppAlertDialog::titledMessage(message.title, signColour(message.tone), message.text, message.description);
        co_await dialog.show();
        co_return;
    }
    AppAlertDialog dialog(alertSetup(message, true));
    co_await dialog.show();
}

QCoro::Task<bool> StandardPageDialogs::confirm(PageMessage message)
{
    AppAlertDialog dialog(alertSetup(message, false));
    co_return co_await dialog.show();
}

QCoro::Task<> StandardPageDialogs::failure(std::exception_ptr error, QString logMessage)
{
    // An empty log message skips the log but not the dialog. The log comes first, so the failure
    // is recorded before the user has answered.
    if (!logMessage.isEmpty())
        AppExceptionDialog::logFailure(error, logMessage);
    co_await AppExceptionDialog::from(error);
}

QCoro::Task<std::optional<DateTime>> StandardPageDialogs::pickDate(DatePick pick)
{
    const std::optional<QDate> day = co_await vw::DatePickerDialog::pick(
        vw::DatePickerSetup{dayOf(pick.initial), dayOf(pick.first), dayOf(pick.last)});
    if (!day)
        co_return std::nullopt;
    // Only the day is passed on; the time of day in pick.initial is not carried over to the
    // answer.
    co_return DateTime::fromParts(day->year(), day->month(), day->day());
}

QCoro::Task<> StandardPageDialogs::help(QString topicPath)
{
    if (const HelpStore *store = m_services.find<HelpStore>())
        co_await HelpDialog::show(std::move(topicPath), *store);
}

QCoro::Task<> StandardPageDialogs::whatIsNew(std::optional<int> previousBuild)
{
    // The shared pointer lives in this frame until the dialog has ended, which keeps the assets
    // alive meanwhile.
    if (std::shared_ptr<const AssetStore> assets = m_services.shared<AssetStore>())
        co_await AppMigrationInfoDialog::show(previousBuild, *assets);
}

QCoro::Task<std::optional<ReverseWeighingResult>> StandardPageDialogs::reverseWeighing(ReverseWeighingSetup setup)
{
    co_return co_await ReverseWeighingDialog::show(std::move(setup), m_services);
}

QCoro::Task<> StandardPageDialogs::boxCard(qint64 boxLocalId)
{
    WpStore *store = m_services.find<WpStore>();
    std::shared_ptr<WpDocsStore> docs = m_services.shared<WpDocsStore>();
    // The card needs both stores. The documents store is then moved into the dialog as a shared
    // pointer, while the other is only borrowed.
    if (!store || !docs)
        co_return;
    co_await InmoveBoxDialog::show(boxLocalId, SessionLists::of(*store), std::move(docs));
}

vw::Clipboard &kitClipboardSeam()
{
    static KitClipboard clipboard;
    return clipboard;
}

} // namespace vm
