#pragma once

#include "ui/page/logging/doc_change_log/doc_change_log_page_controller.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace vm {

class Services;
struct DocChangeLookups;

// The document change log page: its frame, the table of entries, and the
// entry view shown in a row's expansion or in a dialog.
class DocChangeLogPage final : public QWidget {
public:
    DocChangeLogPage(DocChangeLogPageController &controller, Services &services, std::function<void()> close,
                     QWidget *parent = nullptr);

    // The entry view: header lines, description, the two switches and the field table.
    static QWidget *docChangeBuilder(const DocChangeModel &entry, const DocChangeLookups &lookups);
    static QCoro::Task<> openRowInDialog(DocChangeModel entry, QString title, DocChangeLookups lookups);
    QWidget *table() const { return m_table; }

private:
    void rebuildTable();
    QWidget *rowExpansion(const DocChangeModel &entry);

    DocChangeLogPageController &m_controller;
    Services &m_services;
    QWidget *m_body = nullptr;
    QWidget *m_table = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
