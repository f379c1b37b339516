#pragma once

// The widgets of a trip's tickets: the "Выгрузки" section of the trip page,
// the ticket dialog and the application's TripTicketDialogs.

#include "ui/page/boxes/trip_list_links.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace vw {
class AppButton;
class AppCard;
class AppDialog;
class AppTable;
class AppTableController;
} // namespace vw

class QLabel;

namespace vm {

class Services;
class Subscription;
class TripTicketList;

// "Выгрузки (N)" with "Добавить талон" and the ticket table.
class TripTicketSection final : public QWidget {
public:
    TripTicketSection(TripTicketList &list, Services &services, QWidget *parent = nullptr);
    ~TripTicketSection() override;

    void refresh();
    vw::AppTable *table() const { return m_table; }

private:
    TripTicketList &m_list;
    std::unique_ptr<vw::AppTableController> m_tableController;
    vw::AppCard *m_card = nullptr;
    QLabel *m_title = nullptr;
    vw::AppButton *m_add = nullptr;
    vw::AppTable *m_table = nullptr;
    std::vector<Subscription> m_subscriptions;
};

vw::AppDialog *buildTripTicketDialog(std::shared_ptr<TripTicketDialog> dialog);

class WidgetTicketDialogs final : public TripTicketDialogs {
public:
    explicit WidgetTicketDialogs(QWidget *over = nullptr) : m_over(over) {}
    QCoro::Task<bool> ticketDialog(std::shared_ptr<TripTicketDialog> dialog) override;

private:
    QPointer<QWidget> m_over;
};

} // namespace vm
