/*
 * Builds the widgets for a trip's container groups: the section with the two tables, the dialog
 * that edits one list and the read-only card of a group. TripConGroupSection subscribes to
 * TripConGroupLists and turns its rows into table rows, while refresh() sets titles, buttons and
 * warnings from the current state. The edit dialog passes each input to TripConGroupEdit with the
 * row's index and builds its rows anew when layout changes. WidgetConGroupDialogs shows both
 * dialogs and waits until they close.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_views.h"

#include "domain/store/wp_store/wp_store.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/boxes/trip_view_parts.h"
#include "ui/router/page_life.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/model_variant.h"
#include "ui/widget/record_error_panel.h"
#include "ui/widget/styled_label.h"
#include "utils/date_format.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/divider.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vm {

namespace {

// A row's frame: red when the row is flagged deleted, struck through then.
class ConGroupRowFrame final : public QWidget {
public:
    explicit ConGroupRowFrame(bool deleted) : m_deleted(deleted) { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor border = m_deleted ? QColor(Qt::red) : vw::theme().outlineColor();
        p.setPen(QPen(border, 2));
        // The outline is 2 wide and centred on its path, so the path is drawn 1 inside the edge: a
        // frame 100 wide gets it from 1 to 99, and the stroke isn't clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        if (m_deleted) {
            p.setPen(QPen(QColor(Qt::red), 3));
            // Qt paints a parent before its children, so this line lies beneath the row's
            // controls.
            p.drawLine(QPointF(4, height() / 2.0), QPointF(width() - 4, height() / 2.0));
        }
    }

private:
    bool m_deleted;
};

// The material's name is left out when the session doesn't know it, and the whole text is empty
// without a lot.
QString conGroupLotSub(const std::optional<HarvLotModel> &lot, WpStore &session)
{
    if (!lot)
        return {};
    QString text = QString::number(lot->number) + u" от " + kDateFormatter.format(lot->harvDate);
    if (const auto m = findById(session.materialList.value(), lot->materialId))
        text += u", " + m->matname;
    return text;
}

// Makes the widget transparent instead of hiding it, so it keeps its place and the columns of flat
// and other rows stay aligned. The widget takes ownership of the effect.
void conGroupHide(QWidget *w, bool hidden)
{
    auto *effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(hidden ? 0.0 : 1.0);
    w->setGraphicsEffect(effect);
}

// Builds one row from the present state of the edit. The handlers keep the index and not the row
// itself, so these widgets are valid only until rows come or go; the layout bump then replaces
// them.
QWidget *conGroupRow(TripConGroupEdit *e, int i, WpStore &session)
{
    const HreestrConGroupModel &g = e->rows()[std::size_t(i)];
    const bool deleted = g.signDel;
    const bool first = e->kind() == TripConGroupEdit::Kind::first;
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("vm.conGroup.row%1").arg(i));
    auto *outer = new QHBoxLayout(line);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new ConGroupRowFrame(deleted);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 6, 8, 6);

    vw::DropdownItems types;
    types.items = variantsOf(session.packageTypeList.value());
    types.label = [](const QVariant &v) { return tripPackageText(modelOf<PackageTypeModel>(v)); };
    types.subtitle = [](const QVariant &v) -> std::optional<QString> { return tripPackageSubText(modelOf<PackageTypeModel>(v)); };
    // Options are matched by id, so the chosen type is found even if other details of the two
    // copies differ.
    types.equals = sameId<PackageTypeModel>;
    auto *type = new vw::AppDropdownContent(
        vw::tr(QStringLiteral("Container type"), QStringLiteral("Тип тары")), {.items = std::move(types),
                                     .value = variantOf(findById(session.packageTypeList.value(), g.typeId)),
                                     .onChanged = [e, i](const QVariant &v) { e->onPackageTypeChanged(modelOf<PackageTypeModel>(v), i); },
                                     .enabled = !deleted,
                                     .required = true});
    row->addWidget(type, 2);
    auto *count = new vw::AppTextFieldContent(
        vw::tr(QStringLiteral("Amount"), QStringLiteral("Количество")), {.initialValue = g.count >= 1 ? QString::number(g.count) : QString(),
                                       .inputFormatters = tripListChars(&tripListAsciiDigit, 4),
                                       .onChanged = [e, i](const QString &t) { e->onCountChanged(t, i); },
                                       .readOnly = deleted});
    count->setFixedWidth(100);
    row->addWidget(count);
    if (first) {
        const bool flat = e->flatRow(i);
        // A copy is kept here because the iterator below points into it and is still used when the
        // field choices are filtered.
        const std::map<int, TripSubdivision> subs = e->rowSubdivisions();
        const auto sub = subs.find(i);
        vw::DropdownItems subItems;
        for (const TripSubdivision &s : e->subdivisionList())
            subItems.items.push_back(QVariant::fromValue(s));
        subItems.label = [](const QVariant &v) {
            const auto s = modelOf<TripSubdivision>(v);
            return s ? s->name : QString();
        };
        // Not marked as required: the subdivision merely narrows the choice of fields, and
        // validate() doesn't ask for it.
        auto *subdivision = new vw::AppDropdownContent(
            vw::tr(QStringLiteral("Subdivision"), QStringLiteral("Подразделение")),
            {.items = std::move(subItems),
             .value = sub == subs.end() ? QVariant() : QVariant::fromValue(sub->second),
             .onChanged = [e, i](const QVariant &v) { e->onSubdivisionChanged(modelOf<TripSubdivision>(v), i); },
             .enabled = !deleted,
             .showClearButton = true});
        row->addWidget(subdivision, 2);
        vw::DropdownItems fields;
        for (const HarvPlanModel &p : e->fieldList())
            if (sub == subs.end() || p.deptId == sub->second.id)
                fields.items.push_back(QVariant::fromValue(p));
        fields.label = [](const QVariant &v) {
            const auto p = modelOf<HarvPlanModel>(v);
            if (!p)
                return QString();
            // Field 12 of the subdivision North reads "12 (North)".
            return p->deptName ? p->fieldNum + u" (" + *p->deptName + u')' : p->fieldNum;
        };
        // Two empty values are equal, and otherwise the field id decides. That is enough because
        // fieldList() holds one plan per field.
        fields.equals = [](const QVariant &a, const QVariant &b) {
            const auto x = modelOf<HarvPlanModel>(a);
            const auto y = modelOf<HarvPlanModel>(b);
            return x.has_value() == y.has_value() && (!x || x->fieldId == y->fieldId);
        };
        std::optional<HarvPlanModel> chosenField;
        if (g.fieldId)
            chosenField = findFirst(e->fieldList(), [&](const HarvPlanModel &p) { return p.fieldId == *g.fieldId; });
        auto *field = new vw::AppDropdownContent(
            vw::tr(QStringLiteral("Field"), QStringLiteral("Поле")), {.items = std::move(fields),
                                     .value = variantOf(chosenField),
                                     .onChanged = [e, i](const QVariant &v) { e->onFieldChanged(modelOf<HarvPlanModel>(v), i); },
                                     .enabled = !deleted,
                                     .required = true});
        row->addWidget(field, 3);
        vw::DropdownItems lots;
        // Cells depend on the field: without one there is nothing to choose from, and the dropdown
        // below is disabled as well.
        if (g.fieldId) {
            for (const HarvLotModel &l : session.harvLotList.value())
                if (l.fieldId == *g.fieldId)
                    lots.items.push_back(QVariant::fromValue(l));
        }
        lots.label = [](const QVariant &v) {
            const auto l = modelOf<HarvLotModel>(v);
            return l ? l->description.value_or(QString()) : QString();
        };
        // The subtitle function is called after this one has returned, so it keeps a pointer to
        // the store, which must outlive the row's widgets.
        WpStore *s = &session;
        lots.subtitle = [s](const QVariant &v) -> std::optional<QString> { return conGroupLotSub(modelOf<HarvLotModel>(v), *s); };
        lots.equals = sameId<HarvLotModel>;
        auto *cell = new vw::AppDropdownContent(
            vw::tr(QStringLiteral("Cell"), QStringLiteral("Клетка")), {.items = std::move(lots),
                                       .value = variantOf(findById(session.harvLotList.value(), g.harvLotId)),
                                       .onChanged = [e, i](const QVariant &v) { e->onHarvLotChanged(modelOf<HarvLotModel>(v), i); },
                                       .enabled = g.fieldId.has_value() && !deleted,
                                       .required = true});
        row->addWidget(cell, 2);
        // A row whose package type has no height needs neither field nor cell, so the three
        // dropdowns become invisible but still take up their width.
        for (QWidget *w : {static_cast<QWidget *>(subdivision), static_cast<QWidget *>(field), static_cast<QWidget *>(cell)})
            conGroupHide(w, flat);
    }
    outer->addWidget(frame, 1);
    std::optional<vw::TextStyle> actionStyle;
    if (!deleted)
        actionStyle = vw::theme().theme().labelLarge.withColor(QColor(Qt::red));
    // One button serves both ways. It keeps the deleted state it was built with, which stays right
    // because onRemove() and onCancelDelete() both bump layout and so replace the row.
    auto *action = new vw::AppButton({.onPressed = [e, i, deleted] { deleted ? e->onCancelDelete(i) : e->onRemove(i); },
                                      .isMaxDence = true,
                                      .prefixIcon = deleted ? vw::Icon::Refresh : vw::Icon::Delete,
                                      .textStyle = actionStyle,
                                      .textButton = true});
    action->setObjectName(QStringLiteral("vm.conGroup.action%1").arg(i));
    outer->addWidget(action);
    return line;
}

// Joins the parts of each line and puts a break between lines. The texts are escaped because the
// result is shown as HTML; for a missing amount, "Amount" is plain and "NOT FILLED!" red.
QString conGroupTooltip(const std::vector<TripTooltipRow> &rows)
{
    QStringList lines;
    for (const TripTooltipRow &row : rows) {
        QString line;
        for (const TripTooltipPart &p : row)
            line += p.type == 1 ? u"<span style=\"color:#d32f2f\">" + p.text.toHtmlEscaped() + u"</span>" : p.text.toHtmlEscaped();
        lines << line;
    }
    return lines.join(u"<br/>");
}

// Turns display rows into table rows. The result keeps a pointer to the lists object, which must
// therefore outlive the table's rows.
std::vector<vw::TableRow> conGroupTableRows(TripConGroupLists &lists, const std::vector<TripConGroupRow> &rows, bool first)
{
    std::vector<vw::TableRow> out;
    for (const TripConGroupRow &r : rows) {
        vw::TableRow row;
        for (int i = 0; i < r.cells.size(); ++i) {
            // The count is last in both lists, as the fourth cell or the second, and carries its
            // number beside the text, while the other cells are plain labels.
            if (i == r.cells.size() - 1)
                row.elements.push_back({r.group.count, r.cells[i]});
            else
                row.elements.push_back(vw::TableCell::label(r.cells[i]));
        }
        if (first) {
            // The cell's widget is made by a function called later, so the weight is copied into
            // it. Its whole part is bold and its fraction plain; the text beside it is empty when
            // there is no weight.
            const std::optional<TripWeightCell> netto = r.netto;
            row.elements.push_back({vw::CellControl([netto]() -> QWidget * {
                                        auto *label = new QLabel;
                                        label->setTextFormat(Qt::RichText);
                                        if (netto)
                                            label->setText(u"<b>" + netto->whole + u"</b>" + netto->fraction);
                                        return label;
                                    }),
                                    netto ? netto->text() : QString()});
        }
        row.warning = r.warning;
        row.deleted = r.deleted;
        row.index = r.index;
        if (r.deleted)
            row.backgroundColor = kTripListDeletedRowColor;
        TripConGroupLists *l = &lists;
        // Copied for the tap handler, since the list of rows is replaced on each reload while a
        // handler may still be in use.
        const HreestrConGroupModel group = r.group;
        // onRowTap() is a coroutine, so it is handed to the page's life to run rather than being
        // called and dropped.
        row.onRowTap = [l, group] { l->life().spawn(l->onRowTap(group)); };
        out.push_back(std::move(row));
    }
    return out;
}

// From this window width the list buttons stand in the cards' title lines;
// from the second the second list's button shows its label there too.
constexpr int kConGroupWideWindow = 1330;
constexpr int kConGroupWideLabel = 1854;

// The amber of the administrator's "Отменить удаление".
const QColor kConCardWithdrawColor = QColor(0xFF, 0xA0, 0x00);

// One section of the card as rich text: captions grey, values in the value
// style, red where what they come from is missing.
QString conCardSectionHtml(const ConGroupCardSection &section)
{
    // The colours are written into the text itself, so it has to be made again after a theme
    // change; conCardText() sees to that.
    const vw::AppThemeI &theme = vw::NorvTheme::instance().data();
    const QString grey = theme.greyTextColor().name();
    const QString bad = theme.badColor().name();
    // A title style may have no colour of its own, and the theme's general text colour is used
    // then.
    const QString plain = theme.theme().titleMedium.color.isValid() ? theme.theme().titleMedium.color.name()
                                                                    : theme.theme().onSurface.name();
    QStringList lines;
    for (const ConGroupCardLine &line : section) {
        QString html = u"<span style=\"color:" + grey + u"\">" + line.title.toHtmlEscaped() + u"</span>";
        for (const ConGroupCardValue &v : line.values) {
            html += u"&nbsp; ";
            if (!v.label.isEmpty())
                html += u"<span style=\"color:" + grey + u"\">" + v.label.toHtmlEscaped() + u"</span>";
            // Captions, labels and values are escaped, so a record's text with angle brackets
            // appears as written and can't alter the markup.
            html += u"<span style=\"color:" + (v.missing ? bad : plain) + u"\">" + v.value.toHtmlEscaped() + u"</span>";
        }
        lines << html;
    }
    return lines.join(u"<br/>");
}

// Takes a function instead of finished text, so the section can be worded and coloured again when
// the theme or the language changes. Whatever the function captures must live as long as the
// label.
QLabel *conCardText(std::function<QString()> html, const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    vw::followThemeAndLanguage(label, [label, html = std::move(html)] {
        label->setFont(vw::NorvTheme::instance().data().theme().titleMedium.font());
        label->setText(html());
    });
    return label;
}

} // namespace

// The subscriptions are made after both cards exist, because their callbacks reach the
// controllers, titles and buttons created here.
TripConGroupSection::TripConGroupSection(TripConGroupLists &lists, Services &services, QWidget *parent)
    : QWidget(parent), m_lists(lists), m_first(std::make_unique<vw::AppTableController>()),
      m_last(std::make_unique<vw::AppTableController>())
{
    setObjectName(QStringLiteral("vm.tripConGroups"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_title = styledLabel(QString(), valueStyle);
    TripConGroupLists *l = &lists;
    // Builds the card of one list and hands its title, button and slots back through the reference
    // parameters. The button starts in the title line, and refresh() moves it when the window is
    // narrow.
    const auto card = [&](TripConGroupEdit::Kind kind, std::vector<vw::TableColumn> columns, vw::AppTableController *c,
                          QLabel *&title, vw::AppButton *&action, CardSlots &slots) {
        const TripSectionHead head = tripSectionHead();
        title = head.title;
        action = new vw::AppButton({.onPressed = [l, kind] { l->life().spawn(l->onActionTap(kind)); },
                                    .isMaxDence = true,
                                    .prefixIcon = vw::Icon::Edit,
                                    .textButton = true});
        action->setObjectName(kind == TripConGroupEdit::Kind::first ? QStringLiteral("vm.tripConGroups.firstAction")
                                                                    : QStringLiteral("vm.tripConGroups.lastAction"));
        head.row->addWidget(action);
        slots.head = head.row;
        slots.above = new QWidget;
        slots.above->setObjectName(kind == TripConGroupEdit::Kind::first ? QStringLiteral("vm.tripConGroups.firstAbove")
                                                                         : QStringLiteral("vm.tripConGroups.lastAbove"));
        // This strip above the table is the button's place in a narrow window; the stretch pushes
        // the button to the far end of the line.
        slots.aboveRow = new QHBoxLayout(slots.above);
        slots.aboveRow->setContentsMargins(8, 0, 8, 0);
        slots.aboveRow->addStretch(1);
        // The table works on the controller passed in. The section owns that controller and later
        // sets the rows through it.
        vw::AppTableSetup setup = appTableSub(services, std::move(columns), c, {.expanded = true});
        // In a narrow window the table scrolls sideways rather than cutting its cells.
        setup.horizontalScroll = true;
        auto *table = new vw::AppTable(std::move(setup));
        return new vw::AppCard({.children = {head.widget, slots.above, table}, .spacing = QMargins(4, 4, 4, 4)});
    };
    // The columns must follow the cells from rowOf(): field, cell, variety and count, then the net
    // weight that conGroupTableRows() adds for this list.
    m_firstCard = card(TripConGroupEdit::Kind::first,
                       {vw::TableColumn::expanded({.flex = 3, .label = vw::tr(QStringLiteral("Field"), QStringLiteral("Поле")), .minWidth = 70}),
                        vw::TableColumn::expanded({.flex = 3, .label = vw::tr(QStringLiteral("Cell"), QStringLiteral("Клетка")), .minWidth = 140}),
                        vw::TableColumn::expanded({.flex = 3, .label = vw::tr(QStringLiteral("Variety"), QStringLiteral("Сорт")), .minWidth = 110}),
                        vw::TableColumn::expanded({.flex = 1, .label = vw::tr(QStringLiteral("Quantity"), QStringLiteral("Количество")), .minWidth = 90}),
                        vw::TableColumn::expanded({.flex = 2, .label = vw::tr(QStringLiteral("Net"), QStringLiteral("Нетто")), .minWidth = 110})},
                       m_first.get(), m_firstTitle, m_firstAction, m_firstSlots);
    // Two columns for the two cells of a row without a field; this list has no net weight.
    auto *lastCard = card(TripConGroupEdit::Kind::last,
                          {vw::TableColumn::expanded({.flex = 3, .label = vw::tr(QStringLiteral("Type"), QStringLiteral("Тип")), .minWidth = 110}),
                           vw::TableColumn::expanded({.flex = 1, .label = vw::tr(QStringLiteral("Quantity"), QStringLiteral("Количество")), .minWidth = 90})},
                          m_last.get(), m_lastTitle, m_lastAction, m_lastSlots);
    auto *both = new QWidget;
    auto *bothRow = new QHBoxLayout(both);
    bothRow->setContentsMargins(0, 0, 0, 0);
    // The second list's two columns keep their room; the first list's wide
    // table takes what is left and scrolls sideways when that is too little.
    bothRow->addWidget(m_firstCard, 1);
    bothRow->addWidget(lastCard, 0);
    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(8, 4, 8, 4);
    headRow->addWidget(m_title);
    m_card = new vw::AppCard({.children = {head, both}, .spacing = QMargins(4, 4, 4, 4)});
    outer->addWidget(m_card);
    m_subscriptions.push_back(lists.firstRows.subscribe([this](const std::vector<TripConGroupRow> &rows) {
        m_first->setRows(conGroupTableRows(m_lists, rows, true));
        refresh();
    }));
    m_subscriptions.push_back(lists.lastRows.subscribe([this](const std::vector<TripConGroupRow> &rows) {
        m_last->setRows(conGroupTableRows(m_lists, rows, false));
        refresh();
    }));
    m_subscriptions.push_back(lists.conGroupWeight.subscribe([this](const std::optional<double> &) { refresh(); }));
    m_subscriptions.push_back(lists.isConGroupsEdit.subscribe([this](bool) { refresh(); }));
    // The lists may have been loaded before this section was created, so the tables are filled
    // once here from what they hold now.
    m_first->setRows(conGroupTableRows(m_lists, lists.firstRows(), true));
    m_last->setRows(conGroupTableRows(m_lists, lists.lastRows(), false));
    refresh();
}

// Ends the subscriptions first, so no change can reach a callback while the controllers and labels
// it uses are being destroyed.
TripConGroupSection::~TripConGroupSection() { m_subscriptions.clear(); }

// The buttons' places and labels depend on the window's width, so they are worked out again on
// each resize.
void TripConGroupSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

// Sets everything from the current state and keeps none of its own, so it can be called any number
// of times and in any order with the row updates.
void TripConGroupSection::refresh()
{
    QString title = vw::tr(QStringLiteral("Weighings"), QStringLiteral("Взвешивания"));
    // The weight is shown without decimals, so 8000.4 reads 8000; the bracket is left out when
    // there is no weight.
    if (const std::optional<double> w = m_lists.conGroupWeight())
        title += u" (" + vw::tr(QStringLiteral("Empty machine weight"), QStringLiteral("Вес пустой машины")) + u": " + QString::number(*w, 'f', 0) + u')';
    m_title->setText(title);
    m_firstTitle->setText(vw::tr(QStringLiteral("First weigh-in"), QStringLiteral("Первое взвешивание")) + u" (" + QString::number(m_lists.firstRows().size()) + u')');
    m_lastTitle->setText(vw::tr(QStringLiteral("Second weigh-in"), QStringLiteral("Второе взвешивание")) + u" (" + QString::number(m_lists.lastRows().size()) + u')');
    const bool editable = m_lists.editable();
    const bool readonly = m_lists.context().isReadonly();
    // The limits are for the whole window, not for this section, which may be narrower.
    const int windowWidth = window()->width();
    const bool wide = windowWidth >= kConGroupWideWindow;
    // Puts a button where the window's width wants it. At 1200 both stand above their tables with
    // labels, at 1500 both are in the title lines and the second shows just its icon, and at 1900
    // both have labels there.
    const auto place = [&](vw::AppButton *action, CardSlots &slots, bool empty, bool withLabel) {
        const QString label = empty ? vw::tr(QStringLiteral("Add"), QStringLiteral("Заполнить"))
                                    : vw::tr(QStringLiteral("Edit"), QStringLiteral("Редактировать"));
        action->setLabel(withLabel ? label : QString());
        // A button without a label names itself in the tooltip instead, so its purpose can still
        // be found.
        action->setToolTip(withLabel ? QString() : label);
        action->setActionEnabled(editable);
        QHBoxLayout *target = wide ? slots.head : slots.aboveRow;
        // Adding the button to the other layout takes it out of its former one. The test avoids
        // adding it again on every refresh.
        if (target->indexOf(action) < 0)
            target->addWidget(action);
        QSizePolicy policy = action->sizePolicy();
        // In the title line a hidden button keeps its room, so the line doesn't jump when the edit
        // mode starts or ends. A read-only page never shows the button and reserves nothing.
        policy.setRetainSizeWhenHidden(wide && !readonly);
        action->setSizePolicy(policy);
        action->setVisible(!readonly && editable);
        slots.above->setVisible(!wide && !readonly && editable);
    };
    place(m_firstAction, m_firstSlots, m_lists.firstRows().empty(), true);
    // The second list's button names itself only where the window leaves the room.
    place(m_lastAction, m_lastSlots, m_lists.lastRows().empty(), !wide || windowWidth >= kConGroupWideLabel);
    // An empty first list is marked on the outer card and on its own, but only while the user may
    // fill it.
    const bool attention = editable && m_lists.firstRows().empty();
    m_card->setWarning(attention);
    m_firstCard->setWarning(attention);
}

// The handlers here hold the bare pointer, so the edit must live as long as the widgets; the
// holder on the dialog's body is given the shared pointer and the subscriptions for that.
vw::AppDialog *buildTripConGroupEditDialog(std::shared_ptr<TripConGroupEdit> edit, WpStore &session)
{
    TripConGroupEdit *e = edit.get();
    auto *body = new QWidget;
    // A row of the first list has three more dropdowns, so its dialog needs far more width.
    body->setMinimumWidth(e->kind() == TripConGroupEdit::Kind::first ? 1200 : 520);
    auto *holder = new TripListHolder<TripConGroupEdit>(edit, body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *rowsBox = new QWidget;
    auto *rows = new QVBoxLayout(rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    column->addWidget(rowsBox);
    WpStore *s = &session;
    const auto rebuild = [e, rows, s] {
        while (QLayoutItem *item = rows->takeAt(0)) {
            // A rebuild is often started by a control inside the row being replaced, such as its
            // type dropdown. Deleting that control at once would destroy it while its handler
            // still runs, so deletion waits for the event loop.
            if (QWidget *w = item->widget())
                w->deleteLater();
            // takeAt() passes the layout item to the caller, and deleting the item doesn't delete
            // its widget.
            delete item;
        }
        for (int i = 0; i < int(e->rows().size()); ++i)
            rows->addWidget(conGroupRow(e, i, *s));
    };
    // start() has already run when the dialog is built, so its layout bump came too early for the
    // subscription below and the first rows are built by hand.
    rebuild();
    holder->subscriptions.push_back(e->layout.subscribe([rebuild](int) { rebuild(); }));
    auto *add = new vw::AppButton(
        {.onPressed = [e] { e->onAdd(); }, .mainAxisSize = vw::MainAxisSize::Max, .prefixIcon = vw::Icon::Add});
    add->setObjectName(QStringLiteral("vm.conGroup.add"));
    column->addWidget(add);

    auto *cancel = new vw::AppButton(AppButtonTr::cancel([e] { e->cancel(); }));
    cancel->setObjectName(QStringLiteral("vm.conGroup.cancel"));
    auto *save = new vw::AppButton(AppButtonTr::save(e->saveEnabled(), [e] { e->onSaveTap(); }));
    save->setObjectName(QStringLiteral("vm.conGroup.save"));
    holder->subscriptions.push_back(e->saveEnabled.subscribe([save](bool on) { save->setActionEnabled(on); }));
    holder->subscriptions.push_back(e->tooltipRows.subscribe(
        [save](const std::vector<TripTooltipRow> &r) { save->setToolTip(conGroupTooltip(r)); }));
    // The tooltip also has a value from start(), which the subscription would show only after the
    // next change.
    save->setToolTip(conGroupTooltip(e->tooltipRows()));
    return tripClosingDialog({.title = e->title(), .children = {body}, .actions = {cancel, save}, .buildVersionShow = true},
                             e->onClosed);
}

// Builds the card once from the state that start() left. Only the error panel follows later
// changes, through its own subscription.
vw::AppDialog *buildOpenConGroupDialog(std::shared_ptr<OpenConGroupDialog> card)
{
    OpenConGroupDialog *d = card.get();
    auto *body = new QWidget;
    body->setMinimumWidth(440);
    body->setMaximumWidth(640);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The dialog's title bar holds one line: the list's name, the title's
    // second line, stands first in the body.
    const QStringList titleLines = d->title().split(QStringLiteral("\r\n"));
    // A title of two lines is split: the first goes to the title bar, and whatever follows is
    // joined with spaces and set here.
    if (titleLines.size() > 1) {
        auto *list = styledLabel(titleLines.mid(1).join(u' '), valueStyle, true);
        list->setObjectName(QStringLiteral("vm.conGroupCard.list"));
        column->addWidget(list);
    }
    // The panel's functions use the bare pointer, so the panel is also given the shared one as its
    // owner.
    auto *panel = new RecordErrorPanel({.objectName = QStringLiteral("vm.conGroupCard.errors"),
                                        .withdrawName = QStringLiteral("vm.conGroupCard.withdraw"),
                                        .lines =
                                            [d] {
                                                std::vector<RecordErrorLine> out;
                                                for (const ConGroupErrorLine &l : d->errorLines())
                                                    out.push_back({l.text, l.withdrawButton});
                                                return out;
                                            },
                                        .withdrawn = [d] { return d->isModDeleteCleared(); },
                                        .withdrawColor = kConCardWithdrawColor,
                                        .withdrawText = vw::tr(QStringLiteral("Cancel deletion"), QStringLiteral("Отменить удаление")),
                                        .onWithdraw = [d] { d->adminClearModDel(); },
                                        .owner = card});
    // The panel keeps the subscription, so a withdrawal of the deletion is shown without building
    // the card again.
    panel->keep(d->isModDeleteCleared.subscribe([panel](bool done) { panel->setWithdrawn(done); }));
    panel->rebuild();
    column->addWidget(panel);
    const std::vector<ConGroupCardSection> sections = d->sections();
    if (!d->group()) {
        auto *none = styledLabel(vw::tr(QStringLiteral("NO DATA"), QStringLiteral("НЕТ ДАННЫХ")),
                                 [](const vw::AppThemeI &t) { return t.theme().titleMedium.withColor(t.badColor()); }, true);
        none->setObjectName(QStringLiteral("vm.conGroupCard.none"));
        column->addWidget(none);
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Each label needs its own copy: its text is made again on theme changes, long after the
        // local list of sections is gone.
        const ConGroupCardSection section = sections[i];
        column->addWidget(conCardText([section] { return conCardSectionHtml(section); },
                                      QStringLiteral("vm.conGroupCard.section%1").arg(i)));
        column->addWidget(vw::makeDivider());
    }
    auto *cancel = new vw::AppButton(AppButtonTr::cancel([d] { d->cancel(); }));
    cancel->setObjectName(QStringLiteral("vm.conGroupCard.cancel"));
    QWidget *suffix = nullptr;
    // The id card appears only if there are ids to show. An empty function takes the place of the
    // history handler when the history isn't offered.
    if (const std::optional<QString> ids = d->idsText())
        suffix = tripIdCard(*ids, d->showsHistory() ? std::function<void()>([d] { d->onHistoryTap(); }) : std::function<void()>(),
                            vw::tr(QStringLiteral("History"), QStringLiteral("История")),
                            QStringLiteral("vm.conGroupCard.history"));
    auto *shown = new vw::AppDialog(
        {.title = titleLines.value(0), .children = {body}, .actions = {cancel}, .buildVersionShow = true, .titleSuffix = suffix});
    // The card can outlive its dialog, and groupDialog() cancels it after the dialog has closed.
    // The guarded pointer is null once the dialog is destroyed, so a late onClosed does nothing.
    QPointer<vw::AppDialog> slot(shown);
    d->onClosed = [slot] {
        if (slot)
            slot->close(QVariant(false));
    };
    return shown;
}

QCoro::Task<> WidgetConGroupDialogs::groupDialog(std::shared_ptr<OpenConGroupDialog> card)
{
    vw::AppDialog *shown = buildOpenConGroupDialog(card);
    co_await shown->show(m_over);
    // The dialog can also be closed without the cancel button, so the card is told here in either
    // case.
    card->cancel();
}

QCoro::Task<bool> WidgetConGroupDialogs::editDialog(std::shared_ptr<TripConGroupEdit> edit)
{
    vw::AppDialog *shown = buildTripConGroupEditDialog(edit, m_session);
    co_await shown->show(m_over);
    // Settles the result when the dialog was closed without a button. After a save or a cancel the
    // result is already set and finish() returns at once, so a saved edit still gives true.
    edit->cancel();
    co_return edit->result().value_or(false);
}

} // namespace vm
