#pragma once
// The shipment journal page benchmark runs each measurement in a process of
// its own (this program started again), so that each has its own peak memory.

#include <optional>

namespace vm::test {

// In a process started as a measurement: does it and returns the exit code;
// otherwise nothing.
std::optional<int> runJournalPageMeasurement(int argc, char **argv);

// One line per size measured, printed last: "journal page <N>: plain read <a>
// ms, page shown <b> ms, ratio <b/a>, resize <c> ms, peak RSS <d> MB".
void printJournalPageLines();

} // namespace vm::test
