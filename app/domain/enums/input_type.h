#pragma once

#include "domain/enums/coded_enum.h"

#include <QString>

#include <optional>

namespace vm {

// How a document value (weight, vehicle, trailer, driver) was obtained:
// automatic when it came unchanged from the scale or the RFID reader.
#define VM_INPUT_TYPES(X, E) X(E, manual, 0) X(E, automatic, 1)

class InputType final : public CodedEnum<InputType> {
public:
    VM_INPUT_TYPES(VM_CODED_ENUM_MEMBER, InputType)

    constexpr InputType() = default;   // manual

    // Empty stays empty; a code that is no member reads as manual.
    static std::optional<InputType> fromIndex(std::optional<qint64> code);
    static const QList<InputType> &values();

    // "manual", "automatic"
    QString code() const;

private:
    VM_CODED_ENUM_CONSTRUCTORS(InputType)
};

VM_INPUT_TYPES(VM_CODED_ENUM_DEFINE, InputType)

} // namespace vm
