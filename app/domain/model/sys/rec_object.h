#pragma once

#include "domain/enums/rec_types.h"

#include <utility>

namespace vm {

// One record of an incremental document list from the server: what to do
// with it and the converted model. `taken` is set by the document loader when
// it already stored the record out of turn, as the missing parent of another.
template <class T>
struct RecObject final {
    RecTypes recType;
    T object;
    bool taken = false;

    RecObject(RecTypes type, T value) : recType(type), object(std::move(value)) {}
};

} // namespace vm
