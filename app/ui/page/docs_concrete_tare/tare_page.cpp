/*
 * Lays out the tare weighing page and ties its widgets to the controller in both directions. User
 * edits go out through callbacks into the controller's handlers, and changes of the controller's
 * observables come back through the subscriptions gathered in m_subscriptions. The constructor
 * builds the weighing form and the footer itself and gets the document card from buildRightCard().
 * The page keeps no document data of its own: initial values are read from the controller while
 * the widgets are built, so the controller must be fully set up before the page and must outlive
 * it.
 */
#include "ui/page/docs_concrete_tare/tare_page.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/vehicle_view_parts.h"
#include "ui/page/docs_concrete_tare/tare_page_controller.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/model_variant.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vm {

namespace {

using namespace vw;

using doc_view::readMark;
using doc_view::techItems;

} // namespace

// The callbacks below hold the controller by reference, so it has to stay alive as long as any
// widget of this page can still fire.
DocsConcreteTaraPage::DocsConcreteTaraPage(DocsConcreteTaraPageController &controller, Services &services,
                                           std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("DocsConcreteTaraPage"));
    // The settings are read once into a copy. Switching manual tare input on or off while the page
    // is open does not change the form already built.
    const WeighingSettingsModel weighing = services.get<SettingsStore>().weighing();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    // Kept in m_columns because resizeEvent() later turns the same layout from a row into a column
    // instead of rebuilding the cards.
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(8);
    m_columns = row;
    column->addLayout(row);

    // The form shows the tare row alone. Marking it required matches the check table of the
    // controller, which refuses a save without a tare.
    WeighingFormSetup form;
    form.labelSuffix = controller.dicmountStr;
    form.showBrutto = false;
    form.showNetto = false;
    form.taraRequired = true;
    form.manualInput = weighing.manualTarringInput;
    // The form gets the addresses of the controller's own observables, so the weight, the scale
    // reading and the weighing time exist once and entry() reads them directly. The controller
    // never sets these three itself.
    form.values.tara = &controller.tara;
    form.values.taraAuto = &controller.scaleTara;
    form.values.taraDate = &controller.taraDate;
    form.values.taraSuffix = controller.dicmountStr;
    // The controller does not subscribe to its own tare, so this callback is what reruns the save
    // check after a weight change. Without it the save button and the list of missing values would
    // keep their old state.
    form.values.onWeightChanged = [&controller] { controller.onWeightChanged(); };
    m_weighing = new AppWeighingForm(std::move(form), services);
    // The stretch factors 3 and 9 give the weighing card about a quarter of the row: of 1200
    // pixels roughly 300 go to it and 900 to the document card, as far as the minimum widths
    // allow.
    row->addWidget(new AppCard(CardSetup{.elevation = 2, .children = {m_weighing}, .spacing = QMargins(8, 8, 8, 8)}), 3,
                   Qt::AlignTop);
    row->addWidget(buildRightCard(services), 9, Qt::AlignTop);

    auto *footer = new QHBoxLayout;
    m_missing = new QLabel;
    m_missing->setObjectName(QStringLiteral("vm.tareMissing"));
    m_missing->setWordWrap(true);
    // The palette is copied, changed in one role and set back, which leaves the label's other
    // colours as they were.
    QPalette bad = m_missing->palette();
    bad.setColor(QPalette::WindowText, theme().badColor());
    m_missing->setPalette(bad);
    // The label takes all the spare width of the footer, so the button keeps its own size at the
    // right edge while long texts wrap.
    footer->addWidget(m_missing, 1);
    // The button starts with the controller's present state; later changes arrive through the
    // saveEnabled subscription at the end of the constructor.
    m_save = new AppButton(AppButtonTr::save(
        controller.saveEnabled.value(), {},
        {.onPressedAsync = [&controller] { return controller.onSaveTap(); }, .prefixIcon = Icon::Add}));
    m_save->setObjectName(QStringLiteral("vm.tareSave"));
    footer->addWidget(m_save, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(footer);
    // Takes up the height left over, so the cards and the footer stay together at the top of a
    // tall window.
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModalWrapper({.title = l10n::text(l10n::key::browserPage_docsConcreteTare_title),
                                        .child = body,
                                        .scrollable = true,
                                        .closeRoute = std::move(close),
                                        .services = &services}));

    // The button already has its state from construction and needs the changes only. The label has
    // had no text yet, which is why updateMissing() is also called once directly.
    m_subscriptions.push_back(controller.saveEnabled.subscribe([this](bool enabled) { m_save->setActionEnabled(enabled); }));
    m_subscriptions.push_back(controller.missing.subscribe([this](const StatusTooltips &) { updateMissing(); }));
    updateMissing();
}

// Builds the document card and sets the m_date, m_transport, m_trailer and m_driver pointers. It
// also adds to m_subscriptions, so it is meant to run once per page. The card is returned without
// a parent; the layout it is added to takes it over.
QWidget *DocsConcreteTaraPage::buildRightCard(Services &)
{
    // A pointer that each callback copies, since the callbacks live on after this function has
    // returned.
    DocsConcreteTaraPageController *c = &m_controller;
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    // The date cannot be typed. A tap starts the date dialog as a detached coroutine, and the
    // picked date returns to the field through the docDate subscription below.
    m_date = new AppTextField(TextFieldSetup{.initialValue = c->docDate.value(),
                                             .onTap = [c] { runDetached(c->onDatePressed()); },
                                             .readOnly = true,
                                             .suffixIcon = Icon::Calendar});
    m_date->setObjectName(QStringLiteral("vm.tareDate"));
    // Room for "00.00.0000" and the calendar icon.
    m_date->setMinimumWidth(QFontMetrics(m_date->font()).horizontalAdvance(QStringLiteral("00.00.00000")) + 48);
    first->addWidget(new AppContent(ContentSetup{.title = l10n::text(l10n::key::browserPage_docsConcreteTare_dateLabel),
                                                 .content = m_date}),
                     1);
    // The items are taken from the list as it is now. The page does not subscribe to
    // workShiftList, so a list that changes later is not seen until the page is opened again.
    DropdownItems shifts;
    shifts.items = variantsOf(c->workShiftList.value());
    // A variant that holds no shift gives an empty label, which covers the state with nothing
    // selected. The weigher and driver labels do the same.
    shifts.label = [](const QVariant &v) {
        const auto s = modelOf<WorkShiftModel>(v);
        return s ? QString::number(s->shiftNumb) : QString();
    };
    shifts.equals = sameId<WorkShiftModel>;
    auto *shift = new AppDropdownContent(
        l10n::text(l10n::key::browserPage_docsConcreteTare_workShiftLabel),
        {.items = std::move(shifts),
         .value = variantOf(c->selectedWorkShift.value()),
         .onChanged = [c](const QVariant &v) { c->onWorkShiftSelected(modelOf<WorkShiftModel>(v)); }});
    first->addWidget(shift, 2);
    DropdownItems weighers;
    weighers.items = variantsOf(c->weigherList);
    weighers.label = [](const QVariant &v) {
        const auto p = modelOf<PersonModel>(v);
        return p ? p->name : QString();
    };
    weighers.equals = sameId<PersonModel>;
    // The weigher is shown but locked. The controller presets it to the session's current user,
    // and no subscription is needed here because the field is not refreshed later.
    auto *weigher = new AppDropdownContent(
        l10n::text(l10n::key::browserPage_docsConcreteTare_weigherLabel),
        {.items = std::move(weighers),
         .value = variantOf(c->selectedWeigher.value()),
         .onChanged = [c](const QVariant &v) { c->onWeigherSelected(modelOf<PersonModel>(v)); },
         .enabled = false});
    first->addWidget(weigher, 2);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    // Each mark is created before its field because it goes into the field's suffix; follow()
    // below then decides when it is visible.
    auto *transportMark = readMark();
    auto *transport = new AppDropdownContent(
        l10n::text(l10n::key::browserPage_docsConcreteTare_transportLabel),
        {.items = techItems(c->transportList.value()),
         .value = variantOf(c->vehicles.transport.value()),
         .onChanged = [c](const QVariant &v) { c->onTransportSelected(modelOf<TechModel>(v)); },
         .required = true,
         .suffixActions = {transportMark}});
    // The inner dropdown is kept rather than the titled wrapper, because follow() sets new values
    // on the dropdown itself.
    m_transport = transport->dropdown();
    m_transport->setObjectName(QStringLiteral("vm.tareTransport"));
    second->addWidget(transport, 1);
    auto *trailerMark = readMark();
    // The trailer is optional, so this field has a clear button and no required flag, unlike the
    // transport and the driver, without which a save is refused.
    auto *trailer = new AppDropdownContent(
        l10n::text(l10n::key::browserPage_docsConcreteTare_trailerLabel),
        {.items = techItems(c->trailerList.value()),
         .value = variantOf(c->vehicles.trailer.value()),
         .onChanged = [c](const QVariant &v) { c->onTrailerSelected(modelOf<TechModel>(v)); },
         .showClearButton = true,
         .suffixActions = {trailerMark}});
    m_trailer = trailer->dropdown();
    second->addWidget(trailer, 1);
    DropdownItems drivers;
    drivers.items = variantsOf(c->driverList);
    drivers.label = [](const QVariant &v) {
        const auto d = modelOf<DriverModel>(v);
        return d ? d->driverfio : QString();
    };
    drivers.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        return c->driverSubtitle(modelOf<DriverModel>(v));
    };
    drivers.equals = sameId<DriverModel>;
    // The search text is taken by value, so the coroutine has its own copy. Nothing is awaited:
    // the search runs over the controller's driver list in memory.
    drivers.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        co_return variantsOf(c->onDriverFind(search));
    };
    auto *driverMark = readMark();
    auto *driver = new AppDropdownContent(
        l10n::text(l10n::key::browserPage_docsConcreteTare_driverLabel),
        {.items = std::move(drivers),
         .value = variantOf(c->vehicles.driver.value()),
         .onChanged = [c](const QVariant &v) { c->onDriverSelected(modelOf<DriverModel>(v)); },
         .required = true,
         .suffixActions = {driverMark},
         .tooltip = true});
    m_driver = driver->dropdown();
    m_driver->setObjectName(QStringLiteral("vm.tareDriver"));
    second->addWidget(driver, 1);
    column->addLayout(second);

    // The note flows one way, from the field to the controller. Nothing here writes a changed
    // comment back into the field.
    auto *note = new AppTextFieldContent(l10n::text(l10n::key::browserPage_docsConcreteTare_commentLabel),
                                         TextFieldSetup{.initialValue = c->comment.value(),
                                                        .onChanged = [c](const QString &t) { c->onCommentChanged(t); }});
    note->setObjectName(QStringLiteral("vm.tareComment"));
    column->addWidget(note);

    // Decided once while the page is built; enabling the reader in the settings later does not add
    // the button to an open page.
    if (c->rfidEnabled()) {
        auto *rfid = new AppButton(ButtonSetup{.isMaxDence = true,
                                               .onPressedAsync = [c] { return c->onRfidLoadingTap(); },
                                               .prefixIcon = Icon::Refresh,
                                               .textButton = true});
        rfid->setObjectName(QStringLiteral("vm.tareRfid"));
        column->addWidget(rfid, 0, Qt::AlignRight);
    }

    // The dropdowns follow the controller (an RFID read sets all three).
    const auto follow = [this](AppDropdown *field, QLabel *mark, auto &obs, auto inputType) {
        // The input type is passed as a function, not as a value, so that the mark is worked out
        // anew at each change: it shows after a read and hides again once the type is no longer
        // automatic.
        m_subscriptions.push_back(obs.subscribe([field, mark, inputType](const auto &value) {
            field->setValue(variantOf(value));
            mark->setVisible(inputType() == InputType::automatic);
        }));
        // Sets the mark for the value present now, before the first change is reported.
        mark->setVisible(inputType() == InputType::automatic);
    };
    follow(m_transport, transportMark, c->vehicles.transport, [c] { return c->vehicles.transportInputType(); });
    follow(m_trailer, trailerMark, c->vehicles.trailer, [c] { return c->vehicles.trailerInputType(); });
    follow(m_driver, driverMark, c->vehicles.driver, [c] { return c->vehicles.driverInputType(); });
    m_subscriptions.push_back(c->docDate.subscribe([this](const QString &t) { m_date->setText(t); }));
    // A QPointer turns null when the widget is deleted, so a late change of the driver ends at the
    // check instead of reaching a dead widget.
    QPointer<AppDropdownContent> driverContent = driver;
    m_subscriptions.push_back(c->vehicles.driver.subscribe([driverContent](const std::optional<DriverModel> &d) {
        if (!driverContent)
            return;
        // The caption is built from the plain label each time. A driver with signFired set adds
        // the suffix, and the next driver without it, or none, takes it away again.
        const QString caption = l10n::text(l10n::key::browserPage_docsConcreteTare_driverLabel)
                                + (d && d->signFired ? QStringLiteral(" (наёмный)") : QString());
        driverContent->setTitle(caption);
    }));
    // The shift has no read mark, so it does not go through follow(). m_subscriptions is a member
    // and is therefore destroyed before the QWidget base deletes the child widgets, this dropdown
    // included.
    m_subscriptions.push_back(c->selectedWorkShift.subscribe([shift](const std::optional<WorkShiftModel> &s) {
        shift->dropdown()->setValue(variantOf(s));
    }));

    return new AppCard(CardSetup{.elevation = 2, .children = {card}, .spacing = QMargins(8, 8, 8, 8)});
}

// At 959 pixels the cards are stacked, at 960 they stand side by side. Qt has already applied the
// new size when this runs, so width() is the current one.
void DocsConcreteTaraPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A narrow window puts the weighing card above the document card, so
    // neither is squeezed below what its fields show.
    m_columns->setDirection(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Turns each row of the controller's list into one line by joining its parts, so "Work shift " and
// "NOT FILLED!" become "Work shift NOT FILLED!". With nothing missing the label is hidden rather
// than left empty.
void DocsConcreteTaraPage::updateMissing()
{
    QStringList parts;
    for (const StatusButtonTooltip &row : m_controller.missing.value()) {
        QString line;
        for (const StatusButtonTooltip::Part &p : row.row)
            line += p.text;
        parts << line;
    }
    m_missing->setText(parts.join(QStringLiteral("\n")));
    m_missing->setVisible(!parts.isEmpty());
}

// Pairs the controller and the view for the route. The unchecked cast in makeView holds only
// because makeController of the same binding creates exactly that type, so the two must be changed
// together.
void registerTarePage(PageRegistry &pages)
{
    pages.add(route::docsConcreteTare,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              return std::make_unique<DocsConcreteTaraPageController>(TarePageLinks::of(context));
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // The address is taken so that the close callback holds the
                              // navigator itself and not the context, which is only passed in for
                              // this call. This pop carries no result, unlike the one after a
                              // save.
                              Navigator *navigator = &context.navigator;
                              return new DocsConcreteTaraPage(*static_cast<DocsConcreteTaraPageController *>(controller),
                                                              context.services, [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
