/*
 * Holds the state of the new driver form and turns it into a stored record. The input handlers
 * copy the text into members, and those that touch a required value rerun saveValidator, which
 * derives saveEnabled from scratch. driver() builds the record only while saveEnabled is true, and
 * onSaveTap passes it to the document store and pops the page with the returned id. The licence
 * date comes from an asynchronous dialog whose wait is bound to m_life, which close() ends.
 */
#include "ui/page/docs_concrete_new_driver/new_driver_page_controller.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/services.h"

namespace vm {

namespace {

constexpr qint64 kLicenceDateBackSeconds = 3153600000;   // 36,500 days

// An empty name gives nothing instead of a lone dot; "иван" gives "И.".
QString nameInitial(const QString &name)
{
    return name.isEmpty() ? QString() : name.left(1).toUpper() + QLatin1Char('.');
}

std::optional<QString> noneIfEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

NewDriverPageLinks NewDriverPageLinks::of(const RouteContext &context)
{
    const Services &s = context.services;
    return NewDriverPageLinks{s.get<WpStore>(), s.get<WpDocsStore>(), s.get<SettingsStore>(), PageSeams::of(context),
                              context.navigator};
}

DocsConcreteNewDriverPageController::DocsConcreteNewDriverPageController(NewDriverPageLinks links)
    : agnList(links.session.agnList), m_links(links), m_life(links.seams.timers)
{
}

DocsConcreteNewDriverPageController::~DocsConcreteNewDriverPageController()
{
    close();
}

void DocsConcreteNewDriverPageController::close()
{
    // The destructor calls close() too, so this can run twice for one page.
    m_life.end();
}

QString DocsConcreteNewDriverPageController::shortName(const QString &lname, const QString &fname,
                                                       const QString &sname)
{
    // "Иванов", "Иван" and no middle name give "Иванов И."; the last name alone gives "Иванов "
    // with a trailing space, which is why generateFio compares trimmed texts.
    return (lname.isEmpty() ? QString() : lname + QLatin1Char(' ')) + nameInitial(fname) + nameInitial(sname);
}

void DocsConcreteNewDriverPageController::generateFio()
{
    // The caller has already stored the new name, while the m_prev fields still hold the old ones,
    // so this rebuilds what was generated last time. With "Иванов" in the field and "Пётр" just
    // entered, previous is "Иванов", it matches, and the field becomes "Иванов П."; a typed
    // "Иванов Пётр" would not match and would stay.
    const QString previous = shortName(m_prevLname, m_prevFname, m_prevSname).trimmed();
    // A name typed by hand stays until it is emptied or matches the generated one.
    if (fio.value().isEmpty() || fio.value().trimmed() == previous)
        fio.set(shortName(m_lname, m_fname, m_sname));
    // Updated even when the typed text was kept, so the next comparison is against the names as
    // they stand now.
    m_prevLname = m_lname;
    m_prevFname = m_fname;
    m_prevSname = m_sname;
    saveValidator();
}

void DocsConcreteNewDriverPageController::onLnameChanged(const QString &text)
{
    m_lname = text;
    generateFio();
}

void DocsConcreteNewDriverPageController::onFnameChanged(const QString &text)
{
    m_fname = text;
    generateFio();
}

void DocsConcreteNewDriverPageController::onSnameChanged(const QString &text)
{
    m_sname = text;
    generateFio();
}

void DocsConcreteNewDriverPageController::onFioChanged(const QString &text)
{
    // Nothing is generated here, so a field the user empties stays empty until one of the three
    // names changes.
    fio.set(text);
    saveValidator();
}

void DocsConcreteNewDriverPageController::onAgnSelected(std::optional<AgnlistModel> agent)
{
    selectedAgn.set(std::move(agent));
    saveValidator();
}

void DocsConcreteNewDriverPageController::onSignFiredChanged(std::optional<bool> value)
{
    // An empty value leaves the flag as it was.
    if (value)
        signFired.set(*value);
}

bool DocsConcreteNewDriverPageController::onLicSer0Changed(const QString &text)
{
    m_licSer0 = text;
    saveValidator();
    // Only the length counts, so any two characters fill the field.
    return text.size() == 2;
}

bool DocsConcreteNewDriverPageController::onLicSer1Changed(const QString &text)
{
    m_licSer1 = text;
    saveValidator();
    return text.size() == 2;
}

bool DocsConcreteNewDriverPageController::onLicNumChanged(const QString &text)
{
    m_licNum = text;
    saveValidator();
    return text.size() == 6;
}

QCoro::Task<> DocsConcreteNewDriverPageController::onLicDatePressed()
{
    if (m_pickerOpen)
        co_return;
    m_pickerOpen = true;
    const DateTime now = m_links.seams.clock.now();
    // Reopening starts from the date chosen earlier, or from now when there is none.
    const DatePick pick{m_licDate.value_or(now), now.addSeconds(-kLicenceDateBackSeconds), now};
    // A page closed meanwhile ends here (PageClosed), touching nothing of it.
    const std::optional<DateTime> picked = co_await m_life.guard(m_links.seams.dialogs.pickDate(pick));
    // A cancelled picker keeps the earlier date and its text.
    if (picked) {
        m_licDate = *picked;
        licDateText.set(kDateFormatter.format(*m_licDate));
        saveValidator();
    }
    // Opening the dialog may take the focus away and clear this flag; setting it again makes the
    // returning focus look like no change. It is set before m_pickerOpen is released, so one of
    // the two blocks a second picker throughout.
    m_licDateHadFocus = true;
    m_pickerOpen = false;
}

void DocsConcreteNewDriverPageController::onLicDateFocusChanged(bool hasFocus)
{
    if (hasFocus && !m_licDateHadFocus)
        m_life.spawn(onLicDatePressed());
    m_licDateHadFocus = hasFocus;
}

void DocsConcreteNewDriverPageController::saveValidator()
{
    // The series needs 2 + 2 characters and the number 6, as in "12", "34", "567890". The key
    // number, the separate names and the fired flag are optional.
    saveEnabled.set(!fio.value().isEmpty() && selectedAgn.value().has_value() && m_licSer0.size() == 2
                    && m_licSer1.size() == 2 && m_licNum.size() == 6 && m_licDate.has_value());
}

std::optional<NewDriverModel> DocsConcreteNewDriverPageController::driver() const
{
    // This check also covers the dereferences of the agent and the licence date below, since
    // saveEnabled requires both.
    if (!saveEnabled.value())
        return std::nullopt;
    NewDriverModel m;
    m.id = -1;
    m.zskId = m_links.settings.global().zskId;
    m.fio = fio.value();
    m.lname = noneIfEmpty(m_lname);
    m.fname = noneIfEmpty(m_fname);
    m.sname = noneIfEmpty(m_sname);
    m.agnId = selectedAgn.value()->id;
    m.signFired = signFired.value();
    // The two halves are joined by one space: "12" and "34" are stored as "12 34".
    m.licSer = m_licSer0 + QLatin1Char(' ') + m_licSer1;
    m.licNumber = m_licNum;
    m.licDate = *m_licDate;
    m.keyNumb = noneIfEmpty(m_keyNum);
    return m;
}

QCoro::Task<> DocsConcreteNewDriverPageController::onSaveTap()
{
    const std::optional<NewDriverModel> model = driver();
    if (!model || m_saving)
        co_return;
    // Cleared only when the store throws, so the user can retry; after a success it stays set, and
    // a second tap while the page closes cannot add the driver twice.
    m_saving = true;
    qint64 id = 0;
    try {
        // The store queues the closed driver for the next send; the page sends nothing.
        id = m_links.docs.addNewDriver(*model);
    } catch (...) {
        m_saving = false;
        throw;
    }
    m_links.navigator.pop(QVariant::fromValue(id));
}

} // namespace vm
