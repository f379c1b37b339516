/*
 * Turns a change log entry, two JSON texts of one document before and after, into rows of label,
 * old value and new value. docChangeTable parses both texts, walks the keys of the previous
 * document and, unless all rows are wanted, drops those that sameAsStored finds equal. Both values
 * of a row go through valueOf to valueText, where lookup turns ids, statuses and dates into
 * readable text from the lists in DocChangeLookups. A value that lookup cannot resolve is shown in
 * its raw form instead of being lost.
 */
#include "ui/page/logging/doc_change_log/doc_change_entry.h"

#include "domain/enums/doc_statuses.h"
#include "domain/model/mod/field_labels.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "utils/date_format.h"
#include "utils/json.h"

#include <algorithm>
#include <optional>
#include <type_traits>

namespace vm {

namespace {


// Opens a bracket that the code using it must close: a name found for id 7 is followed by this
// text, then 7, then ")".
const QString kIdSuffixSeparator = QStringLiteral("\t\t/\t\t(ID: ");

bool isDateOnlyKey(const QString &key)
{
    return key == QLatin1String("docDate") || key == QLatin1String("whiftDate");
}

// Keys listed here are printed with their time and compared by the second. A time field that is
// not listed is treated as plain text, so even a difference in fractions of a second counts as a
// change.
bool isDateTimeKey(const QString &key)
{
    static const QStringList keys = {QStringLiteral("createTimestamp"), QStringLiteral("changeTimestamp"),
                                     QStringLiteral("sendingTimestamp"), QStringLiteral("introduceTimestamp"),
                                     QStringLiteral("bruttoDate"), QStringLiteral("taraDate"),
                                     QStringLiteral("lockDate"), QStringLiteral("unloadDate")};
    return keys.contains(key);
}

bool oneOf(const QString &key, std::initializer_list<const char *> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&](const char *k) { return key == QLatin1String(k); });
}

// The value's text form: numbers as the decoded number prints, texts as they are.
QString textForm(const Json &value)
{
    // A string is taken without its JSON quotes; dump() would keep them, and "5" would no longer
    // equal the number 5.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Reads an id from whatever form the JSON holds: 12, 12.0 and "12" all give 12, while 12.5, "12a",
// booleans, arrays and objects give none.
std::optional<qint64> idOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

// `text` gives a QString itself: a concatenation returned as it stands would
// be a string builder referring to the lambda's own temporaries, read only
// after they are gone.
template <typename Model, typename Key, typename Text>
std::optional<QString> findIn(const std::vector<Model> &items, qint64 id, Key key, Text text)
{
    static_assert(std::is_same_v<std::invoke_result_t<Text, const Model &>, QString>,
                  "a lookup's text is a QString, never a string builder");
    // The first match wins when several items share the id. An empty text still counts as found,
    // which is different from the none returned below.
    for (const Model &m : items) {
        if (key(m) == id)
            return text(m);
    }
    return std::nullopt;
}

std::optional<DateTime> dateOf(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return DateTime::parse(QString::fromStdString(value.get<std::string>()));
}

// The looked-up text of a value by its key, or none.
std::optional<QString> lookup(const QString &key, const Json &value, const DocChangeLookups &l)
{
    // Dates are settled before everything else, as they need neither a store nor a numeric id.
    if (isDateOnlyKey(key) || isDateTimeKey(key)) {
        const std::optional<DateTime> date = dateOf(value);
        if (!date)
            return std::nullopt;   // not ISO 8601: the raw text shows
        return isDateOnlyKey(key) ? kDateFormatter.format(*date) : kDateFullTimeFormatter.format(*date);
    }
    // The code is read through its text form, so 3 and "3" are alike. The membership test keeps an
    // unknown code from becoming a localization key that may not exist; such a code shows raw.
    if (key == QLatin1String("status")) {
        bool ok = false;
        const int code = textForm(value).toInt(&ok);
        if (!ok || !DocStatuses::isMember(code))
            return std::nullopt;
        return l10n::text(QString(QStringLiteral("browserPage_st_") + QString::number(code)));
    }
    // Every key below is looked up by a number, so a value that gives no id ends here and keeps
    // its raw text.
    const std::optional<qint64> id = idOf(value);
    if (!id)
        return std::nullopt;
    // Document kinds come from the system store, so this case stands before the check of the main
    // store and works without it.
    if (key == QLatin1String("docType")) {
        if (!l.sys)
            return std::nullopt;
        return findIn(l.sys->docKindList.value(), *id, [](const auto &m) { return m.doctype; },
                      [](const auto &m) { return m.unitName; });
    }
    const WpStore *s = l.store;
    if (!s)
        return std::nullopt;
    if (oneOf(key, {"zskId", "zskFromId", "zskToId"}))
        return findIn(s->zskList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) { return m.name; });
    // The match is on the jurpersonId of the list's items, not on an id of their own, and the
    // first item with that jurpersonId gives the name.
    if (oneOf(key, {"jurpersonId", "jurpersonFromId"}))
        return findIn(s->wpList.value(), *id, [](const auto &m) { return m.jurpersonId; },
                      [](const auto &m) { return m.jurpersonName; });
    // A cargo point without a name is still found: its text is empty, and valueText then shows
    // only the separator and the id.
    if (oneOf(key, {"cargoPointFromId", "cargoPointToId"}))
        return findIn(s->cargoPointList.value(), *id, [](const auto &m) { return m.id; },
                      [](const auto &m) { return m.name.value_or(QString()); });
    if (key == QLatin1String("partyFondId"))
        return findIn(s->fondList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) { return m.fndName; });
    if (oneOf(key, {"partyAgnId", "agnFromId", "agnToId", "payerId"}))
        return findIn(s->agnList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) { return m.agnName; });
    if (key == QLatin1String("faceaccId"))
        return findIn(s->faceaccList.value(), *id, [](const auto &m) { return m.id; },
                      [](const auto &m) { return m.facName.value_or(QString()); });
    // Gives "Model (Class): 123". The return type is written out because the joined parts could
    // otherwise be deduced as a string builder, which findIn refuses to compile.
    if (oneOf(key, {"transportId", "trailerId", "techId"}))
        return findIn(s->allTechList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) -> QString {
            return m.techModelName + QStringLiteral(" (") + m.classname + QStringLiteral("): ") + m.regnumb;
        });
    if (key == QLatin1String("techoperId"))
        return findIn(s->techoperList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) { return m.opername; });
    if (oneOf(key, {"driverId", "bDriverId"}))
        return findIn(s->driverList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) { return m.driverfio; });
    if (oneOf(key, {"storageId", "stFromId", "stToId", "pStoreId", "hStoreId"}))
        return findIn(s->storeList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) { return m.stNum; });
    // A place is shown by its number. "cellTo" belongs here although it lacks the Id ending, so
    // when it is not found valueText prints the bare value without "ID: ".
    if (oneOf(key, {"cellToId", "cellFromId", "cellTo", "hCellId"}))
        return findIn(s->storeplaceList.value(), *id, [](const auto &m) { return m.id; },
                      [](const auto &m) { return QString::number(m.num); });
    // The field is matched by the plan's fieldId, and the department is added only if known: "12
    // (North)" or just "12".
    if (key == QLatin1String("fieldId"))
        return findIn(s->harvPlanList.value(), *id, [](const auto &m) { return m.fieldId; }, [](const auto &m) {
            return m.deptName ? m.fieldNum + QStringLiteral(" (") + *m.deptName + QLatin1Char(')') : m.fieldNum;
        });
    if (oneOf(key, {"stoperId", "stoperFromId", "stoperToId", "pStoperInId", "pStoperOutId", "hStoperInId"}))
        return findIn(s->storeoperList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) { return m.opername; });
    if (key == QLatin1String("materialId"))
        return findIn(s->materialList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) { return m.matname; });
    if (key == QLatin1String("dicmountId"))
        return findIn(s->dicmountList.value(), *id, [](const auto &m) { return m.id; }, [](const auto &m) { return m.dmcode; });
    if (key == QLatin1String("wshiftId"))
        return findIn(s->workShiftList.value(), *id, [](const auto &m) { return m.id; },
                      [](const auto &m) { return QString::number(m.shiftNumb); });
    // Persons without a user id take part as -1, so they do not match a user id of zero or more.
    if (oneOf(key, {"weightUserId", "userId"}))
        return findIn(s->personList.value(), *id, [](const auto &m) { return m.userId.value_or(-1); },
                      [](const auto &m) { return m.name; });
    return std::nullopt;
}

// The times every write stamps itself when the document sent has none: a
// missing one in the new document is the store's own, never a change made.
bool isStampedByTheWrite(const QString &key)
{
    return key == QLatin1String("changeTimestamp") || key == QLatin1String("createTimestamp");
}

// Whether the previous value and the new one are the same value as stored:
// missing and null alike; times to the whole second the columns keep; a
// date-only field by its day; everything else by its text form (5 and "5"
// alike).
bool sameAsStored(const QString &key, const Json &before, const Json *after)
{
    const bool beforeNone = before.is_null();
    const bool afterNone = !after || after->is_null();
    // This must come before the next test, which would report a time missing from the new document
    // as a change.
    if (afterNone && isStampedByTheWrite(key))
        return true;
    // One side missing is a change, both missing is not. Past this point `after` points to a real
    // value and may be dereferenced.
    if (beforeNone || afterNone)
        return beforeNone == afterNone;
    if (isDateOnlyKey(key) || isDateTimeKey(key)) {
        const std::optional<DateTime> was = dateOf(before);
        const std::optional<DateTime> now = dateOf(*after);
        // If either side does not parse as a date, the comparison falls through to the raw texts.
        if (was && now) {
            if (isDateOnlyKey(key))
                return kDateFormatter.format(*was) == kDateFormatter.format(*now);
            // Microseconds in a second. The division cuts and does not round: 5.2 s and 5.9 s are
            // equal, 5.9 s and 6.0 s are not.
            constexpr qint64 second = 1000000;
            return was->microsecondsSinceEpoch() / second == now->microsecondsSinceEpoch() / second;
        }
    }
    return textForm(before) == textForm(*after);
}

QString valueText(const QString &key, const Json &value, const DocChangeLookups &lookups)
{
    if (const std::optional<QString> found = lookup(key, value, lookups)) {
        // A date has no id behind it, so it goes without the suffix. Any other text found keeps
        // the stored value beside it, a status code included.
        if (isDateOnlyKey(key) || isDateTimeKey(key))
            return *found;
        return *found + kIdSuffixSeparator + textForm(value) + QLatin1Char(')');
    }
    // An id whose name was not found is marked as one: driverId 7 gives "ID: 7". Only the last two
    // letters decide, in either case, and the document's own "id" and "serverId" stay bare.
    const QString lower = key.toLower();
    if (lower.endsWith(QLatin1String("id")) && lower != QLatin1String("id") && lower != QLatin1String("serverid"))
        return QStringLiteral("ID: ") + textForm(value);
    return textForm(value);
}

// A null pointer stands for a key absent from the document and gives the same result as a JSON
// null.
DocChangeValue valueOf(const QString &key, const Json *value, const DocChangeLookups &lookups)
{
    if (!value || value->is_null())
        return {};
    if (value->is_boolean())
        return {DocChangeValue::Kind::flag, value->get<bool>(), {}};
    return {DocChangeValue::Kind::text, false, valueText(key, *value, lookups)};
}

// Gives none both for text that does not parse and for valid JSON that is not an object, such as
// an array, so the parser's exceptions stop here.
std::optional<Json> objectOf(const QString &text)
{
    try {
        Json json = jsonFromText(text);
        if (json.is_object())
            return json;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

} // namespace

// Gives an empty string for an unknown user, where docChangeUserText falls back on "ID: 7".
QString docChangeUserName(qint64 userId, const std::vector<PersonModel> &persons)
{
    for (const PersonModel &p : persons) {
        if (p.userId && *p.userId == userId)
            return p.name;
    }
    return {};
}

// Builds the same form as valueText does for a found id, so users look alike in both places.
QString docChangeUserText(qint64 userId, const std::vector<PersonModel> &persons)
{
    for (const PersonModel &p : persons) {
        if (p.userId && *p.userId == userId)
            return p.name + kIdSuffixSeparator + QString::number(userId) + QLatin1Char(')');
    }
    return QStringLiteral("ID: ") + QString::number(userId);
}

// With aliases on, a key that has no label for this kind of document still shows as itself.
QString docChangeKeyLabel(bool aliases, int kind, const QString &key)
{
    if (!aliases)
        return key;
    return fieldLabel(kind, key).value_or(key);
}

int docChangeLabelCount()
{
    return fieldLabelCount();
}

// The value must be JSON text, so a string needs its quotes. Text that does not parse is returned
// unchanged, and a JSON null becomes "NULL".
QString docChangeValueText(const QString &key, const QString &jsonValue, const DocChangeLookups &lookups)
{
    try {
        const Json value = jsonFromText(jsonValue);
        const DocChangeValue shown = valueOf(key, &value, lookups);
        return shown.kind == DocChangeValue::Kind::null ? QStringLiteral("NULL") : shown.text;
    } catch (const std::exception &) {
        return jsonValue;
    }
}

DocChangeTable docChangeTable(const DocChangeModel &entry, bool all, bool aliases, const DocChangeLookups &lookups)
{
    DocChangeTable table;
    const std::optional<Json> before = objectOf(entry.prevDocJson);
    const std::optional<Json> after = objectOf(entry.newDocJson);
    // One unreadable side is enough to give up. The flag tells this case from a readable entry
    // with no rows, where nothing differs.
    if (!before || !after) {
        table.readable = false;
        return table;
    }
    const int kind = entry.docType.value();
    // The previous document sets the rows and their order; a key found only in the new one gets no
    // row.
    for (auto it = before->begin(); it != before->end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // The key is checked first because indexing a const JSON object by a missing key is
        // undefined. The pointer refers into `after`, which lives until the function returns.
        const Json *next = after->contains(it.key()) ? &(*after)[it.key()] : nullptr;
        // With `all` false, driverId 7 against "7" is skipped, while 7 against 9 makes a row.
        if (!all && sameAsStored(key, it.value(), next))
            continue;
        table.rows.push_back({key, docChangeKeyLabel(aliases, kind, key) + QStringLiteral(": "),
                              valueOf(key, &it.value(), lookups), valueOf(key, next, lookups)});
    }
    return table;
}

} // namespace vm
