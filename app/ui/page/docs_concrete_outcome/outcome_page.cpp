/*
 * Builds the shipment's form out of widgets and keeps it in step with its controller. A busy frame
 * stands in until loading ends and is then swapped for the real one. Fields hand the user's
 * choices to the controller through callbacks, and subscriptions to its observables bring changes
 * back. One refresh redraws the message lines, the certificate line, the header buttons and the
 * enabled fields, reading the controller and not the widgets. Fields are found again by caption in
 * m_fields, so a rebuilt field has to be registered anew. The end of the code binds page and
 * controller to their route.
 */
#include "ui/page/docs_concrete_outcome/outcome_page.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/doc_identity.h"
#include "ui/page/doc_core/weight_comment_field.h"
#include "ui/page/docs_concrete_outcome/outcome_page_controller.h"
#include "ui/router/routes.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/model_variant.h"
#include "ui/widget/rewriting_gate.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace vm {

namespace {

using namespace vw;
using S = DocStatuses;

// Longest texts the two free fields take: the declaration number and the
// reason for a typed weight.
constexpr int kOutcomeDeclarationMax = 80;

// Wraps a typed list for a dropdown that knows only QVariant. The label function turns the variant
// back into its model and gives an empty text when that fails. The items are built from the list
// as it stands at the call, so a field whose list changes later has to be rebuilt, as the
// department and production order fields are.
template <typename Model>
DropdownItems outcomeItems(const std::vector<Model> &list, std::function<QString(const Model &)> label)
{
    DropdownItems items;
    items.items = variantsOf(list);
    // The label function is captured by copy because the dropdown calls it long after this
    // function has returned.
    items.label = [label](const QVariant &v) {
        const auto m = modelOf<Model>(v);
        return m ? label(*m) : QString();
    };
    items.equals = sameId<Model>;
    return items;
}

QLabel *outcomeCaption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    // Selectable text lets the user copy an error message out of the page.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *outcomeCard(const QString &title, QWidget *content, QWidget *trailing = nullptr)
{
    return new AppCard(
        CardSetup{.elevation = 2,
                  .children = {new AppContent(ContentSetup{.title = title, .trailing = trailing, .content = content})},
                  .spacing = QMargins(8, 8, 8, 8)});
}

// The repair buttons of an administrator or support user on a message line.
const QColor kOutcomeRepairColor(0x8a, 0x5a, 0x00);
// Repaid certificates read in blue in both themes.
const QColor kOutcomeRepaidColor(0x2f, 0x7f, 0xe0);

QLabel *outcomeColoured(QLabel *label, const QColor &color)
{
    // Works on a copy of the label's own palette, so its other colours stay as they were. The same
    // label is returned to allow chaining.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

} // namespace

// The loading frame has to exist before the subscriptions, because showLoaded either writes an
// error into it or replaces it. The end of loading and a load error both lead to showLoaded, which
// builds the form once however often it is called. The last check covers a controller that had
// finished loading before the page subscribed.
DocsConcreteOutcomePage::DocsConcreteOutcomePage(DocsConcreteOutcomePageController &controller, Services &services,
                                                 std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services), m_close(std::move(close))
{
    setObjectName(QStringLiteral("DocsConcreteOutcomePage"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    showLoading();
    m_subscriptions.push_back(controller.isLoading.subscribe([this](bool loading) {
        if (!loading)
            showLoaded();
    }));
    m_subscriptions.push_back(controller.loadError.subscribe([this](const QString &) { showLoaded(); }));
    if (!controller.isLoading.value())
        showLoaded();
}

// The columns exist only after showLoaded has built the form, so a resize during loading has
// nothing to turn.
void DocsConcreteOutcomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A narrow window stacks the cards, so no field is squeezed below its text.
    if (m_columns)
        m_columns->setDirection(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void DocsConcreteOutcomePage::showLoading()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);   // busy
    bar->setTextVisible(false);
    bar->setObjectName(QStringLiteral("vm.outcomeProgress"));
    column->addWidget(bar);
    // Stays hidden until showLoaded has a load error to put into it.
    m_loading = outcomeCaption(QString());
    m_loading->setObjectName(QStringLiteral("vm.outcomeLoading"));
    m_loading->setVisible(false);
    column->addWidget(m_loading);
    column->addStretch(1);
    m_frame = new ModalWrapper({.title = l10n::text(l10n::key::outcomePage_title),
                                .child = body,
                                .closeRoute = m_close,
                                .services = &m_services});
    m_root->addWidget(m_frame);
}

void DocsConcreteOutcomePage::showLoaded()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    // Both subscriptions of the constructor may call this, and loading may still be running when
    // an error is reported; the call that comes after loading has ended does the work.
    if (m_loaded || c->isLoading.value())
        return;
    if (!c->loadError.value().isEmpty()) {
        // The error replaces the progress line; the page can only be closed.
        if (auto *bar = m_frame->findChild<QProgressBar *>(QStringLiteral("vm.outcomeProgress")))
            bar->hide();
        m_loading->setText(c->loadError.value());
        QPalette bad = m_loading->palette();
        bad.setColor(QPalette::WindowText, theme().badColor());
        m_loading->setPalette(bad);
        m_loading->show();
        return;
    }
    // Set before the building starts, so a notification raised along the way cannot begin a second
    // form.
    m_loaded = true;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    m_certificate = outcomeCaption(QString());
    m_certificate->setObjectName(QStringLiteral("vm.outcomeCertificate"));
    m_certificate->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_certificate);
    m_messages = new QWidget;
    m_messages->setObjectName(QStringLiteral("vm.outcomeMessages"));
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // warning background would not show.
    m_messages->setAutoFillBackground(true);
    QPalette warn = m_messages->palette();
    warn.setColor(QPalette::Window, theme().tableRowWarningColor());
    m_messages->setPalette(warn);
    auto *lines = new QVBoxLayout(m_messages);
    lines->setContentsMargins(6, 4, 6, 4);
    lines->setSpacing(2);
    column->addWidget(m_messages);

    // The direction is taken from the present width, since resizeEvent turns the columns only at
    // the next resize.
    auto *row = new QBoxLayout(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    row->setSpacing(8);
    m_columns = row;
    auto *left = new QVBoxLayout;
    left->addWidget(buildTransportCard());

    // The weighing form works on the controller's own observables, passed by address, so typed and
    // weighed values land in the controller without a copy here; the controller therefore has to
    // outlive the form. The three helper texts, in contrast, are read once at this point.
    WeighingFormSetup form;
    form.labelSuffix = c->dicmountStr;
    form.bruttoRequired = true;
    form.taraRequired = true;
    form.bruttoHelper = c->bruttoHint.value();
    form.taraHelper = c->taraHint.value();
    form.nettoHelper = c->nettoHint.value();
    form.manualInput = m_services.get<SettingsStore>().weighing().manualOutcomeInput;
    form.values.brutto = &c->brutto;
    form.values.bruttoAuto = &c->bruttoAuto;
    form.values.bruttoDate = &c->bruttoDate;
    form.values.tara = &c->tara;
    form.values.taraModel = &c->taraDoc;
    form.values.taraAuto = &c->taraAuto;
    form.values.taraDate = &c->taraDate;
    form.values.netto = &c->netto;
    form.values.calcNetto = true;
    form.values.bruttoSuffix = c->dicmountStr;
    form.values.taraSuffix = c->dicmountStr;
    form.values.nettoSuffix = c->dicmountStr;
    form.values.onWeightChanged = [c] { c->onWeightChanged(); };
    // The form expects a plain callback while the controller answers with a coroutine, so the
    // coroutine is started detached. The weight change above is an ordinary call.
    form.values.onWeighingChanged = [c] { runDetached(c->onWeighingChanged()); };
    // conditions() reads the controller alone, so it can be used before the other cards exist. The
    // form starts with the right weights open, and updateEnabled repeats the same decision later
    // through setWeighingEnabled.
    const outcome::ViewEnabling first = outcome::viewEnabling(conditions());
    form.bruttoEnabled = first.gross;
    form.taraEnabled = first.tare;
    m_weighing = new AppWeighingForm(std::move(form), m_services);
    left->addWidget(outcomeCard(QStringLiteral("Вес"), m_weighing));
    left->addStretch(1);
    row->addLayout(left, 2);

    auto *middle = new QVBoxLayout;
    middle->addWidget(buildDocumentCard());
    m_buttonsRow = new QWidget;
    auto *buttons = new QHBoxLayout(m_buttonsRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    m_apply = new AppButton(AppButtonTr::apply(true, [c]() -> QCoro::Task<> {
        QString reason = QStringLiteral("AppButton.apply");
        co_await c->onApplyTap(std::move(reason));
    }));
    m_apply->setObjectName(QStringLiteral("vm.outcomeApply"));
    buttons->addWidget(m_apply);
    m_save = new AppButton(AppButtonTr::ok({}, {.onPressedAsync = [c] { return c->onSaveTap(); }}));
    m_save->setObjectName(QStringLiteral("vm.outcomeSave"));
    buttons->addWidget(m_save);
    middle->addWidget(m_buttonsRow);
    middle->addStretch(1);
    // The columns have stretch factors 2, 7 and 2, so the document card gets 7 of 11 parts of the
    // space shared out. When the cards are stacked, the same factors apply to the height.
    row->addLayout(middle, 7);

    auto *right = new QVBoxLayout;
    right->addWidget(buildExtraCard());
    right->addStretch(1);
    row->addLayout(right, 2);
    column->addLayout(row);
    column->addStretch(1);

    // Header actions; each shows or hides itself as the document changes.
    std::vector<QWidget *> actions;
    if (c->isAdmin) {
        // The identity card is handed the page's own subscription list, so that what it follows
        // can be kept together with the page's subscriptions.
        actions.push_back(docIdentityCard(true, c->serverId, c->localId, m_subscriptions,
                                          QStringLiteral("vm.outcomeIdentity")));
    }
    m_printTtn = new AppButton(ButtonSetup{.text = QStringLiteral("ПЕЧАТЬ ТТН"),
                                           .onPressedAsync = [c] { return c->onPrintTap(); },
                                           .prefixIcon = Icon::Print});
    m_printTtn->setObjectName(QStringLiteral("vm.outcomePrint"));
    actions.push_back(m_printTtn);
    m_printVsd = new AppButton(ButtonSetup{.text = QStringLiteral("ПЕЧАТЬ ВСД"),
                                           .onPressedAsync = [this]() -> QCoro::Task<> {
                                               co_await showCertificatePrint();
                                           },
                                           .prefixIcon = Icon::Print});
    m_printVsd->setObjectName(QStringLiteral("vm.outcomePrintVsd"));
    actions.push_back(m_printVsd);
    // Whether the button exists is decided once, when the form is built. Elsewhere m_admin is
    // tested before use, because it is absent for other users and for a read-only page.
    if (c->isAdmin && !c->readonly()) {
        m_admin = new AppButton(ButtonSetup{.text = c->isAdminEdit.value() ? QStringLiteral("Применить изменения")
                                                                           : QStringLiteral("Редактировать документ"),
                                            .backgroundColor = theme().badColor(),
                                            .onPressedAsync = [c]() -> QCoro::Task<> {
                                                // The state is read at the press and not when the
                                                // button is made, so one button first starts the
                                                // correction and then saves it. Its label is
                                                // switched by the isAdminEdit subscription further
                                                // down.
                                                if (c->isAdminEdit.value())
                                                    co_await c->onAdminSave();
                                                else
                                                    co_await c->onAdminEdit();
                                            }});
        m_admin->setObjectName(QStringLiteral("vm.outcomeAdmin"));
        actions.push_back(m_admin);
    }
    m_repay = new AppButton(ButtonSetup{.text = QStringLiteral("ПОГАСИТЬ ВСД"),
                                        .backgroundColor = theme().badColor(),
                                        .onPressedAsync = [c] { return c->onFgisRepaidTap(); },
                                        .prefixIcon = Icon::Check});
    m_repay->setObjectName(QStringLiteral("vm.outcomeRepay"));
    actions.push_back(m_repay);

    // Read once: a document that is not editable gives the frame no status list at all. The lock
    // and its date are fixed here in the same way, while the status, the blocked statuses and the
    // tooltips are passed by address so that the frame can follow them.
    const bool panelEnabled = c->editable();
    auto *frame = new ModalWrapper({.title = l10n::text(l10n::key::outcomePage_title),
                                    .child = body,
                                    .scrollable = true,
                                    .status = &c->status,
                                    .statusList = panelEnabled ? &c->statusList : nullptr,
                                    .blockedStatuses = &c->disabledStatusList,
                                    .actions = std::move(actions),
                                    .locked = c->locked(),
                                    .lockDate = c->docLockDate(),
                                    .onStatusChanged = [c](DocStatuses from, DocStatuses to) {
                                        c->runStatusChange(from, to);
                                    },
                                    .statusButtonTooltipStrings = &c->statusButtonTooltips,
                                    .closeRoute = [c, leave = m_close] { c->onCloseTap(leave); },
                                    .services = &m_services});
    // The layout hands back the loading frame's item: it is ours to delete.
    delete m_root->replaceWidget(m_frame, frame);
    // replaceWidget takes the old frame out of the layout but leaves it a visible child of the
    // page. It is hidden at once, and its deletion waits for the event loop.
    m_frame->hide();
    m_frame->deleteLater();
    m_frame = frame;
    // The caption lived inside the old frame and dies with it, so the pointer must not be kept.
    m_loading = nullptr;

    // Each part is recomputed from the controller's present state and not from the value that
    // changed, so the same function serves every observable below, whatever its type.
    const auto refresh = [this] {
        updateMessages();
        updateCertificate();
        updateEnabled();
        updateHeader();
    };
    // A generic lambda, because the observables hold different types; the new value is ignored.
    const auto follow = [this, refresh](auto &obs) {
        m_subscriptions.push_back(obs.subscribe([refresh](const auto &) { refresh(); }));
    };
    // A refresh comes from a change of something followed here. State that the updates read but
    // that is not in this list shows up at the next refresh that another change causes.
    follow(c->docError);
    follow(c->sendError);
    follow(c->modDelError);
    follow(c->modUpdateError);
    follow(c->introduceError);
    follow(c->introduceWaiting);
    follow(c->repaidError);
    follow(c->vsdError);
    follow(c->isVsdServerUnavailable);
    follow(c->fgisMercury);
    follow(c->isModDelCleared);
    follow(c->isModUpdateCleared);
    follow(c->isRepaidAvailable);
    follow(c->isRepaidPending);
    follow(c->isRepaidTapped);
    follow(c->isRepaidWeightDifference);
    follow(c->isDeleted);
    follow(c->isStatusValid);
    follow(c->status);
    follow(c->faceacc);
    follow(c->payer);
    AppIntroduceController &posting = c->introduceController();
    follow(posting.introduce);
    follow(posting.isIntroduced);
    follow(posting.hasError);
    follow(posting.isActionStarted);
    // The posting controller may have no rewriting observable, in which case it returns null and
    // there is nothing to follow.
    if (posting.rewriting())
        follow(*posting.rewriting());
    // The posting form takes its enabled and read-only state when it is constructed, so a switch
    // of the correction mode needs a new form and not just a refresh. The button's label changes
    // with it: a press now saves when it started the correction before, and the other way round.
    m_subscriptions.push_back(c->isAdminEdit.subscribe([this, c, refresh](bool edit) {
        if (m_admin)
            m_admin->setLabel(edit ? QStringLiteral("Применить изменения") : QStringLiteral("Редактировать документ"));
        rebuildPosting();
        refresh();
    }));
    // A deletion closes the posting form too, and for the same reason needs a new one. The refresh
    // for this observable is already subscribed above.
    m_subscriptions.push_back(c->isDeleted.subscribe([this](bool) { rebuildPosting(); }));
    // Until now the department and production order builders skipped updateEnabled, which would
    // have touched widgets not yet made. The refresh that follows sets the enabled state for what
    // they built.
    m_built = true;
    refresh();
}

// Offers the two certificate sheets in a dialog over the page. The buttons call the controller and
// do nothing to the dialog.
QCoro::Task<> DocsConcreteOutcomePage::showCertificatePrint()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    // Both sheets may be printed one after the other: the dialog stays open.
    auto *body = new QWidget;
    auto *line = new QVBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    for (const bool extended : {true, false}) {
        // The loop makes the extended sheet's button first and the short one's second. Each
        // handler captures its own copy of the flag, since the loop variable is gone by the time a
        // button is pressed.
        auto *button = new AppButton(
            ButtonSetup{.onPressed = [c, extended] { c->printCertificate(extended); },
                        .text = extended ? QStringLiteral("Сжатое с расширенной информацией") : QStringLiteral("Сжатое"),
                        .prefixIcon = Icon::Print});
        button->setObjectName(extended ? QStringLiteral("vm.outcomeVsdExtended") : QStringLiteral("vm.outcomeVsdShort"));
        line->addWidget(button);
    }
    auto *dialog = new AppDialog({.title = QStringLiteral("Печать ВСД"), .children = {body}});
    dialog->setObjectName(QStringLiteral("vm.outcomeVsdDialog"));
    co_await dialog->show(this);
}

// Takes a snapshot of the controller for outcome::viewEnabling, which decides from these plain
// values what may be changed. It is taken afresh for each use, also at a tap on the document date,
// so it has to stay free of widget state and side effects.
outcome::ViewConditions DocsConcreteOutcomePage::conditions() const
{
    const DocsConcreteOutcomePageController &c = m_controller;
    const auto &record = c.fgisMercury.value();
    // An empty value means that there is no record or that the record has no status, which differs
    // from status 0. For example, -1 sets cancelled, 0 sets issuedCertificate, 1 sets neither of
    // them, and a missing record sets noCertificateStatus. Comparing an empty optional with a
    // number gives false, so the tests below need no extra check.
    const std::optional<int> vsd =
        record && record->vsdStatus ? std::optional<int>(record->vsdStatus->value()) : std::nullopt;
    const auto &doc = c.outcomeDoc.value();
    outcome::ViewConditions v;
    v.status = c.status.value();
    v.frozen = c.isFrozen.value() || c.isOverloadedIncoming.value();
    v.cancelled = vsd == -1;
    v.noCertificateStatus = !vsd.has_value();
    v.issuedCertificate = vsd == 0;
    v.adminEdit = c.isAdminEdit.value();
    // False as well while there is no stored document.
    v.overloadChild = doc && doc->overloadLocalId.has_value();
    v.incoming = c.isIncoming;
    v.ownSite = c.isOwnZsk;
    v.fromTemplate = c.isFromTemplate;
    v.readonly = c.readonly();
    v.deleted = c.isDeleted.value();
    v.statusValid = c.isStatusValid.value();
    v.weightDifference = c.isRepaidWeightDifference.value();
    v.storeEnabled = c.selectedStFromEnabled();
    v.faceaccChosen = c.faceacc.value().has_value();
    v.payerChosen = c.payer.value().has_value();
    v.support = c.isSupport;
    return v;
}

// Registers a field under its caption and returns it, so a call can be wrapped around the argument
// of addWidget. updateEnabled looks fields up by the same literal; if the two texts drift apart,
// the lookup finds nothing and the field silently keeps its enabled state. A second registration
// under one caption replaces the first.
QWidget *DocsConcreteOutcomePage::named(QWidget *field, const QString &caption)
{
    m_fields[caption] = field;
    return field;
}

// Gives null for a caption that is not registered. Callers rely on this, because the department
// and production order fields come and go.
QWidget *DocsConcreteOutcomePage::field(const QString &caption) const
{
    const auto it = m_fields.find(caption);
    return it == m_fields.end() ? nullptr : it->second;
}

// Used both when the card is built and at each change of driver, as the addition depends on the
// driver chosen. The key in m_fields stays the bare word, so the lookup does not depend on the
// addition.
QString DocsConcreteOutcomePage::driverCaption() const
{
    const auto &driver = m_controller.vehicles.driver.value();
    return QStringLiteral("Водитель") + (driver && driver->signFired ? QStringLiteral(" (наёмный)") : QString());
}

// Builds the vehicle, trailer and driver fields. A choice goes to the controller, and the
// controller's value comes back through a subscription, which also covers values the user did not
// pick here. Whether RFID is on is read once and decides both the marks beside the fields and the
// reload button in the card's header.
QWidget *DocsConcreteOutcomePage::buildTransportCard()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const bool rfid = c->rfidOn();
    // The dropdown shows or hides its suffix widgets as a whole with its
    // enabled state; the mark inside follows the input type on its own.
    const auto mark = [] {
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel;
        label->setPixmap(iconPixmap(Icon::Check, theme().goodColor(), 18, label->devicePixelRatioF()));
        label->setObjectName(QStringLiteral("vm.outcomeRfidMark"));
        line->addWidget(label);
        // The label is returned and not its holder: the dropdown shows or hides the holder, which
        // callers reach through parentWidget(), while the subscriptions show or hide the label.
        // Toggling one widget from both sides would let them undo each other.
        return label;
    };
    const auto techLabel = std::function<QString(const TechModel &)>([](const TechModel &t) { return t.regnumb; });
    const auto techItems = [&](const auto &list) {
        DropdownItems items = outcomeItems(list, techLabel);
        items.subtitle = [](const QVariant &v) -> std::optional<QString> {
            const auto t = modelOf<TechModel>(v);
            if (!t)
                return std::nullopt;
            // Trimming removes the joining blank when one part is missing: an empty first part and
            // a model name "X" give "X", and two empty parts give no subtitle at all.
            const QString model = QString(t->prodName + QLatin1Char(' ') + t->techModelName).trimmed();
            return model.isEmpty() ? std::nullopt : std::optional(model);
        };
        return items;
    };
    QLabel *transportMark = mark();
    auto *transport = new AppDropdownContent(
        QStringLiteral("Транспорт"),
        {.items = techItems(m_services.get<WpStore>().transportList.value()),
         .value = variantOf(c->vehicles.transport.value()),
         .onChanged = [c](const QVariant &v) { c->onTransportSelected(modelOf<TechModel>(v), true); },
         .notEnabledSuffixActions = true,
         .required = true,
         .suffixActions = {transportMark->parentWidget()}});
    // The inner dropdown is kept apart from the captioned field, since setValue and the enabling
    // in updateEnabled address the dropdown itself.
    m_transport = transport->dropdown();
    m_transport->setObjectName(QStringLiteral("vm.outcomeTransport"));
    column->addWidget(named(transport, QStringLiteral("Транспорт")));
    auto *transportError = outcomeCaption(c->transportError.value().value_or(QString()));
    column->addWidget(transportError);
    QLabel *trailerMark = mark();
    auto *trailer = new AppDropdownContent(
        QStringLiteral("Прицеп"),
        {.items = techItems(m_services.get<WpStore>().trailerList.value()),
         .value = variantOf(c->vehicles.trailer.value()),
         .onChanged = [c](const QVariant &v) { c->onTrailerSelected(modelOf<TechModel>(v), true); },
         .notEnabledSuffixActions = true,
         .showClearButton = true,
         .suffixActions = {trailerMark->parentWidget()}});
    m_trailer = trailer->dropdown();
    column->addWidget(named(trailer, QStringLiteral("Прицеп")));
    auto *trailerError = outcomeCaption(c->trailerError.value().value_or(QString()));
    column->addWidget(trailerError);
    DropdownItems drivers = outcomeItems<DriverModel>(c->driverList, [](const DriverModel &d) { return d.driverfio; });
    drivers.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        return c->driverSubtitle(modelOf<DriverModel>(v));
    };
    // The search goes to the controller, which returns the matching drivers. It has the form of a
    // coroutine because the dropdown awaits it, though the answer is ready at once.
    drivers.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        co_return variantsOf(c->onDriverFind(search));
    };
    QLabel *driverMark = mark();
    m_driver = new AppDropdown({.items = std::move(drivers),
                                .value = variantOf(c->vehicles.driver.value()),
                                .onChanged = [c](const QVariant &v) { c->onDriverSelected(modelOf<DriverModel>(v), true); },
                                .notEnabledSuffixActions = true,
                                .required = true,
                                .suffixActions = {driverMark->parentWidget()},
                                .tooltip = true});
    m_driver->setObjectName(QStringLiteral("vm.outcomeDriver"));
    // The driver's caption and dropdown are put together by hand, and the content is kept in a
    // member so that setTitle can change the caption with the driver.
    m_driverContent = new AppContent(ContentSetup{.title = driverCaption(),
                                                  .content = m_driver,
                                                  .crossAxisAlignment = CrossAxis::Stretch,
                                                  .mainAxisSize = MainAxisSize::Max});
    column->addWidget(named(m_driverContent, QStringLiteral("Водитель")));
    // Shows an error already present when the card is built; the subscriptions below take care of
    // later ones. Empty captions are hidden so that they take no room in the column.
    for (QLabel *error : {transportError, trailerError}) {
        outcomeColoured(error, theme().badColor());
        error->setVisible(!error->text().isEmpty());
    }
    m_subscriptions.push_back(c->transportError.subscribe([transportError](const std::optional<QString> &t) {
        transportError->setText(t.value_or(QString()));
        transportError->setVisible(t.has_value());
    }));
    m_subscriptions.push_back(c->trailerError.subscribe([trailerError](const std::optional<QString> &t) {
        trailerError->setText(t.value_or(QString()));
        trailerError->setVisible(t.has_value());
    }));
    // The input type is a plain call and not an observable, so it is read when the vehicle
    // changes. For the mark to be right, the controller has to set the type before it sets the
    // value. The trailer and the driver work the same way.
    m_subscriptions.push_back(c->vehicles.transport.subscribe([this, c, rfid, transportMark](const std::optional<TechModel> &t) {
        m_transport->setValue(variantOf(t));
        transportMark->setVisible(rfid && c->vehicles.transportInputType() == InputType::automatic);
    }));
    m_subscriptions.push_back(c->vehicles.trailer.subscribe([this, c, rfid, trailerMark](const std::optional<TechModel> &t) {
        m_trailer->setValue(variantOf(t));
        trailerMark->setVisible(rfid && c->vehicles.trailerInputType() == InputType::automatic);
    }));
    m_subscriptions.push_back(c->vehicles.driver.subscribe([this, c, rfid, driverMark](const std::optional<DriverModel> &d) {
        m_driver->setValue(variantOf(d));
        m_driverContent->setTitle(driverCaption());
        driverMark->setVisible(rfid && c->vehicles.driverInputType() == InputType::automatic);
    }));

    // The marks are set once for the values the document was loaded with, so that a new label does
    // not show for a manual choice or with RFID off.
    transportMark->setVisible(rfid && c->vehicles.transportInputType() == InputType::automatic);
    trailerMark->setVisible(rfid && c->vehicles.trailerInputType() == InputType::automatic);
    driverMark->setVisible(rfid && c->vehicles.driverInputType() == InputType::automatic);

    // Without RFID the card has no header and no reload button, which is why updateEnabled tests
    // m_rfid before it touches the button or its gap.
    QWidget *header = nullptr;
    if (rfid) {
        header = new QWidget;
        auto *line = new QHBoxLayout(header);
        line->setContentsMargins(0, 0, 0, 0);
        m_rfid = new AppButton(ButtonSetup{.isMaxDence = true,
                                           .onPressedAsync = [c] { return c->onRfidLoadingTap(); },
                                           .prefixIcon = Icon::Refresh,
                                           .textButton = true});
        m_rfid->setObjectName(QStringLiteral("vm.outcomeRfid"));
        line->addWidget(m_rfid);
        // While closed the button gives way to an empty line of its height.
        m_rfidGap = new QWidget;
        m_rfidGap->setFixedSize(m_rfid->sizeHint());
        line->addWidget(m_rfidGap);
    }
    return outcomeCard(QStringLiteral("Транспорт"), box, header);
}

// Builds the main fields in two halves, with the weight comment below across the full width.
// Fields take their lists and values as they are now and report choices to the controller. The
// department is the exception among the dropdowns: it sits in a host widget and is rebuilt when
// its list or its availability changes.
QWidget *DocsConcreteOutcomePage::buildDocumentCard()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    auto *box = new QWidget;
    auto *grid = new QVBoxLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *halves = new QHBoxLayout;
    auto *leftHalf = new QVBoxLayout;
    auto *rightHalf = new QVBoxLayout;
    halves->addLayout(leftHalf, 1);
    halves->addLayout(rightHalf, 1);
    grid->addLayout(halves);

    // Makes a captioned dropdown and registers it under its title, which is therefore also the key
    // for updateEnabled. The clear button appears exactly when the field is not required: the
    // payer can be emptied, the face account cannot.
    const auto dropdown = [&](QVBoxLayout *layout, const QString &title, auto items, QVariant value, auto onChanged,
                              bool required, bool tooltip = false) {
        auto *field = new AppDropdownContent(title, {.items = std::move(items),
                                                     .value = std::move(value),
                                                     .onChanged = std::move(onChanged),
                                                     .required = required,
                                                     .showClearButton = !required,
                                                     .tooltip = tooltip});
        layout->addWidget(named(field, title));
        return field;
    };
    auto &store = m_services.get<WpStore>();
    // Three fields offer the same agents; each call builds a separate set of items for one of
    // them.
    const auto agentItems = [&] {
        return outcomeItems<AgnlistModel>(store.agnList.value(), [](const AgnlistModel &a) { return a.agnName; });
    };
    dropdown(leftHalf, QStringLiteral("Номенклатура"),
             outcomeItems<MaterialModel>(store.materialList.value(), [](const MaterialModel &m) { return m.matname; }),
             variantOf(c->material.value()),
             [c](const QVariant &v) { c->onMaterialSelected(modelOf<MaterialModel>(v)); }, true);
    dropdown(leftHalf, QStringLiteral("Принадлежность партии"), agentItems(), variantOf(c->partyAgn.value()),
             [c](const QVariant &v) { c->onPartyAgnSelected(modelOf<AgnlistModel>(v)); }, true);
    dropdown(leftHalf, QStringLiteral("Контрагент получатель"), agentItems(), variantOf(c->agnTo.value()),
             [c](const QVariant &v) { c->onAgnToSelected(modelOf<AgnlistModel>(v)); }, true);
    // Being an incoming document is tested first, so a document that is both incoming and an
    // external receipt gets the receiving store's title.
    const QString storeTitle = c->isIncoming         ? QStringLiteral("Склад получатель")
                               : c->isExternalIncome ? QStringLiteral("Склад размещения")
                                                     : QStringLiteral("Склад отправитель");
    auto *storeForm = new AppStoreForm({.controller = &c->storeController(), .label = storeTitle});
    leftHalf->addWidget(storeForm);
    // Registered under a fixed key and not through its title, because the title varies with the
    // kind of document while updateEnabled asks for one name.
    m_fields[QStringLiteral("Склад")] = storeForm;
    storeForm->setObjectName(QStringLiteral("vm.outcomeStoreForm"));
    storeForm->storeDropdown()->dropdown()->setObjectName(QStringLiteral("vm.outcomeStore"));
    DropdownItems accounts = outcomeItems<FaceaccModel>(c->faceaccList.value(), [](const FaceaccModel &f) {
        return f.facName.value_or(QString::number(f.facNum));
    });
    accounts.subtitle = [](const QVariant &v) -> std::optional<QString> {
        const auto f = modelOf<FaceaccModel>(v);
        // Without a name the field already shows the number.
        return f && f->facName ? std::optional(QString::number(f->facNum)) : std::nullopt;
    };
    dropdown(leftHalf, QStringLiteral("Лицевой счет"), std::move(accounts), variantOf(c->faceacc.value()),
             [c](const QVariant &v) { c->onFaceaccSelected(modelOf<FaceaccModel>(v)); }, true);
    dropdown(leftHalf, QStringLiteral("Плательщик"), agentItems(), variantOf(c->payer.value()),
             [c](const QVariant &v) { c->onPayerSelected(modelOf<AgnlistModel>(v)); }, false);
    m_department = new QWidget;
    // Constructing the layout with the widget installs it there and gives the widget ownership, so
    // the pointer need not be kept. The host stays for the life of the card while the field inside
    // it is replaced.
    new QVBoxLayout(m_department);
    m_department->layout()->setContentsMargins(0, 0, 0, 0);
    leftHalf->addWidget(m_department);
    rebuildDepartment();
    // A new list or a change of availability replaces the field, whereas a new choice only sets
    // the value in the field that exists.
    m_subscriptions.push_back(c->personalStorageFaceaccList.subscribe([this](const auto &) { rebuildDepartment(); }));
    m_subscriptions.push_back(c->isPersonalStorageFaceaccEnabled.subscribe([this](bool) { rebuildDepartment(); }));
    m_subscriptions.push_back(c->personalStorageFaceacc.subscribe([this](const auto &account) {
        // The explicit this-> is needed: the variable declared in the condition is also called
        // field and already hides the method inside its own initializer. With no department field
        // shown, the lookup gives null, the cast keeps it null and the new value is passed over.
        if (auto *field = dynamic_cast<AppDropdownContent *>(this->field(QStringLiteral("Подразделение"))))
            field->dropdown()->setValue(variantOf(account));
    }));

    dropdown(rightHalf, QStringLiteral("Фонд партии"),
             outcomeItems<FondModel>(store.fondList.value(), [](const FondModel &f) { return f.fndName; }),
             variantOf(c->fond.value()), [c](const QVariant &v) { c->onFondSelected(modelOf<FondModel>(v)); }, true);
    // A point is labelled by its code, else by its name, else by its address. The subtitle joins
    // the name and the address as far as they are filled: code "A1", no name and address "B" read
    // "A1" with "B" below. Without a code but with name "N" the label is "N" and the subtitle "N,
    // B".
    const auto pointItems = [](const std::vector<CargoPointModel> &list) {
        DropdownItems items = outcomeItems<CargoPointModel>(
            list, [](const CargoPointModel &p) { return p.code.isEmpty() ? p.name.value_or(p.address) : p.code; });
        items.subtitle = [](const QVariant &v) -> std::optional<QString> {
            const auto p = modelOf<CargoPointModel>(v);
            if (!p)
                return std::nullopt;
            QStringList parts;
            for (const QString &part : {p->name.value_or(QString()), p->address}) {
                if (!part.isEmpty())
                    parts << part;
            }
            return parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral(", ")));
        };
        return items;
    };
    dropdown(rightHalf, QStringLiteral("Грузоотправитель"), pointItems(c->cargoPointFromList),
             variantOf(c->cargoPointFrom.value()),
             [c](const QVariant &v) { c->onCargoPointFromSelected(modelOf<CargoPointModel>(v)); }, true, true);
    dropdown(rightHalf, QStringLiteral("ЗСК получатель"),
             outcomeItems<ZskModel>(c->zskList.value(), [](const ZskModel &z) { return z.name; }),
             variantOf(c->zskTo.value()), [c](const QVariant &v) { c->onZskSelected(modelOf<ZskModel>(v)); }, false);
    dropdown(rightHalf, QStringLiteral("Грузополучатель"), pointItems(c->cargoPointToList.value()),
             variantOf(c->cargoPointTo.value()),
             [c](const QVariant &v) { c->onCargoPointToSelected(modelOf<CargoPointModel>(v)); }, true, true);
    auto *operationField = dropdown(rightHalf, QStringLiteral("Складская операция"),
             outcomeItems<StoreoperModel>(c->storeoperOutList, [](const StoreoperModel &o) { return o.opername; }),
             variantOf(c->stoperFrom.value()),
             [c](const QVariant &v) { c->onStoperFromSelected(modelOf<StoreoperModel>(v)); }, true);
    operationField->dropdown()->setObjectName(QStringLiteral("vm.outcomeStoreOperation"));
    auto *declaration = new AppTextFieldContent(
        QStringLiteral("Декларация"),
        TextFieldSetup{.initialValue = c->declarationNumb.value(),
                       .inputFormatters = {std::make_shared<SingleBlankTextInputFormatter>(kOutcomeDeclarationMax)},
                       .onChanged = [c](const QString &t) { c->onDeclarationChanged(t); }});
    rightHalf->addWidget(named(declaration, QStringLiteral("Декларация")));
    leftHalf->addStretch(1);
    rightHalf->addStretch(1);

    auto *comment =
        doc_view::weightCommentField(c->weightComment.value(), [c](const QString &t) { c->onWeightCommentChanged(t); });
    m_weightComment = named(comment, QStringLiteral("Комментировать ручной ввод веса"));
    // Brings comments set by the controller into the field; typed text goes the other way through
    // the callback given above.
    m_subscriptions.push_back(doc_view::followWeightComment(comment->field(), c->weightComment));
    // The field is visible only while the controller asks for a comment. Whether it can be edited
    // is a separate matter, settled in updateEnabled.
    m_weightComment->setVisible(c->isWeightCommentRequired.value());
    m_subscriptions.push_back(
        c->isWeightCommentRequired.subscribe([this](bool required) { m_weightComment->setVisible(required); }));
    grid->addWidget(comment);
    return outcomeCard(QStringLiteral("Документ"), box);
}

// Builds the column of secondary data: the production order, the posting form, the GOST tick and a
// run of read-only fields. The production order and the posting form sit in hosts of their own,
// because both are replaced while the page is open.
QWidget *DocsConcreteOutcomePage::buildExtraCard()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // Makes a text field that follows one of the controller's observables and cannot be typed
    // into. A tap handler and an icon are optional. The observable is taken by reference and
    // subscribed, so changes made after the card is built reach the field.
    const auto readOnlyField = [&](const QString &title, Obs<QString> &value, std::function<void()> onTap = {},
                                   Icon icon = Icon::None) {
        auto *field = new AppTextFieldContent(
            title, TextFieldSetup{.initialValue = value.value(), .onTap = std::move(onTap), .readOnly = true,
                                  .suffixIcon = icon});
        m_subscriptions.push_back(value.subscribe([field](const QString &t) { field->field()->setText(t); }));
        column->addWidget(named(field, title));
        return field;
    };

    m_productionOrder = new QWidget;
    new QVBoxLayout(m_productionOrder);
    m_productionOrder->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_productionOrder);
    rebuildProductionOrder();
    // rebuildProductionOrder needs the list, the batch owner and the fund together, so a change of
    // any of the three has to run it again.
    m_subscriptions.push_back(c->prodOrderList.subscribe([this](const auto &) { rebuildProductionOrder(); }));
    m_subscriptions.push_back(c->partyAgn.subscribe([this](const auto &) { rebuildProductionOrder(); }));
    m_subscriptions.push_back(c->fond.subscribe([this](const auto &) { rebuildProductionOrder(); }));
    m_subscriptions.push_back(c->prodOrder.subscribe([this](const auto &order) {
        // As with the department, this-> reaches the method that the new variable hides, and a
        // missing field makes the update do nothing.
        if (auto *field = dynamic_cast<AppDropdownContent *>(this->field(QStringLiteral("Производственный заказ"))))
            field->dropdown()->setValue(variantOf(order));
    }));

    m_postingHost = new QWidget;
    auto *postingLine = new QVBoxLayout(m_postingHost);
    postingLine->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_postingHost);
    // Makes the first posting form. The host has to be set before this call, as rebuildPosting
    // returns at once without it.
    rebuildPosting();

    auto *gostRow = new QWidget;
    auto *gostLine = new QHBoxLayout(gostRow);
    gostLine->setContentsMargins(0, 0, 0, 0);
    m_gost = new AppTickBox({.value = c->materialIsGOST.value(),
                             .onChanged = [c](bool on) { c->onMaterialIsGOSTChanged(on); }});
    gostLine->addWidget(m_gost);
    gostLine->addWidget(outcomeCaption(l10n::text(l10n::key::outcomePage_gost)), 1);
    column->addWidget(named(gostRow, QStringLiteral("ГОСТ")));
    m_subscriptions.push_back(c->materialIsGOST.subscribe([this](bool on) { m_gost->setValue(on); }));

    // Read once, for the calendar icon only. Whether a tap opens the date choice is decided at the
    // tap from the conditions of that moment, so a status changed in the meantime is respected
    // even though the icon stays.
    const bool draft = c->status.value() == S::draft;
    readOnlyField(
        QStringLiteral("Дата документа"), c->docDate,
        [this, c] {
            if (outcome::viewEnabling(conditions()).dateTap)
                runDetached(c->onDocDateTap());
        },
        draft ? Icon::Calendar : Icon::None);
    // The field exists only for a document whose task names a production order; otherwise it is
    // left out and not shown empty.
    if (c->outcomeTaskDoc && c->outcomeTaskDoc->prodOrderId)
        readOnlyField(QStringLiteral("Приход из подработки №"), c->incomeNum, [c] { runDetached(c->onIncomeNumTap()); });
    readOnlyField(QStringLiteral("№ ТТН"), c->ttnNumber);
    // Links the two documents of an overload split. If both are present, the difference document
    // is the one shown. The flag given to onOverloadTap tells the controller which way to go.
    if (c->overloadChildDoc || c->overloadParentDoc) {
        const bool child = c->overloadChildDoc.has_value();
        const OutcomeModel &other = child ? *c->overloadChildDoc : *c->overloadParentDoc;
        std::function<void()> onTap;
        // For a difference document of an incoming pair the handler stays empty, so the field
        // shows the number but leads nowhere.
        if (!(child && c->isOverloadIncomingPair))
            onTap = [c, child] { c->onOverloadTap(child); };
        auto *link = new AppTextFieldContent(
            child ? QStringLiteral("Перегрузка (разница)") : QStringLiteral("Перегрузка (основной)"),
            TextFieldSetup{.initialValue = other.ttnNumber.value_or(QString()), .onTap = std::move(onTap),
                           .readOnly = true});
        column->addWidget(named(link, QStringLiteral("Перегрузка")));
    }
    if (c->isAdmin) {
        m_number = readOnlyField(QStringLiteral("Номер документа"), c->docNum);
        m_number->setObjectName(QStringLiteral("vm.outcomeNumber"));
    }
    readOnlyField(QStringLiteral("Время брутто"), c->bruttoTime);
    readOnlyField(QStringLiteral("Время тары"), c->taraTime);
    AppTextFieldContent *guid = readOnlyField(QStringLiteral("GUID"), c->barcode);
    guid->setObjectName(QStringLiteral("vm.outcomeBarcode"));
    // The identifier is long for this narrow column, so its line edit gets extra help to keep the
    // whole text readable.
    keepWholeTextInView(guid->field()->lineEdit());
    // The history button is left out when the page was itself opened with opt.fromChLog set.
    if (c->isAdmin && !c->opt.fromChLog) {
        auto *history = new AppButton(ButtonSetup{.text = QStringLiteral("История"),
                                                  .onPressedAsync = [c] { return c->onHistoryTap(); }});
        history->setObjectName(QStringLiteral("vm.outcomeHistory"));
        column->addWidget(history, 0, Qt::AlignLeft);
    }
    return outcomeCard(QStringLiteral("Дополнительно"), box);
}

namespace {

// Replaces the one field a host holds.
void outcomeReplaceIn(QWidget *host, QWidget *field)
{
    // takeAt hands the layout item to the caller, so the item is deleted here, while its widget is
    // a separate object that needs its own deletion. The widget is hidden at once because
    // deleteLater acts only when the event loop runs again; until then the old field would still
    // be seen beside the new one.
    QLayout *layout = host->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (field)
        layout->addWidget(field);
    // An empty host is hidden so that it leaves no gap in the column.
    host->setVisible(field != nullptr);
}

} // namespace

// Replaces the department field to match the controller, or removes it when the choice is switched
// off or has nothing to offer. It runs while the card is built and again from the subscriptions.
void DocsConcreteOutcomePage::rebuildDepartment()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    // The entry goes first, because the old field is about to be deleted and a later lookup would
    // return a dangling pointer. If no new field is made, the lookup gives null.
    m_fields.erase(QStringLiteral("Подразделение"));
    if (!c->isPersonalStorageFaceaccEnabled.value() || c->personalStorageFaceaccList.value().empty()) {
        outcomeReplaceIn(m_department, nullptr);
        return;
    }
    auto *field = new AppDropdownContent(
        QStringLiteral("Подразделение"),
        {.items = outcomeItems<PersonalStorageFaceaccModel>(
             c->personalStorageFaceaccList.value(),
             [](const PersonalStorageFaceaccModel &a) { return a.deptCode.value_or(QString()); }),
         .value = variantOf(c->personalStorageFaceacc.value()),
         .onChanged = [c](const QVariant &v) { c->onPersonalStorageFaceaccSelected(modelOf<PersonalStorageFaceaccModel>(v)); },
         .showClearButton = true});
    outcomeReplaceIn(m_department, named(field, QStringLiteral("Подразделение")));
    // A new field starts out enabled, so the rules are applied to it again. While the page is
    // being built this is skipped, as updateEnabled uses widgets that do not exist yet;
    // showLoaded's first refresh makes up for it.
    if (m_built)
        updateEnabled();
}

// Shows the production order only when the list has been provided and both the batch owner and the
// fund are chosen. The list is optional in itself: a missing one hides the field, but an empty one
// that is present still shows it, with nothing to choose.
void DocsConcreteOutcomePage::rebuildProductionOrder()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    // As in rebuildDepartment, the old entry must not outlive its field.
    m_fields.erase(QStringLiteral("Производственный заказ"));
    if (!c->prodOrderList.value() || !c->partyAgn.value() || !c->fond.value()) {
        outcomeReplaceIn(m_productionOrder, nullptr);
        return;
    }
    auto *field = new AppDropdownContent(
        QStringLiteral("Производственный заказ"),
        {.items = outcomeItems<ProdOrderModel>(*c->prodOrderList.value(),
                                               [](const ProdOrderModel &o) { return QString::number(o.orderNum); }),
         .value = variantOf(c->prodOrder.value()),
         .onChanged = [c](const QVariant &v) { c->onProdOrderSelected(modelOf<ProdOrderModel>(v)); },
         .required = true});
    outcomeReplaceIn(m_productionOrder, named(field, QStringLiteral("Производственный заказ")));
    if (m_built)
        updateEnabled();
}

// Replaces the posting form, whose enabled and read-only state is set at construction. During a
// correction or after a deletion the form is disabled; for a frozen or read-only document it is
// made read-only. The posting controller is the same for each new form, so the posting state
// survives the exchange.
void DocsConcreteOutcomePage::rebuildPosting()
{
    if (!m_postingHost)
        return;
    DocsConcreteOutcomePageController *c = &m_controller;
    if (m_posting) {
        // Hiding the old form frees its place in the layout at once. It is deleted through the
        // event loop, and its destruction also removes it from the layout.
        m_posting->hide();
        m_posting->deleteLater();
    }
    const outcome::ViewConditions v = conditions();
    m_posting = new AppIntroduceForm({.controller = &c->introduceController(),
                                      .status = &c->status,
                                      .enabled = !v.adminEdit && !v.deleted,
                                      .readonly = v.frozen || v.readonly});
    m_posting->setObjectName(QStringLiteral("vm.outcomePosting"));
    m_postingHost->layout()->addWidget(m_posting);
}

// Reads the texts of the lines now shown, from top to bottom. The labels are valid because
// updateMessages empties this list whenever it discards the rows.
QStringList DocsConcreteOutcomePage::messageTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_lineLabels)
        texts << label->text();
    return texts;
}

// Returns the button of the first line that has this action, or null if no shown line has it. The
// pointer holds only until the next refresh, which builds the rows anew.
AppButton *DocsConcreteOutcomePage::messageButton(outcome::LineAction action) const
{
    for (const auto &[kind, button] : m_lineButtons) {
        if (kind == action)
            return button;
    }
    return nullptr;
}

// Collects the errors and the user's role, lets outcome::messageLines decide which lines to show
// and with what action, and then rebuilds the rows from scratch. The widgets keep no state of
// their own between refreshes, so the state of a button has to come from the controller.
void DocsConcreteOutcomePage::updateMessages()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    outcome::MessageInputs in;
    in.accessDenied = c->accessDenied();
    // The same pair of flags makes a document frozen in conditions(), so the message and the
    // closed fields agree.
    in.frozen = c->isFrozen.value() || c->isOverloadedIncoming.value();
    in.serverUnavailable = c->isVsdServerUnavailable.value();
    in.vsdError = c->vsdError.value();
    in.docError = c->docError.value();
    in.sendError = c->sendError.value();
    in.modDelError = c->modDelError.value();
    in.modUpdateError = c->modUpdateError.value();
    in.introduceError = c->introduceError.value();
    in.introduceWaiting = c->introduceWaiting.value();
    in.repaidError = c->repaidError.value();
    in.admin = c->isAdmin;
    in.support = c->isSupport;
    const std::vector<outcome::MessageLine> lines = outcome::messageLines(in);

    QLayout *layout = m_messages->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // A press on one of these buttons can change a followed observable and so come back
            // here while the button is still handling the press. Deleting it through the event
            // loop lets that handler finish first.
            w->deleteLater();
        }
        delete item;
    }
    // Both lists point into the rows just discarded, so they are emptied before new rows fill
    // them.
    m_lineButtons.clear();
    m_lineLabels.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The divider goes before each line but the first, so three lines get two dividers.
        if (i > 0)
            layout->addWidget(makeDivider());
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel *text = outcomeCaption(lines[i].text);
        m_lineLabels.push_back(text);
        line->addWidget(text, 1);
        using A = outcome::LineAction;
        AppButton *button = nullptr;
        // A line without an action leaves the button null and shows its text alone. The enabled
        // state is read while the row is built; isModDelCleared and isModUpdateCleared are both
        // followed, so a successful clearing rebuilds the row with its button disabled.
        switch (lines[i].action) {
        case A::none:
            break;
        case A::retryCertificate:
            button = new AppButton(ButtonSetup{.onPressed = [c] { c->upgradeVsdTap(); },
                                               .text = QStringLiteral("Повторить запрос"),
                                               .prefixIcon = Icon::Refresh});
            break;
        case A::cancelDeletion:
            button = new AppButton(ButtonSetup{.text = QStringLiteral("Отменить удаление"),
                                               .backgroundColor = kOutcomeRepairColor,
                                               .enabled = !c->isModDelCleared.value(),
                                               .onPressedAsync = [c] { return c->adminClearModDel(); }});
            break;
        case A::clearUpdates:
            button = new AppButton(ButtonSetup{.onPressed = [c] { c->rootClearModUpdate(); },
                                               .text = QStringLiteral("Очистить обновления"),
                                               .backgroundColor = kOutcomeRepairColor,
                                               .enabled = !c->isModUpdateCleared.value()});
            break;
        case A::retryRepayment:
            button = new AppButton(ButtonSetup{.text = QStringLiteral("Повторить запрос"),
                                               .backgroundColor = kOutcomeRepairColor,
                                               .enabled = !c->isModDelCleared.value(),
                                               .onPressedAsync = [c] { return c->fgisRepaid(); }});
            break;
        }
        if (button) {
            // Kept together with its action so that messageButton can find it.
            m_lineButtons.emplace_back(lines[i].action, button);
            line->addWidget(button, 0, Qt::AlignRight);
        }
        layout->addWidget(row);
    }
    // With nothing to report the coloured box disappears and leaves no empty strip.
    m_messages->setVisible(!lines.empty());
}

// Chooses one line of text about the veterinary certificate. An outgoing document that is not
// closed yet reports how the regionalization check stands; a closed or incoming one reports the
// state of the certificate itself, and says nothing if it has no record.
void DocsConcreteOutcomePage::updateCertificate()
{
    const DocsConcreteOutcomePageController &c = m_controller;
    const auto &record = c.fgisMercury.value();
    QString text;
    // Starts from the normal text colour on each run, so a waiting text does not keep the red or
    // green of the message before it.
    QColor color = palette().color(QPalette::WindowText);
    if (c.status.value() != S::closed && !c.isIncoming) {
        // Without a record the value is -1, which matches none of the states below; the branch for
        // 1 can therefore read the record without testing it again.
        const int regionalization = record ? record->regionalizationStatus.value() : -1;
        // The branch is empty on purpose: the error already has its place among the message lines,
        // so the certificate line stays blank and is hidden.
        if (c.vsdError.value()) {
        } else if (regionalization == 0 || ((!record || !record->hasVsdUuid()) && c.status.value() == S::receivingVSD)) {
            text = QStringLiteral("ФГИС «Меркурий»: Ожидание ответа...");
        } else if (regionalization == 3) {
            text = QStringLiteral("ФГИС «Меркурий»: Регионализация запрещена. Оформление ВСД не возможно!");
            color = theme().badColor();
        } else if (regionalization == 1 && record->hasVsdUuid()) {
            text = QStringLiteral("ФГИС «Меркурий»: Регионализация разрешена. ВСД оформлен.");
            color = theme().goodColor();
        } else if (regionalization == 2) {
            text = QStringLiteral("ФГИС «Меркурий»: Регионализация разрешена при выполнении условий. ВСД оформлен.");
            color = theme().goodColor();
        }
    } else if (record) {
        const std::optional<int> vsd = record->vsdStatus ? std::optional(record->vsdStatus->value()) : std::nullopt;
        // The order sets the priority. Cancellation comes before anything else. A pending
        // repayment hides the issued state: status 0 with isRepaidPending set shows the waiting
        // text and not the issued one. Once the status is 1, the pending flag no longer counts and
        // the certificate reads as repaid.
        if (vsd == -1) {
            text = QStringLiteral("ВСД аннулировано!");
            color = theme().badColor();
        } else if (vsd != 1 && c.isRepaidPending.value()) {
            text = QStringLiteral("Подтвержение гашения ВСД во ФГИС «Меркурий»...");
        } else if (record->hasVsdUuid() && vsd == 0) {
            text = QStringLiteral("ВСД оформлено.");
            color = theme().goodColor();
        } else if (vsd == 1) {
            text = QStringLiteral("ВСД погашено.");
            color = kOutcomeRepaidColor;
        }
    }
    outcomeColoured(m_certificate, color);
    m_certificate->setText(text);
    m_certificate->setVisible(!text.isEmpty());
}

// Shows and enables the header buttons from the document's status and its certificate. Visibility
// tells whether an action applies to the document at all, while the enabled state tells whether it
// can be started right now.
void DocsConcreteOutcomePage::updateHeader()
{
    const DocsConcreteOutcomePageController &c = m_controller;
    const DocStatuses status = c.status.value();
    const auto &record = c.fgisMercury.value();
    // False when there is no record or no status, so the negated tests below hold for a document
    // without a certificate: a closed one still offers the correction.
    const auto vsdIs = [&record](int value) {
        return record && record->vsdStatus && record->vsdStatus->value() == value;
    };
    m_printTtn->setVisible(status == S::closed || status == S::receivingVSD);
    // The sheet needs a closed document with an identified certificate. An incoming document must
    // also have its certificate repaid, status 1; with status 0 the button stays hidden there,
    // while an outgoing document shows it.
    m_printVsd->setVisible(status == S::closed && record && record->hasVsdUuid() && (!c.isIncoming || vsdIs(1)));
    if (m_admin) {
        // A correction is offered for a closed document unless its certificate is cancelled, and
        // also for one still waiting for its certificate once the request has ended in an error.
        m_admin->setVisible((status == S::receivingVSD && c.vsdError.value()) || (status == S::closed && !vsdIs(-1)));
        // The button is closed while posting blocks the administrator, once the document is
        // deleted, and during a correction as long as the document is not valid. The last
        // condition applies in correction mode only, so an invalid document can still be opened
        // for correction.
        enableUnlessRewriting(*m_admin, !c.postingBlocksAdmin() && !(c.isAdminEdit.value() && !c.isStatusValid.value())
                                  && !c.isDeleted.value(), rewritingNow(c.introduceController().rewriting()));
    }
    m_repay->setVisible(status == S::closed && c.isRepaidAvailable.value() && !vsdIs(1));
    // Once tapped, the button stays visible but closed until the controller resets the flag, so
    // the request is not sent twice.
    m_repay->setActionEnabled(!c.isRepaidTapped.value());
}

// Applies the decisions of outcome::viewEnabling to the widgets. The rules themselves are not kept
// here: this method only matches each flag to its field, so a new field needs both a flag there
// and a line here.
void DocsConcreteOutcomePage::updateEnabled()
{
    const outcome::ViewEnabling e = outcome::viewEnabling(conditions());
    // Skips a caption that has no field at the moment, as happens with the department and the
    // production order.
    const auto enable = [this](const QString &caption, bool on) {
        if (QWidget *w = field(caption))
            w->setEnabled(on);
    };
    m_transport->setEnabled(e.vehicle);
    m_trailer->setEnabled(e.vehicle);
    m_driver->setEnabled(e.driver);
    if (m_rfid) {
        // The reload button and the gap of the same size change places, so exactly one of them is
        // visible and the card's header keeps its height.
        const bool closed = m_controller.status.value() == S::closed;
        m_rfid->setVisible(!closed);
        m_rfidGap->setVisible(closed);
        m_rfid->setActionEnabled(e.rfidReload);
    }
    m_weighing->setWeighingEnabled(e.gross, e.tare);
    enable(QStringLiteral("Номенклатура"), e.material);
    enable(QStringLiteral("Принадлежность партии"), e.partyOwner);
    // The receiving agent stays closed whatever the conditions, and so do the shipper, the
    // receiving site and the consignee below. These fields display the controller's values here
    // and are not opened for a choice.
    enable(QStringLiteral("Контрагент получатель"), false);
    enable(QStringLiteral("Склад"), e.store);
    enable(QStringLiteral("Лицевой счет"), e.faceacc);
    enable(QStringLiteral("Плательщик"), e.payer);
    enable(QStringLiteral("Подразделение"), e.department);
    enable(QStringLiteral("Производственный заказ"), e.productionOrder);
    enable(QStringLiteral("Фонд партии"), e.fund);
    enable(QStringLiteral("Грузоотправитель"), false);
    enable(QStringLiteral("ЗСК получатель"), false);
    enable(QStringLiteral("Грузополучатель"), false);
    enable(QStringLiteral("Складская операция"), e.storeOperation);
    enable(QStringLiteral("Декларация"), e.declaration);
    enable(QStringLiteral("Комментировать ручной ввод веса"), e.weightComment);
    m_gost->setChangeable(e.gost);
    // The row as a whole is shown or hidden by one flag, and its two buttons share another, so
    // both can be visible and yet closed together.
    m_buttonsRow->setVisible(e.actionButtonsShown);
    m_apply->setActionEnabled(e.actionButtons);
    m_save->setActionEnabled(e.actionButtons);
}

// Ties the route to the controller and the page. The controller is made first and is then passed
// to makeView, which builds the page on it.
void registerOutcomePage(PageRegistry &pages)
{
    pages.add(route::docsConcreteOutcome,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              const std::optional<DocOutcomePageOpt> opt = context.args.model<DocOutcomePageOpt>(
                                  QString::fromLatin1(DocOutcomePageOpt::kArgKey));
                              // The page cannot work without its options, so a call that lacks
                              // them fails here with the argument's name, before a controller
                              // exists.
                              if (!opt)
                                  throw RouteError(std::string("/docs_concrete_outcome: ")
                                                   + DocOutcomePageOpt::kArgKey + " is required");
                              return std::make_unique<DocsConcreteOutcomePageController>(OutcomePageLinks::of(context),
                                                                                         *opt);
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // The close callback outlives this call, so it captures the
                              // navigator's address and not the context, which is only passed in
                              // by reference.
                              Navigator *navigator = &context.navigator;
                              // The cast is unchecked and relies on both functions belonging to
                              // one binding: the controller handed in has to be the type that
                              // makeController above creates.
                              return new DocsConcreteOutcomePage(
                                  *static_cast<DocsConcreteOutcomePageController *>(controller), context.services,
                                  [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
