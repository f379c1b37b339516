#pragma once

// The read-only card of one container group of a trip, opened from its row:
// what the group holds (party, field, cell, variety, package, weights), the
// server's refusals of its pending changes and, for an administrator, the
// withdrawal of a refused deletion. The group is read anew by its id, so a
// group removed meanwhile shows that there is nothing to show.

#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_edit.h"
#include "utils/obs.h"

#include <functional>
#include <optional>
#include <vector>

namespace vm {

// One value of the card: "ID: " 70, or a bare value without a label.
struct ConGroupCardValue {
    QString label;
    QString value;
    bool missing = false;   // red: what the value comes from was not found
    bool operator==(const ConGroupCardValue &) const = default;
};

// A titled line of values ("Поле: " ID, number, department).
struct ConGroupCardLine {
    QString title;
    std::vector<ConGroupCardValue> values;
    bool operator==(const ConGroupCardLine &) const = default;
};

// The lines that stand together above one divider.
using ConGroupCardSection = std::vector<ConGroupCardLine>;

struct ConGroupErrorLine {
    QString text;
    bool withdrawButton = false;   // the administrator's cancel of a refused deletion
    bool operator==(const ConGroupErrorLine &) const = default;
};

class OpenConGroupDialog final {
public:
    OpenConGroupDialog(TripConGroupLinks links, qint64 conGroupId, bool fromChLog);
    OpenConGroupDialog(const OpenConGroupDialog &) = delete;
    OpenConGroupDialog &operator=(const OpenConGroupDialog &) = delete;

    // Reads the group and the errors of its pending records.
    void start();

    qint64 conGroupId() const { return m_conGroupId; }
    const std::optional<HreestrConGroupModel> &group() const { return m_group; }
    QString title() const;
    // "Srv: 12 Local: 3", for an administrator and a group that exists.
    std::optional<QString> idsText() const;
    bool showsHistory() const;
    // Nothing when the group no longer exists: the card says so.
    std::vector<ConGroupCardSection> sections() const;
    std::vector<ConGroupErrorLine> errorLines() const;
    bool isAdmin() const;

    Obs<bool> isModDeleteCleared{false};

    // Takes back the group's refused deletion: the pending record goes and the
    // group is no longer flagged deleted. Once per dialog.
    void adminClearModDel();
    void onHistoryTap();
    // Opens the change log of a record over the page.
    std::function<void(IDocumentType kind, std::optional<qint64> serverId, qint64 localId)> openChangeLog;

    // The cancel button and the dialog's own closing.
    void cancel();
    std::function<void()> onClosed;
    bool closed() const { return m_closed; }

private:
    TripConGroupLinks m_links;
    qint64 m_conGroupId;
    bool m_fromChLog;
    std::optional<HreestrConGroupModel> m_group;
    std::optional<QString> m_docError;
    std::optional<QString> m_modUpdateError;
    std::optional<QString> m_modDeleteError;
    bool m_closed = false;
};

// A real value in its shortest form with at least one decimal: 12 -> "12.0".
QString conGroupCardReal(double value);

} // namespace vm
