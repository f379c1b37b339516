/*
 * Shows the posting state of a document as a form with a tick box and buttons, and as a small sign
 * for the journal whose popup holds the compact form. Clicks go to the AppIntroduceController, and
 * each change of its observables makes the form redraw itself as a whole. The sign is painted from
 * the values in its Setup, whereas the popup reads the stored record anew at each opening and
 * makes a controller for it. The links built from the services supply the dialogs and the short
 * send the controller uses.
 */
#include "ui/widget/app_introduce_form.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/model_variant.h"
#include "ui/widget/rewriting_gate.h"
#include "ui/widget/styled_label.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_popup_menu.h"
#include "vorn_widgets/widgets/app_tick_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vm {

namespace {

const vw::AppThemeI &theme()
{
    return vw::NorvTheme::instance().data();
}

// The store is taken by value, so the coroutine's frame keeps it alive until the send ends, even
// if the links that started it are gone. The argument true asks for the full reset.
QCoro::Task<bool> shortSendOf(std::shared_ptr<WpStore> store)
{
    co_return co_await store->docsShortSendingSynchronize(true);
}

// The message is taken by value and the dialog lives in the coroutine's frame, so both last until
// the user has answered.
QCoro::Task<> showRefusal(QString message)
{
    AppAlertDialog dialog({.content = new QLabel(message),
                           .title = vw::tr(QStringLiteral("Attention!"), QStringLiteral("Внимание!")),
                           .isOnlyContinue = true,
                           .titlePrefix = vw::Icon::Warning,
                           .titlePrefixColor = theme().badColor()});
    co_await dialog.show();
}

QCoro::Task<std::optional<bool>> askQuestion(IntroduceQuestion question)
{
    // Shared by the click handler and this coroutine, so the choice can be read after the dialog
    // closes without touching the tick box. It has to start with the same value as the tick box
    // below.
    auto applyOnServer = std::make_shared<bool>(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(question.text));
    if (question.applyOnServerChoice) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(vw::tr(QStringLiteral("Apply on server: "), QStringLiteral("Применить на сервере: "))));
        auto *tick = new vw::AppTickBox({.value = true});
        tick->setObjectName(QStringLiteral("vm.introduce.applyOnServer"));
        QPointer<vw::AppTickBox> guard(tick);
        // The tick itself is the context object, so the connection ends with it. Each click flips
        // the shared value first and then shows it: true becomes false, and a second click brings
        // true back.
        QObject::connect(tick, &QAbstractButton::clicked, tick, [guard, applyOnServer] {
            *applyOnServer = !*applyOnServer;
            if (guard)
                guard->setValue(*applyOnServer);
        });
        row->addWidget(tick);
        row->addStretch(1);
        column->addLayout(row);
    }
    AppAlertDialog dialog({.content = content, .title = question.title});
    const bool accepted = co_await dialog.show();
    // Declining gives none, whatever the tick says. Accepting gives the tick's value, which stays
    // true when the choice was not offered.
    if (!accepted)
        co_return std::nullopt;
    co_return *applyOnServer;
}

// The colour comes as a function and not as a value, because the pixmap is drawn again when the
// theme changes and needs the new theme's colour then.
QWidget *signIcon(vw::Icon icon, std::function<QColor()> color)
{
    auto *label = new QLabel;
    vw::followThemeAndLanguage(label, [label, icon, color = std::move(color)] {
        label->setPixmap(vw::iconPixmap(icon, color(), 20, label->devicePixelRatioF()));
    });
    return label;
}

// A line of widgets from the start; a null entry stands for a 16-pixel gap.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (QWidget *child : widgets) {
        if (child)
            l->addWidget(child);
        else
            l->addSpacing(16);
    }
    // The stretch at the end takes up the spare width, so the widgets keep together at the start.
    l->addStretch(1);
    return w;
}

} // namespace

IntroduceLinks introduceLinksFromServices(const Services &services)
{
    IntroduceLinks links;
    links.docs = services.shared<WpDocsStore>();
    links.clock = services.shared<Clock>();
    // Without a WpStore the links name no user, no send and no download: the controller then sees
    // nobody signed in, and a tap ends with the refresh alone.
    if (const std::shared_ptr<WpStore> store = services.shared<WpStore>()) {
        links.currentUser = &store->currentUser;
        // The captured store also keeps the object that currentUser points into alive for as long
        // as a copy of shortSend exists.
        links.shortSend = [store] { return shortSendOf(store); };
        links.rewriting = &store->docsLoader().rewriting;
    }
    links.refuse = showRefusal;
    links.ask = askQuestion;
    return links;
}

// ---- the form

struct AppIntroduceForm::Parts {
    // Shown instead of body until init has given introduce a value.
    QProgressBar *progress = nullptr;
    QWidget *body = nullptr;
    // Stays null in the compact form, so each use has to check it.
    vw::AppTickBox *tick = nullptr;
    // One button for each action, all made in the constructor; refresh only shows, hides and
    // enables them.
    std::map<IntroduceAction, vw::AppButton *> buttons;
};

namespace {

// Takes the controller as a parameter so that the pointer lies in the coroutine's frame and not in
// a button's closure.
QCoro::Task<> tapIntroduce(AppIntroduceController *controller, bool direction)
{
    co_await controller->onIntroduceTap(direction);
}

QCoro::Task<> tapBack(AppIntroduceController *controller)
{
    // onBackTap is an ordinary function, wrapped here to fit onPressedAsync. Its refresh may
    // destroy the controller, so nothing may use the pointer after this call.
    controller->onBackTap();
    co_return;
}

} // namespace

AppIntroduceForm::AppIntroduceForm(Setup setup, QWidget *parent)
    : QWidget(parent), m_setup(setup), m_parts(std::make_unique<Parts>())
{
    AppIntroduceController *c = m_setup.controller;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_parts->progress = new QProgressBar;
    // Equal minimum and maximum make Qt show a busy bar without a percentage.
    m_parts->progress->setRange(0, 0);
    m_parts->progress->setTextVisible(false);
    m_parts->progress->setFixedHeight(4);
    outer->addWidget(m_parts->progress);

    auto *controls = new QWidget;
    auto *line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    if (!m_setup.compact) {
        // The box gets no value here: refresh sets it once the controller has one.
        m_parts->tick = new vw::AppTickBox({.onChanged = [c](bool flag) { c->change(flag); }});
        m_parts->tick->setObjectName(QStringLiteral("vm.introduce.tick"));
        line->addWidget(m_parts->tick, 0, Qt::AlignTop);
    }
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    // Captures by reference, so it may only be called inside this constructor. The action and the
    // button are tied together by the map, which is how refresh finds them.
    const auto add = [&](IntroduceAction action, QString english, QString russian, vw::Icon icon,
                         std::function<QCoro::Task<>()> run, bool green) {
        vw::ButtonSetup b{.text = vw::tr(english, russian), .onPressedAsync = std::move(run), .prefixIcon = icon};
        if (green)
            b.backgroundColor = theme().goodColor();
        auto *button = new vw::AppButton(b);
        // The name holds the number of the enumerator: cancel is the third, so its button ends in
        // 2. Reordering IntroduceAction would change the names.
        button->setObjectName(QStringLiteral("vm.introduce.button.%1").arg(int(action)));
        buttons->addWidget(button);
        m_parts->buttons[action] = button;
    };
    add(IntroduceAction::back, QStringLiteral("Undo"), QStringLiteral("Вернуть"), vw::Icon::Refresh,
        [c] { return tapBack(c); }, true);
    add(IntroduceAction::post, QStringLiteral("Post"), QStringLiteral("Отработать"), vw::Icon::Check,
        [c] { return tapIntroduce(c, true); }, false);
    add(IntroduceAction::cancel, QStringLiteral("Undo"), QStringLiteral("Отменить"), vw::Icon::Undo,
        [c] { return tapIntroduce(c, false); }, false);
    // Calls the same function as post; the two differ only in when the controller offers them.
    add(IntroduceAction::repost, QStringLiteral("Post"), QStringLiteral("Отработать"), vw::Icon::Check,
        [c] { return tapIntroduce(c, true); }, false);
    line->addLayout(buttons);
    line->addStretch(1);

    if (m_setup.compact) {
        m_parts->body = controls;
    } else {
        m_parts->body = new vw::AppContent({.title = vw::tr(QStringLiteral("Posting"), QStringLiteral("Отработать")),
                                            .content = controls,
                                            .crossAxisAlignment = vw::CrossAxis::Start,
                                            .mainAxisSize = vw::MainAxisSize::Max});
    }
    outer->addWidget(m_parts->body);

    // Takes auto because the observables have different value types. takeRecord sets several flags
    // one after another, so refresh runs in between and has to cope with a mix of old and new
    // ones.
    const auto follow = [this](auto &obs) {
        m_subscriptions.push_back(obs.subscribe([this](const auto &) { refresh(); }));
    };
    follow(c->introduce);
    follow(c->isActionStarted);
    follow(c->isIntroduced);
    follow(c->hasError);
    follow(c->isSent);
    if (m_setup.status)
        follow(*m_setup.status);
    // The buttons are greyed while a hard download runs.
    if (c->rewriting())
        follow(*c->rewriting());
    // The first drawing: if init has not run yet, it leaves only the busy bar visible.
    refresh();
}

AppIntroduceForm::~AppIntroduceForm() = default;

DocStatuses AppIntroduceForm::status() const
{
    // Without a status the document counts as closed, so the form offers the buttons and the tick
    // box cannot be changed. The journal's popup relies on this.
    return m_setup.status ? m_setup.status->value() : DocStatuses::closed;
}

QWidget *AppIntroduceForm::tickBox() const
{
    return m_parts->tick;
}

QWidget *AppIntroduceForm::button(IntroduceAction action) const
{
    // at throws for an action without a button; the constructor adds one for each of the four.
    return m_parts->buttons.at(action);
}

// Redraws everything from the controller and keeps no state of its own, so it may run at any time
// and any number of times.
void AppIntroduceForm::refresh()
{
    AppIntroduceController &c = *m_setup.controller;
    const bool ready = c.introduce.value().has_value();
    m_parts->progress->setVisible(!ready);
    m_parts->body->setVisible(ready);
    if (!ready)
        return;
    const bool rewriting = rewritingNow(c.rewriting());
    if (m_parts->tick) {
        m_parts->tick->setValue(*c.introduce.value());
        // Both conditions must hold: an open document that is not read-only, and no hard download
        // running. In the second case the tooltip tells why.
        m_parts->tick->setChangeable(c.tickBoxEditable(status(), m_setup.readonly) && !rewriting);
        m_parts->tick->setToolTip(rewriting ? rewritingReason() : QString());
    }
    // All are hidden first, because the controller names just the buttons to show. For support and
    // a failed posting those are back and repost; for a user who is not an administrator there are
    // none.
    for (auto &[action, button] : m_parts->buttons)
        button->setVisible(false);
    for (const IntroduceButton &b : c.buttons(status(), m_setup.enabled, m_setup.readonly)) {
        vw::AppButton *button = m_parts->buttons.at(b.action);
        enableUnlessRewriting(*button, b.enabled, rewriting);
        button->setVisible(true);
    }
}

// ---- the journal's sign

AppIntroduceInfo::AppIntroduceInfo(Setup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    setToolTip(QString());
    vw::AppPopUpModalMenu menu;
    // The menu keeps the builder and may call it when this widget no longer exists, hence the
    // guarded pointer.
    QPointer<AppIntroduceInfo> self(this);
    menu.asyncItemsBuilder = [self]() -> QCoro::Task<std::vector<QWidget *>> {
        // The builder is not a coroutine itself but has to return a task. The inner lambda
        // captures nothing, so its coroutine depends on no closure.
        if (!self)
            return []() -> QCoro::Task<std::vector<QWidget *>> { co_return {}; }();
        return self->popupEntries();
    };
    menu.insets = {8, 8, 8, 8};
    menu.isDoubleTap = true;
    menu.attachTo(this);
    // paintEvent takes its colours from the theme, so a new theme needs only a repaint.
    vw::followThemeAndLanguage(this, [this] { update(); });
}

AppIntroduceInfo::Sign AppIntroduceInfo::signOf(std::optional<bool> introduceStatus, bool isNotClosed)
{
    // An unknown status counts as not posted, just like false, and isNotClosed plays no part then.
    if (introduceStatus != true)
        return Sign::notPosted;
    return isNotClosed ? Sign::waitsForClosing : Sign::posted;
}

QSize AppIntroduceInfo::sizeHint() const
{
    return {24, 24};
}

void AppIntroduceInfo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the 20-pixel icon: at the 24 by 24 size hint it starts at 2, 2.
    const QRectF box = QRectF(0, 0, 20, 20).translated((width() - 20) / 2.0, (height() - 20) / 2.0);
    switch (signOf(m_setup.introduceStatus, m_setup.isNotClosed)) {
    case Sign::notPosted:
        vw::paintIcon(p, vw::Icon::RadioOff, box, theme().badColor());
        break;
    case Sign::waitsForClosing:
        vw::paintIcon(p, vw::Icon::RadioOff, box, theme().applyButtonColor());
        break;
    case Sign::posted:
        vw::paintIcon(p, vw::Icon::Check, box, theme().goodColor());
        break;
    }
}

QCoro::Task<std::vector<QWidget *>> AppIntroduceInfo::popupEntries()
{
    // The copy serves the rest of the function, so everything built here rests on one state of the
    // setup.
    const Setup setup = m_setup;
    IntroduceLinks links = setup.links ? setup.links() : introduceLinksFromServices(Services::global());
    std::optional<ModIntroduceModel> record;
    if (links.docs)
        record = links.docs->repository().getModIntroduceFromDoc(setup.docId, setup.docType);

    QPointer<AppIntroduceInfo> self(this);
    // The controller needs its refresh function before the form exists, so the function gets a
    // slot that is filled after the form is made. Once the form is destroyed the slot reads null,
    // and a later refresh, such as the one after the send, skips the closing.
    auto holderSlot = std::make_shared<QPointer<QWidget>>();
    auto controller = std::make_unique<AppIntroduceController>(
        links, setup.docId, setup.docType, setup.lockDate, [holderSlot, onRefresh = setup.onRefresh] {
            // Closing the layer may destroy the form and the controller with it. The controller
            // calls this function from a copy, so onRefresh can still be used afterwards.
            if (*holderSlot)
                vw::closeEnclosingLayer(*holderSlot);
            if (onRefresh)
                onRefresh();
        });
    // Taken before the unique_ptr is moved into the form's child, as the form and init need the
    // pointer after that.
    AppIntroduceController *c = controller.get();
    const bool isAdmin = c->isAdmin();
    auto *form = new AppIntroduceForm({.controller = c, .compact = true});
    // The controller of one opening lives as long as the popup's form.
    new OwnedBy<AppIntroduceController>(std::move(controller), form);
    *holderSlot = form;
    // Runs after the form has subscribed, so the form switches from the busy bar to the buttons.
    // Without a record introduce becomes false, and an administrator is offered post.
    c->init(record && record->introduceDirection ? std::optional(true) : std::nullopt);

    std::vector<QWidget *> entries;
    QString ids;
    // Only administrators see the ids: server id 15 and local id 7 give " (Srv: 15, Local: 7)",
    // without a server id it is " (Local: 7)".
    if (isAdmin) {
        ids = QStringLiteral(" (");
        if (setup.serverId)
            ids += QStringLiteral("Srv: ") + QString::number(*setup.serverId) + QStringLiteral(", ");
        ids += QStringLiteral("Local: ") + QString::number(setup.docId) + u')';
    }
    entries.push_back(row({styledLabel(QStringLiteral("ЭД: "), captionStyle, true),
                           styledLabel(setup.title, [](const vw::AppThemeI &t) {
                               return t.getCaptionTextStyle().withColor(t.primaryColor());
                           }, true),
                           styledLabel(ids, captionStyle, true)}));

    auto *details = new QWidget;
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(16, 0, 0, 0);
    // Taken from the stored record and not from introduceStatus, so the popup can differ from the
    // journal's sign.
    const bool posted = record && record->introduceDirection;
    column->addWidget(row({new QLabel(QStringLiteral("Проведение: ")),
                           posted ? signIcon(vw::Icon::Check, [] { return theme().goodColor(); })
                                  : signIcon(vw::Icon::RadioOff, [] { return theme().badColor(); }),
                           nullptr, form}));
    if (!record) {
        column->addWidget(styledLabel(QStringLiteral("Операция отсутствует"), goodStyle));
    } else {
        // kMinDateTime is the mark of a change support chose not to apply on the server. It counts
        // as sent for the controller, but here it reads as not synchronised, with the hidden note
        // behind it.
        const bool hidden = record->sendingTimestamp == std::optional<DateTime>(kMinDateTime);
        const bool synced = record->sendingTimestamp && !hidden;
        column->addWidget(row({new QLabel(QStringLiteral("Синхронизировано с сервером: ")),
                               styledLabel(synced ? QStringLiteral("ДА") : QStringLiteral("НЕТ"),
                                           synced ? goodStyle : badStyle, true),
                               styledLabel(hidden ? QStringLiteral(" (Скрыто)") : QString(), badStyle)}));
        // Shows the stored error even when the change only waits for the server, a case the
        // controller does not count as a failure.
        if (record->error) {
            auto *error = styledLabel(*record->error, badStyle, true);
            error->setWordWrap(true);
            // At most four lines; the rest is cut.
            error->setMaximumHeight(error->fontMetrics().lineSpacing() * 4);
            error->setMaximumWidth(420);
            column->addWidget(row({new QLabel(QStringLiteral("Сбой: ")), error}));
        }
    }
    entries.push_back(new vw::AppContent({.title = QStringLiteral("Складской учёт"), .content = details}));
    if (!setup.serverId)
        entries.push_back(styledLabel(QStringLiteral("(Документ ещё не отправлен)"), [](const vw::AppThemeI &t) {
            return t.theme().bodyMedium.withColor(t.primaryColor());
        }));
    co_return entries;
}

} // namespace vm
