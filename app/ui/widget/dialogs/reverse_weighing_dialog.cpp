/*
 * Takes a document's second weight in a modal form and hands it back as a ReverseWeighingResult.
 * show() fills the controller's links from the container, build() lays the widgets over that
 * controller, and the awaited dialog yields either the value passed to close() or nothing. The
 * state lives in the controller: widget callbacks push edits into it, and subscriptions carry its
 * changes back to the widgets. A holder on the dialog's body owns both the controller and the
 * subscriptions, which is why the lambdas get by with a bare pointer.
 */
#include "ui/widget/dialogs/reverse_weighing_dialog.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "ui/widget/model_variant.h"
#include "ui/widget/styled_label.h"
#include "utils/services.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_tick_box.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace vm {

namespace {

// Being a free coroutine, it has the shared pointer copied into its own frame, so the store stays
// alive until the request ends. A capturing lambda written as a coroutine would lose its captures
// if the lambda were destroyed during the wait.
QCoro::Task<std::optional<qint64>> storeOfParty(std::shared_ptr<WpStore> store, qint64 reisServerId)
{
    co_return co_await store->getStoreHarvParty(reisServerId);
}

// The exception_ptr is taken by value: the frame then keeps the exception object alive while the
// error dialog is open.
QCoro::Task<> showFailure(std::exception_ptr failure)
{
    co_await AppExceptionDialog::from(failure);
}

// Adapts the controller's store request to the task that the refresh button's onPressedAsync
// returns. It brings no value back; if the request changes c->store, the dropdown learns of it
// through the subscription in build().
QCoro::Task<> askStore(ReverseWeighingController *controller)
{
    co_await controller->getStoreTap();
}

// The columns are laid out with zero spacing, so these blanks make up the vertical distances
// between the blocks. The widget has no parent until addWidget() adopts it.
QWidget *gap(int height)
{
    auto *w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

} // namespace

namespace ReverseWeighingDialog {

ReverseWeighingLinks linksFromServices(const Services &services)
{
    ReverseWeighingLinks links;
    links.docs = services.shared<WpDocsStore>();
    // Without a WpStore in the container both session and storeHarvParty keep their defaults. The
    // lambda holds the shared pointer, so the store lives at least as long as this link does.
    if (const std::shared_ptr<WpStore> store = services.shared<WpStore>()) {
        links.session = SessionLists::of(*store);
        links.storeHarvParty = [store](qint64 id) { return storeOfParty(store, id); };
    }
    // Absent settings count as "notify": showFailure stays unset only when a settings store exists
    // and its notifyError is false.
    const SettingsStore *settings = services.find<SettingsStore>();
    if (!settings || settings->connection().notifyError)
        links.showFailure = showFailure;
    return links;
}

vw::AppDialog *build(std::unique_ptr<ReverseWeighingController> owned, Services &services)
{
    ReverseWeighingController *c = owned.get();
    const ReverseWeighingSetup &setup = c->setup();
    auto *body = new QWidget;
    // Room for the closing caption and the store's second line.
    body->setMinimumWidth(460);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(styledLabel(setup.title, valueStyle));
    column->addWidget(gap(16));

    // Closing the document.
    auto *closing = new QWidget;
    auto *closingColumn = new QVBoxLayout(closing);
    closingColumn->setContentsMargins(0, 0, 0, 0);
    // A blocking reason does two things: its text appears above the tick in the theme's bad
    // colour, and the tick is disabled. The tick still shows the value the controller holds.
    if (setup.closeBlockedReason) {
        auto *reason = styledLabel(*setup.closeBlockedReason, [](const vw::AppThemeI &t) {
            return t.theme().bodySmall.withColor(t.badColor());
        });
        reason->setObjectName(QStringLiteral("vm.reverseWeighing.reason"));
        reason->setWordWrap(true);
        closingColumn->addWidget(reason);
    }
    auto *tick = new vw::AppTickBox({.value = c->closeDocument(),
                                     .enabled = !setup.closeBlockedReason,
                                     .onChanged = [c](bool close) { c->onCloseDocumentChanged(close); }});
    tick->setObjectName(QStringLiteral("vm.reverseWeighing.close"));
    closingColumn->addWidget(tick, 0, Qt::AlignLeft);
    column->addWidget(new vw::AppContent({.title = QStringLiteral("Закрыть документ (если возможно)"),
                                          .content = closing}));

    // Moving the unique_ptr does not move the controller, so c and setup, both taken earlier, stay
    // valid after this line. From here on owned is empty and must not be used.
    auto *holder = new OwnedBy<ReverseWeighingController>(std::move(owned), body);
    holder->subscriptions.push_back(c->closeDocument.subscribe([tick](bool v) { tick->setValue(v); }));

    if (setup.isStoreRequired) {
        column->addWidget(gap(16));
        vw::DropdownItems stores;
        // The list is copied once, when the dialog is built. A later change to storeList() does
        // not reach the dropdown; only the chosen value is followed. The production orders below
        // work the same way.
        for (const StoreModel &s : c->storeList())
            stores.items.push_back(QVariant::fromValue(s));
        // storeLabel() receives the optional itself and so also gets the case of no store, whereas
        // the subtitle and the order label unwrap theirs and handle the empty case on the spot.
        stores.label = [](const QVariant &v) { return ReverseWeighingController::storeLabel(modelOf<StoreModel>(v)); };
        stores.subtitle = [c](const QVariant &v) -> std::optional<QString> {
            const auto s = modelOf<StoreModel>(v);
            return s ? std::optional(c->storeSubString(*s)) : std::nullopt;
        };
        stores.equals = sameId<StoreModel>;
        auto *storeRow = new QWidget;
        auto *storeLine = new QHBoxLayout(storeRow);
        storeLine->setContentsMargins(0, 0, 0, 0);
        auto *store = new vw::AppDropdown({.items = std::move(stores),
                                           .value = variantOf(c->store()),
                                           .onChanged = [c](const QVariant &v) { c->onStoreChosen(modelOf<StoreModel>(v)); },
                                           .flex = 1,
                                           .required = true});
        store->setObjectName(QStringLiteral("vm.reverseWeighing.store"));
        storeLine->addWidget(store, 1);
        auto *refresh = new vw::AppButton({.isMaxDence = true,
                                           .onPressedAsync = [c] { return askStore(c); },
                                           .prefixIcon = vw::Icon::Refresh,
                                           .textButton = true});
        refresh->setObjectName(QStringLiteral("vm.reverseWeighing.refreshStore"));
        storeLine->addWidget(refresh);
        column->addWidget(new vw::AppContent({.title = QStringLiteral("Склад"), .content = storeRow}));

        // The production order, for a store with "in_type" only.
        auto *orderPart = new QWidget;
        auto *orderColumn = new QVBoxLayout(orderPart);
        orderColumn->setContentsMargins(0, 0, 0, 0);
        orderColumn->setSpacing(0);
        // This gap belongs to orderPart and not to the outer column, so hiding the order field
        // removes its spacing too.
        orderColumn->addWidget(gap(16));
        vw::DropdownItems orders;
        for (const ProdOrderModel &o : c->prodOrders())
            orders.items.push_back(QVariant::fromValue(o));
        orders.label = [](const QVariant &v) {
            const auto o = modelOf<ProdOrderModel>(v);
            return o ? ReverseWeighingController::prodOrderLabel(*o) : QString();
        };
        orders.equals = sameId<ProdOrderModel>;
        auto *order = new vw::AppDropdownContent(
            QStringLiteral("Производственный заказ"),
            {.items = std::move(orders),
             .value = variantOf(c->prodOrder()),
             .onChanged = [c](const QVariant &v) { c->onProdOrderChosen(modelOf<ProdOrderModel>(v)); },
             .required = true});
        order->setObjectName(QStringLiteral("vm.reverseWeighing.order"));
        orderColumn->addWidget(order);
        column->addWidget(orderPart);
        // Sets the visibility for the store chosen at opening; later changes go through the
        // subscription below.
        orderPart->setVisible(c->showsProdOrder());
        // Visibility is asked of the controller again and not worked out from s, so
        // showsProdOrder() has to reflect the new store by the time subscribers are called.
        holder->subscriptions.push_back(c->store.subscribe([c, store, orderPart](const std::optional<StoreModel> &s) {
            store->setValue(variantOf(s));
            orderPart->setVisible(c->showsProdOrder());
        }));
        holder->subscriptions.push_back(c->prodOrder.subscribe(
            [order](const std::optional<ProdOrderModel> &o) { order->dropdown()->setValue(variantOf(o)); }));
    }

    column->addWidget(gap(16));
    // The direction decides which weight can be entered. When gross is true, brutto is enabled and
    // required while tara is locked and optional; when false, the two swap roles. Exactly one side
    // is open in either case.
    const bool gross = c->bruttoDirection();
    // The form is given the addresses of the controller's own fields, so accepting needs no
    // copying back from the form. A changed weight reruns saveValidator(), while the accept button
    // listens to saveEnabled.
    WeighingFormSetup form{.labelSuffix = c->dicmountSuffix(),
                          .showBrutto = true,
                          .bruttoEnabled = gross,
                          .bruttoRequired = gross,
                          .taraEnabled = !gross,
                          .taraRequired = !gross,
                          .showNetto = setup.nettoVisible,
                          .manualInput = setup.manualInput,
                          .values = {.brutto = &c->bruttoValue,
                                     .bruttoAuto = &c->bruttoAuto,
                                     .tara = &c->taraValue,
                                     .taraAuto = &c->taraAuto,
                                     .netto = &c->nettoValue,
                                     .onWeightChanged = [c] { c->saveValidator(); },
                                     .calcNetto = true}};
    // Only the weight recorded now stamps the date.
    if (c->taraValue())
        form.values.bruttoDate = &c->weighingDate;
    // The mirror case: with brutto already present, tara is the one being weighed and gets the
    // date. With both weights present, both dates point to the same weighingDate; with neither, no
    // date is linked. The choice is made once, at build time.
    if (c->bruttoValue())
        form.values.taraDate = &c->weighingDate;
    auto *weighing = new AppWeighingForm(std::move(form), services);
    weighing->setObjectName(QStringLiteral("vm.reverseWeighing.form"));
    column->addWidget(weighing);

    // The buttons need the dialog, yet the dialog takes the finished buttons as arguments. The
    // shared slot breaks this circle: it is empty while the buttons are made and filled once the
    // dialog exists. QPointer turns null if the dialog is deleted, so a late press does nothing.
    auto slot = std::make_shared<QPointer<vw::AppDialog>>();
    auto *cancel = new vw::AppButton(AppButtonTr::cancel([slot] {
        if (*slot)
            (*slot)->close();
    }));
    cancel->setObjectName(QStringLiteral("vm.reverseWeighing.cancel"));
    auto *accept = new vw::AppButton(AppButtonTr::accept(
        [slot, c] {
            // When the controller has no result to give, the press is ignored and the dialog stays
            // open with its entries.
            const std::optional<ReverseWeighingResult> result = c->result();
            if (result && *slot)
                (*slot)->close(QVariant::fromValue(*result));
        },
        {.enabled = c->saveEnabled()}));
    accept->setObjectName(QStringLiteral("vm.reverseWeighing.accept"));
    holder->subscriptions.push_back(c->saveEnabled.subscribe([accept](bool on) { accept->setActionEnabled(on); }));

    auto *dialog = new vw::AppDialog({.title = QStringLiteral("Обратное взвешивание"),
                                      .children = {body},
                                      .actions = {cancel, accept}});
    *slot = dialog;
    return dialog;
}

QCoro::Task<std::optional<ReverseWeighingResult>> show(ReverseWeighingSetup setup, Services &services, QWidget *over)
{
    auto controller = std::make_unique<ReverseWeighingController>(linksFromServices(services), std::move(setup));
    vw::AppDialog *dialog = build(std::move(controller), services);
    const std::optional<QVariant> result = co_await dialog->show(over);
    // Cancel closes without a value, and accept is the one button that passes a
    // ReverseWeighingResult. The type is checked because QVariant::value() would turn a foreign
    // type into a default-constructed result, which the caller would take for a real weighing.
    if (!result || result->metaType() != QMetaType::fromType<ReverseWeighingResult>())
        co_return std::nullopt;
    co_return result->value<ReverseWeighingResult>();
}

} // namespace ReverseWeighingDialog
} // namespace vm
