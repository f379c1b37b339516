#pragma once

#include "ui/page/journals/viewing_all_docs/viewing_all_docs_controller.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace vm {

class Services;

// The all-documents table: the number/ID switch and the GUID column in its
// menu, "Неверный учёт" among its preset expressions (applied and the filter
// panel hidden on the welcome screen's attention list).
class ViewingAllDocsView final : public QWidget {
public:
    ViewingAllDocsView(ViewingAllDocsController &controller, Services &services, QWidget *parent = nullptr);
    ~ViewingAllDocsView() override;
    vw::AppTable *table() const { return m_table; }

private:
    void rebuildTable();

    ViewingAllDocsController &m_controller;
    Services &m_services;
    QVBoxLayout *m_holder = nullptr;
    QPointer<vw::AppTable> m_table;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
