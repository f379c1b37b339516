#pragma once
// The enumeration classes keyed by one integer code (statuses, kinds,
// languages, ...) are values with named constant members, stored and sent as
// their code. They share this one template:
//
//   #define VM_FOND_TYPES(X, E) X(E, type1, 1) X(E, type2, 2) X(E, type3, 3)
//   class FondTypes final : public CodedEnum<FondTypes> {
//   public:
//       VM_FOND_TYPES(VM_CODED_ENUM_MEMBER, FondTypes)
//       static FondTypes fromIndex(qint64 code) { return strictFromCode(code); }
//       static const QList<FondTypes> &values();   // VM_CODED_ENUM_VALUES in the .cpp
//   private:
//       VM_CODED_ENUM_CONSTRUCTORS(FondTypes)
//   };
//   VM_FOND_TYPES(VM_CODED_ENUM_DEFINE, FondTypes)
//
// An enumeration lists its members once; values() gives them in the order
// offered to users (the list's order unless the class writes its own).

#include "domain/enums/range_error.h"

#include <QHashFunctions>
#include <QList>


namespace vm {

template <class Derived>
class CodedEnum {
public:
    constexpr int value() const { return m_value; }
    constexpr bool operator==(const CodedEnum &) const = default;

    static bool isMember(qint64 code) { return find(code) != nullptr; }

    friend size_t qHash(const Derived &e, size_t seed = 0) noexcept { return ::qHash(e.value(), seed); }

protected:
    constexpr CodedEnum() = default;
    constexpr explicit CodedEnum(int value) : m_value(value) {}

    // The member of that code; RangeError when there is none.
    static Derived strictFromCode(qint64 code)
    {
        if (const Derived *m = find(code))
            return *m;
        throw RangeError(code);
    }
    // The member of that code, or `fallback`.
    static Derived fromCodeOr(qint64 code, const Derived &fallback)
    {
        const Derived *m = find(code);
        return m ? *m : fallback;
    }

private:
    static const Derived *find(qint64 code)
    {
        for (const Derived &m : Derived::values()) {
            if (m.value() == code)
                return &m;
        }
        return nullptr;
    }

    int m_value = 0;
};

} // namespace vm

// Inside the class: one constant per row of the list.
#define VM_CODED_ENUM_MEMBER(Enum, name, code) static const Enum name;
// After the class.
#define VM_CODED_ENUM_DEFINE(Enum, name, code) inline constexpr Enum Enum::name{code};
// The private constructors: from a code (the members' definitions), and the
// public default (the member of code 0, where there is one).
#define VM_CODED_ENUM_CONSTRUCTORS(Enum) \
    friend class ::vm::CodedEnum<Enum>;  \
    using CodedEnum<Enum>::CodedEnum;
// In the .cpp: values() in the list's order.
#define VM_CODED_ENUM_VALUE(Enum, name, code) Enum::name,
#define VM_CODED_ENUM_VALUES(Enum, LIST)                    \
    const QList<Enum> &Enum::values()                       \
    {                                                       \
        static const QList<Enum> list{LIST(VM_CODED_ENUM_VALUE, Enum)}; \
        return list;                                        \
    }
