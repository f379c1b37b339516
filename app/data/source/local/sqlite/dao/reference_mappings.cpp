#include "data/source/local/sqlite/dao/reference_mappings.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "utils/exceptions.h"

#include <limits>
#include <optional>

namespace vm::refdata {

namespace {

using std::chrono::microseconds;

constexpr qint64 kUsPerSecond = 1'000'000;
constexpr qint64 kUsPerMinute = 60 * kUsPerSecond;
constexpr qint64 kUsPerHour = 60 * kUsPerMinute;

// ---- Column -> model field, chosen by the two types.

template <class T>
void readField(T &field, const T &cell)
{
    field = cell;
}

template <class T>
void readField(std::optional<T> &field, const T &cell)
{
    field = cell;
}

// A field that cannot be empty keeps the model's own default for NULL.
template <class T>
void readField(T &field, const std::optional<T> &cell)
{
    if (cell)
        field = *cell;
}

void readField(bool &field, qint64 cell) { field = cell > 0; }

void readField(bool &field, const std::optional<qint64> &cell) { field = cell && *cell > 0; }

void readField(std::optional<FondTypes> &field, const std::optional<qint64> &cell)
{
    field = cell ? std::optional<FondTypes>(FondTypes::fromIndex(*cell)) : std::nullopt;
}

void readField(StoringTypes &field, const std::optional<qint64> &cell) { field = StoringTypes::fromInt(cell); }

void readField(microseconds &field, const QString &cell) { field = parseShiftTimeText(cell); }

// ---- Model field -> change-set slot.

template <class T>
void writeField(db::Slot<T> &slot, const T &field)
{
    slot = field;
}

// An empty optional is a present NULL: the column's verification refuses it
// where the column is NOT NULL, before anything is inserted.
template <class T>
void writeField(db::Slot<T> &slot, const std::optional<T> &field)
{
    slot = field;
}

void writeField(db::Slot<qint64> &slot, bool field) { slot = qint64(field ? 1 : 0); }

void writeField(db::Slot<qint64> &slot, const std::optional<FondTypes> &field)
{
    slot = field ? db::Slot<qint64>(qint64(field->value())) : db::Slot<qint64>::null();
}

void writeField(db::Slot<qint64> &slot, const StoringTypes &field)
{
    const std::optional<int> code = field.value();
    slot = code ? db::Slot<qint64>(qint64(*code)) : db::Slot<qint64>::null();
}

void writeField(db::Slot<QString> &slot, microseconds field) { slot = shiftTimeText(field); }

// ---- Rules of one collection, after the field-by-field conversion. The
// generic ones do nothing.

template <class Collection, class Row, class Model>
void adjustRead(Collection, const Row &, Model &)
{
}

template <class Collection, class Model, class Companion>
void adjustWrite(Collection, const Model &, Companion &, const DaoCore &)
{
}

// Only a stored 1 locks the site: any other value, and NULL, reads unlocked.
// The application and talon modes come only with the server's list and are
// never stored, so they keep the model's defaults.
void adjustRead(WPoints, const CollsWPoint &row, WeightZoneModel &model) { model.zskLock = row.zskLock == 1; }

// A change time is required by the table; a point never changed has changed
// when it was made.
void adjustWrite(CargoPoints, const CargoPointModel &model, CollsCargoPointsCompanion &c, const DaoCore &)
{
    c.changeTimestamp = model.changeTimestamp.value_or(model.createTimestamp);
}

// Lots from the server may come without their times; the add stamps them.
void adjustWrite(HarvLots, const HarvLotModel &model, CollsHarvLotsCompanion &c, const DaoCore &core)
{
    c.createTimestamp = model.createTimestamp ? *model.createTimestamp : core.now();
    c.changeTimestamp = model.changeTimestamp ? *model.changeTimestamp
                        : model.createTimestamp ? *model.createTimestamp
                                                : core.now();
}

// The server's maximum weights and stock balances carry no ids of their
// own: the database numbers the rows.
void adjustWrite(MaxVehileWeight, const MaxVehileWeightModel &, CollsMaxVehileWeightCompanion &c, const DaoCore &)
{
    c.id = db::Slot<qint64>::absent();
}

void adjustWrite(StockRemainders, const StockRemainderModel &, CollsStockRemaindersCompanion &c, const DaoCore &)
{
    c.id = db::Slot<qint64>::absent();
}

// A text of decimal digits only (no sign, no blanks) within `limit`.
std::optional<qint64> digits(QStringView text, qint64 limit = std::numeric_limits<qint64>::max())
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        const int d = ch.unicode() - '0';
        if (value > (limit - d) / 10)
            return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

[[noreturn]] void badTimeText() { throw FormatException(QStringLiteral("Invalid time format")); }

} // namespace

#define VM_REFERENCE_READ_CELL(field, sql, type, constraint) readField(model.field, row.field);
#define VM_REFERENCE_WRITE_SLOT(field, sql, type, constraint) writeField(companion.field, model.field);

#define VM_REFERENCE_DEFINE(Collection, Table_, COLUMNS, readOrder)                                          \
    Mapping<Collection>::Model Mapping<Collection>::toModel(const Table::Row &row)                           \
    {                                                                                                        \
        Model model{};                                                                                       \
        COLUMNS(VM_REFERENCE_READ_CELL)                                                                      \
        adjustRead(Collection{}, row, model);                                                                \
        return model;                                                                                        \
    }                                                                                                        \
    Mapping<Collection>::Table::Companion Mapping<Collection>::toCompanion(const Model &model, const DaoCore &core) \
    {                                                                                                        \
        Table::Companion companion;                                                                          \
        COLUMNS(VM_REFERENCE_WRITE_SLOT)                                                                     \
        adjustWrite(Collection{}, model, companion, core);                                                   \
        return companion;                                                                                    \
    }
VM_REFERENCE_TABLES(VM_REFERENCE_DEFINE)
#undef VM_REFERENCE_DEFINE

QString shiftTimeText(microseconds time)
{
    const qint64 us = time.count();
    // The absolute value of the most negative count does not fit; no time
    // of day comes near it.
    const quint64 abs = us < 0 ? quint64(0) - quint64(us) : quint64(us);
    const quint64 hours = abs / quint64(kUsPerHour);
    const quint64 minutes = abs / quint64(kUsPerMinute) % 60;
    const quint64 seconds = abs / quint64(kUsPerSecond) % 60;
    const quint64 fraction = abs % quint64(kUsPerSecond);
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(us < 0 ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(fraction, 6, 10, QLatin1Char('0'));
}

microseconds parseShiftTimeText(const QString &text)
{
    QStringView rest(text);
    // The sign written for a negative duration belongs to the whole of it,
    // not to the hours alone.
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative)
        rest = rest.mid(1);
    const QList<QStringView> parts = rest.split(QLatin1Char(':'));
    if (parts.size() != 3)
        badTimeText();
    const QList<QStringView> secondParts = parts[2].split(QLatin1Char('.'));
    if (secondParts.size() != 2)
        badTimeText();
    // More than six fraction digits would be read as more than a second.
    if (secondParts[1].size() > 6)
        badTimeText();
    const QString fractionText = secondParts[1].toString().leftJustified(6, QLatin1Char('0'));

    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const auto hours = digits(parts[0], kMax / kUsPerHour);
    const auto minutes = digits(parts[1], kMax / kUsPerMinute);
    const auto seconds = digits(secondParts[0], kMax / kUsPerSecond);
    const auto fraction = digits(fractionText);
    if (!hours || !minutes || !seconds || !fraction)
        badTimeText();
    // Minutes and seconds are not bound to 60, so the sum is checked.
    qint64 total = 0;
    for (const qint64 part : {*hours * kUsPerHour, *minutes * kUsPerMinute, *seconds * kUsPerSecond, *fraction}) {
        if (total > kMax - part)
            badTimeText();
        total += part;
    }
    return microseconds(negative ? -total : total);
}

} // namespace vm::refdata
