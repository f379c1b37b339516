#pragma once

#include "ui/page/logging/global_log/global_log_page_controller.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace vm {

class Services;

// The application log page: its frame, the table of records and the
// expansion of one record.
class GlobalLogPage final : public QWidget {
public:
    GlobalLogPage(GlobalLogPageController &controller, Services &services, std::function<void()> close,
                  QWidget *parent = nullptr);

    // The opened form of one record.
    static QWidget *recordView(const SysLogModel &record);
    // Reads a record copied with "Скопировать" and shows it; throws for a
    // clipboard that holds no record.
    static QCoro::Task<> showFromClipboard();
    QWidget *table() const { return m_table; }

private:
    void rebuildTable();

    GlobalLogPageController &m_controller;
    Services &m_services;
    static constexpr int kBusyWidth = 240;

    QWidget *m_body = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_table = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
