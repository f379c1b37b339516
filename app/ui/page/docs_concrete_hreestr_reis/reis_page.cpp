/*
 * Builds the view of one incoming harvest trip and keeps it in step with its controller. The
 * controller holds the values and decides what happens; the widgets pass user input to its
 * handlers and are set again from its observables. The constructor builds the columns first, then
 * the frame, then the subscriptions, because a refresh touches fields from every column. Changes
 * of state lead to three kinds of update: the header is built anew, the fields have their enabled
 * state and visibility set, and the weighing form is replaced when needed. The trip's lists are
 * put into their sections from outside, after construction.
 */
#include "ui/page/docs_concrete_hreestr_reis/reis_page.h"

#include "ui/page/docs_concrete_hreestr_reis/lists/reis_lists_placing.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_store.h"
#include "vorn_widgets/utils/tr.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_hreestr_dialog.h"
#include "ui/page/doc_core/doc_identity.h"
#include "ui/page/doc_core/vehicle_view_parts.h"
#include "ui/page/doc_core/weight_comment_field.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page_controller.h"
#include "ui/router/routes.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/rewriting_gate.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/model_variant.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace vm {

namespace {

using namespace vw;

// The page's texts, English and Russian.
struct ReisText {
    // Both texts are UTF-16 literals, so the table can be constexpr; a QString is made only when
    // reisTr is called.
    const char16_t *en;
    const char16_t *ru;
};
namespace rk {
inline constexpr ReisText reisPage_title{u"Incoming harvest batch", u"Приходная партия урожая"};
inline constexpr ReisText reisPage_printTtn{u"PRINT TTN", u"ПЕЧАТЬ ТТН"};
inline constexpr ReisText reisPage_printBoxCodes{u"PRINTING BARCODES (BOXES)", u"ПЕЧАТЬ ШТРИХ КОДОВ (ЯЩИКИ)"};
inline constexpr ReisText reisPage_editWeighings{u"Edit weighings", u"Редактировать взвешивания"};
inline constexpr ReisText reisPage_editTickets{u"Edit tickets", u"Редактировать талоны"};
inline constexpr ReisText reisPage_editBoxes{u"Edit boxes", u"Редактировать ящики"};
inline constexpr ReisText reisPage_editDocument{u"Edit document", u"Редактировать документ"};
inline constexpr ReisText reisPage_finishEditing{u"Finish editing", u"Завершить редактирование"};
inline constexpr ReisText reisPage_applyChanges{u"Apply changes", u"Применить изменения"};
inline constexpr ReisText reisPage_transport{u"Transport", u"Транспорт"};
inline constexpr ReisText reisPage_trailer{u"Trailer", u"Прицеп"};
inline constexpr ReisText reisPage_driver{u"Driver", u"Водитель"};
inline constexpr ReisText reisPage_hired{u" (hired)", u" (наёмный)"};
inline constexpr ReisText reisPage_weight{u"Weight", u"Вес"};
inline constexpr ReisText reisPage_document{u"Document", u"Документ"};
inline constexpr ReisText reisPage_lot{u"Lot", u"Лот"};
inline constexpr ReisText reisPage_nomenclature{u"Nomenclature", u"Номенклатура"};
inline constexpr ReisText reisPage_counterparty{u"Counterparty", u"Контрагент"};
inline constexpr ReisText reisPage_fund{u"Fund", u"Фонд"};
inline constexpr ReisText reisPage_storage{u"Storage", u"Склад"};
inline constexpr ReisText reisPage_weighings{u"Weighings", u"Взвешивания"};
inline constexpr ReisText reisPage_unloadings{u"Unloadings", u"Выгрузки"};
inline constexpr ReisText reisPage_boxes{u"Boxes", u"Ящики"};
inline constexpr ReisText reisPage_emptyMachineWeight{u"Empty machine weight", u"Вес пустой машины"};
inline constexpr ReisText reisPage_fieldsMismatch{u"The fields selected in the tickets do not match the fields of the lots selected in the boxes!", u"Поля выбранные в талонах не совпадают с полями лотов выбранных в ящиках!"};
inline constexpr ReisText reisPage_extras{u"Extras", u"Дополнительно"};
inline constexpr ReisText reisPage_prodOrder{u"Production order", u"Производственный заказ"};
inline constexpr ReisText reisPage_nightShift{u"Night shift", u"Ночная смена"};
inline constexpr ReisText reisPage_mixedBoxes{u"Boxes (mixed mode)", u"Ящики (смешанный режим)"};
inline constexpr ReisText reisPage_tara{u"Tara", u"Тара"};
inline constexpr ReisText reisPage_bruttoTime{u"Gross time", u"Время брутто"};
inline constexpr ReisText reisPage_taraTime{u"Time of tare", u"Время тары"};
inline constexpr ReisText reisPage_registry{u"Registry", u"Реестр"};
inline constexpr ReisText reisPage_history{u"History", u"История"};
} // namespace rk

QString reisTr(const ReisText &text) { return vw::tr(QString::fromUtf16(text.en), QString::fromUtf16(text.ru)); }

// Used where a button takes the task itself through onPressedAsync. Callbacks that return nothing
// use reisRun instead, which starts the same wrapped task detached.
QCoro::Task<> reisQuiet(QCoro::Task<> task)
{
    return PageLife::quietly(std::move(task));
}

void reisRun(QCoro::Task<> task)
{
    runDetached(reisQuiet(std::move(task)));
}

// The parameters are taken by value on purpose: a coroutine copies them into its frame, so they
// outlive the wait for the dialog. The slot `open` is filled before that wait, which lets the
// page's destructor close a dialog still on screen.
QCoro::Task<bool> reisAskMove(std::shared_ptr<ReisHreestrMove> move, QPointer<QWidget> over,
                              std::shared_ptr<QPointer<AppDialog>> open)
{
    AppDialog *shown = buildReisHreestrDialog(std::move(move));
    *open = shown;
    // `over` is read only now; if the page has gone, the dialog is shown over null. Closing
    // without a value gives no result and counts as a refusal, so only OK's true moves the trip.
    const std::optional<QVariant> result = co_await shown->show(over.data());
    co_return result && result->toBool();
}

QLabel *reisTitle(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

AppCard *reisCard(const QString &title, std::vector<QWidget *> children, QLabel **titleOut = nullptr)
{
    auto *titleLabel = reisTitle(title);
    if (titleOut)
        *titleOut = titleLabel;
    // The title becomes the card's first child, so a caller that hands in no children still gets a
    // card with its heading.
    children.insert(children.begin(), titleLabel);
    return new AppCard(CardSetup{.elevation = 2, .children = std::move(children), .spacing = QMargins(8, 8, 8, 8)});
}

// Items whose list changes while the page is open: each opening of the list
// asks the page again.
template <typename Model>
DropdownItems reisItems(std::function<std::vector<Model>()> list, std::function<QString(const Model &)> label,
                        std::function<std::optional<QString>(const Model &)> subtitle = {})
{
    DropdownItems items;
    // A snapshot taken while the field is being built. Later changes of the list come in through
    // `find`, which calls list() afresh.
    items.items = variantsOf(list());
    items.label = [label](const QVariant &v) {
        const auto m = modelOf<Model>(v);
        return m ? label(*m) : QString();
    };
    if (subtitle) {
        items.subtitle = [subtitle](const QVariant &v) -> std::optional<QString> {
            const auto m = modelOf<Model>(v);
            return m ? subtitle(*m) : std::nullopt;
        };
    }
    items.equals = sameId<Model>;
    // Matches the typed text anywhere in the label, ignoring case: "12" finds "A123BC", and an
    // empty text returns the whole list. Only the label is searched, not the subtitle.
    items.find = [list, label](QString text) -> QCoro::Task<std::vector<QVariant>> {
        std::vector<QVariant> out;
        const QString needle = text.toLower();
        for (const Model &m : list()) {
            if (needle.isEmpty() || label(m).toLower().contains(needle))
                out.push_back(QVariant::fromValue(m));
        }
        co_return out;
    };
    return items;
}

DropdownItems reisTechItems(const std::vector<TechModel> &list)
{
    // The list is copied into the lambda, so these items are fixed when the field is built. That
    // differs from the other users of reisItems here, which ask the controller each time.
    return reisItems<TechModel>([list] { return list; }, [](const TechModel &t) { return t.regnumb; },
                                [](const TechModel &t) -> std::optional<QString> {
                                    return t.prodName + QLatin1Char(' ') + t.techModelName;
                                });
}

void reisClearLayout(QLayout *layout)
{
    // Takes from the front until the layout is empty. The taken item belongs to this loop and is
    // deleted below, but deleting an item does not delete its widget, which is why the widget is
    // dealt with separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Gone at once for lookups; deleted once a pressed button's action has returned.
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

DocsConcreteHreestrReisPage::DocsConcreteHreestrReisPage(DocsConcreteHreestrReisPageController &controller,
                                                         Services &services, std::function<void()> close,
                                                         QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    setObjectName(QStringLiteral("DocsConcreteHreestrReisPage"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    // Two of the panel's actions are handled and any other is ignored. Both run detached, since
    // the panel's callback returns nothing.
    m_errors = new DocErrorPanel([this](DocErrorAction action) {
        if (action == DocErrorAction::clearUpdates)
            reisRun(m_controller.rootClearModUpdate());
        else if (action == DocErrorAction::cancelDeletion)
            reisRun(m_controller.adminClearModDel());
    });
    m_errors->setObjectName(QStringLiteral("vm.reisErrors"));
    column->addWidget(m_errors);

    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(8);
    // Kept because resizeEvent turns the direction of this row. The stretches share the width
    // 2:7:2, so of 1100 free pixels the middle column gets about 700, as far as the minimum widths
    // allow.
    m_columns = row;
    row->addWidget(buildLeft(services), 2, Qt::AlignTop);
    row->addWidget(buildMiddle(services), 7, Qt::AlignTop);
    row->addWidget(buildRight(services), 2, Qt::AlignTop);
    column->addLayout(row);
    column->addStretch(1);

    // One slot per header action, so that a narrow window wraps them one by one.
    std::vector<QWidget *> slots;
    // The loop variable is a reference to the array's element, so the member slots are filled here
    // while the same pointers are collected for the frame. The slots stay for the page's life;
    // rebuildHeader only changes what is in them.
    for (QWidget *&slot : m_headerSlots) {
        slot = new QWidget;
        auto *slotRow = new QHBoxLayout(slot);
        slotRow->setContentsMargins(0, 0, 0, 0);
        slots.push_back(slot);
    }

    DocsConcreteHreestrReisPageController *c = &m_controller;
    const std::optional<HreestrReisModel> &doc = c->trip();
    ModalWrapperSetup frame;
    frame.title = reisTr(rk::reisPage_title);
    frame.child = body;
    frame.scrollable = true;
    // The frame gets pointers to the controller's own observables, so the controller must outlive
    // the page. The lock and its date further down are plain values read once at this point.
    frame.status = &c->status;
    frame.statusList = &c->statusList;
    frame.blockedStatuses = &c->disabledStatusList;
    frame.statusButtonTooltipStrings = &c->statusButtonTooltips;
    frame.actions = slots;
    frame.locked = c->locked();
    frame.lockDate = doc ? doc->lockDate : std::nullopt;
    frame.onStatusChanged = [c](DocStatuses from, DocStatuses to) { reisRun(c->onStatusChanged(from, to)); };
    // The controller decides whether and when to call the callback it is given. Inside it the
    // controller is closed before leave(), which takes the page off the route.
    frame.closeRoute = [c, leave = std::move(close)] {
        c->onCloseTap([c, leave] {
            c->close();
            leave();
        });
    };
    frame.services = &services;
    m_frame = new ModalWrapper(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // One handler serves observables of any type, because it ignores the value and reads the whole
    // state again. Both calls are needed: the same flags decide which header actions exist and
    // which fields are open. The subscriptions are members, so they end before QWidget's
    // destructor deletes the child widgets.
    const auto follow = [this](auto &obs) {
        m_subscriptions.push_back(obs.subscribe([this](const auto &) {
            rebuildHeader();
            refreshFields();
        }));
    };
    follow(c->status);
    follow(c->isAdminEdit);
    follow(c->isTicketEdit);
    follow(c->isBoxEdit);
    follow(c->isConGroupsEdit);
    follow(c->isDeleted);
    follow(c->isPrinted);
    follow(c->isNotClosed);
    follow(c->isLaboratory);
    follow(c->isSaveEnabled);
    follow(c->docId);
    // The re-read of a closed trip brings its server id once the send is answered.
    follow(c->docServerId);
    follow(c->isForeignDriver);
    follow(c->isForeignAgn);
    follow(c->switchToBox);
    follow(c->selectedStore);
    follow(c->ticketList);
    follow(c->prodOrderList);
    follow(c->selectedAgn);
    follow(c->selectedFond);
    follow(c->selectedTara);
    follow(c->isWeightCommentNeed);
    follow(c->isFieldsMismatch);
    follow(c->isModDeleteCleared);
    follow(c->isModUpdateCleared);
    // The header's edit buttons wait for the posting.
    AppIntroduceController &posting = c->introduceController();
    follow(posting.introduce);
    follow(posting.isIntroduced);
    follow(posting.hasError);
    follow(posting.isActionStarted);
    // rewriting() may be null, in which case there is nothing to follow.
    if (posting.rewriting())
        follow(*posting.rewriting());
    // The driver affects both parts: signFired adds the hired note to the field's title and can
    // bring the print button into the header of a closed trip.
    m_subscriptions.push_back(c->vehicles.driver.subscribe([this](const auto &) {
        rebuildHeader();
        refreshFields();
    }));
    // Any one of these errors rebuilds the whole set of rows, because refreshErrors asks the
    // controller for all lines at once.
    for (auto *error : {&c->docError, &c->sendError, &c->modDeleteError, &c->modUpdateError, &c->modIntroduceError,
                        &c->modDreestrError}) {
        m_subscriptions.push_back(error->subscribe([this](const auto &) { refreshErrors(); }));
    }
    // Replaces the form unconditionally, unlike refreshFields, which does so only when one of its
    // two enabled flags has changed.
    m_subscriptions.push_back(c->nettoReloadNotifier.subscribe([this](int) { rebuildWeighing(); }));
    // The tare opens in the laboratory once a gross stands.
    m_subscriptions.push_back(c->brutto.subscribe([this](const auto &) { refreshFields(); }));
    // The first pass. The builders leave most enabled states and visibility unset, so the page is
    // not in a usable state until these three have run.
    rebuildHeader();
    refreshFields();
    refreshErrors();

    // The registry move asks over this page's window; a page gone meanwhile leaves the main window.
    QPointer<QWidget> over = this;
    std::shared_ptr<QPointer<AppDialog>> open = m_moveDialog;
    // The handler captures the guarded pointer and the shared slot but not the page itself, so
    // calling it after the page has gone touches no member.
    c->setHreestrDialog([over, open](std::shared_ptr<ReisHreestrMove> move) -> QCoro::Task<bool> {
        return reisAskMove(std::move(move), over, open);
    });
}

DocsConcreteHreestrReisPage::~DocsConcreteHreestrReisPage()
{
    // A move dialog left open would choose for a page that is gone.
    if (*m_moveDialog)
        (*m_moveDialog)->close();
}

QWidget *DocsConcreteHreestrReisPage::buildLeft(Services &)
{
    DocsConcreteHreestrReisPageController *c = &m_controller;
    // The mark tells that a value was read automatically. It is made before its field because the
    // field takes it as a suffix action, and it is kept in a member because its visibility is set
    // in several places.
    m_transportMark = doc_view::readMark();
    auto *transport = new AppDropdownContent(
        reisTr(rk::reisPage_transport),
        {.items = reisTechItems(c->transportList),
         .value = variantOf(c->vehicles.transport.value()),
         .onChanged = [c](const QVariant &v) { c->onTransportSelected(modelOf<TechModel>(v)); },
         .notEnabledSuffixActions = true,
         .required = true,
         .suffixActions = {m_transportMark}});
    m_transport = transport->dropdown();
    m_transport->setObjectName(QStringLiteral("vm.reisTransport"));
    m_trailerMark = doc_view::readMark();
    // A trip may go without a trailer, so this field can be cleared and is not required, while the
    // transport and the driver are.
    auto *trailer = new AppDropdownContent(
        reisTr(rk::reisPage_trailer),
        {.items = reisTechItems(c->trailerList),
         .value = variantOf(c->vehicles.trailer.value()),
         .onChanged = [c](const QVariant &v) { c->onTrailerSelected(modelOf<TechModel>(v)); },
         .notEnabledSuffixActions = true,
         .showClearButton = true,
         .suffixActions = {m_trailerMark}});
    m_trailer = trailer->dropdown();
    DropdownItems drivers;
    drivers.items = variantsOf(c->driverList);
    drivers.label = [](const QVariant &v) {
        const auto d = modelOf<DriverModel>(v);
        return d ? d->driverfio : QString();
    };
    drivers.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        return c->getDriverSubString(modelOf<DriverModel>(v));
    };
    drivers.equals = sameId<DriverModel>;
    // The driver search is left to the controller instead of the label match of reisItems, so the
    // controller decides which drivers a text finds.
    drivers.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        co_return variantsOf(c->onDriverFind(search));
    };
    m_driverMark = doc_view::readMark();
    auto *driver = new AppDropdownContent(
        reisTr(rk::reisPage_driver),
        {.items = std::move(drivers),
         .value = variantOf(c->vehicles.driver.value()),
         .onChanged = [c](const QVariant &v) { c->onDriverSelected(modelOf<DriverModel>(v), true); },
         .notEnabledSuffixActions = true,
         .required = true,
         .suffixActions = {m_driverMark},
         .tooltip = true});
    m_driver = driver->dropdown();
    m_driver->setObjectName(QStringLiteral("vm.reisDriver"));
    m_driverContent = driver;

    std::vector<QWidget *> transportChildren{transport, trailer, driver};
    // The button, or the blank label that takes its place on a closed trip, goes in front of the
    // vehicle fields, directly under the card's title. Without RFID the card starts with the
    // transport field.
    if (c->rfidEnabled()) {
        if (c->status.value() == DocStatuses::closed) {
            transportChildren.insert(transportChildren.begin(), new QLabel(QStringLiteral(" ")));
        } else {
            auto *rfid = new AppButton(ButtonSetup{.enabled = c->status.value() == DocStatuses::draft && !c->isTemplate(),
                                                   .isMaxDence = true,
                                                   .onPressedAsync = [c] { return reisQuiet(c->onRfidLoadingTap()); },
                                                   .prefixIcon = Icon::Refresh,
                                                   .textButton = true});
            rfid->setObjectName(QStringLiteral("vm.reisRfid"));
            transportChildren.insert(transportChildren.begin(), rfid);
        }
    }
    auto *transportCard = reisCard(reisTr(rk::reisPage_transport), transportChildren);

    // Shows values that the controller sets itself, and updates the mark along with them. The
    // input type is passed as a function because it has to be read at the moment of each change; a
    // value captured here would keep the mark as it was when the page was built. The last line
    // sets the mark for the value already present.
    const auto followVehicle = [this](AppDropdown *field, QLabel *mark, auto &obs, auto inputType) {
        m_subscriptions.push_back(obs.subscribe([this, field, mark, inputType](const auto &value) {
            field->setValue(variantOf(value));
            mark->setVisible(m_controller.rfidEnabled() && inputType() == InputType::automatic);
        }));
        mark->setVisible(m_controller.rfidEnabled() && inputType() == InputType::automatic);
    };
    followVehicle(m_transport, m_transportMark, c->vehicles.transport,
                  [c] { return c->vehicles.transportInputType(); });
    followVehicle(m_trailer, m_trailerMark, c->vehicles.trailer, [c] { return c->vehicles.trailerInputType(); });
    followVehicle(m_driver, m_driverMark, c->vehicles.driver, [c] { return c->vehicles.driverInputType(); });

    auto *weightBox = new QWidget;
    m_weighingHolder = new QVBoxLayout(weightBox);
    m_weighingHolder->setContentsMargins(0, 0, 0, 0);
    auto *weightCard = reisCard(reisTr(rk::reisPage_weight), {weightBox});
    // Needs m_weighingHolder from just above. This first call has no earlier form to replace and
    // sets the two enabled flags that refreshFields compares with later.
    rebuildWeighing();

    auto *left = new QWidget;
    auto *col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(transportCard);
    col->addWidget(weightCard);
    return left;
}

void DocsConcreteHreestrReisPage::rebuildWeighing()
{
    DocsConcreteHreestrReisPageController *c = &m_controller;
    const DocStatuses st = c->status.value();
    const bool admin = c->isAdminEdit.value();
    // Both results are remembered so that refreshFields can tell whether the form on screen still
    // fits the state. The gross is open while the trip is in work or under an administrator's
    // edit.
    m_weighingBruttoEnabled = st == DocStatuses::inWork || admin;
    // In the laboratory the tare waits for a gross weight, a chosen store and, outside mode1(), at
    // least one ticket. With a gross and a store but no tickets it stays shut; an administrator's
    // edit opens it regardless.
    m_weighingTaraEnabled = (st == DocStatuses::laboratory && c->brutto.value() && c->selectedStore.value()
                             && (c->mode1() || !c->ticketList.value().isEmpty()))
                            || admin;
    AppWeighingForm *earlier = m_weighing;
    WeighingFormSetup form;
    form.labelSuffix = c->dicmountStr();
    form.bruttoEnabled = m_weighingBruttoEnabled;
    form.bruttoRequired = m_weighingBruttoEnabled;
    form.taraEnabled = m_weighingTaraEnabled;
    form.taraRequired = m_weighingTaraEnabled;
    form.manualInput = m_services.get<SettingsStore>().weighing().manualHReestrReisInput;
    // The form works directly on the controller's observables, so weights, dates and the chosen
    // tare carry over when the form is replaced.
    form.values.brutto = &c->brutto;
    form.values.bruttoAuto = &c->bruttoScale;
    form.values.bruttoDate = &c->bruttoDate;
    form.values.tara = &c->tara;
    form.values.taraAuto = &c->taraScale;
    form.values.taraDate = &c->taraDate;
    form.values.taraModel = &c->selectedTara;
    form.values.netto = &c->netto;
    form.values.calcNetto = !c->mode1();
    form.values.bruttoSuffix = c->dicmountStr();
    form.values.taraSuffix = c->dicmountStr();
    form.values.nettoSuffix = c->dicmountStr();
    form.values.onTaraWeightChanged = [c](std::optional<double> w) { c->onTaraWeightChanged(w); };
    form.values.onWeightChanged = [c] { reisRun(c->onWeightChanged()); };
    form.values.onWeighingChanged = [c] { reisRun(c->onWeighingChanged()); };
    m_weighing = new AppWeighingForm(std::move(form), m_services);
    m_weighing->setObjectName(QStringLiteral("vm.reisWeighing"));
    // The form is rebuilt whenever the stored net weight is read back, which
    // may happen while the scale is still answering a weigher's request.
    if (earlier) {
        // The pending wait is handed over before the old form is given up for deletion.
        // deleteLater keeps that form valid until control returns to the event loop, which matters
        // because this call may have started in one of its own callbacks.
        m_weighing->logic().takeWaitFrom(earlier->logic());
        earlier->deleteLater();
    }
    m_weighingHolder->addWidget(m_weighing);
}

QWidget *DocsConcreteHreestrReisPage::buildMiddle(Services &)
{
    DocsConcreteHreestrReisPageController *c = &m_controller;
    std::vector<QWidget *> fields;
    // The lot field exists only in box mode. Otherwise m_lot is not set here, and for that reason
    // refreshFields tests it before use.
    if (c->boxMode()) {
        auto *lot = new AppDropdownContent(
            reisTr(rk::reisPage_lot),
            {.items = reisItems<HarvLotModel>([c] { return c->harvLotList; },
                                              [c](const HarvLotModel &l) { return c->harvLotToString(l); },
                                              [c](const HarvLotModel &l) -> std::optional<QString> {
                                                  return c->harvLotToSubString(l);
                                              }),
             .value = variantOf(c->selectedHarvLot.value()),
             .onChanged = [c](const QVariant &v) { c->onHarvLotSelected(modelOf<HarvLotModel>(v)); },
             .showClearButton = true});
        m_lot = lot->dropdown();
        fields.push_back(lot);
        m_subscriptions.push_back(
            c->selectedHarvLot.subscribe([this](const auto &v) { m_lot->setValue(variantOf(v)); }));
    }
    // The filtered list is read through a lambda at each search, so materials narrowed by a lot
    // are the ones offered without the field being rebuilt.
    auto *material = new AppDropdownContent(
        reisTr(rk::reisPage_nomenclature),
        {.items = reisItems<MaterialModel>([c] { return c->materialFilteredList.value(); },
                                           [](const MaterialModel &m) { return m.matname; }),
         .value = variantOf(c->selectedMaterial.value()),
         .onChanged = [c](const QVariant &v) { c->onMaterialSelectedListener(modelOf<MaterialModel>(v)); },
         .required = true});
    m_material = material->dropdown();
    m_material->setObjectName(QStringLiteral("vm.reisMaterial"));
    fields.push_back(material);
    auto *agent = new AppDropdownContent(
        reisTr(rk::reisPage_counterparty),
        {.items = reisItems<AgnlistModel>([c] { return c->agnList; }, [](const AgnlistModel &a) { return a.agnName; }),
         .value = variantOf(c->selectedAgn.value()),
         .onChanged = [c](const QVariant &v) { c->onAgnSelectedListener(modelOf<AgnlistModel>(v)); },
         .required = true});
    m_agent = agent->dropdown();
    m_agent->setObjectName(QStringLiteral("vm.reisAgent"));
    fields.push_back(agent);

    auto *fundRow = new QWidget;
    auto *fundLayout = new QHBoxLayout(fundRow);
    fundLayout->setContentsMargins(0, 0, 0, 0);
    fundLayout->setSpacing(8);
    auto *fund = new AppDropdownContent(
        reisTr(rk::reisPage_fund),
        {.items = reisItems<FondModel>([c] { return c->fondList; }, [](const FondModel &f) { return f.fndName; }),
         .value = variantOf(c->selectedFond.value()),
         .onChanged = [c](const QVariant &v) { c->onFondSelectedListener(modelOf<FondModel>(v)); },
         .required = true});
    m_fund = fund->dropdown();
    m_fund->setObjectName(QStringLiteral("vm.reisFund"));
    fundLayout->addWidget(fund, 1);
    // The store form works on the controller's own store controller, so its choice is not copied
    // through an onChanged handler as it is with the dropdowns beside it.
    m_storeForm = new AppStoreForm(AppStoreForm::Setup{.controller = &c->storeController(),
                                                       .label = reisTr(rk::reisPage_storage),
                                                       .showStockBalance = false,
                                                       .extraActions = {}});
    fundLayout->addWidget(m_storeForm, 1);
    // Shares the row with the store it re-reads. refreshFields shows it in the laboratory only,
    // while the store form itself is also open during an administrator's edit.
    m_storeRefresh = new AppButton(ButtonSetup{.isMaxDence = true,
                                               .onPressedAsync = [c] { return reisQuiet(c->getStoreTap()); },
                                               .prefixIcon = Icon::Refresh,
                                               .textButton = true});
    m_storeRefresh->setObjectName(QStringLiteral("vm.reisStoreRefresh"));
    fundLayout->addWidget(m_storeRefresh, 0, Qt::AlignVCenter);
    fields.push_back(fundRow);

    auto *comment =
        doc_view::weightCommentField(c->weightComment.value(), [c](const QString &t) { c->onWeightCommentChanged(t); });
    comment->setObjectName(QStringLiteral("vm.reisComment"));
    // The text goes both ways: typing calls onWeightCommentChanged, and this subscription brings
    // the controller's text back to the field.
    m_subscriptions.push_back(doc_view::followWeightComment(comment->field(), c->weightComment));
    m_comment = comment;
    fields.push_back(comment);
    // These values can change without a touch on their own field, as when a chosen lot also
    // chooses its material, so each field follows its observable.
    m_subscriptions.push_back(c->selectedMaterial.subscribe([this](const auto &v) { m_material->setValue(variantOf(v)); }));
    m_subscriptions.push_back(c->selectedAgn.subscribe([this](const auto &v) { m_agent->setValue(variantOf(v)); }));
    m_subscriptions.push_back(c->selectedFond.subscribe([this](const auto &v) { m_fund->setValue(variantOf(v)); }));

    auto *document = reisCard(reisTr(rk::reisPage_document), fields);

    auto *middle = new QWidget;
    auto *col = new QVBoxLayout(middle);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(document);
    col->addWidget(buildSection(ReisTab::weighings));
    col->addWidget(buildSection(ReisTab::unloadings));
    // Stands between the unloadings and the boxes because it compares the two: the fields of the
    // tickets against the fields of the boxes' lots. It is always built, and refreshFields shows
    // it only together with the boxes section.
    auto *mismatch = new QLabel(reisTr(rk::reisPage_fieldsMismatch));
    mismatch->setObjectName(QStringLiteral("vm.reisMismatch"));
    mismatch->setWordWrap(true);
    mismatch->setAlignment(Qt::AlignCenter);
    mismatch->setStyleSheet(QStringLiteral("QLabel { border: 3px solid %1; padding: 8px; }").arg(theme().badColor().name()));
    m_mismatch = mismatch;
    col->addWidget(mismatch);
    col->addWidget(buildSection(ReisTab::boxes));
    return middle;
}

QWidget *DocsConcreteHreestrReisPage::buildSection(ReisTab tab)
{
    // The tab's number is the index into four parallel arrays: bodies, titles, contents and
    // sections. A new tab needs room in all of them and a title in the switch.
    const int i = static_cast<int>(tab);
    QString title;
    switch (tab) {
    case ReisTab::weighings:
        title = reisTr(rk::reisPage_weighings);
        break;
    case ReisTab::unloadings:
        title = reisTr(rk::reisPage_unloadings);
        break;
    case ReisTab::boxes:
        title = reisTr(rk::reisPage_boxes);
        break;
    }
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("vm.reisSection.") + QString::number(i));
    m_sectionBodies[i] = new QVBoxLayout(section);
    m_sectionBodies[i]->setContentsMargins(0, 0, 0, 0);
    // Until its list is placed, the section shows its title over an empty card.
    auto *placeholder = reisCard(title, {}, &m_sectionTitles[i]);
    m_contents[i] = placeholder;
    m_sectionBodies[i]->addWidget(placeholder);
    m_sections[i] = section;
    return section;
}

void DocsConcreteHreestrReisPage::setTabContent(ReisTab tab, QWidget *content)
{
    const int i = static_cast<int>(tab);
    // What is there now, the placeholder or an earlier list, leaves the layout and is deleted
    // later. The new content must therefore be a different widget, or it would be deleted after
    // being placed. A null content is allowed and leaves the section empty.
    if (m_contents[i]) {
        m_sectionBodies[i]->removeWidget(m_contents[i]);
        m_contents[i]->deleteLater();
    }
    // The title label belongs to the placeholder card being deleted, so the pointer is dropped
    // here before it can dangle.
    m_sectionTitles[i] = nullptr;
    m_contents[i] = content;
    if (content)
        m_sectionBodies[i]->addWidget(content);
}

QWidget *DocsConcreteHreestrReisPage::tabSection(ReisTab tab) const
{
    return m_sections[static_cast<int>(tab)];
}

QWidget *DocsConcreteHreestrReisPage::tabContent(ReisTab tab) const
{
    // Gives the placeholder card until a list has been placed, and null after setTabContent was
    // given null, so a non-null result does not prove that a list is there.
    return m_contents[static_cast<int>(tab)];
}

QWidget *DocsConcreteHreestrReisPage::buildRight(Services &)
{
    DocsConcreteHreestrReisPageController *c = &m_controller;
    std::vector<QWidget *> extras;

    // The controller's list is optional. An absent list is offered as an empty one here, and
    // refreshFields uses the same absence to hide the whole field.
    m_prodOrderBox = new AppDropdownContent(
        reisTr(rk::reisPage_prodOrder),
        {.items = reisItems<ProdOrderModel>(
             [c] { return c->prodOrderList.value().value_or(std::vector<ProdOrderModel>{}); },
             [](const ProdOrderModel &o) { return QString::number(o.orderNum); }),
         .value = variantOf(c->selectedProdOrder.value()),
         .onChanged = [c](const QVariant &v) { c->onProdOrderSelected(modelOf<ProdOrderModel>(v)); },
         .required = true});
    // The cast holds because the member was given an AppDropdownContent in the statement above; it
    // must change along with that statement.
    m_prodOrder = static_cast<AppDropdownContent *>(m_prodOrderBox)->dropdown();
    m_prodOrder->setObjectName(QStringLiteral("vm.reisProdOrder"));
    extras.push_back(m_prodOrderBox);

    const auto tickRow = [](const QString &label, AppTickBox *box) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(box);
        auto *text = new QLabel(label);
        text->setWordWrap(true);
        h->addWidget(text, 1);
        return row;
    };
    m_night = new AppTickBox(
        AppTickBox::Setup{.value = c->signNight.value(), .onChanged = [c](bool v) { c->onSignNightChanged(v); }});
    m_night->setObjectName(QStringLiteral("vm.reisNight"));
    extras.push_back(tickRow(reisTr(rk::reisPage_nightShift), m_night));
    m_subscriptions.push_back(c->signNight.subscribe([this](bool v) { m_night->setValue(v); }));
    // Outside mode3() this box is not built and m_mixed is not set here, hence the test before its
    // use in refreshFields.
    if (c->mode3()) {
        m_mixed = new AppTickBox(AppTickBox::Setup{.value = c->switchToBox.value(),
                                                   .onChanged = [c](bool v) { c->onSwitchToBoxChanged(v); }});
        extras.push_back(tickRow(reisTr(rk::reisPage_mixedBoxes), m_mixed));
        m_subscriptions.push_back(c->switchToBox.subscribe([this](bool v) { m_mixed->setValue(v); }));
    }

    m_introduceForm = new AppIntroduceForm(AppIntroduceForm::Setup{
        .controller = &c->introduceController(), .status = &c->status, .readonly = c->readonly()});
    extras.push_back(m_introduceForm);

    DropdownItems taras = reisItems<TaraModel>(
        [c] { return c->taraList.value(); }, [c](const TaraModel &t) { return c->taraToString(t); },
        [](const TaraModel &t) -> std::optional<QString> { return kDateTimeFormatter.format(t.wDate); });
    // Marks a tare the controller considers old. The item stays in the list and can still be
    // chosen; an item that does not convert to a tare gets no warning.
    taras.warning = [c](const QVariant &v) {
        const auto t = modelOf<TaraModel>(v);
        return t && c->isTaraOld(*t);
    };
    auto *tara = new AppDropdownContent(
        reisTr(rk::reisPage_tara),
        {.items = std::move(taras),
         .value = variantOf(c->selectedTara.value()),
         .onChanged = [c](const QVariant &v) { c->onTaraSelected(modelOf<TaraModel>(v)); },
         .emptyAddFunc = [c] { return reisQuiet(c->onCreateTareTap()); },
         .showClearButton = true});
    m_tara = tara->dropdown();
    m_taraBox = tara;
    extras.push_back(tara);
    m_subscriptions.push_back(c->selectedTara.subscribe([this](const auto &v) { m_tara->setValue(variantOf(v)); }));

    const auto readOnlyField = [this](const QString &label, Obs<QString> &text) {
        auto *field = new AppTextFieldContent(label, TextFieldSetup{.initialValue = text.value(), .readOnly = true});
        QPointer<AppTextFieldContent> guard = field;
        // The subscription holds the field through a guarded pointer, so a text that changes after
        // the field was deleted is ignored.
        m_subscriptions.push_back(text.subscribe([guard](const QString &t) {
            if (guard) {
                guard->field()->setText(t);
                guard->field()->lineEdit()->setCursorPosition(0);
            }
        }));
        // QLineEdit leaves the cursor at the end of a text it is given, which would scroll a long
        // value to its tail. Moving the cursor to the start shows the beginning, here and after
        // each change.
        field->field()->lineEdit()->setCursorPosition(0);
        return field;
    };
    extras.push_back(readOnlyField(reisTr(rk::reisPage_bruttoTime), c->bruttoDateText));
    extras.push_back(readOnlyField(reisTr(rk::reisPage_taraTime), c->taraDateText));
    AppTextFieldContent *guid = readOnlyField(QStringLiteral("GUID"), c->barcodeText);
    guid->setObjectName(QStringLiteral("vm.reisGuid"));
    keepWholeTextInView(guid->field()->lineEdit());
    extras.push_back(guid);
    m_registry = new AppButton(ButtonSetup{.text = reisTr(rk::reisPage_registry),
                                           .onPressedAsync = [c] { return reisQuiet(c->onHreestrTap()); }});
    m_registry->setObjectName(QStringLiteral("vm.reisRegistry"));
    extras.push_back(m_registry);
    // Left out when the page itself was opened with fromChLog() set, even for an administrator.
    if (c->isAdmin() && !c->fromChLog()) {
        auto *history = new AppButton(ButtonSetup{.onPressed = [c] { c->onHistoryTap(); },
                                                  .text = reisTr(rk::reisPage_history)});
        history->setObjectName(QStringLiteral("vm.reisHistory"));
        extras.push_back(history);
    }
    auto *extrasCard = reisCard(reisTr(rk::reisPage_extras), extras);

    m_saveRow = new QWidget;
    auto *saveLayout = new QHBoxLayout(m_saveRow);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    saveLayout->addStretch(1);
    m_apply = new AppButton(AppButtonTr::apply(c->isSaveEnabled.value(), [c]() -> QCoro::Task<> {
        // The inner lambda takes the controller as a parameter and captures nothing. It is a
        // temporary that dies while its coroutine may still be waiting: parameters are copied into
        // the coroutine's frame, but captures would die with the lambda.
        return reisQuiet([](DocsConcreteHreestrReisPageController *page) -> QCoro::Task<> {
            const QString reason = QStringLiteral("AppButton.apply");
            co_await page->onApplyTap(reason);
        }(c));
    }));
    m_apply->setObjectName(QStringLiteral("vm.reisApply"));
    // Both buttons follow isSaveEnabled, yet they run differently: Apply hands its task to the
    // button, while OK starts onSaveTap detached.
    m_ok = new AppButton(AppButtonTr::ok([c] { reisRun(c->onSaveTap()); }));
    m_ok->setObjectName(QStringLiteral("vm.reisOk"));
    saveLayout->addWidget(m_apply);
    saveLayout->addWidget(m_ok);

    auto *right = new QWidget;
    auto *col = new QVBoxLayout(right);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(extrasCard);
    col->addWidget(m_saveRow);
    return right;
}

// Sets every state from the controller's present values, so it can be called any number of times
// and in any order with rebuildHeader. It needs the fields of all three columns to exist; only
// those that depend on the mode are tested for null.
void DocsConcreteHreestrReisPage::refreshFields()
{
    DocsConcreteHreestrReisPageController *c = &m_controller;
    const DocStatuses st = c->status.value();
    const bool admin = c->isAdminEdit.value();
    const bool draft = st == DocStatuses::draft;
    const bool closed = !c->isNotClosed.value();
    // The vehicle fields and the entry fields differ in one case. A draft template keeps its
    // vehicles shut even under an administrator's edit, because the admin branch asks for a trip
    // that is not a draft, while entryRule opens the material, counterparty and fund for any
    // draft.
    const bool transportRule = (draft && !c->isTemplate()) || (!draft && admin);
    const bool entryRule = draft || admin;
    m_transport->setEnabledState(transportRule);
    m_trailer->setEnabledState(transportRule);
    m_driver->setEnabledState(transportRule);
    // Enabling shows a field's end actions again: the read marks follow the reads only.
    const bool rfid = c->rfidEnabled();
    m_transportMark->setVisible(rfid && c->vehicles.transportInputType() == InputType::automatic);
    m_trailerMark->setVisible(rfid && c->vehicles.trailerInputType() == InputType::automatic);
    m_driverMark->setVisible(rfid && c->vehicles.driverInputType() == InputType::automatic);
    if (m_driverContent) {
        // The title is written in full each time, so the hired note disappears again when another
        // driver is chosen.
        const std::optional<DriverModel> &d = c->vehicles.driver.value();
        m_driverContent->setTitle(reisTr(rk::reisPage_driver) + (d && d->signFired ? reisTr(rk::reisPage_hired) : QString()));
    }
    if (m_lot)
        m_lot->setEnabledState(st != DocStatuses::closed || admin);
    m_material->setEnabledState(entryRule);
    m_agent->setEnabledState(entryRule);
    m_fund->setEnabledState(entryRule);
    m_storeForm->setEnabled(c->isLaboratory.value() || admin);
    m_storeRefresh->setVisible(c->isLaboratory.value());
    m_registry->setVisible(admin);
    m_comment->setVisible(c->isWeightCommentNeed.value());
    m_comment->setEnabled(st == DocStatuses::inWork || st == DocStatuses::laboratory || admin);

    // A production order is offered only when three things are there: the list of orders, a
    // counterparty and a fund. An empty list still shows the field; an absent one hides it.
    m_prodOrderBox->setVisible(c->prodOrderList.value().has_value() && c->selectedAgn.value() && c->selectedFond.value());
    m_prodOrder->setEnabledState(c->isLaboratory.value() || admin);
    // This page has no subscription to the chosen order, so the field picks up its value at each
    // refresh, for instance after the list of orders has changed.
    m_prodOrder->setValue(variantOf(c->selectedProdOrder.value()));
    m_night->setChangeable(draft || admin);
    if (m_mixed)
        m_mixed->setChangeable(draft || admin);
    // Posting is shut during any kind of edit and on a deleted trip, so it cannot run beside a
    // change of the rows it would post.
    m_introduceForm->setEnabled(!admin && !c->isTicketEdit.value() && !c->isBoxEdit.value()
                                && !c->isConGroupsEdit.value() && !c->isDeleted.value());
    // With the setting off, the field appears only for a trip that already has a tare, and then
    // only to be read, even for an administrator.
    const bool ppuTara = m_services.get<SettingsStore>().docs().ppuTara;
    m_taraBox->setVisible(ppuTara || c->selectedTara.value().has_value());
    m_tara->setEnabledState(ppuTara && (st != DocStatuses::closed || admin));

    // Apply and OK belong to a trip still open. A closed trip is changed through the header's
    // buttons, which save in their own way.
    m_saveRow->setVisible(!closed && !c->readonly());
    m_apply->setActionEnabled(c->isSaveEnabled.value());
    m_ok->setActionEnabled(c->isSaveEnabled.value());

    m_sections[static_cast<int>(ReisTab::weighings)]->setVisible(c->shows(ReisTab::weighings));
    m_sections[static_cast<int>(ReisTab::unloadings)]->setVisible(c->shows(ReisTab::unloadings));
    m_sections[static_cast<int>(ReisTab::boxes)]->setVisible(c->shows(ReisTab::boxes));
    m_mismatch->setVisible(c->shows(ReisTab::boxes) && c->isFieldsMismatch.value());

    // These two rules repeat those in rebuildWeighing and must be changed together with them.
    // Should they differ, the comparison below could stay true after a rebuild, and each refresh
    // would then replace the form again.
    const bool bruttoEnabled = st == DocStatuses::inWork || admin;
    const bool taraEnabled = (st == DocStatuses::laboratory && c->brutto.value() && c->selectedStore.value()
                              && (c->mode1() || !c->ticketList.value().isEmpty()))
                             || admin;
    // The form is replaced only when a flag has really changed, since this runs on many
    // observables and a needless rebuild would take the field from under someone typing a weight.
    if (m_weighingHolder && (bruttoEnabled != m_weighingBruttoEnabled || taraEnabled != m_weighingTaraEnabled))
        rebuildWeighing();
}

void DocsConcreteHreestrReisPage::refreshErrors()
{
    m_errors->setRows(errorRows(m_controller.errorLines(), m_controller.isAdmin(), m_controller.isSupport()));
}

void DocsConcreteHreestrReisPage::rebuildHeader()
{
    DocsConcreteHreestrReisPageController *c = &m_controller;
    // The header is emptied and filled anew instead of being updated, so the actions below can
    // capture the present state by value.
    for (QWidget *slot : m_headerSlots)
        reisClearLayout(slot->layout());
    std::size_t placed = 0;
    // Each action takes the next free slot, with no check of the bound. At most five are placed:
    // the ids, the print button, weighings or tickets, the boxes and the document edit. A further
    // action needs a further slot.
    const auto place = [this, &placed](QWidget *action) { m_headerSlots[placed++]->layout()->addWidget(action); };
    const bool closed = !c->isNotClosed.value();
    const bool readonly = c->readonly();
    const bool admin = c->isAdminEdit.value();
    const AppIntroduceController &posting = c->introduceController();
    const bool postingBlocks = posting.blocksEditing();

    if (c->isAdmin() && c->docId.value()) {
        auto *id = new QLabel(docIdsText(c->docServerId.value(), c->docId.value()));
        id->setObjectName(QStringLiteral("vm.reisIds"));
        id->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Grey in both themes, with dark text on it.
        id->setStyleSheet(QStringLiteral("QLabel { background: #bdbdbd; color: #212121; padding: 4px 8px; "
                                         "border-radius: 4px; }"));
        place(id);
    }
    const std::optional<DriverModel> &driver = c->vehicles.driver.value();
    if (closed && ((driver && driver->signFired) || c->isMainDriverTtn() || c->isForeignDriver.value()
                   || c->isForeignAgn.value())) {
        // A locked parent stops a first printing only: a trip already printed can be printed
        // again. Closed is required in any case, together with a hired driver or one of the three
        // other grounds.
        const bool enabled = !c->parentLocked() || c->isPrinted.value();
        ButtonSetup print{.text = reisTr(rk::reisPage_printTtn),
                          .backgroundColor = c->isPrinted.value() ? theme().goodColor() : theme().badColor(),
                          .enabled = enabled,
                          .prefixIcon = Icon::Print};
        // A disabled button is given no action at all, so it has nothing to run even if it were
        // enabled by other means.
        if (enabled)
            print.onPressedAsync = [c] { return reisQuiet(c->onSP310Print()); };
        auto *button = new AppButton(std::move(print));
        button->setObjectName(QStringLiteral("vm.reisPrintTtn"));
        place(button);
    }
    // Makes one edit button with two faces: `on` picks the label and colour, and the caller's
    // action does the opening or the closing. The enabled state goes through the rewriting gate,
    // so a rewriting under way is taken into account for all these buttons.
    const auto toggle = [&](const char *name, const ReisText &label, bool on, bool enabled,
                            std::function<QCoro::Task<>()> action, const ReisText &onLabel = rk::reisPage_finishEditing) {
        auto *button = new AppButton(ButtonSetup{.text = reisTr(on ? onLabel : label),
                                                 .backgroundColor = on ? theme().applyButtonColor() : theme().badColor(),
                                                 .onPressedAsync = [action] { return reisQuiet(action()); }});
        enableUnlessRewriting(*button, enabled, rewritingNow(posting.rewriting()));
        button->setObjectName(QString::fromLatin1(name));
        place(button);
    };
    if (closed && !readonly) {
        const bool deleted = c->isDeleted.value();
        if (c->mode1()) {
            // Captured by value in the action. That is sound because a change of the flag rebuilds
            // the header, which gives the button a fresh value.
            const bool on = c->isConGroupsEdit.value();
            toggle("vm.reisEditWeighings", rk::reisPage_editWeighings, on, !postingBlocks && !admin && !deleted,
                   [c, on] { return on ? c->onListEditClose(ReisTab::weighings) : c->onListEdit(ReisTab::weighings); });
        } else {
            const bool on = c->isTicketEdit.value();
            // A posting change not yet answered blocks the tickets of any trip.
            const bool blocked = posting.isActionStarted.value()
                                 || (c->isOlderThanDay && posting.introduce.value().value_or(false)
                                     && !(posting.isIntroduced.value() && posting.hasError.value()));
            toggle("vm.reisEditTickets", rk::reisPage_editTickets, on,
                   !blocked && !c->isBoxEdit.value() && !admin && !deleted,
                   [c, on] { return on ? c->onListEditClose(ReisTab::unloadings) : c->onListEdit(ReisTab::unloadings); });
        }
        if (c->boxMode()) {
            const bool on = c->isBoxEdit.value();
            // Tickets and boxes shut each other out: either button is disabled while the other
            // list is being edited, so one list has to be finished first.
            toggle("vm.reisEditBoxes", rk::reisPage_editBoxes, on,
                   !postingBlocks && !c->isTicketEdit.value() && !admin && !deleted,
                   [c, on] { return on ? c->onListEditClose(ReisTab::boxes) : c->onListEdit(ReisTab::boxes); });
        }
        // Asks for the closed status itself, on top of the wider `closed` flag that admitted this
        // block.
        if (c->isAdmin() && c->status.value() == DocStatuses::closed) {
            // The same button enters the edit and applies it. Saving must be possible only for the
            // second step: with admin false, isSaveEnabled does not matter; with admin true and
            // nothing that can be saved, the button is disabled.
            toggle("vm.reisEditDocument", rk::reisPage_editDocument, admin,
                   !postingBlocks && !c->isTicketEdit.value() && !c->isBoxEdit.value()
                       && !(admin && !c->isSaveEnabled.value()) && !deleted,
                   [c, admin] { return admin ? c->onAdminSave() : c->onAdminEdit(); }, rk::reisPage_applyChanges);
        }
    }
    // Unused slots are hidden so that they take no room when the header wraps. With only the print
    // button placed, one slot shows and the others do not.
    for (QWidget *slot : m_headerSlots)
        slot->setVisible(slot->layout()->count() > 0);
}

void DocsConcreteHreestrReisPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A narrow window puts the three columns one under another, so no field
    // is squeezed below what its text needs.
    m_columns->setDirection(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Ties the route to its two makers. The controller is made first, from the route's links and
// arguments, and then passed to the view.
void registerHreestrReisPage(PageRegistry &pages)
{
    pages.add(route::docsConcreteHreestrReis,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              return std::make_unique<DocsConcreteHreestrReisPageController>(
                                  ReisPageLinks::of(context), ReisPageArgs::of(context.args));
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // Taken out as a pointer because the leaving callback runs long
                              // after this call has returned, when the reference `context` can no
                              // longer be used.
                              Navigator *navigator = &context.navigator;
                              // The cast relies on makeController of this same binding having
                              // produced the controller; the two must be changed together.
                              auto *c = static_cast<DocsConcreteHreestrReisPageController *>(controller);
                              auto *page = new DocsConcreteHreestrReisPage(*c, context.services,
                                                                           [navigator] { navigator->pop(QVariant(true)); });
                              // The lists go in only after the page's constructor has finished,
                              // since they replace the placeholders of sections that it builds.
                              placeReisLists(*page, *c, context);
                              return page;
                          }});
}

} // namespace vm
