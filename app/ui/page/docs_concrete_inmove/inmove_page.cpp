/*
 * Builds the page of an internal movement and keeps its widgets in step with the controller. The
 * constructor builds the three columns and the header, subscribes to the controller's values and
 * then refreshes once. User actions go to the controller; its changes come back through the
 * subscriptions, mostly to refresh(), which works out afresh what is shown and enabled. The
 * widgets are shared between the methods through `m_f`, so a build method has to run before a
 * refresh touches what it makes. Key events that reach the box card are passed on to the barcode
 * field, so a scan need not start there.
 */
#include "ui/page/docs_concrete_inmove/inmove_page.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/boxes/trip_view_parts.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/docs_concrete_inmove/inmove_page_controller.h"
#include "ui/page/move_core/move_view_parts.h"
#include "ui/router/routes.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/sync_row/sync_row_components.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"
#include "vorn_widgets/widgets/flow_layout.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vm {

namespace {

using namespace vw;
using MovementView = DocsConcreteInmovePage;
using MovementController = DocsConcreteInmovePageController;

} // namespace

// The base class is constructed before `m_c`, so the callbacks given to it capture the controller
// directly and not through this page. The order of the body matters: widgets first, then the
// subscriptions that refresh them, then the first refresh.
MovementView::DocsConcreteInmovePage(MovementController &controller, Services &services, std::function<void()> close,
                                     QWidget *parent)
    : MovePageView(controller, QStringLiteral("DocsConcreteInmovePage"),
                   {.run =
                        [c = &controller](DocErrorAction action) {
                            // Linking the driver registry is the one error action this page
                            // handles. It is a coroutine, so it is started on the controller's
                            // life and the click returns at once.
                            if (action == DocErrorAction::linkDriverRegistry)
                                c->life().spawn(c->onErrorFixDReestrSetTap());
                        },
                    .spent =
                        [c = &controller](DocErrorAction action) {
                            // Once the link is fixed the action counts as spent; any other action
                            // is reported as not spent.
                            return action == DocErrorAction::linkDriverRegistry && c->dreestrLinkFixed.value();
                        },
                    .marks = {&controller.dreestrLinkFixed}},
                   parent),
      m_c(controller),
      m_services(services)
{
    m_f.errors = m_frame.errors;
    QWidget *left = leftColumn(
        m_f,
        {QStringLiteral("Транспорт"), QStringLiteral("Транспорт"), QStringLiteral("Прицеп"), QStringLiteral("Водитель")},
        QStringLiteral("Вес"), [this] {
            // The holder keeps its place in the left column, while refreshWeighing() can replace
            // the form inside it.
            m_weightHolder = new QWidget;
            new QVBoxLayout(m_weightHolder);
            m_weightHolder->layout()->setContentsMargins(0, 0, 0, 0);
            refreshWeighing();
            return m_weightHolder;
        });
    m_f.transport->setObjectName(QStringLiteral("vm.inmoveTransport"));
    m_f.driver->setObjectName(QStringLiteral("vm.inmoveDriver"));
    // The columns share the width as 2 : 7 : 2, and the top alignment keeps a short column from
    // being centred against a tall one.
    m_frame.columns->addWidget(left, 2, Qt::AlignTop);
    m_frame.columns->addWidget(buildMiddle(), 7, Qt::AlignTop);
    m_frame.columns->addWidget(buildRight(), 2, Qt::AlignTop);
    finish(QStringLiteral("Внутреннее перемещение"), std::move(close), services, buildHeader());

    // One handler serves values of different types: it ignores the new value, as refresh() reads
    // the whole state from the controller again.
    const auto again = [this](const auto &) { refresh(); };
    m_subscriptions.push_back(controller.prodOrderList.subscribe(again));
    m_subscriptions.push_back(controller.selectedAgn.subscribe(again));
    m_subscriptions.push_back(controller.selectedFond.subscribe(again));
    // This handler touches only the box title and the warning, so a changed row does not go
    // through all the fields.
    m_subscriptions.push_back(controller.boxRows.subscribe([this](const auto &) { refreshBoxes(); }));
    m_subscriptions.push_back(controller.signDel.subscribe(again));
    // A new form is built enabled: refresh() sets what may be weighed.
    m_subscriptions.push_back(controller.hasUnknownBoxWeight.subscribe([this](bool) { refresh(); }));
    m_subscriptions.push_back(controller.boxBarcodeForceAdd.subscribe(again));
    m_subscriptions.push_back(controller.boxBarcodeRejected.subscribe(again));
    m_subscriptions.push_back(controller.boxBarcodeText.subscribe([this](const QString &text) {
        // Text typed in the field comes back through this value. Setting it again would move the
        // cursor to the end, so only a different text is written.
        if (m_f.barcode->text() != text)
            m_f.barcode->setText(text);
        // Runs even when the text is unchanged, so the error shown follows each notice from the
        // controller.
        m_f.barcode->validate();
    }));
    // The guarded pointer turns null when the field is destroyed, so a late call does nothing. A
    // field that is not visible is not given the focus.
    controller.focusBarcode = [field = QPointer<AppTextField>(m_f.barcode)] {
        if (field && field->lineEdit()->isVisible())
            field->lineEdit()->setFocus();
    };
    refresh();
    refreshBoxes();
}

MovementView::~DocsConcreteInmovePage()
{
    // The callback was given to the controller by this page, so it is taken back here. The
    // controller must therefore still exist when the page is destroyed.
    m_c.focusBarcode = nullptr;
}

// Builds the document card, the box card and the apply button. For most fields `m_f` keeps the
// inner dropdown, which refresh() enables or disables; for the production orders it also keeps the
// whole row, which refresh() shows or hides.
QWidget *MovementView::buildMiddle()
{
    MovementController *c = &m_c;
    const ShiftWeigher shiftWeigher = shiftAndWeigher(m_f, QStringLiteral("Смена"), QStringLiteral("Весовщик"));
    m_f.storeFrom = new AppStoreForm({.controller = &c->storeFromController(),
                                      .label = QStringLiteral("Склад отправитель"),
                                      .showStockBalance = true});
    m_f.storeTo = new AppStoreForm({.controller = &c->storeToController(), .label = QStringLiteral("Склад получатель")});
    // The lots are listed as they stand when the page is built; after that only the chosen lot is
    // followed.
    DropdownItems lots = move_view::items<HarvLotModel>(c->links().session.harvLotList.value(),
                                                        [c](const HarvLotModel &l) { return c->harvLotText(l); });
    lots.subtitle = [](const QVariant &v) -> std::optional<QString> {
        const auto l = modelOf<HarvLotModel>(v);
        return l ? l->description : std::nullopt;
    };
    auto *lot = move_view::dropdown(QStringLiteral("Лот"), std::move(lots), variantOf(c->selectedHarvLot.value()),
                                    [c](const QVariant &v) { c->onHarvLotSelected(modelOf<HarvLotModel>(v)); }, false,
                                    {}, true);
    auto *material = materialField(m_f, QStringLiteral("Номенклатура"), c->materialFilteredList);
    // A party numbered -1 is shown as "Новая" (new) in place of the number.
    DropdownItems parties = move_view::items<PartyModel>(c->partyList.value(), [](const PartyModel &p) {
        return p.numb == -1 ? QStringLiteral("Новая") : QString::number(p.numb);
    });
    parties.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        return c->partyFondName(modelOf<PartyModel>(v));
    };
    // The search reads the controller's list each time, so it also finds parties added after the
    // page was built. It matches any part of the number or, ignoring case, of the fund name: "12"
    // finds party 112.
    parties.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        std::vector<PartyModel> found;
        for (const PartyModel &p : c->partyList.value()) {
            if (QString::number(p.numb).contains(search) || c->partyFondName(p).contains(search, Qt::CaseInsensitive))
                found.push_back(p);
        }
        co_return variantsOf(found);
    };
    // Its add action makes a party here; the new one is chosen at once.
    auto *party = new AppDropdownContent(
        QStringLiteral("Партия"),
        DropdownSetup{.items = std::move(parties),
                      .value = variantOf(c->selectedParty.value()),
                      .onChanged = [c](const QVariant &v) { c->onPartySelected(modelOf<PartyModel>(v)); },
                      .emptyAddFunc = [c] { return c->onCreatePartyTap(); },
                      .showClearButton = true});
    auto *agn = move_view::dropdown(
        QStringLiteral("Принадлежность партии"),
        move_view::items<AgnlistModel>(c->links().session.agnList.value(), [](const AgnlistModel &a) { return a.agnName; }),
        variantOf(c->selectedAgn.value()), [c](const QVariant &v) { c->onPartyAgnSelected(modelOf<AgnlistModel>(v)); },
        true);
    auto *fond = move_view::dropdown(
        QStringLiteral("Фонд партии"),
        move_view::items<FondModel>(c->links().session.fondList.value(), [](const FondModel &f) { return f.fndName; }),
        variantOf(c->selectedFond.value()), [c](const QVariant &v) { c->onPartyFondSelected(modelOf<FondModel>(v)); },
        true);
    const auto orderText = [](const ProdOrderModel &o) { return QString::number(o.orderNum); };
    // Both order fields get a copy of this setup. It has no fixed items: each search reads the
    // controller's present order list, and a list that is not there gives no results.
    DropdownItems orders;
    orders.label = [orderText](const QVariant &v) {
        const auto o = modelOf<ProdOrderModel>(v);
        return o ? orderText(*o) : QString();
    };
    orders.equals = sameId<ProdOrderModel>;
    orders.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        std::vector<ProdOrderModel> found;
        for (const ProdOrderModel &o : c->prodOrderList.value().value_or(std::vector<ProdOrderModel>{})) {
            // An empty search text is contained in every number, so it returns the whole list.
            if (QString::number(o.orderNum).contains(search))
                found.push_back(o);
        }
        co_return variantsOf(found);
    };
    auto *order = move_view::dropdown(QStringLiteral("Производственный заказ\n(Входной)"), orders,
                                      variantOf(c->prodOrder.value()),
                                      [c](const QVariant &v) { c->onProdOrderSelected(modelOf<ProdOrderModel>(v)); }, true);
    auto *orderOut = move_view::dropdown(
        QStringLiteral("Производственный заказ\n(Возврат с входа)"), orders, variantOf(c->prodOrderOut.value()),
        [c](const QVariant &v) { c->onProdOrderOutSelected(modelOf<ProdOrderModel>(v)); }, true);
    // The operations are fixed for a movement: shown, so that one missing
    // from the reference list is seen empty; never chosen here.
    const auto operation = [](const QString &title, const std::vector<StoreoperModel> &list,
                               Obs<std::optional<StoreoperModel>> &selected) {
        return move_view::dropdown(
            title, move_view::items<StoreoperModel>(list, [](const StoreoperModel &o) { return o.opername; }),
            variantOf(selected.value()), [](const QVariant &) {}, true);
    };
    auto *stoperFrom = operation(QStringLiteral("Операция отправления"), c->storeoperOutList, c->selectedStoperFrom);
    auto *stoperTo = operation(QStringLiteral("Операция получения"), c->storeoperInList, c->selectedStoperTo);
    // The operation fields are kept even though nobody chooses in them: they follow the
    // controller's values, and refresh() keeps them disabled.
    m_f.stoperFrom = stoperFrom->dropdown();
    m_f.stoperTo = stoperTo->dropdown();
    m_f.stoperFrom->setObjectName(QStringLiteral("vm.inmoveStoperFrom"));
    m_f.stoperTo->setObjectName(QStringLiteral("vm.inmoveStoperTo"));
    follow(m_f.stoperFrom, c->selectedStoperFrom);
    follow(m_f.stoperTo, c->selectedStoperTo);
    m_f.storeFrom->storeDropdown()->dropdown()->setObjectName(QStringLiteral("vm.inmoveStoreFrom"));
    m_f.storeTo->storeDropdown()->dropdown()->setObjectName(QStringLiteral("vm.inmoveStoreTo"));
    material->dropdown()->setObjectName(QStringLiteral("vm.inmoveMaterial"));
    agn->dropdown()->setObjectName(QStringLiteral("vm.inmoveAgn"));
    fond->dropdown()->setObjectName(QStringLiteral("vm.inmoveFond"));
    m_f.lot = lot->dropdown();
    m_f.party = party->dropdown();
    m_f.agn = agn->dropdown();
    m_f.fond = fond->dropdown();
    m_f.prodOrder = order->dropdown();
    m_f.prodOrderOut = orderOut->dropdown();
    m_f.prodOrderRow = order;
    m_f.prodOrderOutRow = orderOut;
    move_view::wrapCaption(order);
    move_view::wrapCaption(orderOut);
    follow(m_f.lot, c->selectedHarvLot);
    follow(m_f.party, c->selectedParty);
    follow(m_f.agn, c->selectedAgn);
    follow(m_f.fond, c->selectedFond);
    follow(m_f.prodOrder, c->prodOrder);
    follow(m_f.prodOrderOut, c->prodOrderOut);

    // The first list holds the sending side, the second the receiving side. The return order
    // therefore stands under the sending store and the incoming order under the receiving one,
    // matching the stores that decide their visibility in refresh().
    QWidget *docCard = documentCard(
        m_f, QStringLiteral("Документ"),
        {move_view::pair(shiftWeigher.shift, shiftWeigher.weigher), m_f.storeFrom, stoperFrom, orderOut, lot, material},
        {m_f.storeTo, stoperTo, order, party, move_view::pair(agn, fond)});
    // Must run before middleColumn() below, which reads the card from `m_f.boxCard`.
    buildBoxCard();
    AppButton *apply = applyButton(
        m_f,
        [c]() -> QCoro::Task<> {
            // A named local lives in the coroutine's frame until the co_await has finished, so the
            // text stays valid while the apply is suspended.
            QString reason = QStringLiteral("AppButton.apply");
            co_await c->onApplyTap(std::move(reason));
        },
        QStringLiteral("vm.inmoveApply"));
    return middleColumn(docCard, m_f.boxCard, {apply});
}

// Builds the row for adding boxes, the table and the card around them. Nothing is hidden or
// disabled here according to the document's state; refresh() does that.
QWidget *MovementView::buildBoxCard()
{
    MovementController *c = &m_c;
    m_f.addBoxes = new AppButton(ButtonSetup{.onPressed = [c] { c->life().spawn(c->onAddBoxesTap()); },
                                             .text = QStringLiteral("Добавить ящики"),
                                             .prefixIcon = Icon::Add,
                                             .textButton = true});
    m_f.addBoxes->setObjectName(QStringLiteral("vm.inmoveAddBoxes"));
    auto *clear = new AppButton(ButtonSetup{.onPressed = [c] { c->onBoxBarcodeNumberClearTap(); },
                                            .isMaxDence = true,
                                            .prefixIcon = Icon::Clear,
                                            .textButton = true});
    clear->setObjectName(QStringLiteral("vm.inmoveBarcodeClear"));
    clear->setFixedSize(26, 26);
    m_f.barcodeClear = clear;
    // A scanner types like a keyboard: its characters come through the raw
    // keys, digits only, and the first one of a new scan replaces the number.
    vw::TextInputFormatters formatters{std::make_shared<RawKeyboardListenerExcludeInputFormatter>()};
    // Limits the field to ASCII digits and to kBarcodeMaxDigits of them.
    for (auto &f : tripListChars(&tripListAsciiDigit, kBarcodeMaxDigits))
        formatters.push_back(std::move(f));
    // While no scan is being read the new text replaces the old; after that, digits are added.
    // With 123 in the field, a scan of 456 gives 4, then 45, then 456.
    formatters.push_back(std::make_shared<ReplaceTextInputFormatter>(
        [c](const EditingValue &, const EditingValue &) { return !c->boxBarcodeReading(); }));
    // Each change goes to the controller, whose text comes back through the subscription made in
    // the constructor. Finishing the input starts the same action as the force-add button.
    m_f.barcode = new AppTextField(TextFieldSetup{
        .autovalidateMode = AutovalidateMode::Always,
        .initialValue = c->boxBarcodeText.value(),
        .inputFormatters = std::move(formatters),
        .isDense = true,
        .onChanged = [c](const QString &text) { c->onBoxBarcodeNumberChanged(text); },
        .onEditingComplete = [c] { c->life().spawn(c->onAddNotexistsBoxTap()); },
        .prefixIcon = Icon::Barcode,
        .suffixIconWidget = clear,
        .validator = [c](const QString &text) -> std::optional<QString> {
            // The controller reports "no error" as an empty text, while the field expects no value
            // at all.
            const QString error = c->boxBarcodeNumberValidator(text);
            return error.isEmpty() ? std::nullopt : std::optional<QString>(error);
        }});
    m_f.barcode->setObjectName(QStringLiteral("vm.inmoveBarcode"));
    m_f.barcode->setFixedWidth(250);
    // The button is built for every document, but refresh() shows it only while the controller
    // asks for confirmation through boxBarcodeForceAdd.
    m_f.forceAdd = new AppButton(ButtonSetup{.onPressed = [c] { c->life().spawn(c->onAddNotexistsBoxTap()); },
                                             .text = QStringLiteral("Всё равно добавить"),
                                             .backgroundColor = theme().badColor(),
                                             .prefixIcon = Icon::Check});
    m_f.forceAdd->setObjectName(QStringLiteral("vm.inmoveForceAdd"));
    WpStore &session = c->links().session;
    // When this component reports a changed box list, the controller loads its own list again.
    auto *sync = new SyncRowComponent(session, {.kind = SyncRowController::Kind::boxes,
                                                .isIconOnly = true,
                                                .isErrorIconFirst = true,
                                                .onBoxListChanged = [c] { c->life().spawn(c->reloadBoxList()); }});
    m_f.boxControls = new QWidget;
    auto *controls = new FlowLayout(m_f.boxControls, 8, 4);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_f.addBoxes);
    controls->addWidget(m_f.barcode);
    controls->addWidget(m_f.forceAdd);
    controls->addWidget(sync);
    // Hidden, the add row keeps its room: the card does not jump when the
    // document moves in and out of work.
    QSizePolicy keep = m_f.boxControls->sizePolicy();
    // This is the starting value; refresh() sets it again, depending on whether the page is
    // read-only.
    keep.setRetainSizeWhenHidden(true);
    m_f.boxControls->setSizePolicy(keep);

    // Set before the controller is asked for its columns and the table is built on it.
    c->deletedRowColor = kTripListDeletedRowColor;
    m_f.boxTable = new AppTable(AppTableSetup{.columns = c->boxTableColumns(),
                                              .controller = &c->boxTable,
                                              .actionColumn = true,
                                              .horizontalScroll = true});
    m_f.boxTable->setObjectName(QStringLiteral("vm.inmoveBoxTable"));
    // The card starts without a title; refreshBoxes() writes the title with the box count through
    // `m_f.boxTitle`.
    m_f.boxCard = move_view::card(QString(), {m_f.boxControls, m_f.boxTable}, nullptr, &m_f.boxTitle);
    m_f.boxCard->setObjectName(QStringLiteral("vm.inmoveBoxCard"));
    // Qt passes a key event that a child widget does not accept on to its parent, so the card also
    // receives keys pressed while the focus is on another widget inside it.
    m_f.boxCard->installEventFilter(this);
    return m_f.boxCard;
}

// Returns the header's widgets in the order they are shown. Both edit buttons are always created,
// and refreshHeader() picks the one to show.
std::vector<QWidget *> MovementView::buildHeader()
{
    MovementController *c = &m_c;
    m_f.identity = move_view::identityCard(*c, m_subscriptions, QStringLiteral("vm.inmoveIds"));
    m_f.boxEdit = new AppButton(ButtonSetup{.onPressed = [c] { c->life().spawn(c->onBoxEdit()); },
                                            .text = QStringLiteral("Редактировать ящики"),
                                            .backgroundColor = theme().badColor()});
    m_f.boxEdit->setObjectName(QStringLiteral("vm.inmoveBoxEdit"));
    m_f.boxEditClose = new AppButton(ButtonSetup{.onPressed = [c] { c->life().spawn(c->onBoxEditClose()); },
                                                 .text = QStringLiteral("Завершить редактирование"),
                                                 .backgroundColor = theme().applyButtonColor()});
    m_f.boxEditClose->setObjectName(QStringLiteral("vm.inmoveBoxEditClose"));
    refreshHeader();
    return {m_f.identity, m_f.boxEdit, m_f.boxEditClose};
}

void MovementView::refreshHeader()
{
    const MovementController &c = m_c;
    // Does nothing until buildHeader() has made the buttons. Testing one is enough, as both are
    // created before the first call.
    if (!m_f.boxEdit)
        return;
    const bool editing = c.isBoxEdit.value();
    // Box editing is blocked by the posting state, by an administrator's correction and by a
    // deletion mark; each is enough on its own.
    const bool enabled = !c.postingBlocksEditing() && !c.isAdminEdit() && !c.signDel.value();
    // The two buttons exclude each other: while editing is offered, exactly one is visible,
    // otherwise neither.
    m_f.boxEdit->setVisible(c.boxEditOffered() && !editing);
    m_f.boxEditClose->setVisible(c.boxEditOffered() && editing);
    m_f.boxEdit->setActionEnabled(enabled);
    m_f.boxEditClose->setActionEnabled(enabled);
}

// The form takes its shape when it is built, so a change of box mode or of the unknown-weight flag
// needs a new form. The caller has to set afterwards what may be weighed.
void MovementView::refreshWeighing()
{
    const std::pair<bool, bool> shape{m_c.boxesInUse(), m_c.hasUnknownBoxWeight.value()};
    // An unchanged shape keeps the present form and whatever it is showing. The first call always
    // builds, because there is no form yet.
    if (m_f.weighing && shape == m_weighingShape)
        return;
    m_weighingShape = shape;
    // The refresh may have been started by an event of the old form itself, so that form is
    // deleted only when control is back in the event loop.
    if (m_f.weighing)
        m_f.weighing->deleteLater();
    // Puts the new form into `m_f.weighing`, replacing the pointer to the old one, so the old form
    // has to be released before this call.
    weighing(m_f, m_services, m_services.get<SettingsStore>().weighing().manualInmoveInput, shape.first, shape.second);
    m_weightHolder->layout()->addWidget(m_f.weighing);
}

// Builds the card with the additional rows. The tare row is always made, and refresh() hides it in
// box mode.
QWidget *MovementView::buildRight()
{
    const Extra extra = extraRows(m_f, {QStringLiteral("Дата документа"), QStringLiteral("Тара"),
                                        QStringLiteral("Время брутто"), QStringLiteral("Время тары")});
    m_f.tare->setObjectName(QStringLiteral("vm.inmoveTare"));
    return move_view::card(QStringLiteral("Дополнительно"), extra.ordered());
}

// Sets every state from the controller's present values and keeps none of its own, so it may be
// called after any change and as often as needed. The shared fields come first, then the rules of
// this page.
void MovementView::refresh()
{
    const MovementController &c = m_c;
    const move_view::Access a = move_view::access(c);
    refreshShared(m_f, a);
    // These fields follow the general right to edit; the party, the stores and the operations have
    // narrower rules below.
    for (AppDropdown *field : {m_f.lot, m_f.material, m_f.agn, m_f.fond, m_f.prodOrder, m_f.prodOrderOut})
        field->setEnabledState(a.editable);
    m_f.stoperFrom->setEnabledState(false);
    m_f.stoperTo->setEnabledState(false);
    // A party is chosen (or made) only while an administrator corrects.
    m_f.party->setEnabledState(!a.readonly && a.admin);
    // The stores are chosen while the movement is a draft, and kept after.
    m_f.storeFrom->setEnabled(a.draft);
    m_f.storeTo->setEnabled(a.draft);
    // Must come before setWeighingEnabled(): it may replace the form, and the limits have to reach
    // the new one.
    refreshWeighing();
    // In box mode both weighing flags are off, whatever the access says.
    const bool boxMode = c.boxesInUse();
    // The scale buttons too: a closed movement is not weighed again.
    m_f.weighing->setWeighingEnabled(a.weighable && !boxMode, a.weighable && !boxMode);
    // The order fields need a loaded order list, an agent and a fund. A loaded but empty list is
    // enough, since only its presence is tested.
    const bool orders = c.prodOrderList.value() && c.selectedAgn.value() && c.selectedFond.value();
    // Each order depends on its own store: if only the receiving store has inType set, just the
    // incoming order is shown. No chosen store hides the row.
    m_f.prodOrderRow->setVisible(orders && c.selectedStoreTo.value() && c.selectedStoreTo.value()->inType);
    m_f.prodOrderOutRow->setVisible(orders && c.selectedStoreFrom.value() && c.selectedStoreFrom.value()->inType);
    // Tare and lot exclude each other: tare is shown outside box mode, lot within it. The parent
    // widget is switched, so that the whole row goes and not just the input.
    m_f.tare->parentWidget()->setVisible(!boxMode);
    m_f.lot->parentWidget()->setVisible(boxMode);
    m_f.boxCard->setVisible(boxMode);
    const bool changeable = c.boxesChangeable();
    // Read-only, the add row is absent; otherwise it keeps its room when not drawn.
    QSizePolicy keep = m_f.boxControls->sizePolicy();
    // If the document is editable but its boxes cannot be changed, the row is hidden and its space
    // stays; on a read-only page the space is given up too.
    keep.setRetainSizeWhenHidden(!a.readonly);
    m_f.boxControls->setSizePolicy(keep);
    m_f.boxControls->setVisible(changeable);
    m_f.addBoxes->setActionEnabled(changeable);
    // Showing and enabling are separate: a pending confirmation makes the button visible, but it
    // works only while the boxes may be changed.
    m_f.forceAdd->setVisible(c.boxBarcodeForceAdd.value());
    m_f.forceAdd->setActionEnabled(changeable);
    // The clear button appears only after a barcode has been rejected.
    m_f.barcodeClear->setVisible(c.boxBarcodeRejected.value());
    refreshHeader();
    refreshBoxes();
}

void MovementView::refreshBoxes()
{
    const auto &rows = m_c.boxRows.value();
    m_f.boxTitle->setText(QStringLiteral("Ящики (%1)").arg(rows.size()));
    // An empty list is marked only where it can still be filled, by normal editing or by an
    // administrator; a closed document without boxes is not.
    m_f.boxCard->setWarning((m_c.boxesChangeable() || m_c.isAdminEdit()) && rows.empty());
}

// Feeds keys that reach the box card into the barcode field as if typed there. This happens only
// while the boxes may be changed and the page is not read-only; other events take the normal
// route.
bool MovementView::eventFilter(QObject *watched, QEvent *event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched != m_f.boxCard || !key || !m_c.boxesChangeable() || m_c.readonly())
        return QWidget::eventFilter(watched, event);
    // The cast is valid because only key press and key release events get past the test above.
    auto *press = static_cast<QKeyEvent *>(event);
    // A key held down sends repeated presses; they are not passed to the field, so one long press
    // does not become several digits.
    if (press->isAutoRepeat())
        return false;
    MovementController *c = &m_c;
    const auto changed = [c](const QString &text) { c->onBoxBarcodeNumberChanged(text); };
    if (event->type() == QEvent::KeyPress) {
        // Keys such as Shift have no text and Enter gives a control character; both are passed on
        // without a character. The empty test comes first, as at(0) needs at least one character.
        const QString text = press->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        RawKeyboardListenerExcludeInputFormatter::rawKeyBoardListener(
            {printable ? std::optional<QString>(text) : std::nullopt}, *m_f.barcode->lineEdit(), changed);
    } else {
        // A release is reported too, without a character, so the listener sees the end of each key
        // press.
        RawKeyboardListenerExcludeInputFormatter::rawKeyBoardListener({std::nullopt}, *m_f.barcode->lineEdit(), changed);
    }
    // The event counts as handled, so neither the card nor its parents act on it again.
    return true;
}

// Binds the movement's route to this controller and view; the application has to call it before
// that route can be opened.
void registerInmovePage(PageRegistry &pages)
{
    registerMovePage<MovementController, MovementView>(pages, route::docsConcreteInmove);
}

} // namespace vm
