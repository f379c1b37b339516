/*
 * Builds a page around a controller it does not own: one table in a vertical layout, replaced as a
 * whole whenever the sort column, the number/ID switch or the paging settings change. The
 * constructor fills the table controller with rows first, then subscribes, then builds the first
 * table. Later rebuilds recreate only the widget with its columns and buttons, while the rows stay
 * in the table controller that each new table is given.
 */
#include "ui/page/journals/docs_outcome_task_list/docs_outcome_task_list_view.h"
#include "ui/page/journals/journal/journal_widgets.h"

#include "domain/store/settings/settings_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/widget/app_popup_button.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_switcher.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vm {

DocsOutcomeTaskListView::DocsOutcomeTaskListView(DocsOutcomeTaskListController &controller, Services &services,
                                                 QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    setObjectName(QStringLiteral("vm.docsOutcomeTaskList"));
    // Set before getTableRows() runs on the next line, so that rows built there can already use
    // the theme colour.
    controller.actionColor = vw::theme().primaryColor();
    controller.tableController().setRows(controller.getTableRows(), false);
    m_holder = new QVBoxLayout(this);
    m_holder->setContentsMargins(8, 8, 8, 8);
    // Takes any arguments because the subscribed sources pass different values, and none of them
    // is needed: a rebuild reads the current state itself.
    const auto table = [this](auto &&...) { rebuildTable(); };
    m_subscriptions.push_back(controller.sortColumnMemory().subscribe(table));
    m_subscriptions.push_back(controller.showIds.subscribe(table));
    if (SettingsStore *settings = services.find<SettingsStore>())
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe(table));
    m_subscriptions.push_back(journal::alertOnActionError(this, controller.actionError));
    rebuildTable();
}

DocsOutcomeTaskListView::~DocsOutcomeTaskListView() = default;

void DocsOutcomeTaskListView::rebuildTable()
{
    // The pointer is a QPointer, so it is null on the first call and also if the table was
    // destroyed elsewhere. Deletion is deferred because a rebuild can start inside a handler of
    // the old table, such as its own switch, which must return before its widget goes.
    if (m_table) {
        m_holder->removeWidget(m_table);
        m_table->deleteLater();
    }
    const SettingsStore *settings = m_services.find<SettingsStore>();
    const DocsSettingsModel docs = settings ? settings->docs() : DocsSettingsModel();
    // The callbacks below capture this pointer and not the view, so the controller has to outlive
    // the table and its menu.
    auto *c = &m_controller;
    std::vector<vw::PopupEntry> menu{vw::PopupEntry::group(
        QStringLiteral("Переключить столбцы:"), {vw::PopupEntry::control([c] {
            return new vw::AppSwitcher({.value = &c->showIds,
                                        .labels = {QStringLiteral("Номер документа"), QStringLiteral("ID документа")},
                                        .widths = {0.5, 0.4},
                                        .onChanged = [c](int v) { c->onDocNumOrIdSwitchTap(v); }});
        })})};
    auto *trigger = new QLabel;
    trigger->setPixmap(vw::iconPixmap(vw::Icon::MoreVert, vw::theme().primaryColor(), 24, trigger->devicePixelRatioF()));
    trigger->setToolTip(QStringLiteral("Доп. действия"));
    std::vector<QWidget *> actions{new AppPopupButton(trigger, std::move(menu))};
    // The right to add is read once per rebuild, so a change of it shows on the next rebuild.
    if (m_controller.canAdd()) {
        actions.push_back(new vw::AppButton(vw::ButtonSetup{.text = l10n::text(l10n::key::buttons_add),
                                                            .onPressedAsync = [c] { return c->onCreateDocumentTap(); },
                                                            .prefixIcon = vw::Icon::Add}));
    }
    m_table = new vw::AppTable(vw::AppTableSetup{.columns = journal::withCellMinimums(m_controller.columns()),
                                                 .controller = &m_controller.tableController(),
                                                 .actionColumn = true,
                                                 .numberColumn = true,
                                                 .filtered = true,
                                                 .actions = std::move(actions),
                                                 .maxRowsPerPage = docs.maxRowsPerPage,
                                                 .isAutomaticMaxRowsPerPage = docs.autoMaxRowsPerPage,
                                                 .profile = appTableProfile(m_services),
                                                 .horizontalScroll = true});
    m_table->setObjectName(QStringLiteral("vm.docsOutcomeTaskListTable"));
    m_holder->addWidget(m_table);
}

} // namespace vm
