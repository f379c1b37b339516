/*
 * Passes edit permissions, re-reads and row reports between a trip page and its lists. Lists
 * report rows through the setters, which end by running the page's checks; the page reaches the
 * lists through the loaders they registered. Edit modes also stop and restart the page's polling.
 */
#include "ui/page/docs_concrete_hreestr_reis/reis_list_link.h"

#include "ui/page/doc_core/page_dialogs.h"
#include "ui/router/page_life.h"
#include "ui/widget/app_introduce_controller.h"

namespace vm {

ReisListLink::ReisListLink(PageLife &life, PageDialogs &dialogs, Page page)
    : m_life(life), m_dialogs(dialogs), m_page(std::move(page))
{
}

void ReisListLink::updateEditable(bool open, bool laboratory)
{
    // A closed page overrides both grounds: with open false, nothing is editable.
    editable(ReisTab::weighings).set(open && (laboratory || isConGroupsEdit.value()));
    editable(ReisTab::unloadings).set(open && (laboratory || isTicketEdit.value()));
    editable(ReisTab::boxes).set(open && (laboratory || isBoxEdit.value()));
}

QCoro::Task<> ReisListLink::reload()
{
    for (ReisTab tab : {ReisTab::unloadings, ReisTab::boxes, ReisTab::weighings}) {
        // A list that has registered no loader is skipped. The loads run one after another.
        if (auto &load = m_loaders[index(tab)])
            co_await load();
    }
}

QCoro::Task<> ReisListLink::reload(ReisTab tab)
{
    if (auto &load = m_loaders[index(tab)])
        co_await load();
}

void ReisListLink::setTickets(QList<HreestrTicketModel> tickets)
{
    // Set first, so that whoever follows ticketList already sees the list as loaded.
    isTicketListLoaded = true;
    ticketList.setForced(std::move(tickets));
    m_page.checked();
}

void ReisListLink::setBoxes(QList<HreestrBoxModel> boxes)
{
    boxList = std::move(boxes);
    m_page.checked();
}

void ReisListLink::setConGroups(QList<HreestrConGroupModel> first, QList<HreestrConGroupModel> last)
{
    firstConGroups = std::move(first);
    lastConGroups = std::move(last);
    // The weight is recomputed before the checks run.
    m_page.conGroupsChanged();
    m_page.checked();
}

Obs<bool> &ReisListLink::editMode(ReisTab tab)
{
    return tab == ReisTab::weighings ? isConGroupsEdit : tab == ReisTab::boxes ? isBoxEdit : isTicketEdit;
}

QCoro::Task<> ReisListLink::edit(ReisTab tab)
{
    if (const std::optional<DateTime> lockDate = m_page.lockDate()) {
        const QString refusal = AppIntroduceController::lockedMessage(*lockDate);
        co_await m_life.guard(m_dialogs.attention(refusal));
        co_return;
    }
    editMode(tab).set(true);
    m_page.stopPoll();
}

QCoro::Task<> ReisListLink::editClose(ReisTab tab)
{
    editMode(tab).set(false);
    m_page.startPoll();
    co_return;
}

} // namespace vm
