#pragma once

// The two container-group lists of a harvest trip in application mode 1:
// groups with a field (the first weighing) and without (containers still on
// the vehicle at the second), the empty vehicle's weight and the edit mode.

#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_card.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_edit.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_list.h"
#include "utils/obs.h"

#include <cstdint>
#include <vector>

namespace vm {

class PageLife;

struct TripConGroupRow {
    HreestrConGroupModel group;   // as listed: a refused pending change carries the mark
    int index = 0;
    // First list: field, cell, variety, count; last list: type, count.
    QStringList cells;
    std::optional<TripWeightCell> netto;   // first list only
    bool warning = false;
    bool deleted = false;
    bool operator==(const TripConGroupRow &) const = default;
};

// The edit dialogs as the page shows them: true when the dialog saved.
class TripConGroupDialogs {
public:
    virtual ~TripConGroupDialogs() = default;
    virtual QCoro::Task<bool> editDialog(std::shared_ptr<TripConGroupEdit> edit) = 0;
    // The read-only card of a group; completes when it has closed.
    virtual QCoro::Task<> groupDialog(std::shared_ptr<OpenConGroupDialog> card) = 0;
};

class TripConGroupLists final {
public:
    TripConGroupLists(TripConGroupLinks links, const SettingsStore &settings, TripPartReads &reads, PageDialogs &dialogs,
                      TripConGroupDialogs &opener, TripListContext context, PageLife &life);

    Obs<std::vector<TripConGroupRow>> firstRows;
    Obs<std::vector<TripConGroupRow>> lastRows;
    Obs<std::optional<double>> conGroupWeight;
    Obs<bool> isConGroupsEdit{false};

    bool modeOn() const;
    bool editable() const;   // laboratory, or the edit mode
    // Both lists, then the empty vehicle's weight.
    QCoro::Task<> load(bool isInit = false);
    TripConGroupRow rowOf(const HreestrConGroupModel &group, int index) const;

    // "Заполнить" / "Редактировать" of a list: its edit dialog; after a save the
    // list reloads and the trip is saved again.
    QCoro::Task<> onActionTap(TripConGroupEdit::Kind kind);
    // A row's tap: the group's card, then both lists read again.
    QCoro::Task<> onRowTap(HreestrConGroupModel group);
    QCoro::Task<> onEditTap();
    void onEditClose();
    // The page switched the edit mode itself.
    void followEditMode(bool on) { isConGroupsEdit.set(on); }
    // The page's forced save after a list was saved.
    std::function<QCoro::Task<>(QString reason)> saveTrip;
    // Opens the change log of a record over the page (the card's "История").
    std::function<void(IDocumentType kind, std::optional<qint64> serverId, qint64 localId)> openChangeLog;
    const TripListContext &context() const { return m_context; }
    PageLife &life() const { return m_life; }

private:
    QCoro::Task<> loadList(TripConGroupEdit::Kind kind, bool isInit);

    TripConGroupLinks m_links;
    const SettingsStore &m_settings;
    TripPartReads &m_reads;
    PageDialogs &m_dialogs;
    TripConGroupDialogs &m_opener;
    TripListContext m_context;
    PageLife &m_life;
    std::uint64_t m_firstGeneration = 0;
    std::uint64_t m_lastGeneration = 0;
};

} // namespace vm
