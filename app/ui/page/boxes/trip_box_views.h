#pragma once

// The widgets of a trip's boxes: the box section of the trip page, the box
// dialog, the bulk creation dialog, and the application's TripListDialogs
// that shows the dialogs over the page.

#include "ui/page/boxes/trip_list_links.h"
#include "vorn_widgets/widgets/dropdown_logic.h"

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
class AppTextFieldContent;
} // namespace vw

class QLabel;

namespace vm {

class BoxDialogState;
class Services;
class Subscription;
class TripBoxList;

// "Ящики (N)" with its two add buttons and the box table.
class TripBoxSection final : public QWidget {
public:
    TripBoxSection(TripBoxList &list, Services &services, QWidget *parent = nullptr);
    ~TripBoxSection() override;

    // The trip's status or read-only state changed: the buttons and the marks follow.
    void refresh();

    vw::AppTable *table() const { return m_table; }
    vw::AppButton *addButton() const { return m_add; }
    vw::AppButton *bulkButton() const { return m_bulk; }

private:
    TripBoxList &m_list;
    std::unique_ptr<vw::AppTableController> m_tableController;
    vw::AppCard *m_card = nullptr;
    QLabel *m_title = nullptr;
    vw::AppButton *m_add = nullptr;
    vw::AppButton *m_bulk = nullptr;
    vw::AppTable *m_table = nullptr;
    std::vector<Subscription> m_subscriptions;
};

vw::AppDialog *buildTripBoxDialog(std::shared_ptr<TripBoxDialog> dialog);
// The box dialog of a trip or of a receipt or movement; its widgets are named
// `names` + ".lot", ".type", ".percent", ".save" and so on.
vw::AppDialog *buildBoxDialog(std::shared_ptr<BoxDialogState> dialog, const QString &names);

// Parts of the box dialogs the move pages' box dialog shares: the percentage field with
// its "%" suffix and messages, the "25%"/"50%"/"75%" buttons and the lot and
// package type choices.
vw::AppTextFieldContent *tripPercentField(const QString &title, const QString &initial, bool enabled,
                                          std::function<void(const QString &)> typed);
QWidget *tripQuickPercents(std::function<void(int)> pick);
vw::DropdownItems tripLotItems(const SessionLists &session);
vw::DropdownItems tripPackageItems(const SessionLists &session);
vw::AppDialog *buildBulkBoxDialog(std::shared_ptr<BulkBoxForm> form, SessionLists session);
// Shows a box dialog built for `dialog` over the window of `over`; completes
// when it has closed, by its buttons or not (then as not saved).
QCoro::Task<> showBoxDialog(vw::AppDialog *shown, std::shared_ptr<BoxDialogState> dialog, QWidget *over);
// Shows the bulk creation: true when "Создать" closed it with every choice made.
QCoro::Task<bool> showBulkBoxDialog(std::shared_ptr<BulkBoxForm> form, SessionLists session, QWidget *over);

// The dialogs shown over a widget's window (the main window when none).
class WidgetTripListDialogs final : public TripListDialogs {
public:
    explicit WidgetTripListDialogs(SessionLists session, QWidget *over = nullptr) : m_session(session), m_over(over) {}
    QCoro::Task<> boxDialog(std::shared_ptr<TripBoxDialog> dialog) override;
    QCoro::Task<bool> bulkBoxes(std::shared_ptr<BulkBoxForm> form) override;

private:
    SessionLists m_session;
    QPointer<QWidget> m_over;
};

} // namespace vm
