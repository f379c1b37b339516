#pragma once

#include "domain/enums/coded_enum.h"

#include <QList>
#include <QString>

namespace vm {

// One application mode of the weighing point: none, container groups are
// used, combine operator's tickets made on the server, boxes mixed into the
// cargo shape.
#define VM_APP_MODES(X, E) X(E, none, 0) X(E, conGroups, 1) X(E, ticketsOnServer, 2) X(E, mixedCargoShape, 3)

class AppModes final : public CodedEnum<AppModes> {
public:
    VM_APP_MODES(VM_CODED_ENUM_MEMBER, AppModes)

    constexpr AppModes() = default;   // none

    // A code that is no member gives `none`.
    static AppModes fromInt(qint64 code) { return fromCodeOr(code, none); }
    static const QList<AppModes> &values();

private:
    friend class AppMode;   // reads stored codes unchecked
    VM_CODED_ENUM_CONSTRUCTORS(AppModes)
};

VM_APP_MODES(VM_CODED_ENUM_DEFINE, AppModes)

// The set of modes in force, kept in the global settings as the JSON text
// {"modes":"1;3"}.
class AppMode final {
public:
    AppMode() = default;
    explicit AppMode(QList<AppModes> modes) : m_modes(std::move(modes)) {}

    // What a work point's record decides: appMode 1 gives container groups,
    // 2 the mixed cargo shape, other values nothing; talonMode adds tickets
    // made on the server.
    static AppMode fromWorkPoint(qint64 appMode, bool talonMode);

    // Reads the JSON text. The "modes" text is split at ";"; empty parts and
    // parts that are no integers are dropped, the rest kept unchecked.
    // Throws std::exception (nlohmann's) for text that is no such object.
    static AppMode parse(const QString &jsonText);
    // The JSON text, codes in list order.
    QString toString() const;

    const QList<AppModes> &modes() const { return m_modes; }
    bool contains(AppModes mode) const { return m_modes.contains(mode); }

    // Same length, and every mode of the other one is in this one: order does not matter.
    bool operator==(const AppMode &other) const;

private:
    QList<AppModes> m_modes;
};

} // namespace vm
