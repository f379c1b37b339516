#pragma once
// Values as they travel between the typed structs, the generic table engine
// and SQLite: one variant for a single value, a three-state slot for a
// change-set field.

#include "data/source/local/sqlite/column_decl.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vm::db {

// monostate is SQL NULL. A DateTime is bound as whole seconds since the epoch.
using DbValue = std::variant<std::monostate, qint64, double, QString, DateTime>;

inline bool isNull(const DbValue &v) { return std::holds_alternative<std::monostate>(v); }

// The C++ type of a value type.
template <ValueType T> struct CppTypeOf;
template <> struct CppTypeOf<ValueType::Int> { using type = qint64; };
template <> struct CppTypeOf<ValueType::Real> { using type = double; };
template <> struct CppTypeOf<ValueType::Text> { using type = QString; };
template <> struct CppTypeOf<ValueType::DateTime> { using type = DateTime; };
template <ValueType T> using CppType = typename CppTypeOf<T>::type;

// A row field: the plain type, wrapped in std::optional when the column is nullable.
template <ValueType T, bool Nullable>
using FieldType = std::conditional_t<Nullable, std::optional<CppType<T>>, CppType<T>>;

// A change-set field: absent (not written), present NULL, or present value.
template <typename T>
class Slot final {
public:
    Slot() = default;                                  // absent
    Slot(T value) : m_state(State::Value), m_value(std::move(value)) {}   // NOLINT: implicit by design
    Slot(std::nullopt_t) : m_state(State::Null) {}     // NOLINT: present NULL
    // A nullable model field: nullopt becomes a present NULL.
    Slot(const std::optional<T> &value)                // NOLINT
        : m_state(value ? State::Value : State::Null), m_value(value.value_or(T{})) {}
    template <typename U, std::enable_if_t<std::is_integral_v<U> && std::is_same_v<T, qint64>, int> = 0>
    Slot(U value) : Slot(T(value)) {}                  // NOLINT: lets `.docType = 13` read naturally

    static Slot absent() { return Slot(); }
    static Slot null() { return Slot(std::nullopt); }

    bool isPresent() const { return m_state != State::Absent; }
    bool isNull() const { return m_state == State::Null; }
    bool hasValue() const { return m_state == State::Value; }
    // The present value; throws when absent or NULL.
    const T &value() const
    {
        if (m_state != State::Value)
            throw std::logic_error("Slot holds no value");
        return m_value;
    }

    bool operator==(const Slot &o) const
    {
        return m_state == o.m_state && (m_state != State::Value || m_value == o.m_value);
    }

private:
    enum class State : unsigned char { Absent, Null, Value };
    State m_state = State::Absent;
    T m_value{};
};

// An argument of an insert form for a column required on insert: a plain
// value, never NULL. Leaving it out keeps the slot absent, which verification
// then reports as "This value was required, but isn't present".
template <typename T>
class Required final {
public:
    Required() = default;
    Required(T value) : m_given(true), m_value(std::move(value)) {}   // NOLINT
    template <typename U, std::enable_if_t<std::is_integral_v<U> && std::is_same_v<T, qint64>, int> = 0>
    Required(U value) : m_given(true), m_value(T(value)) {}           // NOLINT
    bool isGiven() const { return m_given; }
    const T &get() const { return m_value; }

private:
    bool m_given = false;
    T m_value{};
};

// Stands where an insert form takes no argument (the id of a queue entry):
// nothing converts to it, so `.id = 5` does not compile.
struct NoArg final {};

// Whether an insert form takes the key `id` at all.
enum class InsertId { Optional, None };

template <ValueType T, bool RequiredOnInsert, bool Omitted>
using InsertArgType = std::conditional_t<Omitted, NoArg,
                                         std::conditional_t<RequiredOnInsert, Required<CppType<T>>, Slot<CppType<T>>>>;

// Field <-> DbValue conversions used by the expanded table code.
inline DbValue toDbValue(qint64 v) { return v; }
inline DbValue toDbValue(double v) { return v; }
inline DbValue toDbValue(const QString &v) { return v; }
inline DbValue toDbValue(const DateTime &v) { return v; }
template <typename T>
DbValue toDbValue(const std::optional<T> &v)
{
    return v ? toDbValue(*v) : DbValue{};
}
template <typename T>
std::optional<DbValue> toDbSlot(const Slot<T> &s)
{
    if (!s.isPresent())
        return std::nullopt;
    return s.isNull() ? DbValue{} : toDbValue(s.value());
}

template <typename F>
F fromDbValue(const DbValue &v)
{
    if constexpr (std::is_same_v<F, std::optional<qint64>> || std::is_same_v<F, std::optional<double>>
                  || std::is_same_v<F, std::optional<QString>> || std::is_same_v<F, std::optional<DateTime>>) {
        if (isNull(v))
            return std::nullopt;
        return std::get<typename F::value_type>(v);
    } else {
        return std::get<F>(v);
    }
}

template <typename T>
Slot<T> insertArgToSlot(const Required<T> &a) { return a.isGiven() ? Slot<T>(a.get()) : Slot<T>(); }
template <typename T>
Slot<T> insertArgToSlot(const Slot<T> &a) { return a; }
template <typename T>
Slot<T> insertArgToSlot(const NoArg &) { return Slot<T>(); }

// A row's values in column order, and a change-set's slots (nullopt = absent).
using RowCells = std::vector<DbValue>;
using SlotCells = std::vector<std::optional<DbValue>>;

// The column values handed to a write: SQL name and value, in column order.
struct ColumnValue {
    std::string_view name;
    DbValue value;
    bool operator==(const ColumnValue &) const = default;
};
using ColumnValues = std::vector<ColumnValue>;

} // namespace vm::db
