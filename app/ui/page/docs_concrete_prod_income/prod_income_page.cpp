/*
 * Builds the widgets of the production receipt page and keeps them in step with its controller.
 * The constructor puts together the three columns and the header buttons, subscribes to the
 * controller's values and then fills in the first state. User actions go from the widgets to the
 * controller, mostly as coroutines. Changes come back through the follow bindings, through
 * refresh, which sets what is visible and enabled, and through refreshBoxes, which rebuilds the
 * box table. The shared helpers fill m_f as they run, so its pointers can be used only after the
 * helper that creates them.
 */
#include "ui/page/docs_concrete_prod_income/prod_income_page.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/boxes/trip_view_parts.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/docs_concrete_prod_income/prod_income_page_controller.h"
#include "ui/page/move_core/move_box_dialogs.h"
#include "ui/page/move_core/move_view_parts.h"
#include "ui/router/routes.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/model_variant.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace vm {

namespace {

using namespace vw;
using ReceiptView = DocsConcreteProdIncomePage;
using ReceiptController = DocsConcreteProdIncomePageController;


// The cells of a box row: number, package type, lot, field, material, fill
// percentage (100 when none) and the weight without decimals.
QStringList receiptBoxCells(const ProdincomeBoxModel &box, const WpStore &session)
{
    // The box holds only ids, so the names come from the session's lists. An id that is not found
    // there leaves its cell empty and does not drop the row.
    const auto &types = session.packageTypeList.value();
    const auto type = std::ranges::find(types, box.typeId, &PackageTypeModel::id);
    const auto &lots = session.harvLotList.value();
    const auto lot = std::ranges::find(lots, box.harvLotId, &HarvLotModel::id);
    QString lotText, field, material;
    // Field and material hang on the lot, so an unknown lot blanks three cells at once. Lot 12
    // with the description "A" reads "12, A"; without a description the comma and space remain.
    if (lot != lots.end()) {
        lotText = QString::number(lot->number) + QStringLiteral(", ") + lot->description.value_or(QString());
        const auto &plans = session.harvPlanList.value();
        // The field number is found through the harvest plans, and the first plan with the lot's
        // fieldId supplies it.
        const auto plan = std::ranges::find(plans, lot->fieldId, &HarvPlanModel::fieldId);
        if (plan != plans.end())
            field = plan->fieldNum;
        const auto &materials = session.materialList.value();
        const auto m = std::ranges::find(materials, lot->materialId, &MaterialModel::id);
        if (m != materials.end())
            material = m->matname;
    }
    // The order of these seven cells is fixed: receiptBoxTableRows reads them by index and
    // buildMiddle declares the columns in the same order. A weight of 12.6 is shown as "13", and a
    // box without a weight gets an empty cell.
    return {QString::number(box.number),
            type != types.end() ? type->shortName : QString(),
            lotText,
            field,
            material,
            QString::number(box.percent.value_or(100)) + QLatin1Char('%'),
            box.weight ? QString::number(*box.weight, 'f', 0) : QString()};
}

// Grey 350 of the standard palette: the background of a box flagged deleted.
const QColor kReceiptDeletedRowColor = QColor(0xD6, 0xD6, 0xD6);

// Makes one table row per box, in the order of boxRows. The tap handlers keep a plain pointer to
// the controller, so the rows must not be used after it is gone.
std::vector<TableRow> receiptBoxTableRows(ReceiptController &c)
{
    std::vector<TableRow> out;
    const auto &boxes = c.boxRows.value();
    out.reserve(boxes.size());
    ReceiptController *page = &c;
    int index = 0;
    for (const ProdincomeBoxModel &box : boxes) {
        const QStringList cells = receiptBoxCells(box, c.links().session);
        TableRow row;
        // The numeric cells carry the raw number beside the text. An absent percentage counts as
        // 100 and shows as such, while an absent weight counts as 0 although its text is empty.
        row.elements.push_back({box.number, cells.value(0)});
        for (int i = 1; i <= 4; ++i)
            row.elements.push_back(TableCell::label(cells.value(i)));
        row.elements.push_back({box.percent.value_or(100), cells.value(5)});
        row.elements.push_back({box.weight.value_or(0), cells.value(6)});
        row.warning = box.error.has_value();
        row.deleted = box.signDel;
        row.index = index++;
        if (box.signDel)
            row.backgroundColor = kReceiptDeletedRowColor;
        // Only a removable box gets the red delete icon and a handler for it; for the others the
        // icon has no action of its own. A tap on the row itself works in both cases.
        if (c.boxRemovable(box)) {
            row.actionIcon = Icon::Delete;
            row.actionIconColor = QColor(Qt::red);
            // The box is captured by value because the tap comes long after this loop, when
            // boxRows may already hold another list. The handler is a plain callback and cannot
            // await, so it spawns the coroutine on the controller's life.
            row.onActionTap = [page, box] { page->life().spawn(page->onBoxRowRemoveTap(box)); };
        } else {
            row.actionIcon = Icon::MoreHoriz;
        }
        row.onRowTap = [page, box] { page->life().spawn(page->onBoxRowTap(box)); };
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

// The base class is constructed before m_c is set, so the callbacks passed to it capture the
// controller's address directly and not this page.
ReceiptView::DocsConcreteProdIncomePage(ReceiptController &controller, Services &services, std::function<void()> close,
                                 QWidget *parent)
    : MovePageView(controller, QStringLiteral("DocsConcreteProdIncomePage"),
                   {.run = [c = &controller](DocErrorAction action) { c->life().spawn(c->onErrorAction(action)); },
                    .spent = [c = &controller](DocErrorAction action) { return c->errorActionSpent(action); },
                    .marks = {&controller.deleteCancelled, &controller.updatesCleared, &controller.dreestrLinkFixed}},
                   parent),
      m_c(controller)
{
    ReceiptController *c = &controller;
    // The page owns the dialogs and the controller gets only a plain pointer, which the destructor
    // takes back.
    m_dialogs = std::make_unique<WidgetMoveDialogs>(SessionLists::of(services.get<WpStore>()), this);
    controller.setDialogs(m_dialogs.get());
    m_f.errors = m_frame.errors;
    QWidget *left = leftColumn(
        m_f,
        {l10n::text(l10n::key::browserPage_docsConcreteProdIncome_transportCardLabel),
         l10n::text(l10n::key::browserPage_docsConcreteProdIncome_transportCardTransportLabel),
         l10n::text(l10n::key::browserPage_docsConcreteProdIncome_transportCardTrailerLabel),
         l10n::text(l10n::key::browserPage_docsConcreteProdIncome_transportCardDriverLabel)},
        l10n::text(l10n::key::browserPage_docsConcreteProdIncome_weightCardLabel), [this, &services] {
            return weighing(m_f, services, services.get<SettingsStore>().weighing().manualProdincomeInput);
        });
    // These fields are filled by leftColumn, so they can be named only after it has returned.
    m_f.transport->setObjectName(QStringLiteral("vm.receiptTransport"));
    m_f.trailer->setObjectName(QStringLiteral("vm.receiptTrailer"));
    m_f.driver->setObjectName(QStringLiteral("vm.receiptDriver"));
    // The stretch factors are 2, 7 and 2: of 1100 free pixels the side columns get 200 each and
    // the middle 700, as far as the minimum sizes allow.
    m_frame.columns->addWidget(left, 2, Qt::AlignTop);
    m_frame.columns->addWidget(buildMiddle(services), 7, Qt::AlignTop);
    m_frame.columns->addWidget(buildRight(), 2, Qt::AlignTop);
    finish(l10n::text(l10n::key::browserPage_docsConcreteProdIncome_title), std::move(close), services,
           buildHeaderActions());
    // The selected store decides whether the input order is shown and how the other order is
    // captioned, so a change needs a full refresh. Both subscriptions come after the columns are
    // built, because the refresh methods use the widget pointers without testing most of them.
    m_subscriptions.push_back(c->selectedHStore.subscribe([this](const auto &) { refresh(); }));
    m_subscriptions.push_back(c->boxRows.subscribe([this](const auto &) { refreshBoxes(); }));
    refresh();
    refreshBoxes();
}

// The controller must still be alive here. It is made to forget the dialogs before they are
// destroyed with the page's members. The subscriptions belong to the base class and would outlast
// those members, so they are cleared now; otherwise a late change could call refresh on a table
// controller that no longer exists.
ReceiptView::~DocsConcreteProdIncomePage()
{
    m_c.setDialogs(nullptr);
    m_subscriptions.clear();
}

// Creates all the header buttons regardless of the receipt's state; refresh decides later which of
// them are shown. The identity card adds its own subscriptions to m_subscriptions, so they end
// with the others in the destructor.
std::vector<QWidget *> ReceiptView::buildHeaderActions()
{
    ReceiptController *c = &m_c;
    m_f.identity = move_view::identityCard(*c, m_subscriptions, QStringLiteral("vm.receiptIds"));
    m_f.printLabels = new AppButton(ButtonSetup{.text = QStringLiteral("ПЕЧАТЬ ШТРИХ КОДОВ (ЯЩИКИ)"),
                                                .backgroundColor = theme().goodColor(),
                                                .onPressedAsync = [c] { return c->printBoxLabels(); },
                                                .prefixIcon = Icon::Print});
    m_f.printLabels->setObjectName(QStringLiteral("vm.receiptPrintLabels"));
    m_f.boxEdit = new AppButton(ButtonSetup{.text = QStringLiteral("Редактировать ящики"),
                                            .backgroundColor = theme().warningColor(),
                                            .onPressedAsync = [c] { return c->onBoxEdit(); }});
    m_f.boxEdit->setObjectName(QStringLiteral("vm.receiptBoxEdit"));
    // This button uses the plain onPressed callback and therefore spawns its coroutine, while the
    // two buttons before it return their task to the button through onPressedAsync.
    m_f.boxEditDone = new AppButton(ButtonSetup{.onPressed = [c] { c->life().spawn(c->onBoxEditClose()); },
                                                .text = QStringLiteral("Завершить редактирование"),
                                                .backgroundColor = theme().applyButtonColor()});
    m_f.boxEditDone->setObjectName(QStringLiteral("vm.receiptBoxEditDone"));
    return {m_f.identity, m_f.printLabels, m_f.boxEdit, m_f.boxEditDone};
}

// Builds the document card, the box card and the two closing buttons. The dropdowns start from the
// controller's present values and are bound to them further down.
QWidget *ReceiptView::buildMiddle(Services &services)
{
    ReceiptController *c = &m_c;
    const ShiftWeigher shiftWeigher =
        shiftAndWeigher(m_f, l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardWshiftLabel),
                        l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardUserLabel));
    // The party fund, the party owner and the incoming store operation are for display only: their
    // change handlers are empty and refresh keeps them disabled.
    auto *fond = move_view::dropdown(QStringLiteral("Фонд партии"),
                                 move_view::items<FondModel>(c->fondList.value(), [](const FondModel &f) { return f.fndName; }),
                                 variantOf(c->selectedFond.value()), [](const QVariant &) {}, false);
    auto *agn = move_view::dropdown(
        QStringLiteral("Принадлежность партии"),
        move_view::items<AgnlistModel>(c->agnList.value(), [](const AgnlistModel &a) { return a.agnName; }),
        variantOf(c->selectedAgn.value()), [](const QVariant &) {}, false);
    // The store form works through its own controller, so it needs neither a change handler nor a
    // follow binding here.
    m_f.hStore = new AppStoreForm({.controller = &c->hStoreController(),
                                   .label = l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardHStoreLabel),
                                   .showStockBalance = true});
    m_f.hStore->setObjectName(QStringLiteral("vm.receiptHStore"));
    auto *material =
        materialField(m_f, l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardMaterialLabel), c->materialList);
    DropdownItems equipment = move_view::items<EquipmentModel>(
        c->equipmentList, [c](const EquipmentModel &e) { return c->equipmentText(e); });
    // The dropdown hands its entries over as QVariant, so the equipment has to be unpacked before
    // the controller can give its second line of text.
    equipment.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        return c->equipmentSubText(modelOf<EquipmentModel>(v));
    };
    auto *tech = move_view::dropdown(l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardTechLabel),
                                 std::move(equipment), variantOf(c->selectedEquipment.value()),
                                 [c](const QVariant &v) { c->onEquipmentSelected(modelOf<EquipmentModel>(v)); }, true);
    auto *techoper = move_view::dropdown(
        l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardTechoperLabel),
        move_view::items<TechoperModel>(c->techoperList.value(), [](const TechoperModel &t) { return t.opername; }),
        variantOf(c->selectedTechoper.value()),
        [c](const QVariant &v) { c->onTechoperSelected(modelOf<TechoperModel>(v)); }, true);
    auto *stoper = move_view::dropdown(
        l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardHStoperInLabel),
        move_view::items<StoreoperModel>(c->storeoperInList, [](const StoreoperModel &s) { return s.opername; }),
        variantOf(c->selectedHStoperIn.value()), [](const QVariant &) {}, false);
    // The outer widgets go into the card's layout, while m_f keeps the inner dropdowns, which are
    // the ones enabled, named and bound.
    m_f.fond = fond->dropdown();
    m_f.agn = agn->dropdown();
    m_f.equipment = tech->dropdown();
    m_f.techoper = techoper->dropdown();
    m_f.hStoperIn = stoper->dropdown();
    m_f.shift->setObjectName(QStringLiteral("vm.receiptShift"));
    m_f.material->setObjectName(QStringLiteral("vm.receiptMaterial"));
    m_f.equipment->setObjectName(QStringLiteral("vm.receiptEquipment"));
    m_f.techoper->setObjectName(QStringLiteral("vm.receiptTechoper"));

    // Binds the dropdowns to the controller's values, so that a selection made by the controller
    // and not by the user shows up as well.
    follow(m_f.fond, c->selectedFond);
    follow(m_f.agn, c->selectedAgn);
    follow(m_f.equipment, c->selectedEquipment);
    follow(m_f.techoper, c->selectedTechoper);
    follow(m_f.hStoperIn, c->selectedHStoperIn);

    QWidget *docCard =
        documentCard(m_f, l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardLabel),
                     {move_view::pair(shiftWeigher.shift, shiftWeigher.weigher), fond, m_f.hStore, material},
                     {move_view::pair(tech, techoper), agn, stoper});

    // Boxes: the count in the title, the add buttons at its end, the table below.
    m_f.addBoxes = tripSectionAddButton(QStringLiteral("Добавить несколько ящиков"),
                                        [c] { c->life().spawn(c->onGenerateProdincomeBoxesTap()); });
    m_f.addBoxes->setObjectName(QStringLiteral("vm.receiptAddBoxes"));
    m_f.addBox = tripSectionAddButton(QStringLiteral("Добавить ящик"), [c] { c->life().spawn(c->onAddProdincomeBoxesTap()); });
    m_f.addBox->setObjectName(QStringLiteral("vm.receiptAddBox"));
    auto *boxActions = new QWidget;
    auto *actionRow = new QHBoxLayout(boxActions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(m_f.addBoxes);
    actionRow->addWidget(m_f.addBox);
    // Must exist before the table setup below, which takes only a plain pointer to it. The page
    // keeps the ownership, and refreshBoxes sends new rows through it.
    m_boxTable = std::make_unique<AppTableController>();
    // The texts' columns keep room for their cells; a narrow window scrolls the
    // table sideways instead of squeezing them away.
    constexpr double textCell = 96;
    // The columns must stay in the order of receiptBoxCells. The fixed ones take 100 + 100 + 50 +
    // 150 = 400 pixels and the three flexible ones at least 3 × 96 = 288, so below 688 pixels, not
    // counting the action column, the table has to scroll.
    std::vector<TableColumn> columns{
        TableColumn::sized(100, {.label = QStringLiteral("№")}),
        TableColumn::expanded({.flex = 1, .label = QStringLiteral("Тип"), .minWidth = textCell}),
        TableColumn::expanded({.flex = 1, .label = QStringLiteral("Лот"), .minWidth = textCell}),
        TableColumn::sized(100, {.label = QStringLiteral("Поле")}),
        TableColumn::expanded({.flex = 1, .label = QStringLiteral("Номенклатура"), .minWidth = textCell}),
        TableColumn::sized(50, {.label = QStringLiteral("%")}),
        TableColumn::sized(150, {.label = QStringLiteral("Вес")}),
    };
    // The action column holds the delete or "more" icon that receiptBoxTableRows sets for each
    // row.
    AppTableSetup boxTable =
        appTableSub(services, std::move(columns), m_boxTable.get(), {.actionColumn = true, .expanded = true});
    boxTable.horizontalScroll = true;
    m_f.boxTable = new AppTable(std::move(boxTable));
    m_f.boxTable->setObjectName(QStringLiteral("vm.receiptBoxTable"));
    // The title starts empty and its label is handed out through boxTitle, so that refreshBoxes
    // can write the current count into it.
    m_f.boxCard = move_view::card(QString(), {m_f.boxTable}, boxActions, &m_f.boxTitle);

    // The mode is tested on each press, so one button serves both the administrator's save and the
    // normal apply. The lambda is itself a coroutine and its captured pointer lives in the lambda
    // object, not in the coroutine frame; code added after a co_await may use it only while that
    // object still exists.
    AppButton *apply = applyButton(
        m_f,
        [c]() -> QCoro::Task<> {
            if (c->isAdminEdit()) {
                co_await c->onAdminSave();
            } else {
                QString reason = QStringLiteral("AppButton.apply");
                co_await c->onApplyTap(std::move(reason));
            }
        },
        QStringLiteral("vm.receiptApply"));
    // The validity read here is only the starting state; refresh sets it again.
    m_f.ok = new AppButton(AppButtonTr::ok({}, {.enabled = c->isValid.value(), .onPressedAsync = [c] {
                                                    return c->onSaveTap();
                                                }}));
    m_f.ok->setObjectName(QStringLiteral("vm.receiptOk"));
    return middleColumn(docCard, m_f.boxCard, {apply, m_f.ok});
}

// Builds the production store card and the card of extra fields. The rows of the extra card depend
// partly on the user's rights, which are read once, while the page is built.
QWidget *ReceiptView::buildRight()
{
    ReceiptController *c = &m_c;
    m_f.pStore = new AppStoreForm(
        {.controller = &c->pStoreController(),
         .label = l10n::text(l10n::key::browserPage_docsConcreteProdIncome_pStoreCardPStoreLabel)});
    m_f.pStore->setObjectName(QStringLiteral("vm.receiptPStore"));
    auto *pStoreCard =
        move_view::card(l10n::text(l10n::key::browserPage_docsConcreteProdIncome_pStoreCardLabel), {m_f.pStore});

    const Extra extra = extraRows(m_f, {l10n::text(l10n::key::browserPage_docsConcreteProdIncome_docCardWhiftDateLabel),
                                        l10n::text(l10n::key::browserPage_docsConcreteProdIncome_extraCardTareLabel),
                                        l10n::text(l10n::key::browserPage_docsConcreteProdIncome_extraCardBruttoDateLabel),
                                        l10n::text(l10n::key::browserPage_docsConcreteProdIncome_extraCardTareDateLabel)});
    // This button can be absent, so it is tested before it is named.
    if (m_f.switchToBox)
        m_f.switchToBox->setObjectName(QStringLiteral("vm.receiptSwitchToBox"));
    const auto orderText = [](const ProdOrderModel &o) { return QString::number(o.orderNum); };
    auto *order = move_view::dropdown(QStringLiteral("Производственный заказ"),
                                  move_view::items<ProdOrderModel>(c->prodOrderList, orderText), variantOf(c->prodOrder),
                                  [c](const QVariant &v) { c->onProdOrderSelected(modelOf<ProdOrderModel>(v)); }, false);
    auto *orderIn = move_view::dropdown(QStringLiteral("Производственный заказ\n(Вход)"),
                                    move_view::items<ProdOrderModel>(c->prodOrderList, orderText),
                                    variantOf(c->prodOrderIn.value()),
                                    [c](const QVariant &v) { c->onProdOrderInSelected(modelOf<ProdOrderModel>(v)); }, true);
    m_f.prodOrder = order->dropdown();
    m_f.prodOrderIn = orderIn->dropdown();
    m_f.prodOrder->setObjectName(QStringLiteral("vm.receiptOrder"));
    m_f.prodOrderIn->setObjectName(QStringLiteral("vm.receiptOrderIn"));
    // The whole row is kept beside its dropdown so that refresh can hide the caption together with
    // the field.
    m_f.prodOrderInRow = orderIn;
    // The caption label of the first order is kept because refresh rewrites it; the caption of the
    // input order never changes, so its label is not stored.
    m_f.prodOrderCaption = move_view::wrapCaption(order);
    move_view::wrapCaption(orderIn);
    std::vector<QWidget *> beforeAdminEdit;
    // History is offered to administrators only, and not when the page was opened with fromChLog
    // set. Otherwise m_f.history stays null, so later code must test it before use.
    if (c->isAdmin && !c->args.fromChLog) {
        m_f.history = new AppButton(ButtonSetup{.onPressed = [c] { c->onHistoryTap(); }, .text = QStringLiteral("История")});
        beforeAdminEdit.push_back(m_f.history);
    }
    m_f.adminEdit->setObjectName(QStringLiteral("vm.receiptAdminEdit"));
    std::vector<QWidget *> rows = extra.ordered({order, orderIn}, std::move(beforeAdminEdit));
    m_f.bindJournal = new AppButton(ButtonSetup{.text = QStringLiteral("Привязать журнал"),
                                                .onPressedAsync = [c] { return c->onSetIReestrTap(); }});
    m_f.bindJournal->setObjectName(QStringLiteral("vm.receiptBindJournal"));
    // Added after the ordered rows, so the journal button stands last in the card.
    rows.push_back(m_f.bindJournal);
    auto *extraCard =
        move_view::card(l10n::text(l10n::key::browserPage_docsConcreteProdIncome_extraCardLabel), std::move(rows));

    // Only the input order is bound to a changing value; the other order dropdown receives its
    // selection once, when it is created.
    follow(m_f.prodOrderIn, c->prodOrderIn);

    return stack({pStoreCard, extraCard});
}

// Recomputes the enabled and visible state from the controller and sets it in both directions, so
// it can run any number of times and in any state.
void ReceiptView::refresh()
{
    const ReceiptController &c = m_c;
    // The access rights are taken once, so all the fields in this pass are judged by the same
    // answer.
    const move_view::Access a = move_view::access(c);
    refreshShared(m_f, a);
    for (AppDropdown *never : {m_f.fond, m_f.agn, m_f.hStoperIn})
        never->setEnabledState(false);
    for (AppDropdown *field : {m_f.material, m_f.equipment, m_f.techoper, m_f.prodOrderIn})
        field->setEnabledState(a.editable);
    m_f.hStore->setEnabled(a.editable);
    m_f.pStore->setEnabled(a.editable);
    // Unlike the fields above, the production order opens only in the administrator's edit, not
    // with ordinary editing.
    m_f.prodOrder->setEnabledState(a.admin);
    // The scale buttons too: a closed receipt is not weighed again.
    m_f.weighing->setWeighingEnabled(a.weighable, a.weighable);
    // With no store selected this is false: the input order is hidden and the other one keeps its
    // plain caption. A store with inType set shows both orders, and the captions then tell output
    // from input.
    const bool inputStore = c.selectedHStore.value() && c.selectedHStore.value()->inType;
    m_f.prodOrderInRow->setVisible(inputStore);
    if (m_f.prodOrderCaption)
        m_f.prodOrderCaption->setText(inputStore ? QStringLiteral("Производственный заказ\n(Выход)")
                                                 : QStringLiteral("Производственный заказ"));
    m_f.bindJournal->setVisible(c.offersJournalBinding());

    // The administrator's edit saves through the apply button, so OK is hidden during it. An
    // invalid receipt only disables OK and leaves it visible.
    m_f.ok->setVisible(a.applyShown && !a.admin);
    m_f.ok->setActionEnabled(c.isValid.value());

    const bool boxMode = c.boxesInUse();
    m_f.boxCard->setVisible(boxMode);
    const bool closedOnce = !c.isNotClosed.value();
    m_f.printLabels->setVisible(boxMode && closedOnce);
    const bool boxEdit = c.isBoxEdit.value();
    // Labels can be printed from a closed receipt even when it is read-only, but editing its boxes
    // also needs write access. The two edit buttons exclude each other: with isBoxEdit false only
    // the one that starts editing is shown, with true only the one that ends it.
    const bool boxEditShown = boxMode && closedOnce && !a.readonly;
    m_f.boxEdit->setVisible(boxEditShown && !boxEdit);
    m_f.boxEditDone->setVisible(boxEditShown && boxEdit);
    // Posting, the administrator's edit or a deletion mark each disable these buttons without
    // hiding them.
    for (AppButton *button : {m_f.boxEdit, m_f.boxEditDone})
        button->setActionEnabled(!c.postingBlocksEditing() && !a.admin && !c.signDel.value());
    const bool changeable = c.boxesChangeable();
    // An empty box list is worth a warning only while boxes can still be added or changed.
    m_f.boxCard->setWarning(changeable && c.boxRows.value().empty());
    // The boxes depend on more than their list: whether they can be changed or removed may differ
    // after the same change that led here, so the rows are rebuilt too.
    refreshBoxes();
}

// Runs on each change of boxRows and at the end of refresh. With three boxes the title reads
// "Ящики (3)"; boxes flagged deleted count too, as the number is the size of the whole list.
void ReceiptView::refreshBoxes()
{
    const auto &rows = m_c.boxRows.value();
    if (m_f.boxTitle)
        m_f.boxTitle->setText(QStringLiteral("Ящики (%1)").arg(rows.size()));
    const bool changeable = m_c.boxesChangeable();
    m_f.boxCard->setWarning(changeable && rows.empty());
    // Both add buttons follow the same two conditions, read-only state and changeability, so they
    // appear and work together.
    for (AppButton *button : {m_f.addBoxes, m_f.addBox})
        showTripSectionAction(button, m_c.readonly(), changeable);
    // Replaces all rows and their tap handlers, so no handler keeps an outdated copy of a box.
    m_boxTable->setRows(receiptBoxTableRows(m_c));
}

// The controller and the page go in as a pair of types, so the page's constructor must keep the
// form that registerMovePage expects.
void registerProdIncomePage(PageRegistry &pages)
{
    registerMovePage<ReceiptController, ReceiptView>(pages, route::docsConcreteProdIncome);
}

} // namespace vm
