#pragma once

#include "ui/router/navigator.h"
#include "utils/date_time.h"
#include "utils/obs.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include <QString>

#include <optional>
#include <vector>

namespace vm {

// One line of a run: a byte line has its time and "0" (out) or "1" (in)
// followed by the bytes as logged; a message line has no time and "2"
// followed by the whole line.
struct WeightLogLine {
    std::optional<DateTime> time;
    QString content;
    bool operator==(const WeightLogLine &) const = default;
};

// One run of the byte log: from its start line to its end, by its place in the file.
struct WeightLogRun {
    int index = 0;
    DateTime start;
    std::vector<WeightLogLine> lines;
    QString text;   // the run as written, for copying
    int byteLines = 0;
};

// The weight log page: the runs of the scale's byte log, sortable, each
// opening to its lines. The file is read once the page is shown (start()),
// so the opening never waits for it; a missing or damaged file gives an
// empty table, and a line that cannot be read shows as a message line.
class WeightLogPageController final : public PageController {
public:
    explicit WeightLogPageController(QString logPath);

    // Reads the file now; start() does once the page is shown.
    void load();
    void start() override { load(); }
    // Sorts by column 1 (start), 2 (lines) or 3 (byte lines); the same column
    // again flips the direction, another starts descending.
    void onSortTap(int column);

    static std::vector<WeightLogLine> parseRun(const QString &text, int *byteLines = nullptr);

    Obs<int> sortColumn{1};
    Obs<bool> loaded{false};
    const std::vector<WeightLogRun> &runs() const { return m_runs; }
    const WeightLogRun *run(int index) const;
    vw::AppTableController &tableController() { return m_table; }
    // Told after the rows were set again (loading, sorting): each row's
    // `index` is its run's, for the view to open it to the run's lines.
    Obs<int> rowsRevision{0};

private:
    void sort();
    void refreshRows();

    QString m_path;
    std::vector<WeightLogRun> m_runs;
    vw::AppTableController m_table;
};

} // namespace vm
