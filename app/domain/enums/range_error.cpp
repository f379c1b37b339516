/*
 * Puts the rejected number first in the text, so code 9 gives "9 не входит в список элементов".
 */
#include "domain/enums/range_error.h"

namespace vm {

RangeError::RangeError(qint64 value)
    : std::runtime_error(std::to_string(value) + " не входит в список элементов")
{
}

} // namespace vm
