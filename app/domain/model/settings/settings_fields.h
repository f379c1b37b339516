#pragma once
// The settings fields are declared once: each section model lists its fields
// as rows of one table, and every other place that deals with a field (the
// model, its copy, the settings file's key table, the export file, the
// settings store's setter arguments and change notices) is expanded from the
// rows. Adding a setting is adding its row.
//
// VM_<SECTION>_SETTINGS(F, O) has one row per field, in declaration order:
//
//   F(Type, name, default, key, form, read, since, export, store, range, page)   always a value
//   O(Type, name, default, key, form, read, since, export, store, range, page)   may be unset
//
//   Type     the value's C++ type (of an O row: the type when set)
//   name     the field; also its name in the export file
//   default  the value of a new configuration
//   key      the settings file key; -1: not stored
//   form     the text form in the settings file:
//              Int, OptionalId, Bool, Text, Date, OptionalDate, Millis,
//              Duration, Colour, Periodicity, BaudRate, Platform,
//              ConnectionType, Language, AppMode, None (not stored), and
//              Option: a Bool written after all sections, weighing options
//              first, then docs options
//   read     what a missing or unreadable stored text yields (the rule) and
//            what it falls back to:
//              missing(f)    missing -> f (the form always reads)
//              notParsed(f)  missing or unreadable -> f
//              empty(f)      missing or empty -> f; other unreadable text fails the load
//              strict(f)     missing -> f; unreadable text fails the load
//              required()    missing or unreadable fails the load
//              missingOrNewFile(f)  as missing, and a new file's value is not read
//            f is a text ("false"), asDefault (the default above in the
//            file's form) or one of localeLanguage, defaultLoginTime,
//            buildWhileCreated, builtInDomain
//   since    the oldest file version that holds the key
//   export   the position in its section of the export file; 0: not exported
//   store    how the settings store sets it: set (an argument of the
//            section's setter), fixed (no argument), paging (set; a change
//            tells the table paging), manual (set; a change tells the
//            manual-input switches)
//   range    the closed range of a number in the file's unit:
//            within(low, high): what the page lets a person set and what
//            the program can use; typed(low, high): what the page lets a
//            person set, while the program can use any number from 0 on
//            (a settings file or an import may hold it); or unbounded.
//            A number the program cannot use reads as the field's default,
//            with a log line, in the settings file and an import alike.
//   page     how the settings page edits it: none (not on the page),
//            value (the value itself: a switch, a choice, a path),
//            digits (a number typed as text; unreadable or outside its
//            range takes the default), within (a value of its own
//            control; outside its range the default), text (blanks cut;
//            empty takes the default), filled (empty takes the default),
//            own (a control with its own rule, written beside the page's
//            forms). The page's forms, its saves and its export follow.
//
// The columns from `key` to `store` are read by the data layer only; `page`
// by the settings page only.

#include "domain/model/copy_with.h"

#include <QtGlobal>

#include <limits>
#include <optional>

namespace vm {

// The closed range of a settings number (the `range` column): [low, high]
// is what a person may set on the page, [usableLow, usableHigh] what the
// program can use.
struct SettingRange {
    qint64 low;
    qint64 high;
    qint64 usableLow = std::numeric_limits<qint64>::min();
    qint64 usableHigh = std::numeric_limits<qint64>::max();
    constexpr bool contains(qint64 v) const { return v >= low && v <= high; }
    constexpr bool usable(qint64 v) const { return v >= usableLow && v <= usableHigh; }
    bool operator==(const SettingRange &) const = default;
};

namespace settings_range {
constexpr SettingRange within(qint64 low, qint64 high) { return {low, high, low, high}; }
// Any number from 0 on can be used: a count, a time-out, a limit.
constexpr SettingRange typed(qint64 low, qint64 high) { return {low, high, 0, std::numeric_limits<qint64>::max()}; }
inline constexpr SettingRange unbounded{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
} // namespace settings_range

} // namespace vm

// Expansions of the rows in the models.
#define VM_SETTINGS_MEMBER(Type, name, init, ...) Type name = init;
#define VM_SETTINGS_OPTIONAL_MEMBER(Type, name, init, ...) std::optional<Type> name = init;
#define VM_SETTINGS_ARG(Type, name, init, ...) ::vm::Arg<Type, false> name{};
#define VM_SETTINGS_OPTIONAL_ARG(Type, name, init, ...) ::vm::Arg<Type> name{};
#define VM_SETTINGS_APPLY_ARG(Type, name, init, ...) ::vm::applyArg(copy.name, changes.name);
#define VM_SETTINGS_RANGE(Type, name, init, key, form, read, since, exportAt, store, range, page) \
    static constexpr ::vm::SettingRange name = ::vm::settings_range::range;

// The model part of a section: its fields, the copy with its arguments and
// equality. LIST is the section's row macro.
#define VM_SETTINGS_SECTION(Model, LIST)                                                                               \
    LIST(VM_SETTINGS_MEMBER, VM_SETTINGS_OPTIONAL_MEMBER)                                                              \
    struct Changes {                                                                                                   \
        LIST(VM_SETTINGS_ARG, VM_SETTINGS_OPTIONAL_ARG)                                                                \
    };                                                                                                                 \
    /* The range of each field: Model::Ranges::name. */                                                                \
    struct Ranges {                                                                                                    \
        LIST(VM_SETTINGS_RANGE, VM_SETTINGS_RANGE)                                                                     \
    };                                                                                                                 \
    Model copyWith(const Changes &changes) const;                                                                      \
    Model copyWith() const { return *this; }                                                                           \
    bool operator==(const Model &) const = default;

// In the section's .cpp.
#define VM_SETTINGS_DEFINE_COPY(Model, LIST)                                                                           \
    Model Model::copyWith(const Changes &changes) const                                                                \
    {                                                                                                                  \
        Model copy = *this;                                                                                            \
        LIST(VM_SETTINGS_APPLY_ARG, VM_SETTINGS_APPLY_ARG)                                                             \
        return copy;                                                                                                   \
    }

// The settings store's setter arguments: one per row whose store column is
// not `fixed`, each optional and never clearing (an O row's argument sets a value).
#define VM_SETTINGS_STORE_ARG(Type, name, init, key, form, read, since, exportAt, store, range, page) \
    VM_SETTINGS_STORE_ARG_##store(Type, name)
#define VM_SETTINGS_STORE_ARG_set(Type, name) ::vm::Arg<Type, false> name{};
#define VM_SETTINGS_STORE_ARG_paging(Type, name) ::vm::Arg<Type, false> name{};
#define VM_SETTINGS_STORE_ARG_manual(Type, name) ::vm::Arg<Type, false> name{};
#define VM_SETTINGS_STORE_ARG_fixed(Type, name)

#define VM_SETTINGS_STORE_APPLY(Type, name, init, key, form, read, since, exportAt, store, range, page) \
    VM_SETTINGS_STORE_APPLY_##store(name)
#define VM_SETTINGS_STORE_APPLY_set(name) \
    if (args.name)                        \
        next.name = *args.name;
#define VM_SETTINGS_STORE_APPLY_paging(name) VM_SETTINGS_STORE_APPLY_set(name)
#define VM_SETTINGS_STORE_APPLY_manual(name) VM_SETTINGS_STORE_APPLY_set(name)
#define VM_SETTINGS_STORE_APPLY_fixed(name)

// `&& a.name == b.name` for the rows whose store column is `paging` (or `manual`).
#define VM_SETTINGS_SAME_PAGING(Type, name, init, key, form, read, since, exportAt, store, range, page) \
    VM_SETTINGS_SAME_##store##_paging(name)
#define VM_SETTINGS_SAME_MANUAL(Type, name, init, key, form, read, since, exportAt, store, range, page) \
    VM_SETTINGS_SAME_##store##_manual(name)
#define VM_SETTINGS_SAME_paging_paging(name) &&a.name == b.name
#define VM_SETTINGS_SAME_manual_manual(name) &&a.name == b.name
#define VM_SETTINGS_SAME_set_paging(name)
#define VM_SETTINGS_SAME_set_manual(name)
#define VM_SETTINGS_SAME_fixed_paging(name)
#define VM_SETTINGS_SAME_fixed_manual(name)
#define VM_SETTINGS_SAME_paging_manual(name)
#define VM_SETTINGS_SAME_manual_paging(name)

// `&& args.name && *args.name == current.name` for the paging rows: every
// paging argument given and equal.
#define VM_SETTINGS_PAGING_ARGS_SAME(Type, name, init, key, form, read, since, exportAt, store, range, page) \
    VM_SETTINGS_PAGING_ARGS_SAME_##store(name)
#define VM_SETTINGS_PAGING_ARGS_SAME_paging(name) &&args.name &&*args.name == current.name
#define VM_SETTINGS_PAGING_ARGS_SAME_set(name)
#define VM_SETTINGS_PAGING_ARGS_SAME_fixed(name)
#define VM_SETTINGS_PAGING_ARGS_SAME_manual(name)
