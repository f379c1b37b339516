/*
 * Shows the tare journal as one table filling the widget, with an add button among its actions
 * when the user may add. New rows reach the table through the controller's table state without a
 * rebuild; the table is replaced when the paging settings change, as it takes them at
 * construction. The controller has to outlive the view, which keeps a reference to it.
 */
#include "ui/page/journals/docs_tara/docs_tara_view.h"
#include "ui/page/journals/journal/journal_widgets.h"

#include "domain/store/settings/settings_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/journals/docs_tara/docs_tara_controller.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QVBoxLayout>

namespace vm {

DocsTaraView::DocsTaraView(DocsTaraController &controller, Services &services, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    setObjectName(QStringLiteral("vm.docsTara"));
    m_holder = new QVBoxLayout(this);
    m_holder->setContentsMargins(8, 8, 8, 8);
    // Without a settings store there is nothing to follow, and the table keeps the default paging.
    if (SettingsStore *settings = services.find<SettingsStore>())
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe([this] { rebuildTable(); }));
    m_subscriptions.push_back(journal::alertOnActionError(this, controller.actionError));
    rebuildTable();
}

// The subscriptions are the last member and end first, before the table pointer their handler
// uses.
DocsTaraView::~DocsTaraView() = default;

void DocsTaraView::rebuildTable()
{
    // The old table is taken out of the layout now because its deletion waits for the event loop.
    if (m_table) {
        m_holder->removeWidget(m_table);
        m_table->deleteLater();
    }
    const SettingsStore *settings = m_services.find<SettingsStore>();
    const DocsSettingsModel docs = settings ? settings->docs() : DocsSettingsModel();
    std::vector<QWidget *> actions;
    DocsTaraController *c = &m_controller;
    // The right is checked at build time, so a change of user shows with the next rebuild.
    if (m_controller.canAdd()) {
        actions.push_back(new vw::AppButton(vw::ButtonSetup{
            .text = l10n::text(l10n::key::buttons_add),
            .onPressedAsync = [c] { return c->onCreateDocumentButtonPressed(); },
            .prefixIcon = vw::Icon::Add}));
    }
    m_table = new vw::AppTable(vw::AppTableSetup{.columns = journal::withCellMinimums(DocsTaraController::columns()),
                                                 .controller = &m_controller.table.controller,
                                                 .actionColumn = true,
                                                 .numberColumn = true,
                                                 .filtered = true,
                                                 .isEndDivider = true,
                                                 .actions = std::move(actions),
                                                 .maxRowsPerPage = docs.maxRowsPerPage,
                                                 .isAutomaticMaxRowsPerPage = docs.autoMaxRowsPerPage,
                                                 .profile = appTableProfile(m_services),
                                                 .horizontalScroll = true});
    m_table->setObjectName(QStringLiteral("vm.docsTaraTable"));
    m_holder->addWidget(m_table);
}

} // namespace vm
