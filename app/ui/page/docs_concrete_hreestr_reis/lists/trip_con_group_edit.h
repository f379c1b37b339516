#pragma once

// The editing of a trip's container groups: the first list (groups loaded in
// the field, with field, cell and party number) or the last list (containers
// still on the vehicle at the second weighing), saved as removals, then
// updates, then additions.

#include "domain/model/reference/box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_dialog.h"
#include "utils/obs.h"

#include <map>
#include <memory>
#include <vector>

namespace vm {

struct TripSubdivision {
    qint64 id = 0;
    QString name;
    bool operator==(const TripSubdivision &) const = default;
};

struct TripConGroupLinks {
    WpStore &session;   // package types, plans, lots, the signed-in user
    WpDocsStore &docs;
    WpSysStore &sys;    // party numbers of the first list
};

class TripConGroupEdit final {
public:
    enum class Kind { first, last };
    TripConGroupEdit(TripConGroupLinks links, Kind kind, qint64 tripId);

    // Reads the trip's groups of this list.
    void start();

    Kind kind() const { return m_kind; }
    QString title() const;
    const std::vector<HreestrConGroupModel> &rows() const { return m_rows; }
    // Bumped when rows come or go or change shape (not when a count is typed).
    Obs<int> layout{0};
    Obs<std::map<int, TripSubdivision>> rowSubdivisions;
    Obs<bool> saveEnabled{false};
    Obs<std::vector<TripTooltipRow>> tooltipRows;
    const std::vector<HarvPlanModel> &fieldList() const { return m_fieldList; }
    const std::vector<TripSubdivision> &subdivisionList() const { return m_subdivisionList; }
    // Whether the row's package type has no height: the row has no field.
    bool flatRow(int i) const;

    void onAdd();
    void onRemove(int i);
    void onCancelDelete(int i);
    void onCountChanged(const QString &text, int i);
    void onPackageTypeChanged(std::optional<PackageTypeModel> type, int i);
    void onHarvLotChanged(std::optional<HarvLotModel> lot, int i);
    void onFieldChanged(std::optional<HarvPlanModel> plan, int i);
    void onSubdivisionChanged(std::optional<TripSubdivision> subdivision, int i);

    // Writes the list: party numbers (first list), removals, updates,
    // additions. Ignored while a save runs and once the dialog closed, so a
    // second press stores nothing twice.
    void onSaveTap();
    void cancel() { finish(false); }
    std::function<void(bool saved)> onClosed;
    std::optional<bool> result() const { return m_result; }

private:
    void validate();
    double unitWeight(qint64 typeId) const;
    void setField(std::optional<HarvPlanModel> plan, int i);
    void setLot(std::optional<HarvLotModel> lot, int i);
    void finish(bool saved);

    TripConGroupLinks m_links;
    Kind m_kind;
    qint64 m_tripId;
    std::vector<HreestrConGroupModel> m_old;
    std::vector<HreestrConGroupModel> m_rows;
    std::vector<HarvPlanModel> m_fieldList;
    std::vector<TripSubdivision> m_subdivisionList;
    std::optional<bool> m_result;
    bool m_busy = false;
};

} // namespace vm
