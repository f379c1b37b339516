/*
 * Builds the page for one order: a toolbar strip, a strip for errors and the date banner, and
 * below them a driver feed beside a table of documents. The constructor makes the lasting layouts,
 * then fills them through three rebuild methods, each of which discards the old widgets of its
 * part and makes new ones from the controller's current state. Subscriptions to the controller and
 * the settings decide which part is rebuilt. The view and its callbacks keep plain references to
 * the controller, so the controller must outlive the view.
 */
#include "ui/page/browser/components/docs_outcome/docs_outcome_view.h"

#include "domain/store/settings/settings_store.h"
#include "ui/page/browser/components/docs_outcome/docs_outcome_controller.h"
#include "ui/page/browser/components/journal/journal_widgets.h"
#include "ui/l18n/app_localization.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/docs_feed/app_docs_feed_column.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vm {

namespace {

// The label has no parent until the caller puts it into a layout. The bold flag is set on a local
// copy of the font, which leaves the theme's own style as it was.
QLabel *outcomeTitleLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = vw::theme().theme().titleMedium.font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Empties a holder until takeAt returns null. Taking an item passes ownership of the item but not
// of its widget, so both are disposed of here. The widget goes through deleteLater because a
// rebuild can start from a press on that same widget, whose handler is then still running. Put
// widgets straight into the holders: a nested layout's widgets would not be found by
// item->widget().
void clearOutcomeHolder(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// Joins the number, the direction and the production mark. Number 15 with a production order on a
// main page gives "№ 15, исходящий (из производства)"; without either it is just "исходящий".
QString orderTitle(const DocsOutcomeController &c)
{
    const OutcomeTaskModel &o = c.order();
    QString text;
    if (o.docNum)
        text += QStringLiteral("№ ") + QString::number(*o.docNum) + QStringLiteral(", ");
    const QString fromProduction = o.prodOrderId ? QStringLiteral("(из производства) ") : QString();
    if (c.isMain())
        text += QStringLiteral("исходящий ") + fromProduction;
    else if (c.isMainIncome())
        text += QStringLiteral("внешний приход ") + fromProduction;
    else
        text += QStringLiteral("входящий ") + fromProduction;
    // Each branch leaves a trailing space after the direction or the bracket, and this removes it.
    return text.trimmed();
}

} // namespace

DocsOutcomeView::DocsOutcomeView(DocsOutcomeController &controller, Services &services, SessionLists session,
                                 std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services), m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("vm.docsOutcome"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    // The rebuild methods use the holders without a null check, so they have to exist before the
    // first rebuild at the end of the constructor.
    m_toolbarHolder = new QVBoxLayout;
    m_panelHolder = new QVBoxLayout;
    m_panelHolder->setSpacing(4);
    layout->addLayout(m_toolbarHolder);
    layout->addLayout(m_panelHolder);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    DocsOutcomeController *c = &controller;
    // The feed works directly on the controller's observables, so a driver chosen in the feed and
    // the controller's active driver are one state. When the page is read-only, the reverse
    // weighing list is null and the tap handler below is left unset; keep the two in step. The
    // read-only flag is read here once.
    AppDocsFeedController::Setup feed{
        .driverList = &controller.drivers,
        .newDriverList = &controller.newDrivers,
        .selectedDriver = &controller.activeDriver,
        .selectedNewDriver = &controller.activeNewDriver,
        .onDriverTap = [c](auto driver, auto newDriver) { c->onActiveDriverTap(driver, newDriver); },
        .reverseWeighingList = controller.readonly() ? nullptr : &controller.reverseWeightingList,
        .closeBlockedReason = [c] { return c->rewerseWeightBlockedReason(); },
    };
    if (!controller.readonly()) {
        feed.onReverseWeighingTap = [c](qint64 id, qint64 number, ReverseWeighingResult r) {
            return c->onReverseWeighingTap(id, number, r);
        };
    }
    // Without a settings store the feed keeps the default of manualInput.
    if (const SettingsStore *settings = services.find<SettingsStore>())
        feed.manualInput = settings->weighing().manualOutcomeInput;
    auto feedController = std::make_unique<AppDocsFeedController>(
        session, std::move(feed), AppDocsFeedController::ReverseWeighingOpener{});
    auto *feedColumn = new AppDocsFeedColumn(std::move(feedController), services);
    body->addWidget(feedColumn, 2);
    body->addWidget(vw::makeDivider(Qt::Vertical, vw::theme().tableDividerColor()));
    auto *tableBox = new QWidget;
    m_tableHolder = new QVBoxLayout(tableBox);
    m_tableHolder->setContentsMargins(0, 0, 0, 0);
    // The feed and the table share the width 2 to 9: about 200 and 900 of 1100 free pixels, as far
    // as their minimum sizes allow.
    body->addWidget(tableBox, 9);
    layout->addLayout(body, 1);

    // These accept whatever arguments an observable passes and ignore them, since a rebuild reads
    // the current values from the controller itself.
    const auto panels = [this](auto &&...) { rebuildPanels(); };
    const auto table = [this](auto &&...) { rebuildTable(); };
    const auto toolbar = [this](auto &&...) { rebuildToolbar(); };
    // The status drives two parts: closing the order takes away both the date banner and the add
    // button.
    m_subscriptions.push_back(controller.status.subscribe(panels));
    m_subscriptions.push_back(controller.status.subscribe(toolbar));
    m_subscriptions.push_back(controller.docLoadingErrMessages.subscribe(panels));
    m_subscriptions.push_back(controller.modUpdateError.subscribe(panels));
    m_subscriptions.push_back(controller.outcomeList.subscribe(toolbar));
    m_subscriptions.push_back(controller.sortColumnMemory().subscribe(table));
    m_subscriptions.push_back(controller.table.docNumOrIdSwitch.subscribe(table));
    // Paging settings are read only while a table is being built, so a change of them needs a new
    // table.
    if (SettingsStore *settings = services.find<SettingsStore>())
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe(table));
    m_subscriptions.push_back(journal::alertOnActionError(this, controller.actionError));
    rebuildToolbar();
    rebuildPanels();
    rebuildTable();
}

DocsOutcomeView::~DocsOutcomeView() = default;

// The holder is emptied before the check of rights, so a rebuild after the right is lost leaves no
// old bar behind.
void DocsOutcomeView::rebuildToolbar()
{
    clearOutcomeHolder(m_toolbarHolder);
    // Without the right to documents there is no toolbar at all.
    if (!m_controller.hasSignDocs())
        return;
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (m_onBack)
        row->addWidget(new vw::AppButton(vw::ButtonSetup{.onPressed = m_onBack, .prefixIcon = vw::Icon::ArrowBack,
                                                         .textButton = true}));
    row->addWidget(outcomeTitleLabel(orderTitle(m_controller)), 1);
    DocsOutcomeController *c = &m_controller;
    const bool outgoing = m_controller.isMain() || m_controller.isMainIncome();
    // Adding needs an order that is not closed, an outgoing or external income page, and a page
    // that is not read-only. An incoming order gets just the title and, if given, the back button.
    if (m_controller.status.value() != DocStatuses::closed && outgoing) {
        if (!m_controller.readonly()) {
            row->addWidget(new vw::AppButton(vw::ButtonSetup{
                .text = l10n::text(l10n::key::buttons_add),
                .onPressedAsync = [c] { return c->onCreateDocumentTap(); },
                .prefixIcon = vw::Icon::Add}));
        }
    }
    m_toolbar = bar;
    m_toolbarHolder->addWidget(bar);
}

void DocsOutcomeView::rebuildPanels()
{
    clearOutcomeHolder(m_panelHolder);
    DocsOutcomeController *c = &m_controller;
    QPointer<DocsOutcomeView> self(this);
    // The panel shows errorLines, while its handler opens the full loading messages, separated by
    // blank lines. The handler tests self before it touches c, so nothing happens once the view is
    // gone. The result may be null, which means no panel.
    m_errorPanel = journal::errorPanel(m_controller.errorLines(), [c, self] {
        if (!self)
            return;
        AppAlertDialog::titledMessage(QStringLiteral("Ошибки при загрузке документов"), QColor(Qt::red),
                                      c->docLoadingErrMessages.value().join(QStringLiteral("\n\n")))
            .show(true, self);
    });
    if (m_errorPanel)
        m_panelHolder->addWidget(m_errorPanel);
    // The old banner has just been handed over for deletion, so the pointer must not keep it when
    // no new one is made.
    m_banner = nullptr;
    // The order's date is compared with the server's today.
    if (m_controller.status.value() != DocStatuses::closed && m_controller.isRotten(m_controller.serverNow())) {
        m_banner = journal::dateBanner(QStringLiteral("Закройте распоряжение на отгрузку!"));
        m_panelHolder->addWidget(m_banner);
    }
}

// Shows three neighbouring column totals, starting at the gross column. With gross at 4 it takes
// sums 4, 5 and 6; if there are only six sums, the third label stays empty. Values are rounded to
// whole numbers, so 1234.6 reads 1235.
QWidget *DocsOutcomeView::summaryLine(const std::vector<double> &sums)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    row->addStretch(1);
    auto *total = new QLabel(QStringLiteral("Итого:"));
    row->addWidget(total);
    const int gross = m_controller.grossCellPosition();
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            row->addWidget(vw::makeDivider(Qt::Vertical));
        const std::size_t at = std::size_t(gross + i);
        auto *sum = new QLabel(at < sums.size() ? QString::number(sums[at], 'f', 0) : QString());
        sum->setTextInteractionFlags(Qt::TextSelectableByMouse);
        sum->setMinimumWidth(60);
        sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(sum);
    }
    row->addStretch(1);
    return line;
}

// Replaces the whole table widget. The old one leaves the layout at once but is deleted later, as
// its own options menu can be what set off the rebuild. The table controller belongs to the page's
// controller, so what it holds carries over to the new widget.
void DocsOutcomeView::rebuildTable()
{
    if (m_table) {
        m_tableHolder->removeWidget(m_table);
        m_table->deleteLater();
    }
    const SettingsStore *settings = m_services.find<SettingsStore>();
    const DocsSettingsModel docs = settings ? settings->docs() : DocsSettingsModel();
    // With paging off there is no row limit and no automatic one, whatever the other settings say.
    // With paging on, a stored maximum of 50 is passed on as 50.
    const bool pagingOff = docs.oLTablePerPageDisabled;
    DocsOutcomeController *c = &m_controller;
    QPointer<DocsOutcomeView> self(this);
    vw::AppTableSetup setup{
        .columns = m_controller.columns(),
        .controller = &m_controller.table.controller,
        .actionColumn = true,
        .numberColumn = true,
        .filtered = true,
        .isEndDivider = true,
        .summLineBuilder = [self](const std::vector<double> &sums) -> QWidget * {
            return self ? self->summaryLine(sums) : nullptr;
        },
        .actions = {journal::tableOptionsMenu(
            pagingOff, [c] { c->tablePerPageStatusInvert(); }, &m_controller.table.docNumOrIdSwitch,
            [c](int v) { c->onDocNumOrIdSwitchTap(v); })},
        .maxRowsPerPage = pagingOff ? std::nullopt : std::optional<int>(docs.maxRowsPerPage),
        .isAutomaticMaxRowsPerPage = !pagingOff && docs.autoMaxRowsPerPage,
        .profile = appTableProfile(m_services),
    };
    m_table = new vw::AppTable(std::move(setup));
    m_table->setObjectName(QStringLiteral("vm.docsOutcomeTable"));
    m_tableHolder->addWidget(m_table);
}

} // namespace vm
