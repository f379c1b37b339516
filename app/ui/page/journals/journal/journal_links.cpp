/*
 * Connects the journals to the running program by filling link structs with services, dialogs and
 * callbacks. Services are looked up once, when the links are built, and callbacks for sending and
 * printing share ownership of what they use. The navigator and the agent list are held as plain
 * pointers and must outlive their use. If the store or the print service is missing, the callbacks
 * that depend on it stay empty. The dialog callbacks are coroutines that keep their dialog alive
 * in their own frame until it is answered.
 */
#include "ui/page/journals/journal/journal_links.h"

#include "domain/model/reference/agnlist_model.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/router/navigator.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "utils/clock.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vm {

namespace journal {

namespace {

// The widget is returned without a parent, so the caller must pass it to an owner such as a
// dialog. Its layout makes the labels its children, and they are deleted with it.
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

// These lambdas capture nothing and take their texts by value. A suspended dialog therefore
// doesn't depend on the JournalDialogs object it was started from, nor on the caller's strings.
JournalDialogs programDialogs()
{
    JournalDialogs d;
    d.warn = [](QString title, QString text) -> QCoro::Task<> {
        AppAlertDialog dialog({.content = textContent(text), .title = title, .isOnlyContinue = true,
                               .titlePrefix = vw::Icon::Warning, .titlePrefixColor = QColor(Qt::red)});
        co_await dialog.show();
    };
    d.warnWithLink = [](QString title, QString text, QString link) -> QCoro::Task<bool> {
        QWidget *content = textContent(text);
        // The dialog doesn't exist yet when the button is made, so the handler looks for it at the
        // click, starting from `content`. The button becomes a child of `content`, so the captured
        // pointer is valid whenever it can be clicked.
        auto *go = new vw::AppButton(vw::ButtonSetup{.onPressed =
                                                         [content] {
                                                             if (auto *dialog = vw::AppDialog::enclosing(content))
                                                                 dialog->close(QVariant(true));
                                                         },
                                                     .text = link,
                                                     .mainAxisAlignment = Qt::AlignLeft,
                                                     .suffixIcon = vw::Icon::ChevronRight,
                                                     .textButton = true});
        go->setObjectName(QStringLiteral("vm.alertLink"));
        content->layout()->addWidget(go);
        AppAlertDialog dialog({.content = content, .title = title, .isOnlyContinue = true,
                               .titlePrefix = vw::Icon::Warning, .titlePrefixColor = QColor(Qt::red)});
        co_return co_await dialog.show();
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

// The returned function keeps a plain pointer, so the navigator must outlive every copy of it. It
// isn't a coroutine itself: it hands back the task of push, so the function object isn't needed
// during the wait.
std::function<QCoro::Task<QVariant>(QString, RouteArgs)> journalOpener(Navigator &navigator)
{
    Navigator *nav = &navigator;
    return [nav](QString route, RouteArgs args) { return nav->push(route, std::move(args)); };
}

// The administrator's status dialog: one card per status, the chosen one
// ticked on the table's selected-row colour.
QCoro::Task<std::optional<DocStatuses>> journalChooseStatus(DocStatuses selected, std::vector<DocStatuses> choices)
{
    // The choice is shared between the buttons, which write it, and this coroutine, which reads it
    // after the dialog closes. Nothing outside the dialog changes while the user clicks.
    auto chosen = std::make_shared<DocStatuses>(selected);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto rebuild = std::make_shared<std::function<void()>>();
    // The stored function reaches itself through a weak pointer; a strong one would form a cycle
    // that is never freed. The strong pointer stays in this coroutine's frame while the dialog is
    // open.
    std::weak_ptr<std::function<void()>> weakRebuild = rebuild;
    // Becomes null when the box is destroyed. A late rebuild then returns before it touches
    // `column`, which belongs to the box.
    QPointer<QWidget> holder(box);
    *rebuild = [holder, column, chosen, choices, weakRebuild] {
        if (!holder)
            return;
        // takeAt gives up ownership of the layout item, which is why it is deleted here. The
        // widget isn't owned by the item and has to be disposed of separately.
        while (QLayoutItem *item = column->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        for (const DocStatuses s : choices) {
            // If A was chosen and the user clicks B, the handler stores B and rebuilds, so B gets
            // the tick and the background while A turns back into a text button.
            const bool on = s == *chosen;
            vw::ButtonSetup b{
                .onPressed = [chosen, s, weakRebuild] {
                    *chosen = s;
                    if (const auto r = weakRebuild.lock())
                        (*r)();
                },
                .text = l10n::text(s.labelKey()),
                .mainAxisAlignment = Qt::AlignLeft,
                .prefixIcon = on ? vw::Icon::CheckCircle : vw::Icon::RadioOff,
                .textButton = !on,
            };
            if (on)
                b.backgroundColor = vw::theme().tableRowSelectedColor();
            auto *card = new vw::AppButton(std::move(b));
            card->setObjectName(QStringLiteral("vm.statusChoice.") + QString::number(s.value()));
            column->addWidget(card);
        }
    };
    (*rebuild)();
    AppAlertDialog dialog({.content = box, .title = l10n::text(l10n::key::browserPage_statusChangeDialogTitle)});
    const bool ok = co_await dialog.show();
    // Cancelling discards the clicks made in the dialog. Accepting without a click returns the
    // status that was passed in, so a returned value doesn't prove a change.
    if (!ok)
        co_return std::nullopt;
    co_return *chosen;
}

// "Печать реестра отправки": a card of print buttons, open until closed.
QCoro::Task<> journalPrintChoice(std::vector<std::pair<QString, std::function<void()>>> buttons)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("Организация (отправитель)"));
    column->addWidget(caption);
    // Each button gets its own copy of the print function. Pressing one runs just that function
    // and doesn't close the dialog, so several registries can be printed in turn.
    for (auto &[label, print] : buttons)
        column->addWidget(new vw::AppButton(vw::ButtonSetup{.onPressed = print, .text = label,
                                                            .prefixIcon = vw::Icon::Print}));
    AppAlertDialog dialog({.content = box, .title = QStringLiteral("Печать реестра отправки"), .isOnlyContinue = true});
    co_await dialog.show();
}

// Without a store the journal gets a default session instead of failing.
JournalSession journalSessionOf(Services &services)
{
    WpStore *store = services.find<WpStore>();
    return store ? JournalSession::of(*store) : JournalSession{};
}

} // namespace

OutcomeJournalLinks outcomeJournalLinks(Services &services, Navigator &navigator)
{
    OutcomeJournalLinks l;
    l.session = journalSessionOf(services);
    l.docs = services.shared<WpDocsStore>();
    l.numbers = services.shared<WpSysStore>();
    l.settings = services.shared<SettingsStore>();
    l.clock = services.shared<Clock>();
    // This must follow the settings lookup above. It is a snapshot: a site changed later in the
    // settings doesn't reach links already built, and -1 stands for no settings.
    l.zskId = l.settings ? l.settings->global().zskId : -1;
    l.dialogs = journal::programDialogs();
    l.openRoute = journalOpener(navigator);
    if (std::shared_ptr<WpStore> store = services.shared<WpStore>()) {
        // The lambda is a coroutine with a capture, so the function object must live until the
        // send ends; sendDetached does this by holding its own copy. The shared pointer keeps the
        // store alive for that time.
        l.shortSend = [store]() -> QCoro::Task<bool> { co_return co_await store->docsShortSendingSynchronize(true); };
        // Points into the store without owning it. The copy of the store held by shortSend keeps
        // it valid as long as that callback exists.
        l.agents = &store->agnList;
    }
    if (std::shared_ptr<PagePrint> print = services.shared<PagePrint>()) {
        l.printReestr = [print](qint64 order, std::optional<qint64> agent) {
            try {
                print->print({.form = PrintForm::outcomeReestr, .ids = {order}, .agent = agent});
            } catch (const std::exception &e) {
                AppAlertDialog::error(QStringLiteral("Ошибка!"), QString::fromUtf8(e.what())).show();
            }
        };
    }
    l.printChoice = &journalPrintChoice;
    l.chooseStatus = &journalChooseStatus;
    return l;
}

// Takes fewer services than the shipment links. The two ages are copied as they are now, so a
// later change in the settings needs new links; without a settings store the struct's own defaults
// remain.
TaraJournalLinks taraJournalLinks(Services &services, Navigator &navigator)
{
    TaraJournalLinks l;
    l.session = journalSessionOf(services);
    l.docs = services.shared<WpDocsStore>();
    l.clock = services.shared<Clock>();
    if (const SettingsStore *settings = services.find<SettingsStore>()) {
        l.maxAge = settings->docs().taraMaxAge;
        l.warningAge = settings->docs().taraWarningAge;
    }
    l.openRoute = journalOpener(navigator);
    return l;
}

} // namespace vm
