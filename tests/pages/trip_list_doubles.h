#pragma once
// The doubles of the trip lists' seams: reads of the real repository that a
// test can stop, and the lists' dialogs answered from a script.

#include "ui/page/boxes/trip_box_dialog.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/boxes/trip_list_links.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_dialog.h"
#include "vorn_widgets/core/completion.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vm::test {

// Reads of the real repository that can stop a load after it read the box
// list, until the test lets it go on.
class GatedTripReads final : public TripPartReads {
public:
    explicit GatedTripReads(TripPartReads &real) : m_real(real) {}
    bool holdNextList = false;
    std::vector<vw::Completion<bool>> gates;

    QCoro::Task<QList<HreestrBoxModel>> boxes(qint64 tripId) override
    {
        QList<HreestrBoxModel> list = co_await m_real.boxes(tripId);
        if (std::exchange(holdNextList, false)) {
            vw::Completion<bool> gate;
            gates.push_back(gate);
            co_await gate;
        }
        co_return list;
    }
    QCoro::Task<QList<HreestrTicketModel>> tickets(qint64 tripId) override
    {
        QList<HreestrTicketModel> list = co_await m_real.tickets(tripId);
        if (std::exchange(holdNextList, false)) {
            vw::Completion<bool> gate;
            gates.push_back(gate);
            co_await gate;
        }
        co_return list;
    }
    QCoro::Task<QList<HreestrConGroupModel>> conGroups(qint64 tripId) override
    {
        QList<HreestrConGroupModel> list = co_await m_real.conGroups(tripId);
        if (std::exchange(holdNextList, false)) {
            vw::Completion<bool> gate;
            gates.push_back(gate);
            co_await gate;
        }
        co_return list;
    }
    QCoro::Task<std::optional<QString>> updateError(qint64 id, IDocumentType kind) override
    {
        co_return co_await m_real.updateError(id, kind);
    }
    QCoro::Task<std::optional<QString>> deleteError(qint64 id, IDocumentType kind) override
    {
        co_return co_await m_real.deleteError(id, kind);
    }
    QCoro::Task<bool> deletePending(qint64 id, IDocumentType kind) override
    {
        co_return co_await m_real.deletePending(id, kind);
    }

private:
    TripPartReads &m_real;
};

// The dialogs of the lists, answered by the test.
//   onBox     run on the shown box dialog (none: the dialog is cancelled)
//   onBulk    fills the bulk form; its answer is "Создать" pressed
//   shown     every box dialog shown
class ScriptedTripDialogs final : public TripListDialogs {
public:
    std::function<QCoro::Task<>(std::shared_ptr<TripBoxDialog>)> onBox;
    std::function<bool(BulkBoxForm &)> onBulk;
    std::vector<std::shared_ptr<TripBoxDialog>> shown;
    std::vector<std::shared_ptr<BulkBoxForm>> forms;
    int bulkShown = 0;
    TripListDialogs *forward = nullptr;   // shows the dialogs for real

    QCoro::Task<> boxDialog(std::shared_ptr<TripBoxDialog> dialog) override
    {
        shown.push_back(dialog);
        if (forward)
            co_await forward->boxDialog(dialog);
        else if (onBox)
            co_await onBox(dialog);
        else
            dialog->cancel();
    }
    QCoro::Task<bool> bulkBoxes(std::shared_ptr<BulkBoxForm> form) override
    {
        ++bulkShown;
        forms.push_back(form);
        if (forward)
            co_return co_await forward->bulkBoxes(form);
        co_return onBulk ? onBulk(*form) : false;
    }
};

// The ticket dialog answered by the test.
//   onTicket   run on the shown dialog; its result is the dialog's (none: cancelled)
//   shown      every ticket dialog shown
class ScriptedTicketDialogs final : public TripTicketDialogs {
public:
    std::function<QCoro::Task<>(std::shared_ptr<TripTicketDialog>)> onTicket;
    std::vector<std::shared_ptr<TripTicketDialog>> shown;

    QCoro::Task<bool> ticketDialog(std::shared_ptr<TripTicketDialog> dialog) override
    {
        shown.push_back(dialog);
        if (onTicket)
            co_await onTicket(dialog);
        dialog->cancel();
        co_return dialog->result().value_or(false);
    }
};

} // namespace vm::test
