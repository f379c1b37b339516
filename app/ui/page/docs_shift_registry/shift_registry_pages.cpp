/*
 * Builds the form for a new shift registry and registers it under two routes, one for the harvest
 * registry and one for internal movements. One widget class serves both: the concrete type of the
 * controller decides the captions, the object name, the extra fields and the look of the save
 * button. Values are read from the controller while the form is built, and user input goes back to
 * it through callbacks. After that, subscriptions carry two things the other way, the save
 * button's enabled state and the date text. The binding template pairs each controller type with
 * this view, so a route has to be bound with the controller type its page expects.
 */
#include "ui/page/docs_shift_registry/shift_registry_pages.h"

#include "ui/l18n/app_localization.h"
#include "ui/page/docs_shift_registry/shift_registry_page_controller.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/model_variant.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QVBoxLayout>

namespace vm {

namespace {

using namespace vw;

// Turns a list of models into dropdown items. Models travel inside QVariant, so each lambda
// unpacks them first and copes with a variant that holds no model of this type.
template <typename Model>
DropdownItems shiftRegistryItems(const std::vector<Model> &list, std::function<QString(const Model &)> label)
{
    DropdownItems items;
    items.items = variantsOf(list);
    items.label = [label](const QVariant &v) {
        const auto m = modelOf<Model>(v);
        return m ? label(*m) : QString();
    };
    // Two choices are the same when their ids match, even if other fields differ, so a preselected
    // copy still finds its entry in the list. Two empty variants are equal too, while an empty one
    // never equals a model.
    items.equals = [](const QVariant &a, const QVariant &b) {
        const auto x = modelOf<Model>(a);
        const auto y = modelOf<Model>(b);
        return x && y ? x->id == y->id : !x && !y;
    };
    return items;
}

} // namespace

ShiftRegistryPage::ShiftRegistryPage(ShiftRegistryPageController &controller, Services &services,
                                     std::function<void()> close, QWidget *parent)
    : QWidget(parent)
{
    // The lambdas below keep this raw pointer, so the controller must outlive the widget and its
    // subscriptions.
    ShiftRegistryPageController *c = &controller;
    // Null for the internal-movement page. From here on the pointer serves both as the switch
    // between the two forms and as the access to the harvest-only fields.
    auto *harvest = dynamic_cast<DocsConcreteHreestrPageController *>(c);
    setObjectName(harvest ? QStringLiteral("DocsConcreteHreestrPage") : QStringLiteral("DocsIreestrPage"));
    namespace k = l10n::key;
    // Created without a parent. The layout installed on it makes it the parent of each widget
    // added to the column, so those widgets are deleted along with it.
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *shift = new AppDropdownContent(
        harvest ? l10n::text(k::browserPage_docsConcreteProdIncome_docCardWshiftLabel) : QStringLiteral("Смена"),
        {.items = shiftRegistryItems<WorkShiftModel>(c->workShiftList.value(),
                                                     [](const WorkShiftModel &s) { return QString::number(s.shiftNumb); }),
         .value = variantOf(c->workShift.value()),
         .onChanged = [c](const QVariant &v) { c->onWorkShiftSelected(modelOf<WorkShiftModel>(v)); },
         .required = true});
    m_shift = shift->dropdown();
    m_shift->setObjectName(QStringLiteral("vm.shiftRegistryShift"));
    column->addWidget(shift);
    column->addWidget(new AppDropdownContent(
        harvest ? l10n::text(k::browserPage_docsConcreteProdIncome_docCardUserLabel) : QStringLiteral("Весовщик"),
        {.items = shiftRegistryItems<PersonModel>(c->weigherList.value(), [](const PersonModel &p) { return p.name; }),
         .value = variantOf(c->weigher.value()),
         .enabled = false}));
    // The field is read-only: a tap asks the controller to pick a date, and the new text comes
    // back through the docDateText subscription at the end of the constructor.
    auto *date = new AppTextFieldContent(
        harvest ? l10n::text(k::browserPage_docsConcreteProdIncome_docCardWhiftDateLabel) : QStringLiteral("Дата документа"),
        TextFieldSetup{.initialValue = c->docDateText.value(),
                       .onTap = [c] { c->onDocDateTap(); },
                       .readOnly = true,
                       .suffixIcon = Icon::Calendar});
    m_date = date->field();
    m_date->setObjectName(QStringLiteral("vm.shiftRegistryDate"));
    column->addWidget(date);
    // The site can be changed only when there are at least two to choose from; with one or none
    // the dropdown is disabled and shows the preset value. The store operation is fixed and has no
    // change handler.
    if (harvest) {
        column->addWidget(new AppDropdownContent(
            QStringLiteral("ЗСК"),
            {.items = shiftRegistryItems<ZskModel>(harvest->zskList.value(), [](const ZskModel &z) { return z.name; }),
             .value = variantOf(harvest->zsk.value()),
             .onChanged = [harvest](const QVariant &v) { harvest->onZskSelected(modelOf<ZskModel>(v)); },
             .enabled = harvest->zskList.value().size() > 1}));
        column->addWidget(new AppDropdownContent(
            QStringLiteral("Складская операция"),
            {.items = shiftRegistryItems<StoreoperModel>(harvest->stoperList.value(),
                                                         [](const StoreoperModel &o) { return o.opername; }),
             .value = variantOf(harvest->stoper.value()),
             .enabled = false}));
    }

    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(8);
    outer->addWidget(new AppCard(CardSetup{.elevation = 2, .children = {fields}, .spacing = QMargins(8, 8, 8, 8)}));
    // Returns the save task instead of starting it, so both button variants receive the same
    // asynchronous handler.
    const auto press = [c] { return c->onSavePressed(); };
    m_save = new AppButton(harvest ? AppButtonTr::save(c->saveEnabled.value(), {}, {.onPressedAsync = press, .prefixIcon = Icon::Add})
                                   : AppButtonTr::add({}, {.enabled = c->saveEnabled.value(), .isDense = false,
                                                           .onPressedAsync = press}));
    m_save->setObjectName(QStringLiteral("vm.shiftRegistrySave"));
    outer->addWidget(m_save, 0, Qt::AlignRight);
    outer->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModalWrapper({.title = harvest ? QStringLiteral("Реестр прихода урожая")
                                                         : QStringLiteral("Реестр внутренних перемещений"),
                                        .child = body,
                                        .scrollable = true,
                                        .closeRoute = std::move(close),
                                        .services = &services}));
    // Both handlers use the child pointers set above, so they are subscribed last, once the button
    // and the date field exist.
    m_subscriptions.push_back(c->saveEnabled.subscribe([this](bool on) { m_save->setActionEnabled(on); }));
    m_subscriptions.push_back(c->docDateText.subscribe([this](const QString &t) { m_date->setText(t); }));
}

namespace {

// The same type argument creates the controller and casts it back for the view. That is what makes
// the static_cast valid: the view must get a controller made by this very binding.
template <typename Controller>
PageBinding shiftRegistryBinding()
{
    return PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                           return std::make_unique<Controller>(ShiftRegistryPageLinks::of(context));
                       },
                       .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                           // The close callback runs long after this call, so it captures the
                           // navigator's address and not the context reference.
                           Navigator *navigator = &context.navigator;
                           return new ShiftRegistryPage(*static_cast<Controller *>(controller), context.services,
                                                        [navigator] { navigator->pop(); });
                       }};
}

} // namespace

void registerHreestrPage(PageRegistry &pages)
{
    pages.add(route::docsConcreteHreestr, shiftRegistryBinding<DocsConcreteHreestrPageController>());
}

void registerIreestrPage(PageRegistry &pages)
{
    pages.add(route::docsIreestr, shiftRegistryBinding<DocsIreestrPageController>());
}

} // namespace vm
