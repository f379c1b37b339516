#pragma once

#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_tabs.h"
#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <optional>

namespace vm {

class PageDialogs;
class PageLife;

// The trip page's link to its list sections (tickets, container groups,
// boxes): the edit modes of a closed trip's lists and whether each list may
// change now, the loaders the lists register to re-read themselves, and the
// rows they report for the page's checks.
class ReisListLink final {
public:
    // What the link reads and tells of its page.
    struct Page {
        // The trip's lock date; a locked trip refuses the edit modes.
        std::function<std::optional<DateTime>()> lockDate;
        // The closed trip's re-read stops while a list is edited.
        std::function<void()> stopPoll, startPoll;
        // The container groups changed: the page recomputes their weight.
        std::function<void()> conGroupsChanged;
        std::function<void()> checked;   // runs the page's checks again
    };

    ReisListLink(PageLife &life, PageDialogs &dialogs, Page page);
    ReisListLink(const ReisListLink &) = delete;
    ReisListLink &operator=(const ReisListLink &) = delete;

    // The edit modes of a closed trip's lists ("Edit tickets", ...).
    Obs<bool> isTicketEdit{false};
    Obs<bool> isBoxEdit{false};
    Obs<bool> isConGroupsEdit{false};
    // What the lists reported.
    Obs<QList<HreestrTicketModel>> ticketList;
    bool isTicketListLoaded = false;
    QList<HreestrBoxModel> boxList;
    QList<HreestrConGroupModel> firstConGroups;
    QList<HreestrConGroupModel> lastConGroups;

    // Whether the list of `tab` may be changed now.
    Obs<bool> &editable(ReisTab tab) { return m_editable[index(tab)]; }
    // Sets each list's `editable`: the page open and the trip in the
    // laboratory, or the list's own edit mode on.
    void updateEditable(bool open, bool laboratory);

    void setLoader(ReisTab tab, std::function<QCoro::Task<>()> load) { m_loaders[index(tab)] = std::move(load); }
    // Re-reads every list (tickets, boxes, container groups), or one.
    QCoro::Task<> reload();
    QCoro::Task<> reload(ReisTab tab);

    void setTickets(QList<HreestrTicketModel> tickets);
    void setBoxes(QList<HreestrBoxModel> boxes);
    void setConGroups(QList<HreestrConGroupModel> first, QList<HreestrConGroupModel> last);

    // A locked trip is refused with the lock's message.
    QCoro::Task<> edit(ReisTab tab);
    QCoro::Task<> editClose(ReisTab tab);

private:
    static int index(ReisTab tab) { return static_cast<int>(tab); }
    Obs<bool> &editMode(ReisTab tab);

    PageLife &m_life;
    PageDialogs &m_dialogs;
    Page m_page;
    std::array<Obs<bool>, 3> m_editable;
    std::array<std::function<QCoro::Task<>()>, 3> m_loaders;
};

} // namespace vm
