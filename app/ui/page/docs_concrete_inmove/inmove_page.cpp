#include "ui/page/docs_concrete_inmove/inmove_page.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/widget/sync_row/sync_row_components.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/boxes/trip_view_parts.h"
#include "ui/page/docs_concrete_inmove/inmove_page_controller.h"
#include "ui/page/move_core/move_view_parts.h"
#include "ui/router/routes.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/modal_wrapper.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/flow_layout.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_tick_box.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace vm {

namespace {

using namespace vw;
using MovementView = DocsConcreteInmovePage;
using MovementController = DocsConcreteInmovePageController;

} // namespace

MovementView::DocsConcreteInmovePage(MovementController &controller, Services &services, std::function<void()> close,
                                     QWidget *parent)
    : QWidget(parent), m_c(controller), m_services(services)
{
    setObjectName(QStringLiteral("DocsConcreteInmovePage"));
    MovementController *c = &controller;
    move_view::ErrorActions errorActions{
        .run =
            [c](DocErrorAction action) {
                if (action == DocErrorAction::linkDriverRegistry)
                    c->life().spawn(c->onErrorFixDReestrSetTap());
            },
        .spent = [c](DocErrorAction action) {
            return action == DocErrorAction::linkDriverRegistry && c->dreestrLinkFixed.value();
        },
        .marks = {&controller.dreestrLinkFixed}};
    const move_view::PageFrame frame = move_view::frame(controller, m_subscriptions, std::move(errorActions));
    m_f.errors = frame.errors;
    QBoxLayout *row = frame.columns;
    m_columns = row;

    const move_view::VehicleCard vehicles = move_view::vehicleCard(
        *c, m_subscriptions,
        {QStringLiteral("Транспорт"), QStringLiteral("Транспорт"), QStringLiteral("Прицеп"), QStringLiteral("Водитель")});
    m_f.transport = vehicles.transport;
    m_f.trailer = vehicles.trailer;
    m_f.driver = vehicles.driver;
    m_f.transport->setObjectName(QStringLiteral("vm.inmoveTransport"));
    m_f.driver->setObjectName(QStringLiteral("vm.inmoveDriver"));
    m_refreshMarks = vehicles.refreshMarks;
    m_weightHolder = new QWidget;
    new QVBoxLayout(m_weightHolder);
    m_weightHolder->layout()->setContentsMargins(0, 0, 0, 0);
    refreshWeighing();
    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(8);
    leftColumn->addWidget(vehicles.card);
    leftColumn->addWidget(move_view::card(QStringLiteral("Вес"), {m_weightHolder}));
    row->addWidget(left, 2, Qt::AlignTop);
    row->addWidget(buildMiddle(), 7, Qt::AlignTop);
    row->addWidget(buildRight(), 2, Qt::AlignTop);
    move_view::wrap(this, controller, frame, QStringLiteral("Внутреннее перемещение"),
                    [c](QCoro::Task<> task) { c->life().spawn(std::move(task)); }, std::move(close), services,
                    buildHeader());

    const auto again = [this](const auto &) { refresh(); };
    move_view::followState(controller, m_subscriptions, [this] { refresh(); });
    m_subscriptions.push_back(controller.prodOrderList.subscribe(again));
    m_subscriptions.push_back(controller.selectedAgn.subscribe(again));
    m_subscriptions.push_back(controller.selectedFond.subscribe(again));
    m_subscriptions.push_back(controller.boxRows.subscribe([this](const auto &) { refreshBoxes(); }));
    m_subscriptions.push_back(controller.signDel.subscribe(again));
    // A new form is built enabled: refresh() sets what may be weighed.
    m_subscriptions.push_back(controller.hasUnknownBoxWeight.subscribe([this](bool) { refresh(); }));
    m_subscriptions.push_back(controller.boxBarcodeForceAdd.subscribe(again));
    m_subscriptions.push_back(controller.boxBarcodeRejected.subscribe(again));
    m_subscriptions.push_back(controller.boxBarcodeText.subscribe([this](const QString &text) {
        if (m_f.barcode->text() != text)
            m_f.barcode->setText(text);
        m_f.barcode->validate();
    }));
    controller.focusBarcode = [field = QPointer<AppTextField>(m_f.barcode)] {
        if (field && field->lineEdit()->isVisible())
            field->lineEdit()->setFocus();
    };
    refresh();
    refreshBoxes();
}

MovementView::~DocsConcreteInmovePage()
{
    m_c.focusBarcode = nullptr;
}

QWidget *MovementView::buildMiddle()
{
    MovementController *c = &m_c;
    auto *shift = move_view::dropdown(
        QStringLiteral("Смена"),
        move_view::items<WorkShiftModel>(c->workShiftList.value(),
                                         [](const WorkShiftModel &s) { return QString::number(s.shiftNumb); }),
        variantOf(c->selectedWorkShift.value()),
        [c](const QVariant &v) { c->onWorkShiftSelected(modelOf<WorkShiftModel>(v)); }, true);
    auto *weigher = move_view::dropdown(
        QStringLiteral("Весовщик"),
        move_view::items<PersonModel>(c->weigherList, [](const PersonModel &p) { return p.name; }),
        variantOf(c->selectedWeigher.value()), [c](const QVariant &v) { c->onWeigherSelected(modelOf<PersonModel>(v)); },
        false);
    m_f.storeFrom = new AppStoreForm({.controller = &c->storeFromController(),
                                      .label = QStringLiteral("Склад отправитель"),
                                      .showStockBalance = true});
    m_f.storeTo = new AppStoreForm({.controller = &c->storeToController(), .label = QStringLiteral("Склад получатель")});
    DropdownItems lots = move_view::items<HarvLotModel>(c->links().session.harvLotList.value(),
                                                        [c](const HarvLotModel &l) { return c->harvLotText(l); });
    lots.subtitle = [](const QVariant &v) -> std::optional<QString> {
        const auto l = modelOf<HarvLotModel>(v);
        return l ? l->description : std::nullopt;
    };
    auto *lot = move_view::dropdown(QStringLiteral("Лот"), std::move(lots), variantOf(c->selectedHarvLot.value()),
                                    [c](const QVariant &v) { c->onHarvLotSelected(modelOf<HarvLotModel>(v)); }, false,
                                    {}, true);
    DropdownItems materials =
        move_view::items<MaterialModel>(c->materialFilteredList.value(), [](const MaterialModel &m) { return m.matname; });
    materials.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        std::vector<MaterialModel> found;
        for (const MaterialModel &m : c->materialFilteredList.value()) {
            if (m.matname.contains(search, Qt::CaseInsensitive))
                found.push_back(m);
        }
        co_return variantsOf(found);
    };
    auto *material = move_view::dropdown(QStringLiteral("Номенклатура"), std::move(materials),
                                         variantOf(c->selectedMaterial.value()),
                                         [c](const QVariant &v) { c->onMaterialSelected(modelOf<MaterialModel>(v)); }, true);
    DropdownItems parties = move_view::items<PartyModel>(c->partyList.value(), [](const PartyModel &p) {
        return p.numb == -1 ? QStringLiteral("Новая") : QString::number(p.numb);
    });
    parties.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        return c->partyFondName(modelOf<PartyModel>(v));
    };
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
    DropdownItems orders;
    orders.label = [orderText](const QVariant &v) {
        const auto o = modelOf<ProdOrderModel>(v);
        return o ? orderText(*o) : QString();
    };
    orders.equals = sameId<ProdOrderModel>;
    orders.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        std::vector<ProdOrderModel> found;
        for (const ProdOrderModel &o : c->prodOrderList.value().value_or(std::vector<ProdOrderModel>{})) {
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
    m_f.storeFrom->storeDropdown()->dropdown()->setObjectName(QStringLiteral("vm.inmoveStoreFrom"));
    m_f.storeTo->storeDropdown()->dropdown()->setObjectName(QStringLiteral("vm.inmoveStoreTo"));
    material->dropdown()->setObjectName(QStringLiteral("vm.inmoveMaterial"));
    agn->dropdown()->setObjectName(QStringLiteral("vm.inmoveAgn"));
    fond->dropdown()->setObjectName(QStringLiteral("vm.inmoveFond"));
    m_f.shift = shift->dropdown();
    m_f.weigher = weigher->dropdown();
    m_f.lot = lot->dropdown();
    m_f.material = material->dropdown();
    m_f.party = party->dropdown();
    m_f.agn = agn->dropdown();
    m_f.fond = fond->dropdown();
    m_f.prodOrder = order->dropdown();
    m_f.prodOrderOut = orderOut->dropdown();
    m_f.prodOrderRow = order;
    m_f.prodOrderOutRow = orderOut;
    move_view::wrapCaption(order);
    move_view::wrapCaption(orderOut);
    const auto followValue = [this](AppDropdown *field, auto &obs) {
        m_subscriptions.push_back(obs.subscribe([field](const auto &value) { field->setValue(variantOf(value)); }));
    };
    followValue(m_f.shift, c->selectedWorkShift);
    followValue(m_f.weigher, c->selectedWeigher);
    followValue(m_f.lot, c->selectedHarvLot);
    followValue(m_f.material, c->selectedMaterial);
    followValue(m_f.party, c->selectedParty);
    followValue(m_f.agn, c->selectedAgn);
    followValue(m_f.fond, c->selectedFond);
    followValue(m_f.prodOrder, c->prodOrder);
    followValue(m_f.prodOrderOut, c->prodOrderOut);

    auto *halves = new QWidget;
    auto *grid = new QHBoxLayout(halves);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    auto *leftHalf = new QVBoxLayout;
    leftHalf->addLayout(move_view::pair(shift, weigher));
    leftHalf->addWidget(m_f.storeFrom);
    leftHalf->addWidget(orderOut);
    leftHalf->addWidget(lot);
    leftHalf->addWidget(material);
    auto *rightHalf = new QVBoxLayout;
    rightHalf->addWidget(m_f.storeTo);
    rightHalf->addWidget(order);
    rightHalf->addWidget(party);
    rightHalf->addLayout(move_view::pair(agn, fond));
    rightHalf->addStretch(1);
    grid->addLayout(leftHalf, 1);
    grid->addLayout(rightHalf, 1);
    auto *comment = new AppTextFieldContent(
        QStringLiteral("Комментировать ручной ввод веса"),
        TextFieldSetup{.initialValue = c->weightComment.value().value_or(QString()),
                       .onChanged = [c](const QString &t) { c->onWeightCommentChanged(t); }});
    m_f.comment = comment->field();
    m_f.commentRow = comment;
    auto *docCard = move_view::card(QStringLiteral("Документ"), {halves, comment});

    buildBoxCard();

    m_f.apply = new AppButton(AppButtonTr::apply(c->isValid.value(), [c]() -> QCoro::Task<> {
        QString reason = QStringLiteral("AppButton.apply");
        co_await c->onApplyTap(std::move(reason));
    }));
    m_f.apply->setObjectName(QStringLiteral("vm.inmoveApply"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_f.apply);

    auto *middle = new QWidget;
    auto *column = new QVBoxLayout(middle);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(docCard);
    column->addWidget(m_f.boxCard);
    column->addLayout(buttons);
    return middle;
}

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
    for (auto &f : tripListChars(&tripListAsciiDigit, kBarcodeMaxDigits))
        formatters.push_back(std::move(f));
    formatters.push_back(std::make_shared<ReplaceTextInputFormatter>(
        [c](const EditingValue &, const EditingValue &) { return !c->boxBarcodeReading(); }));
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
            const QString error = c->boxBarcodeNumberValidator(text);
            return error.isEmpty() ? std::nullopt : std::optional<QString>(error);
        }});
    m_f.barcode->setObjectName(QStringLiteral("vm.inmoveBarcode"));
    m_f.barcode->setFixedWidth(250);
    m_f.forceAdd = new AppButton(ButtonSetup{.onPressed = [c] { c->life().spawn(c->onAddNotexistsBoxTap()); },
                                             .text = QStringLiteral("Всё равно добавить"),
                                             .backgroundColor = theme().badColor(),
                                             .prefixIcon = Icon::Check});
    m_f.forceAdd->setObjectName(QStringLiteral("vm.inmoveForceAdd"));
    WpStore &session = c->links().session;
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
    keep.setRetainSizeWhenHidden(true);
    m_f.boxControls->setSizePolicy(keep);

    c->deletedRowColor = kTripListDeletedRowColor;
    m_f.boxTable = new AppTable(AppTableSetup{.columns = c->boxTableColumns(),
                                              .controller = &c->boxTable,
                                              .actionColumn = true,
                                              .horizontalScroll = true});
    m_f.boxTable->setObjectName(QStringLiteral("vm.inmoveBoxTable"));
    m_f.boxCard = move_view::card(QString(), {m_f.boxControls, m_f.boxTable}, nullptr, &m_f.boxTitle);
    m_f.boxCard->setObjectName(QStringLiteral("vm.inmoveBoxCard"));
    m_f.boxCard->installEventFilter(this);
    return m_f.boxCard;
}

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
    if (!m_f.boxEdit)
        return;
    const bool editing = c.isBoxEdit.value();
    const bool enabled = !c.postingBlocksEditing() && !c.isAdminEdit() && !c.signDel.value();
    m_f.boxEdit->setVisible(c.boxEditOffered() && !editing);
    m_f.boxEditClose->setVisible(c.boxEditOffered() && editing);
    m_f.boxEdit->setActionEnabled(enabled);
    m_f.boxEditClose->setActionEnabled(enabled);
}

void MovementView::refreshWeighing()
{
    const std::pair<bool, bool> shape{m_c.boxesInUse(), m_c.hasUnknownBoxWeight.value()};
    if (m_f.weighing && shape == m_weighingShape)
        return;
    m_weighingShape = shape;
    if (m_f.weighing)
        m_f.weighing->deleteLater();
    m_f.weighing = move_view::weighingForm(m_c, m_services,
                                           m_services.get<SettingsStore>().weighing().manualInmoveInput, shape.first,
                                           shape.second);
    m_weightHolder->layout()->addWidget(m_f.weighing);
    m_f.bruttoField = m_f.weighing->bruttoField();
    m_f.taraField = m_f.weighing->taraField();
}

QWidget *MovementView::buildRight()
{
    MovementController *c = &m_c;
    const move_view::ExtraRows extra =
        move_view::extraRows(*c, c->introduceController(), m_subscriptions,
                             {QStringLiteral("Дата документа"), QStringLiteral("Тара"), QStringLiteral("Время брутто"),
                              QStringLiteral("Время тары")},
                             [c](QCoro::Task<> task) { c->life().spawn(std::move(task)); });
    m_f.switchToBox = extra.switchToBox;
    m_f.docDate = extra.docDate;
    m_f.docNum = extra.docNum;
    m_f.tare = extra.tareField;
    m_f.tare->setObjectName(QStringLiteral("vm.inmoveTare"));
    m_f.adminEdit = extra.adminEdit;
    std::vector<QWidget *> rows;
    if (extra.switchToBoxRow)
        rows.push_back(extra.switchToBoxRow);
    for (QWidget *w : {extra.introduce, extra.date, extra.number, extra.tare, extra.bruttoTime, extra.taraTime})
        rows.push_back(w);
    rows.push_back(m_f.adminEdit);
    return move_view::card(QStringLiteral("Дополнительно"), std::move(rows));
}

void MovementView::refresh()
{
    const MovementController &c = m_c;
    const DocStatuses status = c.status.value();
    const bool closed = status == DocStatuses::closed;
    const bool admin = c.isAdminEdit();
    const bool readonly = c.readonly();
    const bool editable = !readonly && (!closed || admin);
    const bool draft = editable && status == DocStatuses::draft;
    const bool weighable = !readonly && (status == DocStatuses::inWork || admin);
    m_f.transport->setEnabledState(editable);
    m_f.trailer->setEnabledState(editable);
    m_f.driver->setEnabledState(draft || admin);
    m_f.shift->setEnabledState(draft);
    m_refreshMarks();
    m_f.weigher->setEnabledState(false);
    for (AppDropdown *field : {m_f.lot, m_f.material, m_f.agn, m_f.fond, m_f.prodOrder, m_f.prodOrderOut})
        field->setEnabledState(editable);
    // A party is chosen (or made) only while an administrator corrects.
    m_f.party->setEnabledState(!readonly && admin);
    m_f.storeFrom->setEnabled(editable);
    m_f.storeTo->setEnabled(editable);
    m_f.tare->setEnabledState(!readonly && (!closed || admin));
    refreshWeighing();
    const bool boxMode = c.boxesInUse();
    // The scale buttons too: a closed movement is not weighed again.
    m_f.weighing->setWeighingEnabled(weighable && !boxMode, weighable && !boxMode);
    m_f.docNum->setEnabled(admin);
    if (m_f.switchToBox)
        m_f.switchToBox->setChangeable(editable);
    m_f.comment->setEnabled(status == DocStatuses::inWork || admin);
    m_f.commentRow->setVisible(c.isWeightCommentRequired.value());
    const bool orders = c.prodOrderList.value() && c.selectedAgn.value() && c.selectedFond.value();
    m_f.prodOrderRow->setVisible(orders && c.selectedStoreTo.value() && c.selectedStoreTo.value()->inType);
    m_f.prodOrderOutRow->setVisible(orders && c.selectedStoreFrom.value() && c.selectedStoreFrom.value()->inType);
    m_f.apply->setVisible((c.isNotClosed.value() && !readonly) || admin);
    m_f.apply->setActionEnabled(c.isValid.value());
    m_f.apply->setLabel(admin ? QStringLiteral("Применить изменения") : AppButtonTr::apply(true, {}).text);
    m_f.adminEdit->setVisible(c.isAdmin && closed && !readonly && !admin);
    m_f.adminEdit->setActionEnabled(!c.signDel.value() && !c.postingBlocksEditing() && !c.isBoxEdit.value());
    m_f.tare->parentWidget()->setVisible(!boxMode);
    m_f.lot->parentWidget()->setVisible(boxMode);
    m_f.boxCard->setVisible(boxMode);
    const bool changeable = c.boxesChangeable();
    // Read-only, the add row is absent; otherwise it keeps its room when not drawn.
    QSizePolicy keep = m_f.boxControls->sizePolicy();
    keep.setRetainSizeWhenHidden(!readonly);
    m_f.boxControls->setSizePolicy(keep);
    m_f.boxControls->setVisible(changeable);
    m_f.addBoxes->setActionEnabled(changeable);
    m_f.forceAdd->setVisible(c.boxBarcodeForceAdd.value());
    m_f.forceAdd->setActionEnabled(changeable);
    m_f.barcodeClear->setVisible(c.boxBarcodeRejected.value());
    refreshHeader();
    refreshBoxes();
}

void MovementView::refreshBoxes()
{
    const auto &rows = m_c.boxRows.value();
    m_f.boxTitle->setText(QStringLiteral("Ящики (%1)").arg(rows.size()));
    m_f.boxCard->setWarning((m_c.boxesChangeable() || m_c.isAdminEdit()) && rows.empty());
}

bool MovementView::eventFilter(QObject *watched, QEvent *event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched != m_f.boxCard || !key || !m_c.boxesChangeable() || m_c.readonly())
        return QWidget::eventFilter(watched, event);
    auto *press = static_cast<QKeyEvent *>(event);
    if (press->isAutoRepeat())
        return false;
    MovementController *c = &m_c;
    const auto changed = [c](const QString &text) { c->onBoxBarcodeNumberChanged(text); };
    if (event->type() == QEvent::KeyPress) {
        const QString text = press->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        RawKeyboardListenerExcludeInputFormatter::rawKeyBoardListener(
            {printable ? std::optional<QString>(text) : std::nullopt}, *m_f.barcode->lineEdit(), changed);
    } else {
        RawKeyboardListenerExcludeInputFormatter::rawKeyBoardListener({std::nullopt}, *m_f.barcode->lineEdit(), changed);
    }
    return true;
}

void MovementView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_columns->setDirection(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void registerInmovePage(PageRegistry &pages)
{
    pages.add(route::docsConcreteInmove,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              return std::make_unique<DocsConcreteInmovePageController>(MovePageLinks::of(context),
                                                                                         context.args);
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              Navigator *navigator = &context.navigator;
                              return new DocsConcreteInmovePage(
                                  *static_cast<DocsConcreteInmovePageController *>(controller), context.services,
                                  [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
