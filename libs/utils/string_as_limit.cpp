#include "utils/string_as_limit.h"

namespace vm {

std::optional<QString> stringAsLimit(const std::optional<QString> &text)
{
    if (!text || text->size() <= kStringLimit)
        return text;
    // Half a pair would turn into a replacement character in the UTF-8 column.
    const bool splitsPair = text->at(kStringLimit - 1).isHighSurrogate();
    return text->left(splitsPair ? kStringLimit - 1 : kStringLimit);
}

} // namespace vm
