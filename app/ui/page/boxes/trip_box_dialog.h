#pragma once

// The dialog of one box of a harvest trip: a new box ("Добавление ящика")
// or a stored one, shown, edited, given a new global number or restored from
// a refused deletion by an administrator.

#include "domain/model/reference/box_model.h"
#include "ui/page/boxes/box_dialog_state.h"
#include "ui/page/boxes/trip_list_links.h"

#include <memory>

namespace vm {

class TripBoxList;

class TripBoxDialog final : public BoxDialogState {
public:
    struct Setup {
        std::optional<HreestrBoxModel> box;   // none: a new box
        bool readOnly = false;
    };
    TripBoxDialog(TripBoxList &list, Setup setup);

    // Reads the box's pending records (their errors fill the panel).
    QCoro::Task<> start();

    const std::optional<HreestrBoxModel> &box() const { return m_box; }

    QCoro::Task<> onCreateTap() override;
    QCoro::Task<> onSaveTap() override;
    QCoro::Task<> onWithdrawDeletionTap() override;
    void onHistoryTap() override;

private:
    qint64 userId() const;

    TripBoxList &m_list;
    std::optional<HreestrBoxModel> m_box;
};

} // namespace vm
