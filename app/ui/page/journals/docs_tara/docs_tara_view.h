#pragma once

#include "utils/obs.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace vm {

class DocsTaraController;
class Services;

// The tare journal's screen: one table, "ДОБАВИТЬ" in its toolbar for a
// user with the right to documents. Rebuilt when the paging settings change.
class DocsTaraView final : public QWidget {
public:
    DocsTaraView(DocsTaraController &controller, Services &services, QWidget *parent = nullptr);
    ~DocsTaraView() override;
    vw::AppTable *table() const { return m_table; }

private:
    void rebuildTable();

    DocsTaraController &m_controller;
    Services &m_services;
    QVBoxLayout *m_holder = nullptr;
    QPointer<vw::AppTable> m_table;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
