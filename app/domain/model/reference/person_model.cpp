/*
 * Checks an entered PIN by turning the number into decimal text and comparing that with the stored
 * text.
 */
#include "domain/model/reference/person_model.h"

namespace vm {

bool PersonModel::comparePin(qint64 enteredPin) const
{
    // The presence test must come first: it keeps an empty PIN from being dereferenced and makes
    // it match nothing.
    return pin.has_value() && *pin == QString::number(enteredPin);
}

} // namespace vm
