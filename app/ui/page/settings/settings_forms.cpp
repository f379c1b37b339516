/*
 * Turns each settings model into editable page values and back, and holds the number, text and
 * path helpers that work needs. Seeding keeps the whole model in `seeded` and fills the fields
 * from it; reading back starts from a copy of a base model and overwrites what the form has. Most
 * fields go both ways through code generated from the settings tables, while protocol, options,
 * domain and sync delay are handled by hand after it. A field still equal to its seeded value
 * returns that value unchecked; an edited one is checked against its range or replaced by a
 * fallback. Seeding and reading back must therefore format a value in the same way.
 */
#include "ui/page/settings/settings_forms.h"

#include "utils/number_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <type_traits>

namespace vm {

using std::chrono::duration_cast;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;

std::optional<int> readWholeNumber(const QString &text)
{
    const std::optional<qint64> v = parseInt(text);
    // Compared in 64 bits, before the cast: 2147483648 gives none here, while a bare cast would
    // turn it into a negative number.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

std::optional<int> readWithin(const QString &text, SettingRange range)
{
    const std::optional<int> v = readWholeNumber(text);
    if (!v || !range.contains(*v))
        return std::nullopt;
    return v;
}

int fieldDigits(SettingRange range)
{
    // Measures the upper bound only, so 0 to 9999 gives 4. This presumes that no value of the
    // range is written longer than its upper bound.
    return int(QString::number(range.high).size());
}

SettingRange tareAgeHoursRange()
{
    constexpr qint64 hourMs = 60 * 60 * 1000;
    const SettingRange ms = DocsSettingsModel::Ranges::taraWarningAge;
    // One range is returned for both age fields, so the build stops if their rows in the table
    // ever differ.
    static_assert(DocsSettingsModel::Ranges::taraWarningAge == DocsSettingsModel::Ranges::taraMaxAge);
    // The lower bound rounds up and the upper one down, so each whole hour between them also lies
    // within the millisecond range. A lower bound of 1 ms gives (1 + 3599999) / 3600000 = 1 hour;
    // plain division would give 0, which is below it.
    return {(ms.low + hourMs - 1) / hourMs, ms.high / hourMs};
}

namespace {

// The fallback is returned as given, without a range check of its own.
int orFallback(const QString &text, SettingRange range, int fallback)
{
    return readWithin(text, range).value_or(fallback);
}

QString num(qint64 v)
{
    return QString::number(v);
}

// A value of its own control within its range, else the fallback; a duration's
// range is in milliseconds.
template <class T>
T keptWithin(const T &v, SettingRange range, const T &fallback)
{
    // The cast only serves the comparison: a duration that passes is returned with its
    // microseconds, not cut to milliseconds.
    if constexpr (std::is_same_v<T, std::chrono::microseconds>)
        return range.contains(duration_cast<milliseconds>(v).count()) ? v : fallback;
    else
        return range.contains(v) ? v : fallback;
}

// The page's ranges bound what a person sets; a value the page shows as it
// was seeded (stored or imported) is saved as it stands, also one outside
// them: the settings file takes it, and the page changes no field that was
// not edited.
template <class T>
T keptOrWithin(const T &v, const T &stored, SettingRange range, const T &fallback)
{
    return v == stored ? stored : keptWithin(v, range, fallback);
}

int keptOrRead(const QString &text, int stored, SettingRange range, int fallback)
{
    // Compares texts, not numbers. With 50000 stored and a limit of 9999, an untouched "50000" is
    // kept, but "050000" counts as edited and takes the fallback.
    return text.trimmed() == num(stored) ? stored : orFallback(text, range, fallback);
}

QString filledOr(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

// The fields of a form by their `page` kind: seeded from the model (f, m) and
// read back into the model (m from the stored one, d the defaults).
#define VM_FORM_SEED(Type, name, init, key, form, read, since, exportAt, store, range, page) VM_FORM_SEED_##page(name)
// Kinds `none` and `own` generate nothing, so the form's own code has to seed such a field. A
// table row with a kind that has no macro here does not compile.
#define VM_FORM_SEED_none(name)
#define VM_FORM_SEED_own(name)
#define VM_FORM_SEED_value(name) f.name = m.name;
#define VM_FORM_SEED_within(name) f.name = m.name;
#define VM_FORM_SEED_text(name) f.name = m.name;
#define VM_FORM_SEED_filled(name) f.name = m.name;
// Must be the same formatting that keptOrRead compares with, or an untouched field would count as
// edited.
#define VM_FORM_SEED_digits(name) f.name = num(m.name);

#define VM_FORM_APPLY(Type, name, init, key, form, read, since, exportAt, store, range, page) VM_FORM_APPLY_##page(name)
// Nothing is written for these two kinds: the model keeps the value it was copied with until the
// form's own code sets it.
#define VM_FORM_APPLY_none(name)
#define VM_FORM_APPLY_own(name)
#define VM_FORM_APPLY_value(name) m.name = f.name;
// The value compared with is the seeded one, not that of the model being filled. After an import
// an untouched field therefore yields the imported value, even when the stored one differs.
#define VM_FORM_APPLY_within(name) m.name = keptOrWithin(f.name, f.seeded.name, R::name, d.name);
#define VM_FORM_APPLY_digits(name) m.name = keptOrRead(f.name, f.seeded.name, R::name, d.name);
// Trimmed before the test, so a text of blanks takes the default. The `filled` kind below is not
// trimmed: there blanks count as content and are kept.
#define VM_FORM_APPLY_text(name) m.name = filledOr(f.name.trimmed(), d.name);
#define VM_FORM_APPLY_filled(name) m.name = filledOr(f.name, d.name);

// Defines the pair of functions for one form. The list macro takes two macros, one for plain rows
// and one for rows that may be unset; both get the same one here, as the `page` kind alone decides
// what is generated. `R` is there for the `within` and `digits` rows, which look up their range by
// field name.
#define VM_FORM_FIELDS(Form, Model, LIST)                                                                              \
    void seedFields(Form &f, const Model &m) { f.seeded = m; LIST(VM_FORM_SEED, VM_FORM_SEED) }                                     \
    void applyFields(const Form &f, Model &m, const Model &d)                                                          \
    {                                                                                                                  \
        using R = Model::Ranges;                                                                                       \
        LIST(VM_FORM_APPLY, VM_FORM_APPLY)                                                                             \
    }

// Each line adds one overload of seedFields and applyFields, chosen later by the form's type.
VM_FORM_FIELDS(GlobalForm, GlobalSettingsModel, VM_GLOBAL_SETTINGS)
VM_FORM_FIELDS(DocsForm, DocsSettingsModel, VM_DOCS_SETTINGS)
VM_FORM_FIELDS(WeighingForm, WeighingSettingsModel, VM_WEIGHING_SETTINGS)
VM_FORM_FIELDS(RfidForm, RfidSettingsModel, VM_RFID_SETTINGS)
VM_FORM_FIELDS(ConnectionForm, ConnectionSettingsModel, VM_CONNECTION_SETTINGS)

} // namespace

// --- global ---

GlobalForm GlobalForm::seed(const GlobalSettingsModel &m)
{
    GlobalForm f;
    seedFields(f, m);
    return f;
}

GlobalSettingsModel GlobalForm::applyTo(const GlobalSettingsModel &stored, const GlobalSettingsModel &defaults) const
{
    // Starting from the stored model is what carries the fields without a place on the page
    // through a save.
    GlobalSettingsModel m = stored;
    applyFields(*this, m, defaults);
    return m;
}

// --- documents ---

QString tareAgeText(std::chrono::microseconds age)
{
    constexpr qint64 hourUs = qint64(3600) * 1000000;
    // Tested in microseconds, so only an exact multiple of an hour takes the short form; 90
    // minutes leaves a remainder and goes on to the decimals.
    if (age.count() % hourUs == 0)
        return num(age.count() / hourUs);
    // The fewest decimals that read back as this age to the millisecond (the
    // settings file's unit): a millisecond past the hour never shows as the
    // whole hour, and a few milliseconds never in exponent form. Seven
    // decimals tell every millisecond of an hour apart.
    constexpr double hourMs = 3600.0 * 1000;
    const qint64 ms = duration_cast<milliseconds>(age).count();
    // 5400000 ms stops at once with "1.5". 3600001 ms fails up to six decimals, where "1.000000"
    // reads back as 3600000, and ends with "1.0000003". The seventh decimal is a step of 0.36 ms,
    // so rounding to it is off by less than half a millisecond; the test for 7 also bounds the
    // loop.
    for (int decimals = 1;; ++decimals) {
        const QString text = QString::number(double(ms) / hourMs, 'f', decimals);
        if (std::llround(text.toDouble() * hourMs) == ms || decimals == 7)
            return text;
    }
}

DocsForm DocsForm::seed(const DocsSettingsModel &m)
{
    DocsForm f;
    seedFields(f, m);
    // The generated code fills the durations only; the texts shown for them are derived here and
    // have to match them.
    f.barCodeKeyboardReadingDelayText = num(duration_cast<milliseconds>(m.barCodeKeyboardReadingDelay).count());
    f.taraWarningAgeText = tareAgeText(m.taraWarningAge);
    f.taraMaxAgeText = tareAgeText(m.taraMaxAge);
    return f;
}

DocsSettingsModel DocsForm::applyTo(const DocsSettingsModel &stored, const DocsSettingsModel &defaults) const
{
    // The three durations are saved from their values, never from their texts, so an edit reaches
    // the save only through the setters below.
    DocsSettingsModel m = stored;
    applyFields(*this, m, defaults);
    return m;
}

void DocsForm::setBarCodeDelayText(const QString &text)
{
    // The text stays as typed even when the delay takes the fallback, which also happens for a
    // number outside the range.
    barCodeKeyboardReadingDelayText = text;
    barCodeKeyboardReadingDelay = milliseconds(orFallback(text, DocsSettingsModel::Ranges::barCodeKeyboardReadingDelay, 300));
}

// Unlike readWithin, a number outside the range moves to the nearest bound instead of taking the
// fallback. With 1 to 24 hours, "30" gives 24 and the text "24". A text with a fraction such as
// "1.5" is no whole number, so it gives the fallback and stays as typed.
std::pair<int, QString> tareAgeHours(const QString &text, int fallbackHours)
{
    const std::optional<int> n = readWholeNumber(text);
    if (!n)
        return {fallbackHours, text};
    const SettingRange range = tareAgeHoursRange();
    if (*n < range.low)
        return {int(range.low), num(range.low)};
    if (*n > range.high)
        return {int(range.high), num(range.high)};
    return {*n, text};
}

void DocsForm::setTaraWarningAgeText(const QString &text)
{
    const auto [h, shown] = tareAgeHours(text, 10);
    taraWarningAgeText = shown;
    taraWarningAge = hours(h);
}

void DocsForm::setTaraMaxAgeText(const QString &text)
{
    const auto [h, shown] = tareAgeHours(text, 12);
    taraMaxAgeText = shown;
    taraMaxAge = hours(h);
}

void DocsForm::setAutoMaxRowsPerPage(bool value, const DocsSettingsModel &defaults)
{
    autoMaxRowsPerPage = value;
    // Happens whichever way the switch goes, so a row count typed before is dropped.
    maxRowsPerPage = num(defaults.maxRowsPerPage);
}

QString scrollDelayCaption(int v)
{
    if (v <= 0)
        return QStringLiteral("Отключено");
    const int s = v / 1000;
    QString seconds;
    if (s > 0) {
        const char *word = s == 1 ? " секунда" : (s >= 2 && s <= 4) ? " секунды" : " секунд";
        seconds = num(s) + QString::fromUtf8(word);
    }
    // 2500 splits into 2 seconds and 500 milliseconds and shows both; 2000 leaves nothing over and
    // shows the seconds alone.
    const int r = v - 1000 * s;
    if (r >= 1)
        return seconds + u' ' + num(r) + QStringLiteral(" миллисек.");
    return seconds;
}

// --- weighing ---

std::optional<UByte> readAddressByte(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        // The prefix is cut off before the digits are parsed, so "0x" alone gives none. This
        // branch takes any 64-bit number, while the decimal one below refuses what does not fit an
        // `int`.
        const qlonglong v = t.mid(2).toLongLong(&ok, 16);
        return ok ? std::optional<UByte>(UByte(v)) : std::nullopt;
    }
    const std::optional<int> v = readWholeNumber(t);
    return v ? std::optional<UByte>(UByte(*v)) : std::nullopt;
}

WeighingForm WeighingForm::seed(const WeighingSettingsModel &m)
{
    WeighingForm f;
    seedFields(f, m);
    f.protocol = {m.protocolId, m.protocolVersion};
    // Goes through the setter because the option texts and the checksum index are derived from the
    // options.
    f.setOptions(Options::parse(m.protocolOptions));
    return f;
}

void WeighingForm::setOptions(Options value)
{
    // From here on the member is read, since `value` has been moved from. The texts must change
    // together with `options`: editedOptions compares the two to tell a typed time from an
    // untouched one. An unset address becomes an empty text, which reads back as unset.
    options = std::move(value);
    responseTime = num(duration_cast<milliseconds>(options.responseTime).count());
    readTimerTime = num(duration_cast<milliseconds>(options.readTimerTime).count());
    adr = options.adr ? num(options.adr->value()) : QString();
    mainAdr = options.mainAdr ? num(options.mainAdr->value()) : QString();
    crcIndex = options.srcIndex;
}

Options WeighingForm::editedOptions() const
{
    Options o;
    o.adr = readAddressByte(adr);
    o.mainAdr = readAddressByte(mainAdr);
    // A time shown as put on the page keeps its value; a typed one is within
    // the field's bounds (a read timer of 0 would spin the worker), else the default.
    const auto time = [](const QString &text, std::chrono::microseconds shown, SettingRange range, int fallback) {
        // 1500 microseconds show as "1"; left alone, they come back as 1500 and not as 1000.
        if (text.trimmed() == num(duration_cast<milliseconds>(shown).count()))
            return shown;
        return std::chrono::microseconds(milliseconds(orFallback(text, range, fallback)));
    };
    o.responseTime = time(responseTime, options.responseTime, kResponseTimeRange, 100);
    o.readTimerTime = time(readTimerTime, options.readTimerTime, kReadTimerRange, 1000);
    o.srcIndex = crcIndex;
    // These have no text field: the options editor changes them directly in `options`.
    o.advancedOptions = options.advancedOptions;
    return o;
}

WeighingSettingsModel WeighingForm::applyTo(const WeighingSettingsModel &stored,
                                            const WeighingSettingsModel &defaults) const
{
    WeighingSettingsModel m = stored;
    applyFields(*this, m, defaults);
    using R = WeighingSettingsModel::Ranges;
    // Id and version stand or fall together: if either is out of range both take the defaults, so
    // a chosen id is never saved with a default version.
    const bool known = R::protocolId.contains(protocol.id) && R::protocolVersion.contains(protocol.version);
    m.protocolId = known ? protocol.id : defaults.protocolId;
    m.protocolVersion = known ? protocol.version : defaults.protocolVersion;
    // Options the page left as they were keep their stored text: a save of
    // another field rewrites nothing of the scale.
    const Options edited = editedOptions();
    bool same = false;
    try {
        // Parses the seeded text anew instead of comparing with `options`, which a protocol change
        // or the options editor may have altered. If it cannot be parsed, `same` stays false and
        // the edited options are written.
        same = Options::parse(seeded.protocolOptions) == edited;
    } catch (const std::exception &) {
    }
    m.protocolOptions = same ? seeded.protocolOptions : edited.toString();
    return m;
}

// --- RFID ---

RfidForm RfidForm::seed(const RfidSettingsModel &m)
{
    RfidForm f;
    seedFields(f, m);
    return f;
}

RfidSettingsModel RfidForm::applyTo(const RfidSettingsModel &stored, const RfidSettingsModel &defaults) const
{
    RfidSettingsModel m = stored;
    applyFields(*this, m, defaults);
    return m;
}

// --- connection ---

ConnectionForm ConnectionForm::seed(const ConnectionSettingsModel &m)
{
    ConnectionForm f;
    seedFields(f, m);
    f.domain = m.domain;
    // Cut to whole minutes, so 90 seconds show as "1"; no delay shows as an empty field.
    // syncDelayAsSeeded builds the same text, and the two must change together.
    f.syncDelay = m.syncDelay ? num(duration_cast<minutes>(*m.syncDelay).count()) : QString();
    return f;
}

ConnectionSettingsModel ConnectionForm::toSave(const ConnectionSettingsModel &stored) const
{
    const ConnectionSettingsModel &defaults = ConnectionSettingsModel::defaultValue();
    ConnectionSettingsModel m = stored;
    // A time-out left as seeded passes this without a range check, so 0 can still come out of it;
    // the tests for values below 1 must follow.
    applyFields(*this, m, defaults);
    const QString d = domain.trimmed();
    m.domain = d.isEmpty() ? ConnectionSettingsModel::builtInDomain() : d;
    // The connection and send time-outs are at least a second.
    if (m.connectionTimeout < 1)
        m.connectionTimeout = defaults.connectionTimeout;
    if (m.sendTimeout < 1)
        m.sendTimeout = defaults.sendTimeout;
    if (syncDelayAsSeeded()) {
        // The seeded delay and not the stored one: after an import this saves the imported delay.
        m.syncDelay = seeded.syncDelay;
        return m;
    }
    // Emptying a field that showed a delay counts as unreadable, so it does not remove the stored
    // delay.
    if (const std::optional<int> delay = readWithin(syncDelay, ConnectionSettingsModel::Ranges::syncDelay))
        m.syncDelay = minutes(*delay);
    return m;
}

ConnectionSettingsModel ConnectionForm::toExport(const ConnectionSettingsModel &defaults) const
{
    // Starts from the defaults, not from the stored model as the other forms do, so a connection
    // field without a place on the page is exported with its default.
    ConnectionSettingsModel m = defaults;
    applyFields(*this, m, defaults);
    const QString d = domain.trimmed();
    m.domain = d.isEmpty() ? defaults.domain : d;
    if (syncDelayAsSeeded()) {
        m.syncDelay = seeded.syncDelay;
        return m;
    }
    const std::optional<int> delay = readWithin(syncDelay, ConnectionSettingsModel::Ranges::syncDelay);
    // Set in either case, so a delay in the defaults does not slip into the export when the typed
    // one is unreadable.
    m.syncDelay = delay ? std::optional<std::chrono::microseconds>(minutes(*delay)) : std::nullopt;
    return m;
}

// The delay shows whole minutes: left as shown, it keeps its seconds, and a
// value beyond what a person may type stays as it was loaded.
bool ConnectionForm::syncDelayAsSeeded() const
{
    // With 90 seconds seeded, "1" is a match and keeps the 90 seconds, even if the user typed it
    // again.
    const QString shown = seeded.syncDelay ? num(duration_cast<minutes>(*seeded.syncDelay).count()) : QString();
    return syncDelay.trimmed() == shown;
}

std::optional<QString> restartNotice(const ConnectionSettingsModel &stored, const ConnectionSettingsModel &saved)
{
    QStringList names;
    if (saved.receiveTimeout != stored.receiveTimeout)
        names << QStringLiteral("Тайм-аут получения данных");
    if (saved.connectionTimeout != stored.connectionTimeout)
        names << QStringLiteral("Тайм-аут соединения");
    if (saved.sendTimeout != stored.sendTimeout)
        names << QStringLiteral("Тайм-аут отправки");
    if (names.isEmpty())
        return std::nullopt;
    // One changed time-out takes the singular word, two or three the plural.
    return QStringLiteral("Перезапустите приложение для применения ")
        + (names.size() == 1 ? QStringLiteral("настройки") : QStringLiteral("настроек")) + QStringLiteral(": ")
        + names.join(QStringLiteral(", "));
}

// --- all five ---

SettingsForms SettingsForms::seed(const SettingsModel &m)
{
    SettingsForms f;
    f.weighing = WeighingForm::seed(m.weighing);   // the one part that can fail: first
    f.global = GlobalForm::seed(m.global);
    f.docs = DocsForm::seed(m.docs);
    f.rfid = RfidForm::seed(m.rfid);
    f.connection = ConnectionForm::seed(m.connection);
    return f;
}

SettingsModel SettingsForms::toExport(const SettingsModel &stored, const SettingsModel &defaults) const
{
    SettingsModel m;
    m.global = global.applyTo(stored.global, defaults.global);
    m.docs = docs.applyTo(stored.docs, defaults.docs);
    m.weighing = weighing.applyTo(stored.weighing, defaults.weighing);
    m.rfid = rfid.applyTo(stored.rfid, defaults.rfid);
    // The only part that is not given its stored model; see ConnectionForm::toExport.
    m.connection = connection.toExport(defaults.connection);
    return m;
}

// --- paths ---

QString pathFileName(PathSetting setting, int preset)
{
    // Without a default case a compiler can warn when a new PathSetting has no file name here.
    switch (setting) {
    case PathSetting::dataBase: return QStringLiteral("vellmora_") + num(preset) + QStringLiteral(".sqlite");
    case PathSetting::log: return QStringLiteral("vellmora_") + num(preset) + QStringLiteral(".log");
    case PathSetting::weighingLog: return QStringLiteral("weighing_log_") + num(preset) + QStringLiteral(".log");
    }
    return {};
}

QString joinFolder(const QString &folder, const QString &fileName)
{
    // No folder gives the bare file name, without a leading separator. A folder that already ends
    // in either kind of slash gets no second one.
    if (folder.isEmpty())
        return fileName;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + fileName;
    return folder + QDir::separator() + fileName;
}

QString folderOfPath(const QString &path)
{
    // The later of the two separators counts, so "D:\data/x.log" gives "D:\data". With neither
    // present both searches give -1 and the folder is empty.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.left(cut);
}

bool pathIsWritable(const QString &path, const QString &livePath, bool mayCreate)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Must come before any open below, as the live file is judged by its attributes alone.
    // Absolute paths let a relative spelling match the full one.
    if (!livePath.isEmpty() && info.absoluteFilePath() == QFileInfo(livePath).absoluteFilePath())
        return info.isFile() && info.isWritable();
    if (info.exists()) {
        if (!info.isFile())
            return false;
        QFile file(path);
        // Append mode keeps the content, where plain write-only mode would truncate the file.
        const bool ok = file.open(QIODevice::Append);
        file.close();
        return ok;
    }
    if (!mayCreate) {
        const QFileInfo folder(info.absolutePath());
        return folder.isDir() && folder.isWritable();
    }
    QFile file(path);
    // Opening creates the file, so this also fails when its folder is missing. It is closed before
    // the removal because Windows does not normally delete an open file.
    if (!file.open(QIODevice::Append))
        return false;
    file.close();
    QFile::remove(path);
    return true;
}

QString rangesText(const QList<std::pair<qint64, qint64>> &ranges)
{
    // Ranges keep the order given and are not merged; an empty list gives an empty text.
    QStringList parts;
    for (const auto &[first, last] : ranges)
        parts << u'[' + num(first) + QStringLiteral(" - ") + num(last) + u']';
    return parts.join(QStringLiteral(", "));
}

} // namespace vm
