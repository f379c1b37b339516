#pragma once
// The weights the device tests read through every protocol.

#include <optional>

namespace vm::test {

enum class Line { pty, tcp };

struct WeighingCase {
    int id;
    double weight;
    std::optional<int> srcIndex;
    std::optional<int> choice0;   // CI-200A format, Nais rounding, mode 2 stability
};

// One weight per protocol, each in a form its frame can carry.
inline const WeighingCase kWeighingCases[] = {
    {1, 123.45, 0, {}},  {2, 12.345, {}, {}},  {3, 25340.0, 0, {}}, {4, 1500.5, {}, {}},   {5, 12.5, {}, {}},
    {6, 12.345, {}, {}}, {7, 1234.5, {}, {}},  {8, -250.5, {}, 2},  {9, 100.0, {}, {}},    {10, 1234.5, {}, {}},
};

} // namespace vm::test
