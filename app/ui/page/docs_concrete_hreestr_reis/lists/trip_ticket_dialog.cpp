/*
 * Holds the state and the save logic of the dialog for one unloading ticket of a trip. start()
 * comes first: it loads the ticket, the lists to choose from and the used numbers, then calls
 * validate(). Handlers store what was typed or picked, and those of the checked fields call
 * validate() again, which rebuilds the tooltip rows and decides whether saving is enabled.
 * onSaveTap() relies on that decision and adds a new ticket or updates a stored one, depending on
 * serverTickets(); finish() then reports the result once.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_dialog.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/router/page_life.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "vorn_widgets/utils/tr.h"

#include <algorithm>
#include <chrono>

namespace vm {

namespace {

QString ticketRangeText()
{
    return vw::tr(QStringLiteral("The coupon number is not in the range assigned to this combine operator.\r\n"
                                 "Check the correctness of the combine operator selection.\r\nAlso check the range for "
                                 "this combiner in the section:\r\n \"Counterparties\" – \"Combine operators (registry "
                                 "of coupons)\""),
                  QStringLiteral("Номер талона не входит в закрепленный за данным комбайнером диапазон.\r\n"
                                 "Проверьте правильность выбора комбайнера.\r\nТак же проверьте диапазон по данному "
                                 "комбайнеру в разделе:\r\n \"Контрагенты\"– \"Комбайнеры (реестр талонов)\""));
}

// Takes talonNumbNew first and falls back to talonNumb. A ticket with neither gives an empty
// string, which no non-empty query in findFreeTickets() matches.
QString ticketDialogNumber(const HreestrTicketModel &t)
{
    if (t.talonNumbNew)
        return *t.talonNumbNew;
    return t.talonNumb ? QString::number(*t.talonNumb) : QString();
}

// Shared by the warning in onDriverSelected() and the question in addTicket(), so both show the
// ranges in the same form.
QString ticketDialogRangesLine(const std::vector<DriverTiketSeriesModel> &ranges)
{
    return (ranges.size() == 1 ? vw::tr(QStringLiteral("Available range: "), QStringLiteral("Доступный диапазон: "))
                               : vw::tr(QStringLiteral("Available ranges: "), QStringLiteral("Доступные диапазоны: "))) +
           tripRangesText(ranges);
}

std::optional<double> ticketDialogBunkers(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

QString tripRangesText(const std::vector<DriverTiketSeriesModel> &ranges)
{
    // Ranges 1 to 50 and 100 to 200 come out as "[1-50], [100-200]"; an empty list gives an empty
    // string.
    QStringList parts;
    for (const DriverTiketSeriesModel &r : ranges)
        parts << u'[' + QString::number(r.min) + u'-' + QString::number(r.max) + u']';
    return parts.join(u", ");
}

// Both ends belong to a range, so 50 is inside 1 to 50. An empty list holds no number, while the
// callers here treat a driver without ranges as unrestricted; they must test for an empty list
// before calling this.
bool tripRangesHold(const std::vector<DriverTiketSeriesModel> &ranges, qint64 number)
{
    return std::ranges::any_of(ranges, [&](const DriverTiketSeriesModel &r) { return r.min <= number && number <= r.max; });
}

// Builds the moment from three separate inputs and gives nullopt as soon as one is missing or not
// a whole number, so a day with an empty hour text counts as no date at all.
std::optional<DateTime> tripUnloadDate(const std::optional<DateTime> &day, const QString &hours, const QString &minutes)
{
    bool hoursOk = false;
    bool minutesOk = false;
    const qint64 h = hours.toLongLong(&hoursOk);
    const qint64 m = minutes.toLongLong(&minutesOk);
    if (!day || !hoursOk || !minutesOk)
        return std::nullopt;
    // The day must stand at midnight, as the time is added to it: "7" and "30" add 7 * 3600 + 30 *
    // 60 = 27000 seconds, which is 07:30.
    return day->addSeconds(h * 3600 + m * 60);
}

// Case-insensitive search that ranks by where the query is found, taking the first word of the
// name as the surname. For "ab" the order is "Abx Cd" (surname starts with it), "Xab Cd" (surname
// contains it), "Cd Abx" (found further on). Within a rank the drivers keep their order in the
// source list.
std::vector<DriverModel> tripFindDrivers(const std::vector<DriverModel> &drivers, const QString &query)
{
    if (query.isEmpty())
        return drivers;
    const QString q = query.toLower();
    std::vector<DriverModel> starts, contains, others;
    for (const DriverModel &d : drivers) {
        const QString name = d.driverfio.toLower();
        QStringList words = name.split(u' ', Qt::SkipEmptyParts);
        const QString surname = words.isEmpty() ? QString() : words.takeFirst();
        const QString rest = words.join(u' ');
        if (surname.startsWith(q))
            starts.push_back(d);
        else if (surname.contains(q))
            contains.push_back(d);
        else if (rest.contains(q) || name.contains(q))
            others.push_back(d);
    }
    starts.insert(starts.end(), contains.begin(), contains.end());
    starts.insert(starts.end(), others.begin(), others.end());
    return starts;
}

TripTicketDialog::TripTicketDialog(const TripTicketLinks &links, PageLife &life, Setup setup)
    : m_links(links), m_life(life), m_setup(std::move(setup))
{
    // The callback holds a plain pointer to the dialog, so the timer must not fire after the
    // dialog is gone.
    m_scanTimer = m_links.timers.create(true, [this] { scanDue(); });
}

TripTicketDialog::~TripTicketDialog() = default;

bool TripTicketDialog::serverTickets() const
{
    return m_links.settings.global().appMode.contains(AppModes::ticketsOnServer);
}

// Also true for an opened ticket that carries a talonNumbNew while the application is not in
// server mode; the form follows the ticket's own kind of number then.
bool TripTicketDialog::newNumberForm() const
{
    return serverTickets() || (m_ticket && m_ticket->talonNumbNew.has_value());
}

QCoro::Task<> TripTicketDialog::start()
{
    // The dialog must already be owned by a shared_ptr when this runs. The local copy keeps it
    // alive while the coroutine waits below, even if the owner lets go of it.
    const std::shared_ptr<TripTicketDialog> keep = shared_from_this();
    WpCollectionsRepository &repository = m_links.docs.repository();
    WpStore &session = m_links.session;
    isModDeleteCleared.set(false);
    isReadonly.set(m_setup.readOnly);
    if (m_setup.ticketId)
        m_ticket = repository.getDocHreestrTicket(*m_setup.ticketId);
    // Filled before validate(), which looks up old numbers here. With server tickets the list
    // covers this trip's tickets, otherwise the whole ticket list, so an old number is checked
    // against other trips too.
    m_usedTickets.clear();
    if (serverTickets()) {
        for (const HreestrTicketModel &t : repository.getDocHreestrTicketListFromReis(m_setup.tripId))
            if (t.talonNumbNew)
                m_usedTickets.push_back(t);
    } else {
        for (const HreestrTicketModel &t : repository.getDocHreestrTicketList())
            if (t.talonNumb)
                m_usedTickets.push_back(t);
    }
    if (!m_ticket) {
        // A new ticket offers no dismissed drivers. An existing one gets the full list further
        // down, since the driver it names may have been dismissed since.
        for (const DriverModel &d : session.driverList.value())
            if (!d.dismissed)
                m_drivers.push_back(d);
        // newNumberMessage() accepts numbers from this list and scanDue() picks the ticket from
        // it, so without it each scanned number would be refused.
        if (serverTickets()) {
            for (const HreestrTicketModel &t : repository.getDocHreestrTicketListFromReis(std::nullopt))
                if (t.talonNumbNew)
                    m_freeTickets.push_back(t);
        }
        // A new ticket starts in mode 1, in which scanDue() leaves the dialog until a scanned
        // number is accepted; an existing ticket starts in mode 0.
        numberInputMode.set(1);
    } else {
        const HreestrTicketModel &t = *m_ticket;
        if (!serverTickets())
            numberText.set(t.talonNumb ? QString::number(*t.talonNumb) : QString());
        m_drivers = session.driverList.value();
        // With server tickets validate() demands a selected ticket and onSaveTap() dereferences
        // it, so an existing ticket has to select itself here.
        selectedTicket.set(t);
        m_freeTickets = {t};
        docError.set(t.error);
        isDeleted.set(t.signDel);
        isReadonly.set(m_setup.readOnly || t.signDel);
        selectedDriver.set(findById(session.driverList.value(), t.driverId));
        isTechEmpty.set(!t.techId);
        selectedTech.set(t.techId ? findById(session.allTechList.value(), t.techId) : std::nullopt);
        // The ticket stores a field and not a plan, so the first plan on that field stands for it.
        // If no plan has the field, the selection stays empty and validate() reports it.
        if (t.fieldId)
            selectedPlan.set(findFirst(session.harvPlanList.value(),
                                       [&](const HarvPlanModel &p) { return p.fieldId == *t.fieldId; }));
        if (t.bunkerFill) {
            // The shortest form that reads back to the same number, with ".0" added to whole
            // values: 12 shows as "12.0" and 2.5 as "2.5".
            QString text = QString::number(*t.bunkerFill, 'g', QLocale::FloatingPointShortest);
            if (!text.contains(u'.'))
                text += u".0";
            bunkerText.set(text);
        }
        if (t.unloadDate) {
            const DateTime at = *t.unloadDate;
            // The stored moment is split into a day at midnight and two-digit texts, 7:05 giving
            // "07" and "05"; unloadDate() puts the three together again on saving.
            unloadDay.set(DateTime::fromParts(at.year(), at.month(), at.day()));
            hourText.set(QStringLiteral("%1").arg(at.hour(), 2, 10, QLatin1Char('0')));
            minuteText.set(QStringLiteral("%1").arg(at.minute(), 2, 10, QLatin1Char('0')));
        }
        selectedBDriver.set(findById(session.driverList.value(), t.bDriverId));
        noteText.set(t.snote.value_or(QString()));
        numberInputMode.set(0);
    }
    // Runs before the first wait, so the tooltip and the save flag match the loaded values while
    // the error and deletion lookups are still under way.
    validate();
    if (m_ticket) {
        const qint64 id = m_ticket->id;
        const std::optional<QString> update =
            co_await m_life.guard(m_links.reads.updateError(id, IDocumentType::hreestrTicket));
        modUpdateError.set(update);
        const bool pending = co_await m_life.guard(m_links.reads.deletePending(id, IDocumentType::hreestrTicket));
        const std::optional<QString> deletion =
            co_await m_life.guard(m_links.reads.deleteError(id, IDocumentType::hreestrTicket));
        // A pending deletion counts as a deletion even when the ticket itself is not marked.
        // isReadonly is worked out afterwards because it reads the new isDeleted value.
        isDeleted.set(m_ticket->signDel || pending);
        modDeleteError.set(deletion);
        isReadonly.set(m_setup.readOnly || isDeleted());
    }
}

QString TripTicketDialog::title() const
{
    if (isNew())
        return vw::tr(QStringLiteral("Add unloading"), QStringLiteral("Добавить выгрузку"));
    return isReadonly() ? vw::tr(QStringLiteral("Unloading"), QStringLiteral("Выгрузка"))
                        : vw::tr(QStringLiteral("Change the unloading"), QStringLiteral("Изменить выгрузку"));
}

// For an administrator and an existing ticket, for example "Srv: 15 Local: 7"; a ticket without a
// server id shows just the local part. showsHistory() depends on this result, so changing who sees
// the ids also changes who sees the history.
std::optional<QString> TripTicketDialog::idsText() const
{
    if (!m_setup.isAdmin || !m_ticket)
        return std::nullopt;
    QString text;
    if (m_ticket->serverId)
        text = u"Srv: " + QString::number(*m_ticket->serverId) + u' ';
    return text + u"Local: " + QString::number(m_ticket->id);
}

bool TripTicketDialog::showsHistory() const { return idsText().has_value() && !m_setup.fromChLog; }

// The flag beside a text is true for the deletion error shown to an administrator and false in the
// other cases. onWithdrawDeletionTap() clears modDeleteError, which takes that line out of the
// list.
std::vector<std::pair<QString, bool>> TripTicketDialog::errorLines() const
{
    std::vector<std::pair<QString, bool>> lines;
    if (docError())
        lines.emplace_back(vw::tr(QStringLiteral("Document Error"), QStringLiteral("Ошибка документа")) + u": " + *docError(),
                           false);
    if (modUpdateError())
        lines.emplace_back(vw::tr(QStringLiteral("Document correction error"), QStringLiteral("Ошибка корректировки документа"))
                               + u": " + *modUpdateError(),
                           false);
    if (modDeleteError())
        lines.emplace_back(vw::tr(QStringLiteral("Document deletion error"), QStringLiteral("Ошибка удаления документа")) + u": "
                               + *modDeleteError(),
                           m_setup.isAdmin);
    return lines;
}

// When the ticket brings its own machine, that machine is the single choice, or there is none if
// it was not found. Otherwise the choice is the field work machines with a bunker volume above
// zero.
std::vector<TechModel> TripTicketDialog::offeredTechs() const
{
    if (newNumberForm() && !isTechEmpty()) {
        if (selectedTech())
            return {*selectedTech()};
        return {};
    }
    std::vector<TechModel> out;
    for (const TechModel &t : m_links.session.fieldWorkTechList.value())
        if (t.harvbunkVol && *t.harvbunkVol > 0)
            out.push_back(t);
    return out;
}

std::vector<DriverModel> TripTicketDialog::findDrivers(const QString &query) const
{
    return tripFindDrivers(m_drivers, query);
}

// Searches the session's whole driver list and not m_drivers, so dismissed drivers are found here
// even for a new ticket.
std::vector<DriverModel> TripTicketDialog::findBunkerists(const QString &query) const
{
    return tripFindDrivers(m_links.session.driverList.value(), query);
}

// Exact matches come first, then numbers that start with the query, then those that contain it:
// "12" gives 12, 120, 312. An empty query returns the whole list.
std::vector<HreestrTicketModel> TripTicketDialog::findFreeTickets(const QString &query) const
{
    if (query.isEmpty())
        return m_freeTickets;
    const QString q = query.toLower();
    std::vector<HreestrTicketModel> equal, starts, contains;
    for (const HreestrTicketModel &t : m_freeTickets) {
        const QString number = ticketDialogNumber(t).toLower();
        if (number == q)
            equal.push_back(t);
        else if (number.startsWith(q))
            starts.push_back(t);
        else if (number.contains(q))
            contains.push_back(t);
    }
    equal.insert(equal.end(), starts.begin(), starts.end());
    equal.insert(equal.end(), contains.begin(), contains.end());
    return equal;
}

// Puts the agnName in brackets after the drvTabnumb, as in "15 (Name)", or shows the name alone
// when there is no number. The birthday goes on a line of its own.
QString TripTicketDialog::driverSubtitle(const std::optional<DriverModel> &driver) const
{
    if (!driver)
        return {};
    QString text = driver->drvTabnumb.value_or(QString());
    if (driver->agnId) {
        if (const auto agn = findById(m_links.session.agnList.value(), driver->agnId))
            text = text.isEmpty() ? agn->agnName : text + u" (" + agn->agnName + u')';
    }
    if (driver->shortBirthday && !driver->shortBirthday->isEmpty())
        text += u"\r\n" + *driver->shortBirthday;
    return text;
}

std::optional<qint64> TripTicketDialog::typedNumber() const
{
    bool ok = false;
    const qint64 value = numberText().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QString> TripTicketDialog::oldNumberMessage(const QString &text) const
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // An opened ticket is itself among m_usedTickets, so its own number must be let through or it
    // would be reported as a duplicate of itself.
    const bool own = m_ticket && m_ticket->talonNumb == number;
    const bool used = std::ranges::any_of(m_usedTickets, [&](const HreestrTicketModel &t) { return t.talonNumb == number; });
    if (used && !own)
        return vw::tr(u"Ticket number " + QString::number(number) + u" has already been added!",
                      u"Талон с номером " + QString::number(number) + u" уже добавлен!");
    return std::nullopt;
}

// Nullopt means the number is accepted. The used list is checked first, so a ticket already on the
// trip gets the "already on the list" text and not "does not exist".
std::optional<QString> TripTicketDialog::newNumberMessage(const QString &number) const
{
    if (std::ranges::any_of(m_usedTickets, [&](const HreestrTicketModel &t) { return t.talonNumbNew == number; }))
        return vw::tr(u"Ticket number " + number + u" is already on the list!",
                      u"Талон с номером " + number + u" уже присутствует в списке!");
    if (std::ranges::any_of(m_freeTickets, [&](const HreestrTicketModel &t) { return t.talonNumbNew == number; }))
        return std::nullopt;
    return vw::tr(u"Ticket number " + number + u" DOES NOT EXIST!", u"Талон с номером " + number + u" НЕ СУЩЕСТВУЕТ!");
}

std::optional<DateTime> TripTicketDialog::unloadDate() const
{
    return tripUnloadDate(unloadDay(), hourText(), minuteText());
}

std::vector<DriverTiketSeriesModel> TripTicketDialog::rangesOf(qint64 driverId) const
{
    std::vector<DriverTiketSeriesModel> out;
    for (const DriverTiketSeriesModel &r : m_links.session.driverTiketSeriesList.value())
        if (r.driverId == driverId)
            out.push_back(r);
    return out;
}

// Recomputes everything from the current values and replaces the old rows, so it can be called
// after any change and in any order. The second part of a row, the one flagged 1, carries the
// problem itself.
void TripTicketDialog::validate()
{
    std::vector<TripTooltipRow> rows;
    bool ok = true;
    // Each part as an English and a Russian text.
    const auto gap = [&](const char16_t *plainEn, const char16_t *plainRu, const char16_t *redEn, const char16_t *redRu) {
        rows.push_back({{vw::tr(QString::fromUtf16(plainEn), QString::fromUtf16(plainRu)), 0},
                        {vw::tr(QString::fromUtf16(redEn), QString::fromUtf16(redRu)), 1}});
        ok = false;
    };
    if (serverTickets()) {
        if (!selectedTicket())
            gap(u"Ticket ", u"Талон ", u"NOT SELECTED!", u"НЕ ВЫБРАН!");
    } else {
        const std::optional<qint64> number = typedNumber();
        if (number && oldNumberMessage(numberText()))
            gap(u"Entered ticket ", u"Ведённый талон ", u"ALREADY EXISTS!", u"УЖЕ СУЩЕСТВУЕТ!");
        // An empty number on a new ticket blocks saving without adding a tooltip row.
        if (isNew() && numberText().isEmpty())
            ok = false;
    }
    if (!selectedPlan())
        gap(u"Field ", u"Поле ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕНО!");
    if (!selectedTech())
        gap(u"Harvester ", u"Комбайн ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!");
    if (!selectedDriver())
        gap(u"Combine operator ", u"Комбайнёр ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!");
    const std::optional<double> bunkers = ticketDialogBunkers(bunkerText());
    // An unreadable text, zero and a negative number are all reported as not filled.
    if (!bunkers || *bunkers <= 0)
        gap(u"Number of bunkers ", u"Количество бункеров ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕНО!");
    tooltipRows.set(std::move(rows));
    isSaveEnabled.set(ok);
}

void TripTicketDialog::onNumberTyped(const QString &text)
{
    numberText.set(text);
    validate();
}

void TripTicketDialog::onPlanSelected(std::optional<HarvPlanModel> plan)
{
    selectedPlan.set(std::move(plan));
    validate();
}

// Clearing the choice is accepted like a machine with a bunker volume. A machine without a volume
// is refused with a message, and once that is closed the selection is emptied, so the earlier
// choice does not come back.
QCoro::Task<> TripTicketDialog::onTechSelected(std::optional<TechModel> tech)
{
    const std::shared_ptr<TripTicketDialog> keep = shared_from_this();
    if (!tech || tech->harvbunkVol) {
        selectedTech.set(std::move(tech));
        validate();
        co_return;
    }
    PageMessage refusal{vw::tr(QStringLiteral("Attention"), QStringLiteral("Внимание")),
                        vw::tr(QStringLiteral("The selected equipment is not a combine harvester!"),
                               QStringLiteral("Выбранная техника не является комбайном!")),
                        std::nullopt, PageMessage::Tone::attention};
    co_await m_life.guard(m_links.dialogs.message(std::move(refusal)));
    selectedTech.set(std::nullopt);
    validate();
}

void TripTicketDialog::onDriverSelected(std::optional<DriverModel> driver)
{
    selectedDriver.set(driver);
    validate();
    const std::optional<qint64> number = typedNumber();
    // The range is checked here for a new ticket with a readable number. This is a warning that
    // leaves the driver selected; addTicket() asks for a confirmation when the ticket is saved.
    if (!isNew() || !driver || !number)
        return;
    const std::vector<DriverTiketSeriesModel> ranges = rangesOf(driver->id);
    if (ranges.empty() || tripRangesHold(ranges, *number))
        return;
    PageMessage alert{vw::tr(QStringLiteral("Attention!"), QStringLiteral("Внимание!")), ticketRangeText(),
                      ticketDialogRangesLine(ranges),
                      PageMessage::Tone::attention};
    // Spawned and not awaited, because this handler is an ordinary function and cannot wait for
    // the message to close.
    m_life.spawn(m_links.dialogs.message(std::move(alert)));
}

void TripTicketDialog::onBDriverSelected(std::optional<DriverModel> driver)
{
    selectedBDriver.set(std::move(driver));
    validate();
}

void TripTicketDialog::onBunkerTyped(const QString &text)
{
    bunkerText.set(text);
    validate();
}

void TripTicketDialog::onNoteTyped(const QString &text)
{
    noteText.set(text);
    validate();
}

// The hour, the minute and the day take no part in validate(), so their handlers just store the
// value.
void TripTicketDialog::onHourTyped(const QString &text) { hourText.set(text); }

void TripTicketDialog::onMinuteTyped(const QString &text) { minuteText.set(text); }

QCoro::Task<> TripTicketDialog::onUnloadDateTap()
{
    const std::shared_ptr<TripTicketDialog> keep = shared_from_this();
    const DateTime now = m_links.clock.now();
    // 604800 seconds are seven days and 86400 one day, so the bounds lie a week before and a day
    // after the present moment.
    DatePick pick{unloadDay().value_or(now), now.addSeconds(-604800), now.addSeconds(86400)};
    const std::optional<DateTime> picked = co_await m_life.guard(m_links.dialogs.pickDate(std::move(pick)));
    // The time of day is cut off because unloadDate() adds the typed hours and minutes to
    // midnight. A cancelled choice leaves the old day in place.
    if (picked)
        unloadDay.set(DateTime::fromParts(picked->year(), picked->month(), picked->day()));
}

void TripTicketDialog::onClearUnloadTime()
{
    unloadDay.set(std::nullopt);
    hourText.set(QString());
    minuteText.set(QString());
}

// Each change restarts the wait, so scanDue() sees the number after the input has paused for the
// configured delay and not after its first characters. An earlier error goes away as soon as new
// text arrives.
void TripTicketDialog::onScanChanged(const QString &text)
{
    numberText.set(text);
    if (!text.isEmpty())
        numberError.set(std::nullopt);
    m_scanTimer->stop();
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(m_links.settings.docs().barCodeKeyboardReadingDelay);
    m_scanTimer->start(int(delay.count()));
}

void TripTicketDialog::scanDue()
{
    const QString number = numberText().trimmed();
    // Emptied before the number is checked, so the next scan does not get appended to this one,
    // whether it is accepted or refused.
    numberText.set(QString());
    if (number.isEmpty())
        return;
    numberError.set(newNumberMessage(number));
    if (numberError())
        return;
    // newNumberMessage() has just found this number in m_freeTickets, so the search succeeds.
    onNewTicketSelected(findFirst(m_freeTickets, [&](const HreestrTicketModel &t) { return t.talonNumbNew == number; }));
    numberInputMode.set(0);
}

void TripTicketDialog::onNewTicketSelected(std::optional<HreestrTicketModel> ticket)
{
    WpStore &session = m_links.session;
    // The machine and the driver come from the chosen ticket and replace what was selected before;
    // no ticket clears both. isTechEmpty lets offeredTechs() offer the general list when the
    // ticket names no machine. The ticket is moved away last because these lines still read it.
    isTechEmpty.set(!ticket || !ticket->techId);
    selectedTech.set(ticket && ticket->techId ? findById(session.allTechList.value(), ticket->techId) : std::nullopt);
    selectedDriver.set(ticket ? findById(session.driverList.value(), ticket->driverId) : std::nullopt);
    selectedTicket.set(std::move(ticket));
    validate();
}

void TripTicketDialog::onNumberModeSwitch()
{
    numberInputMode.set(numberInputMode() == 1 ? 0 : 1);
    // The message belongs to the number entered in the mode being left.
    numberError.set(std::nullopt);
}

qint64 TripTicketDialog::userId() const
{
    const std::optional<PersonModel> user = m_links.session.currentUser();
    return user ? user->userId.value_or(-1) : -1;
}

// The first result stands: later calls do nothing, so onClosed runs at most once.
void TripTicketDialog::finish(bool saved)
{
    if (m_result)
        return;
    m_result = saved;
    if (onClosed)
        onClosed(saved);
}

void TripTicketDialog::spawn(QCoro::Task<> task) { m_life.spawn(std::move(task)); }

QCoro::Task<> TripTicketDialog::onSaveTap()
{
    // Saving can wait on a question or a message, and m_busy stops a second tap from starting
    // another save meanwhile. The isSaveEnabled check also guarantees a selected ticket for the
    // server branch below.
    if (m_busy || m_result || !isSaveEnabled())
        co_return;
    const std::shared_ptr<TripTicketDialog> keep = shared_from_this();
    m_busy = true;
    bool saved = false;
    try {
        // Server tickets already exist, so even a new unloading is an update of the chosen ticket
        // and not an added one.
        if (serverTickets())
            saved = co_await updateTicket(*selectedTicket());
        else if (m_ticket)
            saved = co_await updateTicket(*m_ticket);
        else
            saved = co_await addTicket();
    } catch (...) {
        // Without this reset an exception would leave the dialog refusing every later save.
        m_busy = false;
        throw;
    }
    m_busy = false;
    // A save that was declined or refused leaves the dialog open with its input intact.
    if (saved)
        finish(true);
}

// Returns false when the user declines a number outside the driver's ranges. A driver without
// ranges is not questioned.
QCoro::Task<bool> TripTicketDialog::addTicket()
{
    const std::optional<qint64> number = typedNumber();
    if (selectedDriver() && number) {
        const std::vector<DriverTiketSeriesModel> ranges = rangesOf(selectedDriver()->id);
        if (!ranges.empty() && !tripRangesHold(ranges, *number)) {
            PageMessage question{vw::tr(QStringLiteral("Attention!"), QStringLiteral("Внимание!")),
                                 vw::tr(QStringLiteral("The coupon number is not included in the range assigned to this "
                                                       "combine operator.\r\nContinue addition?"),
                                        QStringLiteral("Номер талона не входит в закрепленный за данным комбайнером "
                                                       "диапазон.\r\nПродолжить добавление?")),
                                 vw::tr(QStringLiteral("Check the correct choice of combine driver.\r\nAlso check the range "
                                                       "for this combiner in the section:\r\n \"Counterparties\"– "
                                                       "\"Combiners (coupon register)\"\r\n"),
                                        QStringLiteral("Проверьте правильность выбора комбайнера.\r\nТак же проверьте "
                                                       "диапазон по данному комбайнеру в разделе:\r\n \"Контрагенты\"– "
                                                       "\"Комбайнеры (реестр талонов)\"\r\n")) +
                                     ticketDialogRangesLine(ranges),
                                 PageMessage::Tone::attention};
            if (!co_await m_life.guard(m_links.dialogs.confirm(std::move(question))))
                co_return false;
        }
    }
    const std::optional<WeightZoneModel> wp = m_links.session.currentWp();
    HreestrTicketModel t;
    t.id = -1;
    t.status = DocStatuses::closed;
    t.zskId = m_links.settings.global().zskId;
    t.jurpersonId = wp ? wp->jurpersonId : 0;
    t.parentLocalId = m_setup.tripId;
    t.fieldId = selectedPlan() ? std::optional(selectedPlan()->fieldId) : std::nullopt;
    t.techId = selectedTech() ? std::optional(selectedTech()->id) : std::nullopt;
    t.driverId = selectedDriver() ? selectedDriver()->id : 0;
    t.bunkerFill = ticketDialogBunkers(bunkerText());
    t.culcWeight = 0.0;
    t.talonNumb = number;
    t.bDriverId = selectedBDriver() ? std::optional(selectedBDriver()->id) : std::nullopt;
    t.unloadDate = unloadDate();
    t.snote = noteText().isEmpty() ? std::nullopt : std::optional(noteText());
    t.signDel = false;
    m_links.docs.repository().addOldDocHreestrTicket(t);
    co_return true;
}

// A ticket with a lockDate is refused with a message before anything is written.
QCoro::Task<bool> TripTicketDialog::updateTicket(HreestrTicketModel given)
{
    if (given.lockDate) {
        const QString number = given.talonNumb ? QString::number(*given.talonNumb) : given.talonNumbNew.value_or(QString());
        const QString lock = kDateTimeFormatter.format(*given.lockDate);
        PageMessage refusal{vw::tr(QStringLiteral("Attention!"), QStringLiteral("Внимание!")),
                            vw::tr(u"Editing the " + number + u" coupon is prohibited!\r\n(From " + lock + u")!",
                                   u"Редактирование талона " + number + u" запрещено!\r\n(От " + lock + u")!"),
                            std::nullopt, PageMessage::Tone::error};
        co_await m_life.guard(m_links.dialogs.message(std::move(refusal)));
        co_return false;
    }
    std::optional<HreestrTicketModel> stored = m_links.docs.repository().getDocHreestrTicket(given.id);
    // Starting from the stored row keeps the present values of the fields this dialog does not
    // edit; the ticket passed in serves when no row is found.
    HreestrTicketModel t = stored.value_or(given);
    // This is what ties a server ticket chosen from the free list to the trip.
    t.parentLocalId = m_setup.tripId;
    t.fieldId = selectedPlan() ? std::optional(selectedPlan()->fieldId) : std::nullopt;
    t.techId = selectedTech() ? std::optional(selectedTech()->id) : std::nullopt;
    t.bunkerFill = ticketDialogBunkers(bunkerText());
    t.bDriverId = selectedBDriver() ? std::optional(selectedBDriver()->id) : std::nullopt;
    t.unloadDate = unloadDate();
    t.snote = noteText().isEmpty() ? std::nullopt : std::optional(noteText());
    // With server tickets the driver belongs to the ticket, so the stored one is kept.
    if (!serverTickets() && selectedDriver())
        t.driverId = selectedDriver()->id;
    m_links.docs.updateDocHreestrTicket(t, true, userId(),
                                        QStringLiteral("docs_concrete_hreestr_reis_page_controller (1), _onUpdateTicketTap"),
                                        true);
    co_return true;
}

// Removes the deletion record, writes the ticket back without its deletion mark and then resets
// the dialog's state, so the form can be edited again unless it was opened read-only. With no
// ticket or no record nothing changes.
QCoro::Task<> TripTicketDialog::onWithdrawDeletionTap()
{
    if (!m_ticket)
        co_return;
    const std::shared_ptr<TripTicketDialog> keep = shared_from_this();
    WpCollectionsRepository &repository = m_links.docs.repository();
    const std::optional<ModDocDeleteModel> record =
        repository.getModDocDeleteFromDoc(m_ticket->id, IDocumentType::hreestrTicket);
    if (!record)
        co_return;
    const QList<qint64> ids{record->id};
    repository.removeModDocDeleteList(ids);
    HreestrTicketModel t = *m_ticket;
    t.signDel = false;
    m_links.docs.updateDocHreestrTicket(t, false, userId(),
                                        QStringLiteral("docs_concrete_hreestr_reis_page_controller (2), adminClearTicketModDel"),
                                        false);
    isModDeleteCleared.set(true);
    isDeleted.set(false);
    isReadonly.set(m_setup.readOnly);
    modDeleteError.set(std::nullopt);
}

void TripTicketDialog::onHistoryTap()
{
    if (m_ticket && m_links.openChangeLog)
        m_links.openChangeLog(IDocumentType::hreestrTicket, m_ticket->serverId, m_ticket->id);
}

} // namespace vm
