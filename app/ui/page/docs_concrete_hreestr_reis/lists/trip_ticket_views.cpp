/*
 * Turns a trip's tickets and the dialog for one ticket into widgets. The section copies the list's
 * rows into the table controller whenever they change, and taps go back to the list as coroutines
 * started on the page's life object. The ticket dialog works in both directions: callbacks pass
 * what the user enters to TripTicketDialog, and subscriptions to its observables write values back
 * into the fields. Each widget first gets its starting value directly, so the subscriptions have
 * to deal with later changes alone. The awaiting function at the end shows that dialog and reduces
 * its outcome to a bool.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_views.h"

#include "ui/page/boxes/trip_view_parts.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_dialog.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_list.h"
#include "ui/router/page_life.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/model_variant.h"
#include "ui/widget/styled_label.h"
#include "utils/date_format.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vm {

namespace {

// Accepts a digit, a hyphen, or a Latin or Russian letter of either case. The letters ё and Ё are
// named on their own because their code points lie outside the ranges а to я and А to Я. So "7-Ёж"
// passes character by character, while a space or an underscore is refused.
bool ticketScanChar(QChar c)
{
    const char16_t u = c.unicode();
    return tripListAsciiDigit(c) || u == u'-' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
           (u >= u'а' && u <= u'я') || (u >= u'А' && u <= u'Я') || u == u'ё' || u == u'Ё';
}

// The weight cell: the whole part in bold, then the point and two decimals,
// or the warning icon while the ticket's share is missing.
vw::CellControl ticketWeightControl(const TripTicketRow &row)
{
    // The returned builder may run after the row it was made from is gone, so it captures copies
    // and not the reference. A weight takes precedence over the missing flag, and with neither the
    // label stays empty. For a whole part "1234" and a fraction ".05" the label reads 1234.05 with
    // 1234 in bold.
    const std::optional<TripWeightCell> weight = row.weight;
    const bool missing = row.weightMissing;
    return [weight, missing]() -> QWidget * {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("vm.tripTickets.weight"));
        if (weight) {
            label->setTextFormat(Qt::RichText);
            label->setText(u"<b>" + weight->whole + u"</b>" + weight->fraction);
        } else if (missing) {
            label->setPixmap(vw::iconPixmap(vw::Icon::Warning, vw::theme().applyButtonColor(), 18, label->devicePixelRatioF()));
        }
        return label;
    };
}

// The cells are pushed in the order of the table's leaf columns: the six texts of the row first,
// then the weight as the seventh. A change to the cells of TripTicketRow has to be matched in the
// columns set up by TripTicketSection, or values appear under the wrong heading.
std::vector<vw::TableRow> ticketTableRows(TripTicketList &list, const std::vector<TripTicketRow> &rows)
{
    std::vector<vw::TableRow> out;
    // The tap handlers keep this plain pointer, so the list has to outlive the rows built here.
    TripTicketList *l = &list;
    for (const TripTicketRow &r : rows) {
        vw::TableRow row;
        for (const QString &cell : r.cells)
            row.elements.push_back(vw::TableCell::label(cell));
        // The cell carries its plain text, such as "1234.05", beside the widget builder. A row
        // without a weight gives an empty text, also when it shows the warning icon.
        row.elements.push_back({ticketWeightControl(r), r.weight ? r.weight->text() : QString()});
        row.warning = r.warning;
        row.deleted = r.deleted;
        row.index = r.index;
        if (r.deleted)
            row.backgroundColor = kTripListDeletedRowColor;
        // The ticket is copied into the handlers because a reload replaces the vector that r
        // refers to, while a tap can come at any later time.
        const HreestrTicketModel ticket = r.ticket;
        // A locked row gets the three dots and no action handler, so its icon starts nothing.
        // Other rows get the red bin, whose tap runs the list's removal coroutine.
        if (r.locked) {
            row.actionIcon = vw::Icon::MoreHoriz;
        } else {
            row.actionIcon = vw::Icon::Delete;
            row.actionIconColor = QColor(Qt::red);
            row.onActionTap = [l, ticket] { l->life().spawn(l->onRemoveTap(ticket)); };
        }
        // The flag is fixed when the row is built. A change of the edit mode reaches the tap
        // through newly built rows and not through this handler.
        const bool readOnly = r.opensReadOnly;
        row.onRowTap = [l, ticket, readOnly] { l->life().spawn(l->onRowTap(ticket, readOnly)); };
        out.push_back(std::move(row));
    }
    return out;
}

// Joins the tooltip rows with line breaks, colouring parts of type 1 red and of type 2 green and
// leaving other types in the default colour. Each text is escaped before it goes between the tags,
// so a "<" in a ticket's data shows as a character and does not break the markup. No rows give an
// empty string.
QString ticketTooltipHtml(const std::vector<TripTooltipRow> &rows)
{
    QStringList lines;
    for (const TripTooltipRow &row : rows) {
        QString line;
        for (const TripTooltipPart &p : row) {
            const QString text = p.text.toHtmlEscaped();
            if (p.type == 1)
                line += u"<span style=\"color:#d32f2f\">" + text + u"</span>";
            else if (p.type == 2)
                line += u"<span style=\"color:#388e3c\">" + text + u"</span>";
            else
                line += text;
        }
        lines << line;
    }
    return lines.join(u"<br/>");
}

// Builds the dropdown for either person of a ticket. The flag all selects the source, bunkerists
// when true and drivers when false, both for the initial items and for the search, and it also
// decides whether the choice can be cleared. The "(hired)" mark is added to the title when the
// given value has signFired set.
vw::AppDropdownContent *ticketDriverDropdown(const QString &title, TripTicketDialog *d,
                                             const std::optional<DriverModel> &value, bool all, bool enabled,
                                             bool required, std::function<void(std::optional<DriverModel>)> chosen)
{
    vw::DropdownItems drivers;
    drivers.items = variantsOf(all ? d->findBunkerists(QString()) : d->findDrivers(QString()));
    drivers.label = [](const QVariant &v) {
        const auto m = modelOf<DriverModel>(v);
        return m ? m->driverfio : QString();
    };
    drivers.subtitle = [d](const QVariant &v) -> std::optional<QString> { return d->driverSubtitle(modelOf<DriverModel>(v)); };
    drivers.equals = sameId<DriverModel>;
    // The search has to be a coroutine to fit the dropdown's interface, but it awaits nothing, so
    // its result is ready as soon as the call returns. It repeats the choice of source made for
    // the initial items, and the two must agree or searching would offer other people than the
    // opened list.
    drivers.find = [d, all](QString search) -> QCoro::Task<std::vector<QVariant>> {
        co_return variantsOf(all ? d->findBunkerists(search) : d->findDrivers(search));
    };
    const QString hired = value && value->signFired ? vw::tr(QStringLiteral(" (hired)"), QStringLiteral(" (наёмный)")) : QString();
    return new vw::AppDropdownContent(title + hired, {.items = std::move(drivers),
                                                      .value = variantOf(value),
                                                      .onChanged = [chosen](const QVariant &v) { chosen(modelOf<DriverModel>(v)); },
                                                      .enabled = enabled,
                                                      .required = required,
                                                      .showClearButton = all});
}

} // namespace

// Keeps a reference to the list, which therefore has to outlive the section. The controller is
// created in the initializer list because the table setup below takes its raw pointer, and the
// subscriptions come last because their callbacks use the controller, the title, the button and
// the card.
TripTicketSection::TripTicketSection(TripTicketList &list, Services &services, QWidget *parent)
    : QWidget(parent), m_list(list), m_tableController(std::make_unique<vw::AppTableController>())
{
    setObjectName(QStringLiteral("vm.tripTickets"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const TripSectionHead head = tripSectionHead();
    m_title = head.title;
    TripTicketList *l = &list;
    m_add = tripSectionAddButton(vw::tr(QStringLiteral("Add a ticket"), QStringLiteral("Добавить талон")), [l] { l->life().spawn(l->onNewTap()); });
    m_add->setObjectName(QStringLiteral("vm.tripTickets.add"));
    head.row->addWidget(m_add);

    std::vector<vw::TableColumn> harvester{
        vw::TableColumn::expanded({.flex = 2, .label = vw::tr(QStringLiteral("Bunkerist"), QStringLiteral("Бункерист")), .minWidth = 110}),
        vw::TableColumn::expanded({.flex = 2, .label = vw::tr(QStringLiteral("Driver"), QStringLiteral("Комбайнёр")), .minWidth = 110}),
        vw::TableColumn::expanded({.flex = 1, .label = vw::tr(QStringLiteral("Number"), QStringLiteral("Номер")), .minWidth = 90})};
    std::vector<vw::TableColumn> bunker{
        vw::TableColumn::expanded({.flex = 1, .label = vw::tr(QStringLiteral("Quantity"), QStringLiteral("Количество")), .minWidth = 80}),
        vw::TableColumn::expanded({.flex = 1, .label = vw::tr(QStringLiteral("Total weight"), QStringLiteral("Суммарный вес")), .minWidth = 110})};
    // The leaf columns, read from left to right, are ticket, field, bunkerist, driver, number,
    // quantity and total weight, which is the cell order of ticketTableRows. A group's flex is the
    // sum of its children's: 2 + 2 + 1 = 5 for the harvester and 1 + 1 = 2 for the bunker, so keep
    // the sums in step when a child changes.
    std::vector<vw::TableColumn> columns{
        vw::TableColumn::expanded({.flex = 1, .label = vw::tr(QStringLiteral("Ticket"), QStringLiteral("Талон")), .minWidth = 70}),
        vw::TableColumn::expanded({.flex = 1, .label = vw::tr(QStringLiteral("Field"), QStringLiteral("Поле")), .minWidth = 70}),
        vw::TableColumn::expanded({.children = harvester, .flex = 5, .label = vw::tr(QStringLiteral("Harvester"), QStringLiteral("Комбайн"))}),
        vw::TableColumn::expanded({.children = bunker, .flex = 2, .label = vw::tr(QStringLiteral("Bunker"), QStringLiteral("Бункер"))})};
    vw::AppTableSetup table =
        appTableSub(services, std::move(columns), m_tableController.get(), {.actionColumn = true, .expanded = true});
    // In a narrow window the table scrolls sideways rather than cutting its cells.
    table.horizontalScroll = true;
    m_table = new vw::AppTable(std::move(table));
    m_table->setObjectName(QStringLiteral("vm.tripTickets.table"));
    m_card = new vw::AppCard({.children = {head.widget, m_table}, .spacing = QMargins(4, 4, 4, 4)});
    outer->addWidget(m_card);
    m_subscriptions.push_back(list.rows.subscribe([this](const std::vector<TripTicketRow> &rows) {
        m_tableController->setRows(ticketTableRows(m_list, rows));
        refresh();
    }));
    // Switching the edit mode changes what the heading offers, so refresh is enough here. The
    // icons and tap handlers of the rows change when the list publishes new rows.
    m_subscriptions.push_back(list.isTicketEdit.subscribe([this](bool) { refresh(); }));
    // Shows the rows the list already holds, so that a section created after the load does not
    // wait for the next change.
    m_tableController->setRows(ticketTableRows(m_list, list.rows()));
    refresh();
}

// Ends the subscriptions first, while the controller and the widgets their callbacks touch still
// exist. The destructor is defined here because the header only forward declares the controller
// and Subscription, and destroying them needs the complete types.
TripTicketSection::~TripTicketSection() { m_subscriptions.clear(); }

// Brings the heading in line with the list: the count in the title, the add button and the card's
// warning. The count takes in rows marked as deleted, so two live tickets and one deleted give
// "(3)". The warning appears only when tickets may be opened for editing and there are none; an
// empty trip that can't be edited stays plain.
void TripTicketSection::refresh()
{
    const std::size_t count = m_list.rows().size();
    m_title->setText(vw::tr(QStringLiteral("Unloadings"), QStringLiteral("Выгрузки")) + u" (" + QString::number(count) + u')');
    const bool readonly = m_list.context().isReadonly();
    const bool editable = m_list.mayOpen();
    showTripSectionAction(m_add, readonly, editable);
    m_card->setWarning(editable && count == 0);
}

// Lays out the ticket form from top to bottom and wires it to the dialog object. The callbacks
// hold the plain pointer d, so they depend on the object staying alive as long as the form; the
// holder, created on the form's body, is given the shared pointer and also stores the
// subscriptions. Whether the form is editable is read once here, so a later change of that state
// does not switch the fields.
vw::AppDialog *buildTripTicketDialog(std::shared_ptr<TripTicketDialog> dialog)
{
    TripTicketDialog *d = dialog.get();
    auto *body = new QWidget;
    body->setMinimumWidth(480);
    auto *holder = new TripListHolder<TripTicketDialog>(dialog, body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool editable = !d->isReadonly();

    // Error lines of the ticket and its pending records.
    auto *errors = new QWidget;
    errors->setObjectName(QStringLiteral("vm.tripTicket.errors"));
    // Qt paints a plain child widget's Window colour only with this flag set. Without it the
    // warning colour put into the palette below would not show.
    errors->setAutoFillBackground(true);
    auto *errorColumn = new QVBoxLayout(errors);
    errorColumn->setContentsMargins(8, 8, 8, 8);
    vw::followThemeAndLanguage(errors, [errors] {
        QPalette p = errors->palette();
        p.setColor(QPalette::Window, vw::NorvTheme::instance().data().tableRowWarningColor());
        errors->setPalette(p);
    });
    // Rebuilds the error lines from scratch. Taking an item out of the layout leaves its widget a
    // child of the panel, so both the widget and the item are deleted; otherwise old lines would
    // remain on screen. With no lines the panel hides itself.
    const auto rebuildErrors = [d, errors, errorColumn] {
        while (QLayoutItem *item = errorColumn->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const auto lines = d->errorLines();
        errors->setVisible(!lines.empty());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The divider goes before each line but the first, so three lines get two dividers.
            if (i > 0)
                errorColumn->addWidget(vw::makeDivider());
            auto *line = new QWidget;
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            auto *text = styledLabel(lines[i].first, [](const vw::AppThemeI &t) { return t.theme().bodyMedium; }, true);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            // The second member of an error line tells whether it offers to withdraw the deletion.
            // The button's enabled state is read when the line is built and is refreshed by the
            // next rebuild.
            if (lines[i].second) {
                auto *withdraw = new vw::AppButton({.onPressed = [d] { d->spawn(d->onWithdrawDeletionTap()); },
                                                    .text = vw::tr(QStringLiteral("Cancel deletion"), QStringLiteral("Отменить удаление")),
                                                    .backgroundColor = QColor(0xFF, 0xA0, 0x00),
                                                    .enabled = !d->isModDeleteCleared()});
                withdraw->setObjectName(QStringLiteral("vm.tripTicket.withdraw"));
                row->addWidget(withdraw);
            }
            errorColumn->addWidget(line);
        }
    };
    rebuildErrors();
    // The lines are drawn from three separate errors, so a change in any of them rebuilds the
    // whole panel.
    holder->subscriptions.push_back(d->docError.subscribe([rebuildErrors](const auto &) { rebuildErrors(); }));
    holder->subscriptions.push_back(d->modUpdateError.subscribe([rebuildErrors](const auto &) { rebuildErrors(); }));
    holder->subscriptions.push_back(d->modDeleteError.subscribe([rebuildErrors](const auto &) { rebuildErrors(); }));
    column->addWidget(errors);
    column->addWidget(tripListGap(8));

    // The number.
    if (d->newNumberForm()) {
        // The new number form creates both ways of giving the number, a text field to scan or type
        // into and a dropdown of free tickets, and then shows one according to numberInputMode.
        // Both stay in the layout, so switching the mode only changes their visibility.
        auto *scan = new vw::AppTextFieldContent(vw::tr(QStringLiteral("Ticket number"), QStringLiteral("Номер талона")),
                                                 {.autofocus = true,
                                                  .inputFormatters = tripListChars(&ticketScanChar, 32),
                                                  .isDense = true,
                                                  .onChanged = [d](const QString &t) { d->onScanChanged(t); },
                                                  .prefixIcon = vw::Icon::Search});
        scan->setObjectName(QStringLiteral("vm.tripTicket.scan"));
        vw::DropdownItems free;
        free.items = variantsOf(d->freeTickets());
        free.label = [](const QVariant &v) {
            const auto t = modelOf<HreestrTicketModel>(v);
            if (!t)
                return QString();
            // The new style number wins when a ticket has one, otherwise the old numeric one is
            // shown. A ticket with only talonNumb 512 is listed as "512", and one with neither
            // gets an empty label.
            return t->talonNumbNew ? *t->talonNumbNew : (t->talonNumb ? QString::number(*t->talonNumb) : QString());
        };
        free.equals = sameId<HreestrTicketModel>;
        free.find = [d](QString search) -> QCoro::Task<std::vector<QVariant>> {
            co_return variantsOf(d->findFreeTickets(search));
        };
        auto *picked = new vw::AppDropdownContent(
            vw::tr(QStringLiteral("Ticket number"), QStringLiteral("Номер талона")),
            {.items = std::move(free),
             .value = variantOf(d->selectedTicket()),
             .onChanged = [d](const QVariant &v) { d->onNewTicketSelected(modelOf<HreestrTicketModel>(v)); },
             .enabled = d->isNew() && editable,
             .required = true});
        picked->setObjectName(QStringLiteral("vm.tripTicket.picked"));
        auto *error = styledLabel(QString(), badStyle);
        error->setObjectName(QStringLiteral("vm.tripTicket.scanError"));
        column->addWidget(scan);
        column->addWidget(picked);
        column->addWidget(error);
        // Mode 1 shows the scan field and mode 0 the dropdown. The dropdown takes the selected
        // ticket on each call, even while hidden, so a ticket selected in the scan mode is already
        // there when the user switches over.
        const auto follow = [d, scan, picked] {
            scan->setVisible(d->numberInputMode() == 1);
            picked->setVisible(d->numberInputMode() == 0);
            picked->dropdown()->setValue(variantOf(d->selectedTicket()));
        };
        follow();
        holder->subscriptions.push_back(d->numberInputMode.subscribe([follow](int) { follow(); }));
        holder->subscriptions.push_back(d->selectedTicket.subscribe([follow](const auto &) { follow(); }));
        // Text typed into the field can come back through numberText. The comparison leaves an
        // equal text alone, so the field is not rewritten under the user's cursor; only a text
        // that differs is put in.
        holder->subscriptions.push_back(d->numberText.subscribe([scan](const QString &t) {
            if (scan->field()->text() != t)
                scan->field()->setText(t);
        }));
        holder->subscriptions.push_back(d->numberError.subscribe([error](const std::optional<QString> &e) {
            error->setText(e.value_or(QString()));
            error->setVisible(e.has_value());
        }));
        error->setVisible(false);
        // The switch between the two modes is offered for a new ticket only, as the number of an
        // existing one can't be picked again.
        if (d->isNew()) {
            auto *mode = new vw::AppButton({.onPressed = [d] { d->onNumberModeSwitch(); },
                                            .isMaxDence = true,
                                            .prefixIcon = vw::Icon::Edit,
                                            .textButton = true});
            mode->setObjectName(QStringLiteral("vm.tripTicket.numberMode"));
            column->addWidget(mode, 0, Qt::AlignLeft);
        }
    } else {
        // The old form takes a plain number of digits. It is enabled by isNew alone, so the number
        // of an existing ticket stays fixed even when the rest of the form can be edited. The
        // message of oldNumberMessage is shown from the start and not just after an edit.
        auto *number = new vw::AppTextFieldContent(
            vw::tr(QStringLiteral("Ticket number"), QStringLiteral("Номер талона")),
            {.autovalidateMode = vw::AutovalidateMode::Always,
             .enabled = d->isNew(),
             .initialValue = d->numberText(),
             .inputFormatters = tripListChars(&tripListAsciiDigit, 10),
             .onChanged = [d](const QString &t) { d->onNumberTyped(t); },
             .required = true,
             .validator = [d](const QString &t) { return d->oldNumberMessage(t); }});
        number->setObjectName(QStringLiteral("vm.tripTicket.number"));
        column->addWidget(number);
    }
    column->addWidget(tripListGap(8));

    // Field, harvester, combine operator.
    vw::DropdownItems plans;
    plans.items = variantsOf(d->offeredPlans());
    plans.label = [](const QVariant &v) {
        const auto p = modelOf<HarvPlanModel>(v);
        if (!p)
            return QString();
        // A plan with a department reads like "12 (North)", one without it just "12".
        return p->deptName ? p->fieldNum + u" (" + *p->deptName + u')' : p->fieldNum;
    };
    plans.equals = sameId<HarvPlanModel>;
    auto *field = new vw::AppDropdownContent(
        vw::tr(QStringLiteral("Field"), QStringLiteral("Поле")), {.items = std::move(plans),
                                 .value = variantOf(d->selectedPlan()),
                                 .onChanged = [d](const QVariant &v) { d->onPlanSelected(modelOf<HarvPlanModel>(v)); },
                                 .enabled = editable,
                                 .required = true});
    field->setObjectName(QStringLiteral("vm.tripTicket.field"));
    column->addWidget(field);
    column->addWidget(tripListGap(8));
    vw::DropdownItems techs;
    techs.items = variantsOf(d->offeredTechs());
    techs.label = [](const QVariant &v) {
        const auto t = modelOf<TechModel>(v);
        return t ? t->regnumb : QString();
    };
    techs.subtitle = [](const QVariant &v) -> std::optional<QString> {
        const auto t = modelOf<TechModel>(v);
        return t ? std::optional(t->prodName + u' ' + t->techModelName) : std::nullopt;
    };
    techs.equals = sameId<TechModel>;
    // In the new number form the harvester can be chosen only if isTechEmpty held when the form
    // was built; in the old form it follows editable alone.
    const bool techEnabled = editable && (!d->newNumberForm() || d->isTechEmpty());
    auto *tech = new vw::AppDropdownContent(
        vw::tr(QStringLiteral("Harvester"), QStringLiteral("Комбайн")),
        {.items = std::move(techs),
         .value = variantOf(d->selectedTech()),
         .onChanged = [d](const QVariant &v) { d->spawn(d->onTechSelected(modelOf<TechModel>(v))); },
         .enabled = techEnabled,
         .required = true});
    tech->setObjectName(QStringLiteral("vm.tripTicket.tech"));
    // The dropdown follows the dialog object as well as the user, so a harvester set by other
    // means than this dropdown is shown too.
    holder->subscriptions.push_back(
        d->selectedTech.subscribe([tech](const std::optional<TechModel> &t) { tech->dropdown()->setValue(variantOf(t)); }));
    column->addWidget(tech);
    column->addWidget(tripListGap(8));
    // In the new number form the combine operator is shown but can be neither edited nor required:
    // a required field that the user can't fill would leave him stuck. The subscription below
    // still updates it there.
    auto *driver = ticketDriverDropdown(vw::tr(QStringLiteral("Combine operator"), QStringLiteral("Комбайнёр")), d, d->selectedDriver(), false,
                                        editable && !d->newNumberForm(), !d->newNumberForm(),
                                        [d](std::optional<DriverModel> m) { d->onDriverSelected(std::move(m)); });
    driver->setObjectName(QStringLiteral("vm.tripTicket.driver"));
    holder->subscriptions.push_back(d->selectedDriver.subscribe(
        [driver](const std::optional<DriverModel> &m) { driver->dropdown()->setValue(variantOf(m)); }));
    column->addWidget(driver);
    column->addWidget(tripListGap(8));

    // The point is accepted beside the digits so that a part of a bunker can be entered, such as
    // 1.5. A comma is refused.
    auto *bunkers = new vw::AppTextFieldContent(
        vw::tr(QStringLiteral("Number of bunkers"), QStringLiteral("Количество бункеров")),
        {.enabled = editable,
         .initialValue = d->bunkerText(),
         .inputFormatters = tripListChars([](QChar c) { return tripListAsciiDigit(c) || c == u'.'; }, 10),
         .onChanged = [d](const QString &t) { d->onBunkerTyped(t); },
         .required = true});
    bunkers->setObjectName(QStringLiteral("vm.tripTicket.bunkers"));
    column->addWidget(bunkers);
    column->addWidget(tripListGap(8));

    // Unloading time: day, hour and minute.
    auto *time = new QWidget;
    auto *timeRow = new QHBoxLayout(time);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->addWidget(styledLabel(vw::tr(QStringLiteral("Date: "), QStringLiteral("Дата: ")), captionStyle));
    // The day can't be typed. A tap runs the date choice as a coroutine, and the new day comes
    // back to the field through the unloadDay subscription.
    auto *day = new vw::AppTextField({.enabled = editable,
                                      .initialValue = d->unloadDay() ? kDateFormatter.format(*d->unloadDay()) : QString(),
                                      .onTap = [d] { d->spawn(d->onUnloadDateTap()); },
                                      .readOnly = true,
                                      .suffixIcon = editable ? vw::Icon::Calendar : vw::Icon::None});
    day->setObjectName(QStringLiteral("vm.tripTicket.day"));
    day->setMinimumWidth(150);
    timeRow->addWidget(day, 1);
    timeRow->addWidget(styledLabel(vw::tr(QStringLiteral("     Time: "), QStringLiteral("    Время: ")), captionStyle));
    auto *hour = new vw::AppTextField({.enabled = editable,
                                       .initialValue = d->hourText(),
                                       .inputFormatters = tripListChars(&tripListAsciiDigit, 2),
                                       .onChanged = [d](const QString &t) { d->onHourTyped(t); },
                                       .textAlign = Qt::AlignCenter});
    hour->setObjectName(QStringLiteral("vm.tripTicket.hour"));
    hour->setFixedWidth(48);
    timeRow->addWidget(hour);
    timeRow->addWidget(styledLabel(QStringLiteral(":"), captionStyle));
    auto *minute = new vw::AppTextField({.enabled = editable,
                                         .initialValue = d->minuteText(),
                                         .inputFormatters = tripListChars(&tripListAsciiDigit, 2),
                                         .onChanged = [d](const QString &t) { d->onMinuteTyped(t); },
                                         .textAlign = Qt::AlignCenter});
    minute->setObjectName(QStringLiteral("vm.tripTicket.minute"));
    minute->setFixedWidth(48);
    timeRow->addWidget(minute);
    if (editable) {
        auto *clear = new vw::AppButton({.onPressed = [d] { d->onClearUnloadTime(); },
                                         .isMaxDence = true,
                                         .prefixIcon = vw::Icon::Clear,
                                         .textButton = true});
        clear->setObjectName(QStringLiteral("vm.tripTicket.clearTime"));
        timeRow->addWidget(clear);
    }
    holder->subscriptions.push_back(d->unloadDay.subscribe([day](const std::optional<DateTime> &v) {
        day->setText(v ? kDateFormatter.format(*v) : QString());
    }));
    // Two characters in the hour move the cursor on to the minute: after "0" it stays, after "08"
    // it jumps. The focus check limits this to an hour the user is entering, so a value set by the
    // dialog object does not pull the focus away from another field.
    holder->subscriptions.push_back(d->hourText.subscribe([hour, minute](const QString &t) {
        if (hour->text() != t)
            hour->setText(t);
        if (t.size() == 2 && hour->lineEdit()->hasFocus())
            minute->lineEdit()->setFocus();
    }));
    holder->subscriptions.push_back(d->minuteText.subscribe([minute](const QString &t) {
        if (minute->text() != t)
            minute->setText(t);
    }));
    column->addWidget(new vw::AppContent({.title = vw::tr(QStringLiteral("Bunker unloading time"), QStringLiteral("Время выгрузки бункера")), .content = time}));
    column->addWidget(tripListGap(8));

    // The bunkerist is optional, so unlike the combine operator he is not required and his choice
    // can be cleared. He is also offered in the new number form.
    auto *bdriver = ticketDriverDropdown(vw::tr(QStringLiteral("Bunkerist"), QStringLiteral("Бункерист")), d, d->selectedBDriver(), true, editable, false,
                                         [d](std::optional<DriverModel> m) { d->onBDriverSelected(std::move(m)); });
    bdriver->setObjectName(QStringLiteral("vm.tripTicket.bdriver"));
    column->addWidget(bdriver);
    column->addWidget(tripListGap(8));
    auto *note = new vw::AppTextFieldContent(vw::tr(QStringLiteral("Note"), QStringLiteral("Примечание")),
                                             {.enabled = editable,
                                              .initialValue = d->noteText(),
                                              .inputFormatters = tripListChars([](QChar) { return true; }, 400),
                                              .onChanged = [d](const QString &t) { d->onNoteTyped(t); }});
    note->setObjectName(QStringLiteral("vm.tripTicket.note"));
    column->addWidget(note);
    column->addWidget(tripListGap(24));

    // Cancel is present in a read-only form too, where it is the single action button.
    auto *cancel = new vw::AppButton(AppButtonTr::cancel([d] { d->cancel(); }));
    cancel->setObjectName(QStringLiteral("vm.tripTicket.cancel"));
    std::vector<QWidget *> actions{cancel};
    if (editable) {
        auto *save = new vw::AppButton({.onPressed = [d] { d->spawn(d->onSaveTap()); },
                                        .text = d->isNew() ? vw::tr(QStringLiteral("ADD"), QStringLiteral("ДОБАВИТЬ")) : vw::tr(QStringLiteral("SAVE"), QStringLiteral("СОХРАНИТЬ")),
                                        .backgroundColor = vw::theme().saveButtonColor(),
                                        .enabled = d->isSaveEnabled()});
        save->setObjectName(QStringLiteral("vm.tripTicket.save"));
        holder->subscriptions.push_back(d->isSaveEnabled.subscribe([save](bool on) { save->setActionEnabled(on); }));
        // The save button's tooltip follows tooltipRows as they change; the call after the
        // subscription sets the first text.
        holder->subscriptions.push_back(d->tooltipRows.subscribe(
            [save](const std::vector<TripTooltipRow> &rows) { save->setToolTip(ticketTooltipHtml(rows)); }));
        save->setToolTip(ticketTooltipHtml(d->tooltipRows()));
        actions.push_back(save);
    }
    QWidget *suffix = nullptr;
    // Without an id text the title gets no card. An empty function is passed for the history when
    // the dialog object does not show it.
    if (const std::optional<QString> ids = d->idsText())
        suffix = tripIdCard(*ids, d->showsHistory() ? std::function<void()>([d] { d->onHistoryTap(); }) : std::function<void()>(),
                            vw::tr(QStringLiteral("History"), QStringLiteral("История")), QStringLiteral("vm.tripTicket.history"));
    return tripClosingDialog(
        {.title = d->title(), .children = {body}, .actions = actions, .buildVersionShow = true, .titleSuffix = suffix},
        d->onClosed);
}

// Shows the dialog and finishes when its window is closed. The shared pointer is taken by value,
// so the coroutine's own copy keeps the object alive across the wait and its result can still be
// read afterwards.
QCoro::Task<bool> WidgetTicketDialogs::ticketDialog(std::shared_ptr<TripTicketDialog> dialog)
{
    vw::AppDialog *shown = buildTripTicketDialog(dialog);
    co_await shown->show(m_over);
    // Runs after any way of closing, including a finished save, so cancel must leave a result that
    // is already set as it is. A dialog that ends with no result counts as false.
    dialog->cancel();
    co_return dialog->result().value_or(false);
}

} // namespace vm
