/*
 * Builds the form for a new party and binds it to its controller in both directions. User actions
 * go from the widgets to the controller through callbacks, and the controller's observable values
 * come back through subscriptions that update the same widgets. The constructor first creates the
 * widgets with the current values, then lays them out in a card inside a modal wrapper, and
 * subscribes last. The registration function ties the route to a pair of factories, one for the
 * controller and one for this view.
 */
#include "ui/page/docs_concrete_new_party/new_party_page.h"

#include "ui/l18n/app_localization.h"
#include "ui/page/docs_concrete_new_party/new_party_page_controller.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/model_variant.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QVBoxLayout>

namespace vm {

namespace {

using namespace vw;

} // namespace

DocsConcreteNewPartyPage::DocsConcreteNewPartyPage(DocsConcreteNewPartyPageController &controller, Services &services,
                                                   std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("DocsConcreteNewPartyPage"));
    // The callbacks below capture this raw pointer, so the controller has to live as long as the
    // widgets do.
    DocsConcreteNewPartyPageController *c = &controller;
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    DropdownItems funds;
    // The choices are taken from the list once, while the page is built; the subscriptions at the
    // end follow the selected value, not the list.
    funds.items = variantsOf(c->fondList.value());
    funds.label = [](const QVariant &v) {
        // A variant that holds no fund gives an empty label instead of a dereferenced empty value.
        const auto f = modelOf<FondModel>(v);
        return f ? f->fndName : QString();
    };
    // Entries are matched by id, so the selected fund is found in the list even when it is a
    // separate copy of the record.
    funds.equals = sameId<FondModel>;
    auto *fond = new AppDropdownContent(l10n::text(l10n::key::browserPage_docsConcreteNewParty_fondLabel),
                                        {.items = std::move(funds),
                                         .value = variantOf(c->fond.value()),
                                         .onChanged = [c](const QVariant &v) { c->onFondSelected(modelOf<FondModel>(v)); },
                                         .required = true});
    // The labelled wrapper goes into the layout, while the dropdown inside it is kept for later
    // setValue calls.
    m_fond = fond->dropdown();
    m_fond->setObjectName(QStringLiteral("vm.newPartyFond"));
    column->addWidget(fond);

    DropdownItems agents;
    agents.items = variantsOf(c->agnList.value());
    agents.label = [](const QVariant &v) {
        const auto a = modelOf<AgnlistModel>(v);
        return a ? a->agnName : QString();
    };
    agents.equals = sameId<AgnlistModel>;
    // Wired like the fund: a choice reaches onAgnSelected, which stores it and recomputes whether
    // saving is allowed.
    auto *agn = new AppDropdownContent(
        l10n::text(l10n::key::browserPage_docsConcreteNewParty_agnLabel),
        {.items = std::move(agents),
         .value = variantOf(c->agn.value()),
         .onChanged = [c](const QVariant &v) { c->onAgnSelected(modelOf<AgnlistModel>(v)); },
         .required = true});
    m_agn = agn->dropdown();
    m_agn->setObjectName(QStringLiteral("vm.newPartyAgn"));
    column->addWidget(agn);

    // The field cannot be typed into: a tap opens the picker, and new text arrives only through
    // incDateText, so the text and the stored date stay in step.
    auto *date = new AppTextFieldContent(l10n::text(l10n::key::browserPage_docsConcreteNewParty_dateLabel),
                                         TextFieldSetup{.initialValue = c->incDateText.value(),
                                                        .onTap = [c] { c->onIncDateTap(); },
                                                        .readOnly = true,
                                                        .suffixIcon = Icon::Calendar});
    m_date = date->field();
    m_date->setObjectName(QStringLiteral("vm.newPartyDate"));
    column->addWidget(date);

    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(8);
    outer->addWidget(new AppCard(CardSetup{.elevation = 2, .children = {fields}, .spacing = QMargins(8, 8, 8, 8)}));
    // The button starts in the state saveEnabled has now, which is false until both a fund and an
    // owner are chosen. The save task is returned to the button, unlike the date tap, which spawns
    // its task on the page's life.
    m_add = new AppButton(AppButtonTr::add(
        {}, {.enabled = c->saveEnabled.value(), .isDense = false, .onPressedAsync = [c] { return c->onSaveTap(); }}));
    m_add->setObjectName(QStringLiteral("vm.newPartyAdd"));
    outer->addWidget(m_add, 0, Qt::AlignRight);
    // The stretch takes the spare height, which keeps the card and the button at the top.
    outer->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The wrapper receives the close callback, and the page keeps no copy of it after the move.
    layout->addWidget(new ModalWrapper({.title = l10n::text(l10n::key::browserPage_docsConcreteNewParty_title),
                                        .child = body,
                                        .scrollable = true,
                                        .closeRoute = std::move(close),
                                        .services = &services}));

    // Subscribed only after the widgets exist, because the callbacks use the member pointers
    // without a null check.
    m_subscriptions.push_back(c->saveEnabled.subscribe([this](bool enabled) { m_add->setActionEnabled(enabled); }));
    m_subscriptions.push_back(c->incDateText.subscribe([this](const QString &t) { m_date->setText(t); }));
    // A choice made in the dropdown also comes back this way, through onFondSelected and fond.set,
    // as does a value set by other code.
    m_subscriptions.push_back(
        c->fond.subscribe([this](const std::optional<FondModel> &value) { m_fond->setValue(variantOf(value)); }));
    m_subscriptions.push_back(
        c->agn.subscribe([this](const std::optional<AgnlistModel> &value) { m_agn->setValue(variantOf(value)); }));
}

void registerNewPartyPage(PageRegistry &pages)
{
    // The view factory casts the controller without a runtime check; this holds because the
    // controller factory in the same binding creates exactly that type.
    pages.add(route::docsConcreteNewParty,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              return std::make_unique<DocsConcreteNewPartyPageController>(NewPartyPageLinks::of(context));
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // The close callback outlives this call, so it captures the
                              // navigator's address and not the context reference. Its pop passes
                              // no value, so a page closed this way returns no id.
                              Navigator *navigator = &context.navigator;
                              return new DocsConcreteNewPartyPage(
                                  *static_cast<DocsConcreteNewPartyPageController *>(controller), context.services,
                                  [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
