/*
 * Creates shift registries of two kinds on top of a shared base. The base keeps the shift, the
 * date and the weigher and runs the save, while each derived page supplies duplicateOf() to look
 * for an existing registry and add() to store a new one. A derived constructor makes its own
 * presets and then calls ready(), which fills the date text and the button state. A save looks for
 * a duplicate first and either shows a refusal and stays open, or stores the registry, starts the
 * send and closes the page with the new id.
 */
#include "ui/page/docs_shift_registry/shift_registry_page_controller.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/services.h"

#include <QDate>

namespace vm {

namespace {

// Drops the time of day and shifts by calendar days, leaving month and year ends to QDate: 10 May
// at 14:30 with -35 days gives 5 April.
DateTime shiftRegistryMidnight(const DateTime &at, int days = 0)
{
    const QDate day = QDate(at.year(), at.month(), at.day()).addDays(days);
    return DateTime::fromParts(day.year(), day.month(), day.day());
}

} // namespace

ShiftRegistryPageLinks ShiftRegistryPageLinks::of(const RouteContext &context)
{
    const Services &s = context.services;
    return ShiftRegistryPageLinks{s.get<WpStore>(), s.get<WpDocsStore>(), s.get<SettingsStore>(), PageSeams::of(context),
                                  context.navigator};
}

// The name is the caller's choice: one page passes the site, the other the weigher. For shift 2
// the text begins with "Реестр 2 смены за ".
QString shiftRegistryDuplicateText(std::optional<qint64> shiftNumb, const DateTime &date, const QString &name)
{
    return QStringLiteral("Реестр ") + (shiftNumb ? QString::number(*shiftNumb) : QString()) + QStringLiteral(" смены за ")
           + kDateFormatter.format(date) + QStringLiteral(" от «") + name + QStringLiteral("» уже существует!");
}

ShiftRegistryPageController::ShiftRegistryPageController(ShiftRegistryPageLinks links)
    : workShiftList(links.session.workShiftList),
      m_links(links),
      m_life(links.seams.timers),
      m_date(links.seams.clock.now())
{
    // The first shift in list order that fits wins. If none does, workShift stays empty, which
    // keeps saving off until the user picks one.
    for (const WorkShiftModel &shift : workShiftList.value())
        if (shift.isTimeFits(m_date.openedAt())) {
            workShift.set(shift);
            break;
        }
    // Follows after the search, so the date belongs to the shift found.
    m_date.follow(workShift.value());
    std::vector<PersonModel> weighers;
    for (const PersonModel &p : m_links.session.personList.value())
        if (p.signDocs && p.userId)
            weighers.push_back(p);
    weigherList.assign(std::move(weighers));
    // The current user is set without a look at the list above, so the chosen weigher is not
    // necessarily one of its items.
    weigher.set(m_links.session.currentUser.value());
}

ShiftRegistryPageController::~ShiftRegistryPageController()
{
    close();
}

void ShiftRegistryPageController::close()
{
    m_life.end();
}

// Kept out of the base constructor because the button state also depends on presets that a derived
// constructor makes later.
void ShiftRegistryPageController::ready()
{
    docDateText.set(kDateFormatter.format(m_date.date()));
    saveEnabled.set(canSave());
}

bool ShiftRegistryPageController::canSave() const
{
    // A registry belongs to a shift: none chosen, nothing to save.
    return workShift.value().has_value();
}

// Both the duplicate checks and the stored registries take the user from here, so a registry saved
// by this page is found again by the next check.
qint64 ShiftRegistryPageController::userId() const
{
    return m_links.settings.global().userId;
}

// Compares calendar days only, since the chosen date and the stored ones may differ in their time
// of day.
bool ShiftRegistryPageController::sameDay(const DateTime &a) const
{
    const DateTime &d = m_date.date();
    return a.year() == d.year() && a.month() == d.month() && a.day() == d.day();
}

// The date has to follow the shift before it is moved into the observable; the button state comes
// last because it reads the new selection.
void ShiftRegistryPageController::onWorkShiftSelected(std::optional<WorkShiftModel> shift)
{
    m_date.follow(shift);
    docDateText.set(kDateFormatter.format(m_date.date()));
    workShift.set(std::move(shift));
    saveEnabled.set(canSave());
}

void ShiftRegistryPageController::onWeigherSelected(std::optional<PersonModel> person)
{
    weigher.set(std::move(person));
    saveEnabled.set(canSave());
}

QCoro::Task<> ShiftRegistryPageController::onDocDatePressed()
{
    const DateTime now = m_links.seams.clock.now();
    // The limits depend on today and not on the date already chosen: on 10 May the dialog offers 5
    // April to 11 May.
    const DatePick pick{m_date.date(), shiftRegistryMidnight(now, -35), shiftRegistryMidnight(now, 1)};
    const std::optional<DateTime> picked = co_await m_life.guard(m_links.seams.dialogs.pickDate(pick));
    // A cancelled dialog changes nothing.
    if (!picked)
        co_return;
    m_date.pick(*picked);
    docDateText.set(kDateFormatter.format(m_date.date()));
}

QCoro::Task<> ShiftRegistryPageController::onSavePressed()
{
    // The enabled test also protects the derived pages, which read the chosen shift, site and
    // operation without checking them again.
    if (!saveEnabled.value() || m_saving)
        co_return;
    m_saving = true;
    std::optional<QString> duplicate;
    qint64 id = -1;
    // Both the search and the store can throw; either way the flag is cleared, so the user can
    // press again.
    try {
        duplicate = duplicateOf();
        if (!duplicate)
            id = add();
    } catch (...) {
        m_saving = false;
        throw;
    }
    if (duplicate) {
        PageMessage refusal{kDuplicateTitle, *duplicate, std::nullopt, PageMessage::Tone::error};
        // The flag remains set while the message is open, so a second press cannot start another
        // save. It is cleared afterwards to let the user change the shift or the date and retry.
        co_await m_life.guard(m_links.seams.dialogs.message(std::move(refusal)));
        m_saving = false;
        co_return;
    }
    // Started while the page is open; it runs on after the page closes.
    runDetached([](WpStore &session) -> QCoro::Task<> { co_await session.docsShortSendingSynchronize(true); }(
        m_links.session));
    m_links.navigator.pop(QVariant::fromValue(id));
}

DocsConcreteHreestrPageController::DocsConcreteHreestrPageController(ShiftRegistryPageLinks links)
    : ShiftRegistryPageController(links)
{
    // The list is narrowed to the one site named in the settings. If that site is unknown, both
    // the list and the choice stay empty and saving is off.
    const qint64 here = m_links.settings.global().zskId;
    for (const ZskModel &z : m_links.session.zskList.value())
        if (z.id == here) {
            zskList.assign({z});
            zsk.set(z);
            break;
        }
    // Offers only operations with signInc set. The preset below is searched in this filtered list,
    // so an operation left out here is not preselected either.
    std::vector<StoreoperModel> income;
    for (const StoreoperModel &o : m_links.session.storeoperList.value())
        if (o.signInc)
            income.push_back(o);
    stoperList.assign(std::move(income));
    for (const StoreoperModel &o : stoperList.value())
        if (o.id == kStoper) {
            stoper.set(o);
            break;
        }
    // Has to come after the site and the operation are set, because canSave() reads both.
    ready();
}

bool DocsConcreteHreestrPageController::canSave() const
{
    return ShiftRegistryPageController::canSave() && zsk.value() && stoper.value();
}

void DocsConcreteHreestrPageController::onZskSelected(std::optional<ZskModel> site)
{
    zsk.set(std::move(site));
    saveEnabled.set(canSave());
}

void DocsConcreteHreestrPageController::onStoperSelected(std::optional<StoreoperModel> operation)
{
    stoper.set(std::move(operation));
    saveEnabled.set(canSave());
}

// A registry is a duplicate when the day, shift, site and user all match; a difference in one of
// them, such as another site on the same shift, allows a new one.
std::optional<QString> DocsConcreteHreestrPageController::duplicateOf() const
{
    const qint64 shift = workShift.value()->id;
    const qint64 site = zsk.value()->id;
    for (const HreestrModel &r : m_links.docs.repository().getDocHreestrList())
        if (sameDay(r.whiftDate) && r.wshiftId == shift && r.zskId == site && r.weightUserId == userId())
            return shiftRegistryDuplicateText(workShift.value()->shiftNumb, m_date.date(), zsk.value()->name);
    return std::nullopt;
}

// The id is set to -1 for the new record, and the one the repository returns becomes the result of
// the page.
qint64 DocsConcreteHreestrPageController::add()
{
    HreestrModel m{.zskId = zsk.value()->id};
    m.id = -1;
    m.status = DocStatuses::inWork;
    m.wshiftId = workShift.value()->id;
    m.whiftDate = m_date.date();
    m.weightUserId = userId();
    m.stoperId = stoper.value()->id;
    m.locked = false;
    // The store queues the registry at once for the short send.
    return m_links.docs.repository().addDocHreestr(m);
}

DocsIreestrPageController::DocsIreestrPageController(ShiftRegistryPageLinks links)
    : ShiftRegistryPageController(links)
{
    ready();
}

// The site plays no part in this match: day, shift and user are enough.
std::optional<QString> DocsIreestrPageController::duplicateOf() const
{
    const qint64 shift = workShift.value()->id;
    for (const IreestrModel &r : m_links.docs.repository().getDocIreestrList())
        if (sameDay(r.docDate) && r.wshiftId == shift && r.weightUserId == userId()) {
            QString name;
            const auto &chosen = weigher.value();
            // Looks the chosen weigher up by user id. Those in the list all have one, so a choice
            // without an id matches nobody and the name stays empty.
            for (const PersonModel &p : weigherList.value())
                if (chosen && p.userId == chosen->userId) {
                    name = p.name;
                    break;
                }
            std::optional<qint64> number;
            for (const WorkShiftModel &s : workShiftList.value())
                if (s.id == shift) {
                    number = s.shiftNumb;
                    break;
                }
            return shiftRegistryDuplicateText(number, m_date.date(), name);
        }
    return std::nullopt;
}

// This page offers no site to choose, so the site comes from the settings. The day goes into
// docDate, the same field duplicateOf() compares.
qint64 DocsIreestrPageController::add()
{
    IreestrModel m{.zskId = m_links.settings.global().zskId};
    m.id = -1;
    m.status = DocStatuses::inWork;
    m.wshiftId = workShift.value()->id;
    m.docDate = m_date.date();
    m.weightUserId = userId();
    m.locked = false;
    return m_links.docs.repository().addDocIreestr(m);
}

} // namespace vm
