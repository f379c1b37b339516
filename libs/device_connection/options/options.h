#pragma once

#include "utils/ubyte.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>

namespace vm {

// Kinds of advanced options; the position is the "t" of the JSON text.
enum class AdvancedOptionTypes { Byte = 0, Int = 1, String = 2, Blob = 3, Choice = 4 };

// One protocol-specific option: a kind and an optional value of that kind.
// JSON text {"t":N,"v":"..."}; see setFromString() for the value texts.
class AdvancedOption final {
public:
    // A new empty option of the kind.
    static AdvancedOption fromType(AdvancedOptionTypes type);
    // Throws FormatException for text that is not JSON, DeviceError(type) for a
    // member of the wrong JSON type and DeviceError(range) for an unknown "t".
    static AdvancedOption parse(const QString &text);

    AdvancedOptionTypes type() const { return m_type; }
    int t() const { return static_cast<int>(m_type); }
    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_value); }

    // byte: optional "x" + hex digits; int and choice: a decimal integer;
    // string: URL query-component text; blob: "x01xFF..." (a bad part throws
    // FormatException). Unreadable text leaves the value empty.
    void setFromString(const QString &valueText);
    QString toString() const;

    std::optional<UByte> byteValue() const;
    std::optional<qint64> intValue() const;
    std::optional<QString> stringValue() const;
    std::optional<QByteArray> blobValue() const;
    std::optional<int> choiceValue() const;
    void setByte(std::optional<UByte> v);
    void setInt(std::optional<qint64> v);
    void setString(std::optional<QString> v);
    void setBlob(std::optional<QByteArray> v);
    void setChoice(std::optional<int> v);
    void clear() { m_value = std::monostate{}; }

    bool operator==(const AdvancedOption &) const = default;

private:
    explicit AdvancedOption(AdvancedOptionTypes type) : m_type(type) {}
    using Value = std::variant<std::monostate, UByte, qint64, QString, QByteArray>;
    void require(AdvancedOptionTypes type) const;

    AdvancedOptionTypes m_type;
    Value m_value;
};

// What a protocol's advanced options are: parallel lists, absent for a
// protocol that has none. A choice option's captions are its choices.
struct AdvancedOptions {
    std::optional<QList<QStringList>> captions;
    std::optional<QList<AdvancedOptionTypes>> types;
    std::optional<QList<bool>> required;

    int count() const { return captions ? int(captions->size()) : 0; }
    bool operator==(const AdvancedOptions &) const = default;
};

// The options a protocol is driven with; stored as the JSON text of the
// weighing setting protocolOptions:
// {"adr":"0A","mainAdr":null,"responseTime":100,"readTimerTime":1000,"srcIndex":null,"advancedOptions":""}
struct Options {
    std::optional<UByte> adr;
    std::optional<UByte> mainAdr;
    std::chrono::microseconds responseTime = std::chrono::milliseconds(100);
    std::chrono::microseconds readTimerTime = std::chrono::milliseconds(1000);
    std::optional<int> srcIndex;
    std::optional<QList<AdvancedOption>> advancedOptions;

    // An empty text stands for these: read timer period 500 ms, not 1000 ms.
    static Options emptyTextDefaults();
    // Throws FormatException (not JSON, bad URL escape, bad blob) or
    // DeviceError(type/range) for members of the wrong type.
    static Options parse(const QString &text);
    QString toString() const;

    // Advanced option `index`, or null when the list is missing or shorter:
    // a protocol then reads the option as holding no value.
    const AdvancedOption *advancedAt(int index) const;
    // The chosen position of choice option `index`; none when it is empty or missing.
    std::optional<int> choiceAt(int index) const;

    bool operator==(const Options &) const = default;
};

// URL query-component form: A-Z a-z 0-9 - . _ ~ kept, space as "+", every
// other UTF-8 byte as %XX. Decoding throws FormatException on a bad escape.
QString encodeQueryComponent(const QString &text);
QString decodeQueryComponent(const QString &text);

} // namespace vm
