/*
 * Shows the controller's documents in one table, which is thrown away and built again when the
 * number/ID switch, the GUID flag or the paging settings change. The constructor ties rebuildTable
 * to those sources and then runs it once for the first table. Each build reads the columns, flags
 * and settings as they stand at that moment, while the table controller stays with the page
 * controller and is handed to each new table.
 */
#include "ui/page/journals/journal/journal_widgets.h"
#include "ui/page/journals/viewing_all_docs/viewing_all_docs_view.h"

#include "domain/store/settings/settings_store.h"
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

ViewingAllDocsView::ViewingAllDocsView(ViewingAllDocsController &controller, Services &services, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    setObjectName(QStringLiteral("vm.viewingAllDocs"));
    // The layout has to exist before the first rebuild, since rebuildTable puts the table into it.
    m_holder = new QVBoxLayout(this);
    m_holder->setContentsMargins(8, 8, 8, 8);
    const auto table = [this](auto &&...) { rebuildTable(); };
    m_subscriptions.push_back(controller.showIds.subscribe(table));
    m_subscriptions.push_back(controller.guidShown.subscribe(table));
    // The settings store is optional: without it there is no paging subscription, and rebuildTable
    // falls back on a default DocsSettingsModel.
    if (SettingsStore *settings = services.find<SettingsStore>())
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe(table));
    m_subscriptions.push_back(journal::alertOnActionError(this, controller.actionError));
    rebuildTable();
}

ViewingAllDocsView::~ViewingAllDocsView() = default;

void ViewingAllDocsView::rebuildTable()
{
    if (m_table) {
        m_holder->removeWidget(m_table);
        // A rebuild can start from a control in this table's own menu, so the old table is left to
        // the event loop; deleting it here could destroy widgets whose handler is still running.
        m_table->deleteLater();
    }
    const SettingsStore *settings = m_services.find<SettingsStore>();
    const DocsSettingsModel docs = settings ? settings->docs() : DocsSettingsModel();
    // The menu's lambdas run after this function has returned, so they copy this pointer and the
    // flag below instead of referring to locals. The copied flag does not go stale: a change of
    // guidShown builds a new menu with the other checkbox icon.
    auto *c = &m_controller;
    const bool guid = m_controller.guidShown.value();
    std::vector<vw::PopupEntry> menu{
        vw::PopupEntry::group(QStringLiteral("Переключить столбцы:"),
                              {vw::PopupEntry::control([c] {
                                  return new vw::AppSwitcher(
                                      {.value = &c->showIds,
                                       .labels = {QStringLiteral("Номер документа"), QStringLiteral("ID документа")},
                                       .widths = {0.5, 0.4},
                                       .onChanged = [c](int v) { c->onNumbOrIdsSwitchTap(v); }});
                              })}),
        vw::PopupEntry::group(QStringLiteral("Выбор столбцов:"), {vw::PopupEntry::control([c, guid] {
                                  return new vw::AppButton(vw::ButtonSetup{
                                      .onPressed = [c] { c->onDisplayingTableColumnsChanged(); },
                                      .text = QStringLiteral("GUID"),
                                      .prefixIcon = guid ? vw::Icon::CheckBoxOn : vw::Icon::CheckBoxOff,
                                      .textButton = true});
                              })})};
    auto *trigger = new QLabel;
    trigger->setPixmap(vw::iconPixmap(vw::Icon::MoreVert, vw::theme().primaryColor(), 24, trigger->devicePixelRatioF()));
    trigger->setToolTip(QStringLiteral("Доп. действия"));
    vw::OrderedMap<QString, std::shared_ptr<vw::FilterExpression>> presets;
    presets.set(QStringLiteral("Неверный учёт"), ViewingAllDocsController::wrongAccountingFilterExpression());
    m_table = new vw::AppTable(vw::AppTableSetup{
        .columns = journal::withCellMinimums(m_controller.columns()),
        .controller = &m_controller.tableController,
        .actionColumn = true,
        .numberColumn = false,
        .filtered = true,
        .isEndDivider = true,
        .actions = {new AppPopupButton(trigger, std::move(menu))},
        .maxRowsPerPage = docs.maxRowsPerPage,
        .isAutomaticMaxRowsPerPage = docs.autoMaxRowsPerPage,
        .profile = appTableProfile(m_services, {.customFilterExpressions = std::move(presets),
                                                .isFilterViewHide = m_controller.wrongAccountingOnly()}),
        .horizontalScroll = true});
    m_table->setObjectName(QStringLiteral("vm.viewingAllDocsTable"));
    // The table was created without a parent; adding it to the layout makes this view its owner.
    m_holder->addWidget(m_table);
}

} // namespace vm
