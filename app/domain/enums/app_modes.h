#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace vm {

// One application mode of the weighing point.
class AppModes final {
public:
    static const AppModes none;              // 0
    static const AppModes conGroups;         // 1 container groups are used
    static const AppModes ticketsOnServer;   // 2 combine operator's tickets made on the server
    static const AppModes mixedCargoShape;   // 3 boxes mixed into the cargo shape

    constexpr AppModes() = default;   // none

    // A code that is no member gives `none`.
    static AppModes fromInt(qint64 code);
    static const QList<AppModes> &values();

    constexpr int value() const { return m_value; }
    constexpr bool operator==(const AppModes &) const = default;

private:
    friend class AppMode;   // reads stored codes unchecked
    constexpr explicit AppModes(int value) : m_value(value) {}
    int m_value = 0;
};

inline constexpr AppModes AppModes::none{0};
inline constexpr AppModes AppModes::conGroups{1};
inline constexpr AppModes AppModes::ticketsOnServer{2};
inline constexpr AppModes AppModes::mixedCargoShape{3};

inline size_t qHash(AppModes m, size_t seed = 0) noexcept { return ::qHash(m.value(), seed); }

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
