/*
 * Fills the link structures through which the journals reach stores, dialogs and navigation,
 * taking each service from the container. Dialogs are wrapped as coroutines that finish when the
 * shown dialog does, and pages open through the navigator. A service that is not found leaves its
 * link empty or at a default.
 */
#include "ui/page/browser/components/journal/journal_links.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/router/navigator.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "utils/clock.h"
#include "utils/services.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vm {

namespace journal {

namespace {

// The labels become children of the box through its layout, so whoever takes the box owns them
// too. The grey note is added only when the optional holds a value.
QWidget *textContent(const QString &text, const std::optional<QString> &grey = std::nullopt)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(label);
    if (grey) {
        auto *note = new QLabel(*grey);
        note->setWordWrap(true);
        QPalette pal = note->palette();
        pal.setColor(QPalette::WindowText, QColor(Qt::gray));
        note->setPalette(pal);
        column->addWidget(note);
    }
    return box;
}

} // namespace

JournalDialogs programDialogs()
{
    JournalDialogs d;
    // Texts are taken by value so that the coroutine keeps its own copies, and the dialog is a
    // local of the coroutine, which keeps it alive while show() is awaited.
    d.warn = [](QString title, QString text) -> QCoro::Task<> {
        AppAlertDialog dialog({.content = textContent(text), .title = title, .isOnlyContinue = true,
                               .titlePrefix = vw::Icon::Warning, .titlePrefixColor = QColor(Qt::red)});
        co_await dialog.show();
    };
    d.attention = [](QString text) -> QCoro::Task<> { co_await AppAlertDialog::attention(text).show(); };
    d.confirm = [](QString title, QString text, std::optional<QString> grey) -> QCoro::Task<bool> {
        AppAlertDialog dialog({.content = textContent(text, grey), .title = title});
        co_return co_await dialog.show();
    };
    d.error = [](QString title, std::optional<QString> description) -> QCoro::Task<> {
        co_await AppAlertDialog::error(title, description).show();
    };
    return d;
}

} // namespace journal

namespace {

// The returned function keeps a plain pointer, so the navigator must outlive it. It hands on the
// task from push unchanged.
std::function<QCoro::Task<QVariant>(QString, RouteArgs)> journalOpener(Navigator &navigator)
{
    Navigator *nav = &navigator;
    return [nav](QString route, RouteArgs args) { return nav->push(route, std::move(args)); };
}

// Without a WpStore the session is a default one.
JournalSession journalSessionOf(Services &services)
{
    WpStore *store = services.find<WpStore>();
    return store ? JournalSession::of(*store) : JournalSession{};
}

} // namespace

// Fields not set here keep their defaults; timers, for one, stays null, which selects the
// journal's own Qt timers.
OutcomeJournalLinks outcomeJournalLinks(Services &services, Navigator &navigator)
{
    OutcomeJournalLinks l;
    l.session = journalSessionOf(services);
    l.docs = services.shared<WpDocsStore>();
    l.numbers = services.shared<WpSysStore>();
    l.settings = services.shared<SettingsStore>();
    l.clock = services.shared<Clock>();
    // Read once: a later change of the site in the settings does not reach this copy. Without
    // settings it is -1.
    l.zskId = l.settings ? l.settings->global().zskId : -1;
    l.dialogs = journal::programDialogs();
    l.openRoute = journalOpener(navigator);
    // Without a store, shortSend stays an empty function, so test it before calling.
    if (std::shared_ptr<WpStore> store = services.shared<WpStore>()) {
        l.shortSend = [store]() -> QCoro::Task<bool> { co_return co_await store->docsShortSendingSynchronize(true); };
    }
    return l;
}

TaraJournalLinks taraJournalLinks(Services &services, Navigator &navigator)
{
    TaraJournalLinks l;
    l.session = journalSessionOf(services);
    l.docs = services.shared<WpDocsStore>();
    l.clock = services.shared<Clock>();
    // Without settings both age limits keep the defaults of the structure.
    if (const SettingsStore *settings = services.find<SettingsStore>()) {
        l.maxAge = settings->docs().taraMaxAge;
        l.warningAge = settings->docs().taraWarningAge;
    }
    l.openRoute = journalOpener(navigator);
    return l;
}

} // namespace vm
