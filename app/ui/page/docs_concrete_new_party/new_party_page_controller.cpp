/*
 * Keeps the choices for a new party and stores them as one record. Choosing a fund or an owner
 * recomputes saveEnabled, while the income date always has a value because it starts at the
 * current time. party() also needs a current work point, so onSaveTap can find saving enabled and
 * still get no record, which it answers with an error dialog. A stored party closes the page with
 * the id the store returned.
 */
#include "ui/page/docs_concrete_new_party/new_party_page_controller.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/services.h"

namespace vm {

namespace {

constexpr qint64 kIncomeDateRangeSeconds = 31536000;   // 365 days each way

} // namespace

NewPartyPageLinks NewPartyPageLinks::of(const RouteContext &context)
{
    const Services &s = context.services;
    return NewPartyPageLinks{s.get<WpStore>(), s.get<WpDocsStore>(), s.get<SettingsStore>(), PageSeams::of(context),
                             context.navigator};
}

DocsConcreteNewPartyPageController::DocsConcreteNewPartyPageController(NewPartyPageLinks links)
    : fondList(links.session.fondList),
      agnList(links.session.agnList),
      m_links(links),
      m_life(links.seams.timers),
      m_incDate(links.seams.clock.now())
{
    // Fills the date text at once, so the view has something to show before any pick.
    updateIncDate();
}

DocsConcreteNewPartyPageController::~DocsConcreteNewPartyPageController()
{
    close();
}

void DocsConcreteNewPartyPageController::close()
{
    m_life.end();
}

void DocsConcreteNewPartyPageController::onFondSelected(std::optional<FondModel> value)
{
    fond.set(std::move(value));
    saveValidator();
}

void DocsConcreteNewPartyPageController::onAgnSelected(std::optional<AgnlistModel> value)
{
    agn.set(std::move(value));
    saveValidator();
}

void DocsConcreteNewPartyPageController::saveValidator()
{
    saveEnabled.set(fond.value().has_value() && agn.value().has_value());
}

void DocsConcreteNewPartyPageController::updateIncDate()
{
    incDateText.set(kDateFormatter.format(m_incDate));
}

QCoro::Task<> DocsConcreteNewPartyPageController::onIncDatePressed()
{
    // The range is counted from the chosen date, not from today, so it moves with each pick: after
    // choosing a day 365 days ahead, the next picker reaches 730 days past the starting date.
    const DatePick pick{m_incDate, m_incDate.addSeconds(-kIncomeDateRangeSeconds),
                        m_incDate.addSeconds(kIncomeDateRangeSeconds)};
    const std::optional<DateTime> picked = co_await m_life.guard(m_links.seams.dialogs.pickDate(pick));
    // Cancelling leaves both the date and its text unchanged.
    if (!picked)
        co_return;
    m_incDate = *picked;
    updateIncDate();
}

std::optional<NewPartyModel> DocsConcreteNewPartyPageController::party() const
{
    const auto &wp = m_links.session.currentWp.value();
    // With saveEnabled true, the agent and the fund are both set, so the dereferences below are
    // valid.
    if (!saveEnabled.value() || !wp)
        return std::nullopt;
    NewPartyModel m;
    m.id = -1;
    m.zskId = m_links.settings.global().zskId;
    m.jurpersonId = wp->jurpersonId;
    m.agnId = agn.value()->id;
    m.fondId = fond.value()->id;
    m.incomeDate = m_incDate;
    return m;
}

QCoro::Task<> DocsConcreteNewPartyPageController::onSaveTap()
{
    if (!saveEnabled.value() || m_saving)
        co_return;
    const std::optional<NewPartyModel> model = party();
    if (!model) {
        // A party belongs to the legal person of a work point; none is chosen here.
        QString text = kNoWorkPoint;
        // m_saving is still false here, so the user can save again once a work point is chosen.
        co_await m_life.guard(m_links.seams.dialogs.error(std::move(text)));
        co_return;
    }
    // Set before the store call and reset only if it throws; after a success it stays set, so
    // another tap cannot store the same party again.
    m_saving = true;
    qint64 id = 0;
    try {
        // The store queues the closed party for the next send; the page sends nothing.
        id = m_links.docs.addNewParty(*model);
    } catch (...) {
        m_saving = false;
        throw;
    }
    m_links.navigator.pop(QVariant::fromValue(id));
}

} // namespace vm
