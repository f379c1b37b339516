#pragma once
// The shipment journal page benchmark runs each measurement in a process of
// its own (this program started again), so that each has its own peak memory.

#include <optional>

namespace vm::test {

// In a process started as a measurement: does it and returns the exit code;
// otherwise nothing. "--journal-page-measure page|read <file>" measures the
// page or the read over a file that "--journal-page-measure seed <file> <N>"
// made with N shipments (for a profiler: perf or callgrind on one of them;
// "open" measures the page up to its first paint only).
std::optional<int> runJournalPageMeasurement(int argc, char **argv);

// One line per size measured, printed last: "journal page <N>: plain read <a>
// ms, page shown <b> ms, ratio <b/a>, resize <c> ms, scroll step <d> ms,
// filter step <e> ms, peak RSS <f> MB (<f/read's> of the read)".
void printJournalPageLines();

} // namespace vm::test
