#pragma once

#include "ui/page/journals/docs_prod_income/shift_docs_controller.h"
#include "ui/widget/session_lists.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace vm {

class Services;

// The screen of the production receipt or internal movement journal: "В
// журнал", the title and the add button; the side column of production
// orders (receipts) and driver registries; the table with its sums.
template <typename Kind>
class ShiftDocsView final : public QWidget {
public:
    ShiftDocsView(ShiftDocsController<Kind> &controller, Services &services, SessionLists session,
                  QWidget *parent = nullptr);
    ~ShiftDocsView() override;
    vw::AppTable *table() const { return m_table; }
    ShiftDocsController<Kind> &controller() const { return m_controller; }

private:
    void rebuildTable();
    void rebuildToolbar();

    ShiftDocsController<Kind> &m_controller;
    Services &m_services;
    QVBoxLayout *m_toolbarHolder = nullptr;
    QVBoxLayout *m_tableHolder = nullptr;
    QPointer<vw::AppTable> m_table;
    std::vector<Subscription> m_subscriptions;
};

using DocsProdIncomeView = ShiftDocsView<ProdIncomeJournal>;
using DocsInmoveView = ShiftDocsView<InmoveJournal>;

extern template class ShiftDocsView<ProdIncomeJournal>;
extern template class ShiftDocsView<InmoveJournal>;

} // namespace vm
