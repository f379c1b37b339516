#pragma once

// The container-group edit dialogs ("Первое взвешивание", "Второе взвешивание")
// and the application's TripConGroupDialogs that shows them.

#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_lists.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace vw {
class AppButton;
class AppCard;
class AppDialog;
class AppTable;
class AppTableController;
} // namespace vw

class QHBoxLayout;
class QLabel;
class QResizeEvent;

namespace vm {

class Services;
class Subscription;

// "Взвешивания": the first list (two thirds) and the last list side by side.
class TripConGroupSection final : public QWidget {
public:
    TripConGroupSection(TripConGroupLists &lists, Services &services, QWidget *parent = nullptr);
    ~TripConGroupSection() override;
    void refresh();

protected:
    // The list buttons stand in the cards' title lines in a wide window, above
    // the tables in a narrower one.
    void resizeEvent(QResizeEvent *event) override;

private:
    struct CardSlots {
        QHBoxLayout *head = nullptr;    // the title line
        QWidget *above = nullptr;       // the line above the table
        QHBoxLayout *aboveRow = nullptr;
    };
    CardSlots m_firstSlots, m_lastSlots;
    TripConGroupLists &m_lists;
    std::unique_ptr<vw::AppTableController> m_first;
    std::unique_ptr<vw::AppTableController> m_last;
    vw::AppCard *m_card = nullptr;
    vw::AppCard *m_firstCard = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_firstTitle = nullptr;
    QLabel *m_lastTitle = nullptr;
    vw::AppButton *m_firstAction = nullptr;
    vw::AppButton *m_lastAction = nullptr;
    std::vector<Subscription> m_subscriptions;
};

vw::AppDialog *buildTripConGroupEditDialog(std::shared_ptr<TripConGroupEdit> edit, WpStore &session);
// The read-only card of a group ("Группа контейнеров").
vw::AppDialog *buildOpenConGroupDialog(std::shared_ptr<OpenConGroupDialog> card);

class WidgetConGroupDialogs final : public TripConGroupDialogs {
public:
    WidgetConGroupDialogs(WpStore &session, QWidget *over = nullptr) : m_session(session), m_over(over) {}
    QCoro::Task<bool> editDialog(std::shared_ptr<TripConGroupEdit> edit) override;
    QCoro::Task<> groupDialog(std::shared_ptr<OpenConGroupDialog> card) override;

private:
    WpStore &m_session;
    QPointer<QWidget> m_over;
};

} // namespace vm
