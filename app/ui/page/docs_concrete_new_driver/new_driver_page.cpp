/*
 * Shows the form for a new driver: a card with the names and the agent, and a card with the key,
 * the licence and the save button. Typed text and choices go straight to the controller, which
 * decides whether saving is enabled and publishes values that subscriptions write back into the
 * fields. The constructor must build both cards before it subscribes, because the callbacks use
 * the field pointers the builders set. Focus is steered from field to field by Enter and, in the
 * licence group, by the controller's answers. The controller is held by reference and has to
 * outlive the page.
 */
#include "ui/page/docs_concrete_new_driver/new_driver_page.h"

#include "ui/l18n/app_localization.h"
#include "ui/page/docs_concrete_new_driver/new_driver_page_controller.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/model_variant.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace vm {

namespace {

using namespace vw;

// Names and the key card: neither white space nor digits.
TextInputFormatters nameChars(int maxLength)
{
    // The predicate is true for a character that may stay: of "Anna 7" it accepts the four letters
    // and refuses the space and the digit. Hyphens and other punctuation pass.
    return keepChars([](QChar c) { return !c.isSpace() && !c.isDigit(); }, maxLength);
}

void focusField(AppTextField *field)
{
    // Focus goes to the inner line edit, which does the typing. With the tab reason a QLineEdit
    // selects its text, so typing replaces what was there.
    field->lineEdit()->setFocus(Qt::TabFocusReason);
}

QWidget *driverCard(const QString &title, QWidget *content)
{
    return new AppCard(CardSetup{.elevation = 2,
                                 .children = {new AppContent(ContentSetup{.title = title, .content = content})},
                                 .spacing = QMargins(8, 8, 8, 8)});
}

} // namespace

DocsConcreteNewDriverPage::DocsConcreteNewDriverPage(DocsConcreteNewDriverPageController &controller,
                                                     Services &services, std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("DocsConcreteNewDriverPage"));
    auto *body = new QWidget;
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight, body);
    // Kept as a member because resizeEvent turns this row into a column and back.
    m_columns = row;
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    // The stretch factors 3 here and 4 for the right side divide the width left after margins and
    // spacing: 1400 pixels become 600 and 800, as long as the minimum widths allow it.
    row->addWidget(buildBasicCard(), 3, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(buildAdvancedCard());
    DocsConcreteNewDriverPageController *c = &controller;
    // The button starts in the controller's current state; the saveEnabled subscription below
    // keeps it in step from then on.
    m_save = new AppButton(AppButtonTr::save(controller.saveEnabled.value(), {},
                                             {.onPressedAsync = [c] { return c->onSaveTap(); }, .prefixIcon = Icon::Add}));
    m_save->setObjectName(QStringLiteral("vm.newDriverSave"));
    right->addWidget(m_save, 0, Qt::AlignRight);
    // The stretch takes the spare height, so the button stays right under the card instead of
    // drifting down.
    right->addStretch(1);
    row->addLayout(right, 4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModalWrapper({.title = l10n::text(l10n::key::browserPage_docsConcreteNewDriver_title),
                                        .child = body,
                                        .scrollable = true,
                                        .closeRoute = std::move(close),
                                        .services = &services}));

    m_subscriptions.push_back(controller.saveEnabled.subscribe([this](bool enabled) { m_save->setActionEnabled(enabled); }));
    // Text typed into this field also passes through the controller. A value equal to the shown
    // text is not written back, because setting a line edit's text moves the cursor to the end and
    // would disturb typing in the middle.
    m_subscriptions.push_back(controller.fio.subscribe([this](const QString &t) {
        if (m_fio->text() != t)
            m_fio->setText(t);
    }));
    // No comparison is needed here: the date field is read-only, so there is no typing to disturb.
    m_subscriptions.push_back(controller.licDateText.subscribe([this](const QString &t) { m_licDate->setText(t); }));
    m_subscriptions.push_back(controller.signFired.subscribe([this](bool v) { m_signFired->setValue(v); }));
    m_subscriptions.push_back(controller.selectedAgn.subscribe(
        [this](const std::optional<AgnlistModel> &agent) { m_agn->setValue(variantOf(agent)); }));
}

// Sets m_lname, m_fname, m_sname, m_fio and m_agn while it lays out the card. The three name
// fields start empty, while the full line and the agent start from the controller's values.
QWidget *DocsConcreteNewDriverPage::buildBasicCard()
{
    DocsConcreteNewDriverPageController *c = &m_controller;
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Adds one name field to the column and stores it through out. It captures the local column by
    // reference, so it must not be kept beyond this function; the onChanged callbacks passed in
    // hold the controller pointer by value and may live on.
    const auto nameField = [&](QStringView caption, std::function<void(const QString &)> onChanged,
                               AppTextField *&out) {
        auto *content = new AppTextFieldContent(
            l10n::text(caption), TextFieldSetup{.initialValue = QString(),
                                          .inputFormatters = nameChars(40),
                                          .onChanged = std::move(onChanged)});
        out = content->field();
        column->addWidget(content);
    };
    nameField(l10n::key::browserPage_docsConcreteNewDriver_lnameLabel, [c](const QString &t) { c->onLnameChanged(t); },
              m_lname);
    nameField(l10n::key::browserPage_docsConcreteNewDriver_fnameLabel, [c](const QString &t) { c->onFnameChanged(t); },
              m_fname);
    nameField(l10n::key::browserPage_docsConcreteNewDriver_snameLabel, [c](const QString &t) { c->onSnameChanged(t); },
              m_sname);
    // Unlike nameChars, this filter lets white space through: "Anna B" keeps its space, while
    // digits are still refused. The limit is 80 characters instead of 40.
    auto *fio = new AppTextFieldContent(
        l10n::text(l10n::key::browserPage_docsConcreteNewDriver_fioLabel),
        TextFieldSetup{.initialValue = c->fio.value(),
                       .inputFormatters = keepChars([](QChar ch) { return !ch.isDigit(); }, 80),
                       .onChanged = [c](const QString &t) { c->onFioChanged(t); },
                       .required = true});
    m_fio = fio->field();
    column->addWidget(fio);

    DropdownItems agents;
    // The agents are copied from the controller's list now; a later change of that list is not
    // followed by this page.
    agents.items = variantsOf(c->agnList.value());
    agents.label = [](const QVariant &v) {
        const auto a = modelOf<AgnlistModel>(v);
        return a ? a->agnName : QString();
    };
    agents.equals = sameId<AgnlistModel>;
    auto *agn = new AppDropdownContent(
        l10n::text(l10n::key::browserPage_docsConcreteNewDriver_agnLabel),
        {.items = std::move(agents),
         .value = variantOf(c->selectedAgn.value()),
         .onChanged = [c](const QVariant &v) { c->onAgnSelected(modelOf<AgnlistModel>(v)); },
         .required = true});
    m_agn = agn->dropdown();
    m_agn->setObjectName(QStringLiteral("vm.newDriverAgn"));
    column->addWidget(agn);

    // Enter moves on through the group.
    const auto next = [](AppTextField *from, QWidget *to) {
        // The target is the context object of the connection, so Qt drops the connection when the
        // target is destroyed and the lambda cannot run on a dead widget.
        QObject::connect(from->lineEdit(), &QLineEdit::returnPressed, to, [to] { to->setFocus(Qt::TabFocusReason); });
    };
    // These calls read the field pointers, so they must come after the fields are made. The chain
    // ends in the agent's search line, from which Enter is not linked any further here.
    next(m_lname, m_fname->lineEdit());
    next(m_fname, m_sname->lineEdit());
    next(m_sname, m_fio->lineEdit());
    next(m_fio, m_agn->searchLine());
    return driverCard(l10n::text(l10n::key::browserPage_docsConcreteNewDriver_basicDataLabel), fields);
}

// Sets m_signFired, m_keyNum and the four licence fields. The licence group has two ways forward:
// the controller's answer to a change, and Enter.
QWidget *DocsConcreteNewDriverPage::buildAdvancedCard()
{
    DocsConcreteNewDriverPageController *c = &m_controller;
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *hiredRow = new QHBoxLayout;
    // The tick is passed to and from signFired without inversion: ticked is true.
    m_signFired = new AppTickBox({.value = c->signFired.value(), .onChanged = [c](bool v) { c->onSignFiredChanged(v); }});
    m_signFired->setObjectName(QStringLiteral("vm.newDriverHired"));
    hiredRow->addWidget(m_signFired);
    auto *hired = new QLabel(QStringLiteral("Наёмный"));
    hired->setBuddy(m_signFired);
    hiredRow->addWidget(hired);
    hiredRow->addStretch(1);
    column->addLayout(hiredRow);

    auto *key = new AppTextFieldContent(l10n::text(l10n::key::browserPage_docsConcreteNewDriver_keyNumLabel),
                                        TextFieldSetup{.initialValue = QString(),
                                                       .inputFormatters = nameChars(40),
                                                       .onChanged = [c](const QString &t) { c->onKeyNumChanged(t); }});
    m_keyNum = key->field();
    column->addWidget(key);

    auto *licence = new QHBoxLayout;
    licence->setSpacing(8);
    auto *series = new QWidget;
    auto *halves = new QHBoxLayout(series);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(4);
    // Each licence field hands the focus on once it is full.
    m_licSer0 = new AppTextField(TextFieldSetup{.initialValue = QString(),
                                                .inputFormatters = digitsOnly(2),
                                                .onChanged =
                                                    [this, c](const QString &t) {
                                                        // The handler takes the text and also answers
                                                        // whether to move on. m_licSer1 is created after
                                                        // this lambda, but it is read through this only when
                                                        // the user types, and by then it is set.
                                                        if (c->onLicSer0Changed(t))
                                                            focusField(m_licSer1);
                                                    },
                                                .required = true,
                                                .textAlign = Qt::AlignCenter});
    m_licSer1 = new AppTextField(TextFieldSetup{.initialValue = QString(),
                                                .inputFormatters = digitsOnly(2),
                                                .onChanged =
                                                    [this, c](const QString &t) {
                                                        // Moves on to the number in the same way; m_licNum
                                                        // is likewise set before a user can type here.
                                                        if (c->onLicSer1Changed(t))
                                                            focusField(m_licNum);
                                                    },
                                                .required = true,
                                                .textAlign = Qt::AlignCenter});
    halves->addWidget(m_licSer0, 1);
    halves->addWidget(m_licSer1, 1);
    licence->addWidget(
        new AppContent(ContentSetup{.title = l10n::text(l10n::key::browserPage_docsConcreteNewDriver_licSerLabel),
                                    .content = series}),
        2);
    m_licNum = new AppTextField(TextFieldSetup{.initialValue = QString(),
                                               .inputFormatters = digitsOnly(6),
                                               .onChanged =
                                                   [this, c](const QString &t) {
                                                       // Moving the focus to the date also triggers
                                                       // eventFilter, so completing the number tells the
                                                       // controller that the date field has been entered.
                                                       if (c->onLicNumChanged(t))
                                                           focusField(m_licDate);
                                                   },
                                               .required = true});
    licence->addWidget(
        new AppContent(ContentSetup{.title = l10n::text(l10n::key::browserPage_docsConcreteNewDriver_licNumLabel),
                                    .content = m_licNum}),
        4);
    // The user cannot type a date: a tap goes to the controller, and the text comes back through
    // the licDateText subscription.
    m_licDate = new AppTextField(TextFieldSetup{.initialValue = QString(),
                                                .onTap = [c] { c->onLicDateTap(); },
                                                .readOnly = true,
                                                .required = true,
                                                .suffixIcon = Icon::Calendar});
    m_licDate->setObjectName(QStringLiteral("vm.newDriverLicDate"));
    // Room for "00.00.0000" and the calendar icon.
    m_licDate->setMinimumWidth(QFontMetrics(m_licDate->font()).horizontalAdvance(QStringLiteral("00.00.00000")) + 48);
    // Focus events are delivered to the inner line edit and not to the AppTextField around it, so
    // the page has to watch the line edit itself.
    m_licDate->lineEdit()->installEventFilter(this);
    // The licence row is divided 2 : 4 : 2 between series, number and date, so the number gets
    // about half the width, unless the date's minimum width demands more.
    licence->addWidget(
        new AppContent(ContentSetup{.title = l10n::text(l10n::key::browserPage_docsConcreteNewDriver_licDateLabel),
                                    .content = m_licDate}),
        2);
    column->addLayout(licence);

    const auto next = [](AppTextField *from, AppTextField *to) {
        // Enter moves on even from a field that is not full, where the change handlers would leave
        // the focus in place.
        QObject::connect(from->lineEdit(), &QLineEdit::returnPressed, to, [to] { focusField(to); });
    };
    next(m_keyNum, m_licSer0);
    next(m_licSer0, m_licSer1);
    next(m_licSer1, m_licNum);
    next(m_licNum, m_licDate);
    return driverCard(l10n::text(l10n::key::browserPage_docsConcreteNewDriver_advancedLabel), fields);
}

// Reports focus entering and leaving the date field. The reason for the change is not examined, so
// switching to another window while the field has the focus also reports false. The event is
// passed to the base class and not swallowed; otherwise the line edit would miss its own focus
// handling.
bool DocsConcreteNewDriverPage::eventFilter(QObject *watched, QEvent *event)
{
    if (m_licDate && watched == m_licDate->lineEdit()) {
        if (event->type() == QEvent::FocusIn)
            m_controller.onLicDateFocusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            m_controller.onLicDateFocusChanged(false);
    }
    return QWidget::eventFilter(watched, event);
}

void DocsConcreteNewDriverPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event again after it was hidden. The flag limits the jump to the first
    // name field to the first showing, so the user's place in the form is kept later.
    if (!m_focused) {
        m_focused = true;
        m_lname->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
}

// The limit is compared with the width of the whole page, and a width exactly equal to it still
// gives two columns. The direction is set on each resize; Qt does nothing when it is unchanged.
void DocsConcreteNewDriverPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A narrow window puts the licence card under the names, so neither is squeezed.
    m_columns->setDirection(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Binds the route to a controller factory and a view factory. The two belong together: the view
// casts its controller without a check, so a different type made in makeController has to be
// matched in makeView.
void registerNewDriverPage(PageRegistry &pages)
{
    pages.add(route::docsConcreteNewDriver,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              return std::make_unique<DocsConcreteNewDriverPageController>(
                                  NewDriverPageLinks::of(context));
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // The close callback runs long after this call, so it captures a
                              // pointer to the navigator rather than the context reference, which
                              // may be gone by then. The navigator must outlive the page.
                              Navigator *navigator = &context.navigator;
                              return new DocsConcreteNewDriverPage(
                                  *static_cast<DocsConcreteNewDriverPageController *>(controller), context.services,
                                  [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
