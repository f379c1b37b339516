/*
 * Holds the state of one new tare entry, decides when it may be stored and stores it. The
 * constructor presets the shift, its date and the weigher from the session; after that the
 * selection handlers write an observable and rerun saveValidator(), which publishes what is
 * missing and whether saving is allowed. entry() relies on that result to read the optional values
 * without further checks, so a change to a checked value has to be followed by saveValidator().
 * RFID reads take the same path as choices made by hand. onSaveTap() stores the entry, starts the
 * send and closes the page with the new id.
 */
#include "ui/page/docs_concrete_tare/tare_page_controller.h"

#include "domain/store/rfid/rfid_store.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/doc_rules.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/services.h"

namespace vm {

namespace {

constexpr qint64 kDatePickRangeSeconds = 31536000;   // 365 days each way

// Falls back to " ()" in three cases: no current weighing point, a point without a unit, and a
// unit id that is not in the list.
QString unitSuffix(const WpStore &session)
{
    const auto &wp = session.currentWp.value();
    if (wp && wp->dicmountId) {
        for (const DicmountModel &unit : session.dicmountList.value()) {
            if (unit.id == *wp->dicmountId)
                return QStringLiteral(" (") + unit.dmcode + QLatin1Char(')');
        }
    }
    return QStringLiteral(" ()");
}

// A person without a user id is left out because the entry stores the weigher as a user id.
std::vector<PersonModel> weighersOf(const std::vector<PersonModel> &persons)
{
    std::vector<PersonModel> out;
    for (const PersonModel &p : persons) {
        if (p.signDocs && p.userId)
            out.push_back(p);
    }
    return out;
}

// What a save needs, as rows of the check table. The trailer, the date and
// the comment are free.
struct TareState {
    bool transport;
    bool driver;
    // Kept optional so that a tare not entered and a tare of zero can be told apart and get
    // different messages.
    std::optional<double> tara;
    bool shift;
    bool weigher;
};

const QList<DocStatuses> kSave = {DocStatuses::closed};

// Each predicate answers true when its row is to be reported. The two tare rows exclude each
// other: no tare gives "NOT FILLED!", 0 or -5 gives "MUST BE GREATER THAN 0!", and 12.5 gives
// neither. entry() dereferences the values checked here, so a row may not be dropped without
// changing entry() as well.
const DocCheck<TareState> kTareChecks[] = {
    {kSave, [](const TareState &s) { return !s.transport; }, u"Transport is ", u"Транспорт ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 3},
    {kSave, [](const TareState &s) { return !s.driver; }, u"The driver is ", u"Водитель ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 3},
    {kSave, [](const TareState &s) { return !s.tara; }, u"Tare weight ", u"Вес тары ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!",
     3},
    {kSave, [](const TareState &s) { return s.tara && *s.tara <= 0; }, u"Tare weight ", u"Вес тары ",
     u"MUST BE GREATER THAN 0!", u"ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!", 3},
    {kSave, [](const TareState &s) { return !s.shift; }, u"Work shift ", u"Смена ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕНА!",
     3},
    {kSave, [](const TareState &s) { return !s.weigher; }, u"Weigher ", u"Весовщик ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!",
     3},
};

} // namespace

// The RFID store is looked up with find(), which may yield null; users of the link have to test it
// first.
TarePageLinks TarePageLinks::of(const RouteContext &context)
{
    const Services &s = context.services;
    return TarePageLinks{s.get<WpStore>(), s.get<WpDocsStore>(), s.find<RfidStore>(), s.get<SettingsStore>(),
                         PageSeams::of(context), context.navigator};
}

DocsConcreteTaraPageController::DocsConcreteTaraPageController(TarePageLinks links)
    : dicmountStr(unitSuffix(links.session)),
      workShiftList(links.session.workShiftList),
      transportList(links.session.transportList),
      trailerList(links.session.trailerList),
      m_links(links),
      m_life(links.seams.timers),
      m_selectedDate(links.seams.clock.now())
{
    if (m_links.rfid)
        m_rfidSubscription = m_links.rfid->subscribeData([this](const std::optional<RfidDataModel> &read) { onRfid(read); });
    // The order matters: the shift is found from the opening moment, the date then follows that
    // shift, and only afterwards is the date text made. If no shift fits, the selection stays
    // empty and a save is refused until one is chosen.
    selectedWorkShift.set(shiftAt(workShiftList.value(), m_selectedDate.openedAt()));
    m_selectedDate.follow(selectedWorkShift.value());
    weigherList = weighersOf(m_links.session.personList.value());
    selectedWeigher.set(m_links.session.currentUser.value());
    driverList = drivers::offered(m_links.session.driverList.value(), m_links.session.unsentNewDriverList.value());
    updateDate();
    // Runs last because it reads the presets above; the page takes its first button state and
    // messages from the result.
    saveValidator();
}

// Covers a controller destroyed without close(). After a normal close this is a second call, so
// close() must remain harmless when repeated.
DocsConcreteTaraPageController::~DocsConcreteTaraPageController()
{
    close();
}

void DocsConcreteTaraPageController::close()
{
    // Dropped first, so that no further read reaches onRfid() while the page is ending.
    m_rfidSubscription.reset();
    m_life.end();
}

std::optional<WorkShiftModel> DocsConcreteTaraPageController::shiftAt(const std::vector<WorkShiftModel> &shifts,
                                                                       const DateTime &moment)
{
    using std::chrono::duration_cast;
    using std::chrono::minutes;
    // Compares in whole minutes of the day, so seconds are ignored: 23:30:59 counts as 1410.
    const qint64 now = moment.hour() * 60 + moment.minute();
    for (const WorkShiftModel &shift : shifts) {
        const qint64 from = duration_cast<minutes>(shift.timefrom).count();
        const qint64 to = duration_cast<minutes>(shift.timeto).count();
        // A shift whose end lies before its start runs over midnight. For 20:00 to 08:00 (1200 and
        // 480), 23:30 (1410) and 03:00 (180) fit and 12:00 (720) does not. Its two end minutes are
        // excluded while those of a daytime shift are included, so with a second shift from 08:00
        // to 20:00 both 08:00 and 20:00 belong to the daytime one.
        const bool fits = to < from ? (now > from || now < to) : (from <= now && now <= to);
        if (fits)
            return shift;
    }
    return std::nullopt;
}

void DocsConcreteTaraPageController::onTransportSelected(std::optional<TechModel> transport)
{
    vehicles.transport.set(std::move(transport));
    saveValidator();
}

void DocsConcreteTaraPageController::onTrailerSelected(std::optional<TechModel> trailer)
{
    vehicles.trailer.set(std::move(trailer));
    saveValidator();
}

void DocsConcreteTaraPageController::onDriverSelected(std::optional<DriverModel> driver)
{
    vehicles.driver.set(std::move(driver));
    saveValidator();
}

// The shift is moved away only in the last use, after the date has followed it. The date is
// updated before the shift is published, so subscribers to the shift already find the matching
// date.
void DocsConcreteTaraPageController::onWorkShiftSelected(std::optional<WorkShiftModel> shift)
{
    m_selectedDate.follow(shift);
    updateDate();
    selectedWorkShift.set(std::move(shift));
    saveValidator();
}

void DocsConcreteTaraPageController::onWeigherSelected(std::optional<PersonModel> person)
{
    selectedWeigher.set(std::move(person));
    saveValidator();
}

void DocsConcreteTaraPageController::onWeightChanged()
{
    saveValidator();
}

// A weigher without a user id counts as missing. The rows are published before saveEnabled, so
// whoever reacts to the button state can already read the reasons.
void DocsConcreteTaraPageController::saveValidator()
{
    const TareState state{vehicles.transport.value().has_value(), vehicles.driver.value().has_value(), tara.value(),
                          selectedWorkShift.value().has_value(),
                          selectedWeigher.value() && selectedWeigher.value()->userId};
    StatusTooltips rows;
    const bool ok = runChecks<TareState>(kTareChecks, state, DocStatuses::closed, &rows);
    missing.set(std::move(rows));
    saveEnabled.set(ok);
}

std::vector<DriverModel> DocsConcreteTaraPageController::onDriverFind(const QString &text) const
{
    return drivers::search(driverList, text);
}

QString DocsConcreteTaraPageController::driverSubtitle(const std::optional<DriverModel> &driver) const
{
    return drivers::subtitle(driver, m_links.session.agnList.value());
}

// Hands the values to the ordinary selection handlers, so a read reruns the save check just as a
// choice in the dropdown does.
void DocsConcreteTaraPageController::onRfid(const std::optional<RfidDataModel> &read)
{
    vehicles.applyRead(read, {[this](auto t) { onTransportSelected(std::move(t)); },
                              [this](auto t) { onTrailerSelected(std::move(t)); },
                              [this](auto d) { onDriverSelected(std::move(d)); }});
}

bool DocsConcreteTaraPageController::rfidEnabled() const
{
    return m_links.rfid && m_links.settings.rfid().enabled;
}

QCoro::Task<> DocsConcreteTaraPageController::onRfidLoadingTap()
{
    if (!m_links.rfid)
        co_return;
    // The read reaches this page (and the pages below) through the broadcast.
    co_await m_life.guard(m_links.rfid->getLastData());
}

void DocsConcreteTaraPageController::updateDate()
{
    docDate.set(kDateFormatter.format(m_selectedDate.date()));
}

QCoro::Task<> DocsConcreteTaraPageController::onDatePressed()
{
    const DateTime &date = m_selectedDate.date();
    // The range is centred on the date now chosen, not on today, so a second pick can reach
    // further than the first.
    const DatePick pick{date, date.addSeconds(-kDatePickRangeSeconds), date.addSeconds(kDatePickRangeSeconds)};
    const std::optional<DateTime> picked = co_await m_life.guard(m_links.seams.dialogs.pickDate(pick));
    // A dialog closed without a choice leaves the date as it was. No new save check follows a pick
    // because the date is not among the checked values.
    if (!picked)
        co_return;
    m_selectedDate.pick(*picked);
    updateDate();
}

// The first test guards all the dereferences below: saveEnabled is true only when the transport,
// driver, tare, shift and weigher's user id are present.
std::optional<TaraModel> DocsConcreteTaraPageController::entry() const
{
    if (!saveEnabled.value())
        return std::nullopt;
    const DriverModel &driver = *vehicles.driver.value();
    const auto &known = m_links.session.driverList.value();
    // A driver found in the session's list is stored by driverId; one that is offered but not in
    // that list, such as an unsent new driver, goes into driverLocalId instead.
    const bool isKnown = std::find(known.begin(), known.end(), driver) != known.end();
    TaraModel m;
    m.id = 0;
    m.zskId = m_links.settings.global().zskId;
    m.wshiftId = selectedWorkShift.value()->id;
    m.userId = *selectedWeigher.value()->userId;
    m.transportId = vehicles.transport.value()->id;
    m.transportInputType = vehicles.transportInputType();
    if (vehicles.trailer.value())
        m.trailerId = vehicles.trailer.value()->id;
    m.trailerInputType = vehicles.trailerInputType();
    if (isKnown)
        m.driverId = driver.id;
    else
        m.driverLocalId = driver.id;
    m.driverInputType = vehicles.driverInputType();
    m.wDate = taraDate.value().value_or(m_links.seams.clock.now());
    m.wVal = *tara.value();
    // The comparison is exact: a reading of 12.4 saved as 12.4 is automatic, 12.5 is manual.
    // Without a scale reading the two differ, since a tare is present here, and the result is
    // manual.
    m.weightInputType = tara.value() == scaleTara.value() ? InputType::automatic : InputType::manual;
    m.whiftDate = m_selectedDate.date();
    if (!comment.value().isEmpty())
        m.scomment = comment.value();
    return m;
}

QCoro::Task<> DocsConcreteTaraPageController::onSaveTap()
{
    const std::optional<TaraModel> model = entry();
    // The flag stays set after a successful save, so another tap before the page is gone cannot
    // store the entry twice.
    if (!model || m_saving)
        co_return;
    m_saving = true;
    // Uses the date of the built entry, so the correction carries the same time even when that
    // time came from the clock.
    if (auto correction = WeightCorrectionModel::forSavedWeight(scaleTara.value(), tara.value(), model->wDate)) {
        correction->id = -1;
        m_links.docs.addWeightCorrection(*correction);
    }
    qint64 id = 0;
    try {
        id = m_links.docs.addDocTare(*model);
    } catch (...) {
        // Lets the user try again after a failed store; the exception still goes on to the caller.
        m_saving = false;
        throw;
    }
    // The store is passed as a parameter and not captured: parameters are kept in the coroutine
    // frame, while captures would die with this temporary lambda. The store must outlive the send.
    runDetached([](WpStore &session) -> QCoro::Task<> { co_await session.docsShortSendingSynchronize(true); }(
        m_links.session));
    m_links.navigator.pop(QVariant::fromValue(id));
}

} // namespace vm
