/*
 * Shows the form of an outcome task and rebuilds it from the controller's observable values. The
 * constructor makes a lasting frame and subscribes to those values; a change schedules one
 * rebuild, which replaces the action buttons and the whole form. User input goes the other way,
 * through callbacks into the controller, and comes back as changed values. The widget pointers and
 * caption maps kept by the page belong to the current form only. The registration at the end ties
 * controller, view and route together.
 */
#include "ui/page/docs_concrete_outcome_task/outcome_task_page.h"

#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/docs_concrete_outcome_task/outcome_task_page_controller.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/model_variant.h"
#include "ui/widget/styled_label.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/input_formatters.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace vm {

namespace {

using namespace vw;

// Runs of white space become one blank; at most `maxLength` characters.
class OutcomeTaskSpacesFormatter final : public TextInputFormatter {
public:
    explicit OutcomeTaskSpacesFormatter(int maxLength) : m_maxLength(maxLength) {}
    // Works on the whole new text, so pasted tabs and line breaks are collapsed too: "a", two
    // blanks, a tab and "b" become "a b". A run at the start or end also leaves one blank.
    EditingValue formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue) override
    {
        QString text;
        for (QChar c : newValue.text) {
            if (c.isSpace()) {
                // Looks at the text built so far, not at the input, so a run of mixed white space
                // still adds a single blank.
                if (!text.endsWith(QLatin1Char(' ')))
                    text += QLatin1Char(' ');
            } else {
                text += c;
            }
        }
        // The length is measured after collapsing: 82 characters that include three blanks in a
        // row shrink to 80 and pass a limit of 80. A text still too long is not cut; the whole
        // edit is dropped and the old value stays.
        if (text.size() > m_maxLength)
            return oldValue;
        // The caret goes to the end after an accepted edit, even one made in the middle of the
        // text.
        return EditingValue::caretAtEnd(text);
    }

private:
    int m_maxLength;
};

// Adapts a typed list to the dropdown's QVariant interface. `list` is called once, right here, so
// the items are a snapshot that only a rebuild refreshes. The label and subtitle functions are
// copied into the lambdas because the dropdown calls them after this function has returned.
template <typename Model>
DropdownItems outcomeTaskItems(std::function<std::vector<Model>()> list, std::function<QString(const Model &)> label,
                               std::function<std::optional<QString>(const Model &)> subtitle = {})
{
    DropdownItems items;
    items.items = variantsOf(list());
    items.label = [label](const QVariant &v) {
        const auto m = modelOf<Model>(v);
        // A variant that holds no such model, as when nothing is chosen, gives an empty label.
        return m ? label(*m) : QString();
    };
    // Without a subtitle function the member stays unset, rather than being a function that
    // returns nothing.
    if (subtitle)
        items.subtitle = [subtitle](const QVariant &v) -> std::optional<QString> {
            const auto m = modelOf<Model>(v);
            return m ? subtitle(*m) : std::nullopt;
        };
    items.equals = sameId<Model>;
    return items;
}

// Joins name and address with one blank; a point without a name gives the address with a leading
// blank.
QString outcomeTaskCargoLine(const CargoPointModel &p)
{
    return p.name.value_or(QString()) + QLatin1Char(' ') + p.address;
}

} // namespace

// Builds the parts that last as long as the page: the action row, the body and the modal frame
// around them. Later rebuilds only swap the contents of m_actions and m_body. The controller is
// kept by reference and must outlive the page.
DocsConcreteOutcomeTaskPage::DocsConcreteOutcomeTaskPage(DocsConcreteOutcomeTaskPageController &controller,
                                                         Services &services, std::function<void()> close,
                                                         QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    setObjectName(QStringLiteral("DocsConcreteOutcomeTaskPage"));
    auto *actions = new QWidget;
    m_actions = new QHBoxLayout(actions);
    m_actions->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(8, 8, 8, 8);
    // Sits in m_body beside m_content, not inside it, so rebuildNow() leaves it in place above the
    // form.
    m_body->addWidget(sendFailurePanel(controller.sendError, m_subscriptions));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModalWrapper({.title = QStringLiteral("Распоряжение на отгрузку"),
                                        .child = body,
                                        .scrollable = true,
                                        .actions = {actions},
                                        .closeRoute = std::move(close),
                                        .services = &services}));
    DocsConcreteOutcomeTaskPageController *c = &controller;
    // One generic handler serves the observables whatever their value type, and it ignores the
    // value because the rebuild reads the controller afresh. declarationText is not subscribed: a
    // change to it alone would otherwise replace the field the user is typing in.
    const auto later = [this](const auto &) { scheduleRebuild(); };
    m_subscriptions.push_back(c->isLoading.subscribe(later));
    m_subscriptions.push_back(c->isAdminEdit.subscribe(later));
    m_subscriptions.push_back(c->saveButtonTooltipRows.subscribe(later));
    m_subscriptions.push_back(c->saveEnabled.subscribe(later));
    m_subscriptions.push_back(c->docDateText.subscribe(later));
    m_subscriptions.push_back(c->signFromZskRecipient.subscribe(later));
    m_subscriptions.push_back(c->signIncome.subscribe(later));
    m_subscriptions.push_back(c->signProdOrder.subscribe(later));
    m_subscriptions.push_back(c->material.subscribe(later));
    m_subscriptions.push_back(c->materialList.subscribe(later));
    m_subscriptions.push_back(c->partyFond.subscribe(later));
    m_subscriptions.push_back(c->partyAgn.subscribe(later));
    m_subscriptions.push_back(c->prodOrder.subscribe(later));
    m_subscriptions.push_back(c->prodOrderList.subscribe(later));
    m_subscriptions.push_back(c->agnTo.subscribe(later));
    m_subscriptions.push_back(c->zskRecipient.subscribe(later));
    m_subscriptions.push_back(c->zskRecipientList.subscribe(later));
    m_subscriptions.push_back(c->faceacc.subscribe(later));
    m_subscriptions.push_back(c->faceaccList.subscribe(later));
    m_subscriptions.push_back(c->payer.subscribe(later));
    m_subscriptions.push_back(c->cargoPointFrom.subscribe(later));
    m_subscriptions.push_back(c->cargoPointTo.subscribe(later));
    m_subscriptions.push_back(c->cargoPointToList.subscribe(later));
    // The first build is direct, so the page has its form and buttons when the constructor
    // returns, without waiting for the event loop.
    rebuildNow();
}

// Finds a dropdown of the current form by its exact caption. Returns null for an unknown caption
// and while the page is loading; a pointer obtained here must not be kept across a rebuild.
AppDropdown *DocsConcreteOutcomeTaskPage::dropdown(const QString &caption) const
{
    const auto it = m_dropdowns.find(caption);
    return it == m_dropdowns.end() ? nullptr : it->second;
}

// Same rules as dropdown(): null when absent, and valid only until the next rebuild.
AppTickBox *DocsConcreteOutcomeTaskPage::tickBox(const QString &caption) const
{
    const auto it = m_ticks.find(caption);
    return it == m_ticks.end() ? nullptr : it->second;
}

// Merges changes into one rebuild: if a choice alters the material, the payer and the save state
// in one go, the first call starts the timer and the other two return at once.
void DocsConcreteOutcomeTaskPage::scheduleRebuild()
{
    // A choice rebuilds the page after the dropdown that made it has finished.
    if (m_pending)
        return;
    m_pending = true;
    QPointer<DocsConcreteOutcomeTaskPage> self(this);
    // The zero timer fires when control is back in the event loop. The flag is checked again there
    // because a direct rebuildNow() may have done the work already.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_pending)
            self->rebuildNow();
    });
}

void DocsConcreteOutcomeTaskPage::rebuildNow()
{
    // Cleared before building, so that a change arriving during the build can schedule another
    // one.
    m_pending = false;
    buildActions();
    if (m_content) {
        m_body->removeWidget(m_content);
        // The old form is hidden at once, since deleteLater() destroys it only later and it would
        // otherwise stay visible beside the new one. Deferred deletion also spares a widget whose
        // handler may still be running.
        m_content->hide();
        m_content->deleteLater();
    }
    // The pointer refers to a layout of the old form. It is reset here because buildForm() sets it
    // only when there are columns, which is not so while loading.
    m_columns = nullptr;
    m_content = buildForm();
    m_body->addWidget(m_content);
    // New columns start side by side, and no resize event need follow a rebuild, so the direction
    // is set here too.
    placeColumns();
}

void DocsConcreteOutcomeTaskPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumns();
}

void DocsConcreteOutcomeTaskPage::placeColumns()
{
    constexpr int kStackBelowWidth = 900;
    // A page 899 wide stacks the columns and one 900 wide puts them side by side. While loading
    // there are no columns and nothing happens.
    if (m_columns)
        m_columns->setDirection(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Empties the action row and fills it from the current state. The row stays empty while loading;
// otherwise the edit and history buttons are decided independently of each other.
void DocsConcreteOutcomeTaskPage::buildActions()
{
    // takeAt() hands over the layout item but leaves its widget with the parent, so both must be
    // disposed of: the item at once, the widget later because its own click may have led here.
    while (QLayoutItem *item = m_actions->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Reset before the loading check, so these never point at the buttons just given up for
    // deletion.
    m_edit = nullptr;
    m_history = nullptr;
    DocsConcreteOutcomeTaskPageController *c = &m_controller;
    if (c->isLoading.value())
        return;
    const QString tooltip =
        status_panel::tooltipHtml(c->saveButtonTooltipRows.value(), DocStatuses::closed, theme().goodColor(), theme().badColor());
    // One button has two roles for a stored document: it first opens the correction, then, once
    // isAdminEdit is set and the row is rebuilt, it saves the changes. A new document has its add
    // button in the form instead.
    if (c->outcomeTaskDoc() && !c->readonly()) {
        const bool editing = c->isAdminEdit.value();
        ButtonSetup setup{.text = editing ? QStringLiteral("Применить изменения") : QStringLiteral("Редактировать документ"),
                          .backgroundColor = theme().warningColor(),
                          .enabled = editing ? c->saveEnabled.value() : c->editAllowed.value(),
                          .tooltipMessage = tooltip};
        if (editing)
            setup.onPressedAsync = [c] { return c->onAdminSavePressed(); };
        else
            setup.onPressed = [c] { c->onAdminEdit(); };
        m_edit = new AppButton(std::move(setup));
        m_edit->setObjectName(QStringLiteral("vm.outcomeTaskEdit"));
        m_actions->addWidget(m_edit);
    }
    // Unlike the edit button, this one does not depend on readonly().
    if (c->isAdmin() && !c->fromChLog()) {
        m_history = new AppButton(ButtonSetup{.onPressed = [c] { c->onHistoryTap(); }, .text = QStringLiteral("История")});
        m_history->setObjectName(QStringLiteral("vm.outcomeTaskHistory"));
        m_actions->addWidget(m_history);
    }
}

// Creates a complete new form from the controller's present values and returns it without placing
// it; rebuildNow() adds it to the body. The enabled states are computed once here, so a changed
// flag takes effect through the next rebuild.
QWidget *DocsConcreteOutcomeTaskPage::buildForm()
{
    // The entries point into the form being replaced, so they are dropped first; the early return
    // below then leaves them empty, not stale.
    m_dropdowns.clear();
    m_ticks.clear();
    m_add = nullptr;
    m_date = nullptr;
    DocsConcreteOutcomeTaskPageController *c = &m_controller;
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    if (c->isLoading.value()) {
        auto *progress = new QProgressBar;
        // A range of 0 to 0 makes Qt show a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(6);
        outer->addWidget(progress);
        outer->addStretch(1);
        return content;
    }
    const bool editable = c->editable();
    const bool isNew = !c->outcomeTaskDoc();
    const bool income = c->signIncome.value();
    const bool prod = c->signProdOrder.value();

    auto *form = new QWidget;
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto *columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columns = columns;
    columns->setSpacing(16);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    formLayout->addLayout(columns);

    auto *flags = new QHBoxLayout;
    // Adds a box with a separate wrapping label and files the box under its caption for tickBox().
    // It captures locals by reference, so it may be used only within this function.
    const auto tick = [&](const QString &caption, bool value, bool enabled, std::function<void(bool)> changed) {
        auto *box = new AppTickBox({.value = value, .enabled = enabled, .onChanged = std::move(changed)});
        m_ticks[caption] = box;
        auto *label = styledLabel(caption, captionStyle);
        label->setWordWrap(true);
        flags->addWidget(box);
        flags->addWidget(label, 1);
    };
    // An external income rules out shipping to a site, so its tick locks this one.
    tick(QStringLiteral("Отгрузка на ЗСК"), c->signFromZskRecipient.value(), !income && editable,
         [c](bool v) { c->onSignFromZskRecipientChanged(v); });
    // Free on a new document. On a stored one it needs a running correction and no shipment from
    // production.
    tick(QStringLiteral("Внешний приход"), income, isNew || (c->isAdminEdit.value() && !prod),
         [c](bool v) { c->onSignIncomeChanged(v); });
    // Can be set only while the document is new; even a correction leaves it locked.
    tick(QStringLiteral("Отгрузка с производства"), prod, isNew, [c](bool v) { c->onSignProdOrderChanged(v); });
    left->addLayout(flags);

    // Puts a captioned dropdown into the given column and files it under the caption, so captions
    // must differ or the later box replaces the earlier in the map. Fields are required unless the
    // call says otherwise.
    const auto drop = [&](QVBoxLayout *column, const QString &caption, DropdownItems items, QVariant value, bool enabled,
                          std::function<void(const QVariant &)> changed, bool required = true, bool tooltip = false,
                          bool clear = false) {
        auto *box = new AppDropdownContent(caption, {.items = std::move(items),
                                                     .value = std::move(value),
                                                     .onChanged = std::move(changed),
                                                     .enabled = enabled,
                                                     .required = required,
                                                     .showClearButton = clear,
                                                     .tooltip = tooltip});
        m_dropdowns[caption] = box->dropdown();
        column->addWidget(box);
    };
    // Builds a fresh item set per call; party owner, recipient and payer share the same agent
    // list.
    const auto agentItems = [c] {
        return outcomeTaskItems<AgnlistModel>([c] { return c->agnList.value(); },
                                              [](const AgnlistModel &a) { return a.agnName; });
    };
    // Shows the point's code as the label, with name and address beneath it. The list is passed by
    // value, so the callback holds its own copy.
    const auto cargoItems = [](std::vector<CargoPointModel> list) {
        return outcomeTaskItems<CargoPointModel>([list] { return list; }, [](const CargoPointModel &p) { return p.code; },
                                                 [](const CargoPointModel &p) -> std::optional<QString> {
                                                     return outcomeTaskCargoLine(p);
                                                 });
    };
    drop(left, QStringLiteral("Номенклатура"),
         outcomeTaskItems<MaterialModel>([c] { return c->materialList.value(); },
                                         [](const MaterialModel &m) { return m.matname; }),
         variantOf(c->material.value()), editable,
         [c](const QVariant &v) { c->onMaterialSelected(modelOf<MaterialModel>(v)); });
    // With shipment from production on, the owner and the fund are locked and the production order
    // opens; with it off, it is the other way round.
    drop(left, QStringLiteral("Принадлежность партии"), agentItems(), variantOf(c->partyAgn.value()), !prod && editable,
         [c](const QVariant &v) { c->onPartyAgnSelected(modelOf<AgnlistModel>(v)); });
    drop(left, QStringLiteral("Контрагент получатель"), agentItems(), variantOf(c->agnTo.value()), !income && editable,
         [c](const QVariant &v) { c->onAgnToSelected(modelOf<AgnlistModel>(v)); });
    // On a new document only an external income locks this field. On a stored one only the
    // correction counts, so it opens there even for an external income.
    drop(left, QStringLiteral("Грузополучатель"), cargoItems(c->cargoPointToList.value()), variantOf(c->cargoPointTo.value()),
         isNew ? !income : c->isAdminEdit.value(),
         [c](const QVariant &v) { c->onCargoPointToSelected(modelOf<CargoPointModel>(v)); }, true, true);
    // The last argument makes the payer the one agent field here that may stay empty.
    drop(left, QStringLiteral("Плательщик"), agentItems(), variantOf(c->payer.value()), editable,
         [c](const QVariant &v) { c->onPayerSelected(modelOf<AgnlistModel>(v)); }, false);
    left->addStretch(1);

    // The date is not typed: the field is read-only and a tap goes to the controller. A new date
    // shows up through the docDateText subscription and a rebuild.
    auto *date = new AppTextFieldContent(QStringLiteral("Дата документа"),
                                         TextFieldSetup{.enabled = editable,
                                                        .initialValue = c->docDateText.value(),
                                                        .onTap = [c] { c->onDocDateTap(); },
                                                        .readOnly = true,
                                                        .suffixIcon = editable ? Icon::Calendar : Icon::None});
    m_date = date->field();
    m_date->setObjectName(QStringLiteral("vm.outcomeTaskDate"));
    right->addWidget(date);
    // The order number is the label, and the controller supplies the line beneath it.
    drop(right, QStringLiteral("Производственный заказ"),
         outcomeTaskItems<ProdOrderModel>(
             [c] { return c->prodOrderList.value(); }, [](const ProdOrderModel &o) { return QString::number(o.orderNum); },
             [c](const ProdOrderModel &o) -> std::optional<QString> { return c->prodOrderSubString(o); }),
         variantOf(c->prodOrder.value()), prod && editable,
         [c](const QVariant &v) { c->onProdOrderSelected(modelOf<ProdOrderModel>(v)); });
    drop(right, QStringLiteral("Фонд партии"),
         outcomeTaskItems<FondModel>([c] { return c->fondList.value(); }, [](const FondModel &f) { return f.fndName; }),
         variantOf(c->partyFond.value()), !prod && editable,
         [c](const QVariant &v) { c->onPartyFondSelected(modelOf<FondModel>(v)); });
    drop(right, QStringLiteral("Грузоотправитель"), cargoItems(c->cargoPointFromList.value()),
         variantOf(c->cargoPointFrom.value()), editable,
         [c](const QVariant &v) { c->onCargoPointFromSelected(modelOf<CargoPointModel>(v)); }, true, true);
    // This tick decides three things about the site below: whether it is required, whether it can
    // be cleared, and whether an empty list locks it.
    const bool toSite = c->signFromZskRecipient.value();
    drop(right, QStringLiteral("ЗСК получатель"),
         outcomeTaskItems<ZskModel>([c] { return c->zskRecipientList.value(); }, [](const ZskModel &z) { return z.name; }),
         variantOf(c->zskRecipient.value()),
         !income && !(c->zskRecipientList.value().empty() && !toSite) && editable,
         [c](const QVariant &v) { c->onZskSelected(modelOf<ZskModel>(v)); }, toSite, false, !toSite);
    // The account number stands beneath the name, so an account without a name can still be told
    // from the others.
    drop(right, QStringLiteral("Лицевой счет"),
         outcomeTaskItems<FaceaccModel>([c] { return c->faceaccList.value(); },
                                        [](const FaceaccModel &f) { return f.facName.value_or(QString()); },
                                        [](const FaceaccModel &f) -> std::optional<QString> { return QString::number(f.facNum); }),
         variantOf(c->faceacc.value()), editable, [c](const QVariant &v) { c->onFaceaccSelected(modelOf<FaceaccModel>(v)); });
    right->addStretch(1);

    // The declaration holds at most 80 characters, counted after the formatter has collapsed the
    // white space.
    TextInputFormatters declarationFormat{std::make_shared<OutcomeTaskSpacesFormatter>(80)};
    // Spans the full width below both columns. A rebuilt field starts from the controller's
    // declarationText, not from what the old widget held.
    auto *declaration = new AppTextFieldContent(QStringLiteral("Декларация"),
                                                TextFieldSetup{.enabled = editable,
                                                               .initialValue = c->declarationText.value(),
                                                               .inputFormatters = std::move(declarationFormat),
                                                               .onChanged = [c](const QString &t) { c->onDeclarationChanged(t); }});
    declaration->field()->setObjectName(QStringLiteral("vm.outcomeTaskDeclaration"));
    formLayout->addWidget(declaration);

    outer->addWidget(new AppCard(CardSetup{.elevation = 2, .children = {form}, .spacing = QMargins(12, 12, 12, 12)}));
    // Only a new document gets this button; a stored one is saved through the edit button in the
    // action row.
    if (isNew) {
        const QString tooltip =
            status_panel::tooltipHtml(c->saveButtonTooltipRows.value(), DocStatuses::closed, theme().goodColor(), theme().badColor());
        ButtonSetup add = AppButtonTr::add({}, {.enabled = c->saveEnabled.value(), .isDense = false,
                                                .onPressedAsync = [c] { return c->onSavePressed(); }});
        // The tooltip is set on the finished setup, and this must happen before the setup is moved
        // into the button.
        add.tooltipMessage = tooltip;
        m_add = new AppButton(std::move(add));
        m_add->setObjectName(QStringLiteral("vm.outcomeTaskAdd"));
        outer->addWidget(m_add, 0, Qt::AlignRight);
    }
    outer->addStretch(1);
    return content;
}

// Must run before the route is opened. The registry receives two factories: one makes the
// controller from the route's arguments, the other makes the view on top of that controller.
void registerOutcomeTaskPage(PageRegistry &pages)
{
    pages.add(route::docsConcreteOutcomeTask,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              return std::make_unique<DocsConcreteOutcomeTaskPageController>(
                                  OutcomeTaskPageLinks::of(context), context.args);
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // The closing callback outlives this call, so it captures the
                              // navigator's address rather than the context parameter. The
                              // navigator must outlive the page.
                              Navigator *navigator = &context.navigator;
                              return new DocsConcreteOutcomeTaskPage(
                                  *static_cast<DocsConcreteOutcomeTaskPageController *>(controller), context.services,
                                  [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
