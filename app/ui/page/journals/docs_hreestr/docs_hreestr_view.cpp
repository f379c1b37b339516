/*
 * Builds the widgets of the harvest trip journal and of its print and status dialogs over the
 * observables of a controller that it does not own. The constructor lays out the fixed frame,
 * subscribes to the controller and then builds the changing parts once; later changes throw away
 * the toolbar, panel area or table concerned and build it anew from current values. Taps go
 * straight back to the controller, whose observables in turn trigger the next rebuild. In the
 * verification list only the table is made, so the toolbar and panel holders exist in journal mode
 * alone. The dialog functions are coroutines that keep their dialog in the coroutine frame until
 * it is answered.
 */
#include "ui/page/journals/docs_hreestr/docs_hreestr_view.h"

#include "domain/store/settings/settings_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"
#include "ui/page/journals/journal/journal_table_setup.h"
#include "ui/page/journals/journal/journal_widgets.h"
#include "ui/widget/app_docs_status_panel.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/docs_feed/app_docs_feed_column.h"
#include "utils/services.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_table/column_layout.h"
#include "vorn_widgets/widgets/app_table/table_header.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/flow_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vm {

namespace {

QList<DocStatuses> hreestrQList(const std::vector<DocStatuses> &list)
{
    // The iterator pair copies the elements in their order, so the panel offers the statuses in
    // the same sequence as the flow's list.
    return QList<DocStatuses>(list.begin(), list.end());
}

// A card with a title over its content, the kit's outline around it.
QFrame *hreestrCard(const QString &title)
{
    auto *card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    card->setObjectName(QStringLiteral("vm.harvestPrintCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(6);
    auto *label = new QLabel(title);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    column->addWidget(label);
    return card;
}

QWidget *hreestrPrintButton(const HarvestPrintButton &b, const std::function<void(PrintRequest)> &onPrint)
{
    // The request is copied out of the button description, because the description goes away with
    // the choice while the click comes later. The callback is captured by value for the same
    // reason.
    const PrintRequest request = b.request;
    return new vw::AppButton(vw::ButtonSetup{.onPressed = [onPrint, request] { onPrint(request); },
                                             .text = b.label,
                                             .mainAxisAlignment = Qt::AlignLeft,
                                             .prefixIcon = vw::Icon::Print});
}

QWidget *hreestrCardWidget(const HarvestPrintCard &c, const std::function<void(PrintRequest)> &onPrint)
{
    QFrame *card = hreestrCard(c.title);
    // The cast is unchecked and holds because hreestrCard gives its frame a QVBoxLayout; a change
    // of layout there has to be matched here.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    // Nested cards are built by recursion and come before the card's own buttons. A card with one
    // inner card and one button shows its title, the inner card, then the button.
    for (const HarvestPrintCard &inner : c.cards)
        column->addWidget(hreestrCardWidget(inner, onPrint));
    for (const HarvestPrintButton &b : c.buttons)
        column->addWidget(hreestrPrintButton(b, onPrint));
    return card;
}

// A status card of the administrator's dialog; a click selects it.
class HreestrStatusCard final : public QFrame {
public:
    // The card keeps a reference to the shared choice, so that observable must outlive it. Cards
    // made over the same observable act like radio buttons: none knows the others, each compares
    // the value with its own status.
    HreestrStatusCard(Obs<DocStatuses> &selected, DocStatuses status) : m_selected(selected), m_status(status)
    {
        setObjectName(QStringLiteral("vm.harvestStatusCard"));
        setAutoFillBackground(true);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        m_icon = new QLabel;
        row->addWidget(m_icon);
        row->addWidget(new QLabel(l10n::text(status.labelKey())), 1);
        m_subscription = selected.subscribe([this](auto &&...) { refresh(); });
        // Paints the starting state, so the preselected status is marked before any click.
        refresh();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // A click only writes the shared value; the marks move through the subscriptions, which
        // also unmark the card chosen before.
        m_selected.set(m_status);
        event->accept();
    }

private:
    void refresh()
    {
        const bool on = m_selected.value() == m_status;
        // The icon is rendered for the screen's pixel ratio, so it stays sharp on a scaled
        // display.
        m_icon->setPixmap(vw::iconPixmap(on ? vw::Icon::CheckCircle : vw::Icon::RadioOff, vw::theme().primaryColor(),
                                         20, devicePixelRatioF()));
        QPalette pal = palette();
        // The palette colour shows only because the constructor turned on autoFillBackground.
        pal.setColor(QPalette::Window, on ? vw::theme().tableRowSelectedColor() : QColor(Qt::transparent));
        setPalette(pal);
    }

    Obs<DocStatuses> &m_selected;
    DocStatuses m_status;
    QLabel *m_icon = nullptr;
    Subscription m_subscription;
};

// A leaf (by its filter id) never narrower than `least`.
void hreestrWidenLeaf(std::vector<vw::TableColumn> &columns, int id, double least)
{
    // Groups are searched down to their leaves and are not widened themselves. The larger width
    // wins: with a least of 150, a minimum of 100 becomes 150 and one of 200 stays 200. An id that
    // is not found changes nothing.
    for (vw::TableColumn &c : columns) {
        if (c.children)
            hreestrWidenLeaf(*c.children, id, least);
        else if (c.config && c.config->id == id)
            c.minWidth = std::max(c.minWidth, least);
    }
}

} // namespace


// Lays the choice out from top to bottom as plain buttons, cards, then trailing buttons, inside a
// scroll area that takes ownership of the body.
QWidget *harvestPrintChoiceContent(const HarvestPrintChoice &choice, std::function<void(PrintRequest)> onPrint)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("vm.harvestPrintChoice"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const HarvestPrintButton &b : choice.buttons)
        column->addWidget(hreestrPrintButton(b, onPrint));
    for (const HarvestPrintCard &c : choice.cards)
        column->addWidget(hreestrCardWidget(c, onPrint));
    for (const HarvestPrintButton &b : choice.trailing)
        column->addWidget(hreestrPrintButton(b, onPrint));
    // Takes up the spare height, so that a short list stays at the top when the dialog is taller
    // than its content.
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    // The minimum height follows the content up to a cap: a hint of 200 gives 208, a hint of 600
    // gives 420 and the rest is scrolled to.
    scroll->setMinimumSize(360, std::min(420, body->sizeHint().height() + 8));
    return scroll;
}

// The caller keeps ownership of the observable and must hold it for as long as the cards live.
// Only these two statuses can be picked; with another starting value no card is marked.
QWidget *harvestStatusChoiceContent(Obs<DocStatuses> &selected)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    for (const DocStatuses s : {DocStatuses::inWork, DocStatuses::closed})
        column->addWidget(new HreestrStatusCard(selected, s));
    return box;
}

// Both arguments are taken by value, since the coroutine is suspended while the dialog is open and
// references to a caller's temporaries could be gone by then.
QCoro::Task<> showHarvestPrintChoice(HarvestPrintChoice choice, std::function<void(PrintRequest)> onPrint)
{
    AppAlertDialog dialog({.content = harvestPrintChoiceContent(choice, std::move(onPrint)),
                           .title = choice.title,
                           .isOnlyContinue = true});
    co_await dialog.show();
}

// Gives nothing when the dialog is not confirmed. Confirming without a click gives back the status
// passed in, so a result does not by itself mean a change.
QCoro::Task<std::optional<DocStatuses>> chooseHarvestStatus(DocStatuses selected)
{
    // Declared before the dialog, so it is destroyed after it; the cards inside refer to this
    // value.
    auto chosen = std::make_shared<Obs<DocStatuses>>(selected);
    AppAlertDialog dialog({.content = harvestStatusChoiceContent(*chosen),
                           .title = l10n::text(QStringLiteral("browserPage_statusChangeDialogTitle"))});
    const bool ok = co_await dialog.show();
    if (!ok)
        co_return std::nullopt;
    co_return chosen->value();
}

// The controller is kept by reference and its address is captured in the callbacks, so it must
// outlive the view.
DocsHreestrView::DocsHreestrView(DocsHreestrController &controller, Services &services, SessionLists session,
                                 AppWshiftAlertController *wshiftAlert, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    setObjectName(QStringLiteral("vm.docsHreestr"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    auto *tableBox = new QWidget;
    m_tableHolder = new QVBoxLayout(tableBox);
    m_tableHolder->setContentsMargins(0, 0, 0, 0);
    DocsHreestrController *c = &controller;
    if (controller.isJournal()) {
        // Only a journal has a toolbar and panels; made here, the layout owns them.
        m_toolbarHolder = new QVBoxLayout;
        m_panelHolder = new QVBoxLayout;
        m_panelHolder->setSpacing(4);
        layout->addLayout(m_toolbarHolder);
        layout->addLayout(m_panelHolder);
        if (wshiftAlert)
            layout->addWidget(new AppWshiftAlert(*wshiftAlert));
        // Read once here: the feed's actions and its reverse weighing list are fixed for the life
        // of the view, whereas the toolbar asks again at every rebuild.
        const bool readonly = controller.readonly();
        AppDocsFeedController::Setup feed{
            .driverList = &controller.drivers,
            .newDriverList = &controller.newDrivers,
            .selectedDriver = &controller.activeDriver,
            .selectedNewDriver = &controller.activeNewDriver,
            .onDriverTap = [c](auto driver, auto newDriver) { c->onActiveDriverTap(driver, newDriver); },
            .reverseWeighingList = readonly ? nullptr : &controller.reverseWeightingList,
            .isStoreRequired = true,
        };
        if (!readonly) {
            // The task is dropped, so the feed does not wait for this action; a QCoro task starts
            // at once and runs on without its handle. The reverse weighing tap below returns its
            // task instead.
            feed.onDriverActionTap = [c](auto driver, auto newDriver) { c->onActiveDriverActionTap(driver, newDriver); };
            feed.onReverseWeighingTap = [c](qint64 id, qint64 number, ReverseWeighingResult r) {
                return c->onReverseWeighingTap(id, number, r);
            };
        }
        if (const SettingsStore *settings = services.find<SettingsStore>())
            feed.manualInput = settings->weighing().manualHReestrReisInput;
        auto feedController = std::make_unique<AppDocsFeedController>(session, std::move(feed),
                                                                      AppDocsFeedController::ReverseWeighingOpener{});
        body->addWidget(new AppDocsFeedColumn(std::move(feedController), services), 2);
        body->addWidget(vw::makeDivider(Qt::Vertical, vw::theme().tableDividerColor()));
    }
    // The stretch factors share the width about 2 to 9 between feed and table, so 1100 pixels
    // split into roughly 200 and 900. In the verification list the table has the whole row.
    body->addWidget(tableBox, 9);
    layout->addLayout(body, 1);

    // The status panel is given a pointer to this QList copy, as the flow holds a vector. It is
    // filled before the first toolbar is built and is kept in step by the subscription below.
    m_blocked.set(hreestrQList(controller.flow.blockedStatuses.value()));
    const auto toolbar = [this](auto &&...) { rebuildToolbar(); };
    const auto table = [this](auto &&...) { rebuildTable(); };
    const auto panels = [this](auto &&...) { rebuildPanels(); };
    if (controller.isJournal()) {
        m_subscriptions.push_back(controller.flow.blockedStatuses.subscribe([this](auto &&...) {
            m_blocked.set(hreestrQList(m_controller.flow.blockedStatuses.value()));
        }));
        m_subscriptions.push_back(controller.flow.status.subscribe(toolbar));
        m_subscriptions.push_back(controller.reestrRead.subscribe(toolbar));
        m_subscriptions.push_back(controller.trips.subscribe(toolbar));
        m_subscriptions.push_back(controller.isDreestrUpdateNeeded.subscribe(toolbar));
        m_subscriptions.push_back(controller.isDreestrPrintReady.subscribe(toolbar));
        m_subscriptions.push_back(controller.modUpdateError.subscribe(panels));
        m_subscriptions.push_back(controller.reestrRead.subscribe(panels));
        m_subscriptions.push_back(controller.modUpdateCleared.subscribe(panels));
    }
    // These subscriptions apply to both modes: a change of sort column, of the number or id
    // switch, or of paging alters the table's setup, so the table is built again.
    m_subscriptions.push_back(controller.sortColumnMemory().subscribe(table));
    m_subscriptions.push_back(controller.table.docNumOrIdSwitch.subscribe(table));
    if (SettingsStore *settings = services.find<SettingsStore>())
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe(table));
    m_subscriptions.push_back(journal::alertOnActionError(this, controller.actionError));
    // The guard matters: without a journal both holders were never created, and the rebuilds use
    // them.
    if (controller.isJournal()) {
        rebuildToolbar();
        rebuildPanels();
    }
    rebuildTable();
}

DocsHreestrView::~DocsHreestrView() = default;

void DocsHreestrView::rebuildToolbar()
{
    // The old bar goes away with the clearing, so the pointer is reset at once and stays null if
    // the method returns early.
    journal::clearHolder(m_toolbarHolder);
    m_toolbar = nullptr;
    if (!m_controller.hasSignDocs())
        return;
    DocsHreestrController *c = &m_controller;
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("vm.docsHreestrToolbar"));
    // In a narrow window the bar wraps onto further lines: each button and
    // the ids keep their whole texts.
    auto *row = new vw::FlowLayout(bar, 4, 4);
    row->addWidget(new vw::AppButton(
        vw::ButtonSetup{.onPressed = [c] { c->onBackTap(); }, .prefixIcon = vw::Icon::ArrowBack, .textButton = true}));
    // The panel and the registry's actions show the stored status; a close
    // chosen on the panel waits for "ЗАКРЫТЬ".
    const DocStatuses status = m_controller.flow.status.value();
    // The two values differ while a choice is unsaved. With a stored inWork and Closed chosen, the
    // closing button appears, the add button stays and the weigher's print is still absent; the
    // last two switch only once the stored status is closed.
    const DocStatuses stored = m_controller.flow.saved.value();
    const bool locked = m_controller.locked();
    row->addWidget(new AppDocsStatusPanel(StatusPanelSetup{
        .blockedStatuses = &m_blocked,
        .locked = locked,
        .status = &m_controller.flow.saved,
        .statusList = hreestrQList(m_controller.flow.statusList()),
        .closableLock = true,
        .lockDate = std::nullopt,
        .onStatusChanged = [c](DocStatuses, DocStatuses to) { c->selectStatus(to); },
    }));
    if (status == DocStatuses::closed && m_controller.flow.needsSave()) {
        row->addWidget(new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("ЗАКРЫТЬ"),
                                                         .backgroundColor = QColor(Qt::red),
                                                         .onPressedAsync = [c] { return c->onSaveStatusTap(); }}));
    }
    // Offered to an administrator only when the closing is already saved and the registry is not
    // locked, so it does not appear together with the closing button above.
    if (!locked && m_controller.isAdmin() && status == DocStatuses::closed && !m_controller.flow.needsSave()) {
        row->addWidget(new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("Изменить статус"),
                                                         .onPressedAsync = [c] { return c->onStatusChange(); }}));
    }
    if (m_controller.isAdmin()) {
        auto *card = new QLabel(m_controller.idCardText());
        card->setObjectName(QStringLiteral("vm.docsHreestrIds"));
        card->setTextInteractionFlags(Qt::TextSelectableByMouse);
        card->setStyleSheet(QStringLiteral("QLabel { background: #9E9E9E; color: white; padding: 2px 6px; border-radius: 4px; }"));
        row->addWidget(card);
    }
    row->addWidget(journal::titleLabel(m_controller.title()));
    // Forming takes precedence over printing: while an update is needed the print button is not
    // shown, even if a print is ready. A locked registry still shows the forming button, but
    // disabled.
    if (m_controller.isDreestrUpdateNeeded.value()) {
        row->addWidget(new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("ФОРМИРОВАНИЕ РЕЕСТРОВ ВОДИТЕЛЯ"),
                                                         .enabled = !locked,
                                                         .onPressedAsync = [c]() -> QCoro::Task<> {
                                                             // The wrapper discards the returned bool, because
                                                             // the button expects a task without a value.
                                                             co_await c->onUpdateDreestrTap();
                                                         },
                                                         .prefixIcon = vw::Icon::PasteGo}));
    } else if (m_controller.isDreestrPrintReady.value()) {
        row->addWidget(new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("ПЕЧАТЬ РЕЕСТРА ВОДИТЕЛЯ"),
                                                         .onPressedAsync = [c] { return c->onPrintDreestrTap(); },
                                                         .prefixIcon = vw::Icon::Print}));
    }
    if (stored != DocStatuses::closed && !m_controller.readonly()) {
        row->addWidget(new vw::AppButton(vw::ButtonSetup{.text = l10n::text(l10n::key::buttons_add),
                                                         .onPressedAsync = [c] { return c->onCreateDocumentTap(); },
                                                         .prefixIcon = vw::Icon::Add}));
    }
    if (stored == DocStatuses::closed && !m_controller.trips.empty()) {
        row->addWidget(new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("ПЕЧАТЬ РЕЕСТРА ВЕСОВЩИКА"),
                                                         .onPressedAsync = [c] { return c->onPrintTap(); },
                                                         .prefixIcon = vw::Icon::Print}));
    }
    m_toolbar = bar;
    m_toolbarHolder->addWidget(bar);
}

void DocsHreestrView::rebuildPanels()
{
    journal::clearHolder(m_panelHolder);
    // Without a panel to show the method ends here and the holder stays empty.
    m_errorPanel = journal::errorPanel(m_controller.errorLines(), {});
    if (!m_errorPanel)
        return;
    // The clearing button is for support users and only when the update itself failed; other error
    // lines appear without it. Once cleared, the modUpdateCleared subscription rebuilds the panel
    // with the button disabled.
    if (m_controller.isSupport() && m_controller.modUpdateError.value()) {
        DocsHreestrController *c = &m_controller;
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new vw::AppButton(vw::ButtonSetup{.onPressed = [c] { c->rootClearModUpdate(); },
                                                         .text = QStringLiteral("Очистить обновления"),
                                                         .backgroundColor = QColor(0xFFFF6F00),
                                                         .enabled = !m_controller.modUpdateCleared.value()}));
        // Relies on the error panel having a QVBoxLayout; the cast does not check it.
        static_cast<QVBoxLayout *>(m_errorPanel->layout())->addLayout(row);
    }
    m_panelHolder->addWidget(m_errorPanel);
}

QWidget *DocsHreestrView::summaryLine(const std::vector<double> &sums)
{
    // The index of the gross column depends on the switch: 6 when it is 0, otherwise 7.
    const int gross = m_controller.table.docNumOrIdSwitch.value() == 0 ? 6 : 7;
    QPointer<DocsHreestrView> self(this);
    // The table is looked up when needed instead of being passed in, since this callback is handed
    // over before the new table exists and a rebuild replaces it. The QPointer yields null once
    // the view is gone.
    return journal::summaryLine([self]() -> vw::AppTable * { return self ? self->table() : nullptr; }, sums, gross,
                                QStringLiteral("vm.hreestr"));
}

void DocsHreestrView::rebuildTable()
{
    if (m_table) {
        m_tableHolder->removeWidget(m_table);
        // Deletion is deferred to the event loop because a tap in the table itself can lead here,
        // for example by changing the sort column, and its handler still has to return into a
        // living object.
        m_table->deleteLater();
    }
    QPointer<DocsHreestrView> self(this);
    std::vector<vw::TableColumn> columns = journal::withCellMinimums(m_controller.columns());
    // The time shows a whole "HH:mm:ss dd.MM.yyyy"; beside it the table scrolls sideways.
    hreestrWidenLeaf(columns, 3, fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 00.00.0000")) + 24);
    vw::AppTableSetup setup = journal::parentJournalTable(
        m_services, m_controller, std::move(columns), &DocsSettingsModel::hRLTablePerPageDisabled,
        [self](const std::vector<double> &sums) -> QWidget * { return self ? self->summaryLine(sums) : nullptr; });
    m_table = new vw::AppTable(std::move(setup));
    m_table->setObjectName(QStringLiteral("vm.docsHreestrTable"));
    m_tableHolder->addWidget(m_table);
}

} // namespace vm
