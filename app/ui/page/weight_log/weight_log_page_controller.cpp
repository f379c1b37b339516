/*
 * Turns the byte log into sortable table rows. load() fetches the sessions, parses each one's text
 * into lines and gives each run its index before sort() reorders m_runs. refreshRows() then builds
 * the table from that order, so it has to follow each sort. The index, not the position in m_runs,
 * links a table row back to its run through run().
 */
#include "ui/page/weight_log/weight_log_page_controller.h"

#include "utils/byte_logger.h"
#include "utils/date_format.h"

#include <QRegularExpression>

namespace vm {

namespace {

// Both markers are 8 characters long, the in marker by its extra space. parseRun() relies on this
// when it adds 8 to skip either of them.
const QString kOut = QStringLiteral(" - out -");
const QString kIn = QStringLiteral(" -  in -");
// A marker counts when it starts at index 0 to 26. The same text further along a line is part of a
// message and does not make it a byte line.
constexpr int kMarkerLimit = 27;

// " 3 - x02x05" or "1024 - x.." after a marker: the bytes, whatever the count's width.
QString bytesAfterMarker(const QString &line, qsizetype markerEnd)
{
    // Static, so the pattern is compiled once and not for each line. For " 3 - x02x05" it takes
    // the first 5 characters and leaves "x02x05"; without a match a fixed 6 characters are
    // dropped.
    static const QRegularExpression count(QStringLiteral("^\\s*\\d+ - "));
    const QString rest = line.mid(markerEnd);
    const QRegularExpressionMatch m = count.match(rest);
    return m.hasMatch() ? rest.mid(m.capturedLength()) : rest.mid(6);
}

} // namespace

WeightLogPageController::WeightLogPageController(QString logPath) : m_path(std::move(logPath)) {}

std::vector<WeightLogLine> WeightLogPageController::parseRun(const QString &text, int *byteLines)
{
    std::vector<WeightLogLine> lines;
    int bytes = 0;
    // Trimming first keeps the final line break from adding an empty row, which would show as a
    // message. Empty text still splits into one empty string, which the removal below takes away,
    // so it gives no lines.
    QStringList rows = text.trimmed().split(QStringLiteral("\r\n"));
    if (!rows.isEmpty())
        rows.removeFirst();   // the run's "start - " line
    for (const QString &line : rows) {
        const qsizetype out = line.indexOf(kOut);
        const qsizetype in = line.indexOf(kIn);
        const bool outCounts = out >= 0 && out < kMarkerLimit;
        const bool inCounts = in >= 0 && in < kMarkerLimit;
        if (!outCounts && !inCounts) {
            lines.push_back({std::nullopt, QStringLiteral("2") + line});
            continue;
        }
        const qsizetype marker = out >= 0 ? out : in;
        const std::optional<DateTime> time = DateTime::parse(line.left(marker));
        if (!time) {
            // A line torn by a crash reads as a message, not as the end of the log.
            lines.push_back({std::nullopt, QStringLiteral("2") + line});
            continue;
        }
        // For a time followed by " - out - 3 - x02x05" the content becomes "0x02x05": the
        // direction digit, then the bytes without their count.
        lines.push_back({*time, (out >= 0 ? QStringLiteral("0") : QStringLiteral("1")) + bytesAfterMarker(line, marker + 8)});
        ++bytes;
    }
    if (byteLines)
        *byteLines = bytes;
    return lines;
}

void WeightLogPageController::load()
{
    m_runs.clear();
    const QList<ByteLogSession> sessions = ByteLogger::getFullLog(m_path);
    int index = 0;
    for (const ByteLogSession &session : sessions) {
        WeightLogRun run;
        // Numbered in file order, and runs without lines take a number too, so the indexes seen in
        // the table can have gaps.
        run.index = index++;
        run.start = session.start;
        run.text = session.text;
        run.lines = parseRun(session.text, &run.byteLines);
        m_runs.push_back(std::move(run));
    }
    sort();
    // Rows, even none, end the waiting: the page never spins for ever.
    refreshRows();
    // Set last, so whoever reacts to it finds the runs sorted and the rows in place.
    loaded.set(true);
}

// Searches by index because sorting moves the runs about. The pointer holds until the next load()
// or sort; an unknown index gives null.
const WeightLogRun *WeightLogPageController::run(int index) const
{
    for (const WeightLogRun &r : m_runs) {
        if (r.index == index)
            return &r;
    }
    return nullptr;
}

void WeightLogPageController::sort()
{
    // The sign is the direction and the absolute value the column: 2 puts the runs with the most
    // lines first, -2 those with the fewest.
    const int s = sortColumn.value();
    const auto key = [s](const WeightLogRun &r) -> qint64 {
        switch (std::abs(s)) {
        case 2: return qint64(r.lines.size());
        case 3: return r.byteLines;
        default: return r.start.microsecondsSinceEpoch();
        }
    };
    // Stable, so runs with equal keys keep the order they had before this sort, which may come
    // from an earlier column.
    std::stable_sort(m_runs.begin(), m_runs.end(), [&](const WeightLogRun &a, const WeightLogRun &b) {
        return s > 0 ? key(a) > key(b) : key(a) < key(b);
    });
}

void WeightLogPageController::onSortTap(int column)
{
    const int n = std::abs(column);
    // From 1, a tap on column 1 gives -1, the next gives 1 again, and a tap on column 2 gives 2.
    sortColumn.set(sortColumn.value() == n ? -n : n);
    sort();
    refreshRows();
}

void WeightLogPageController::refreshRows()
{
    std::vector<vw::TableRow> rows;
    for (const WeightLogRun &run : m_runs) {
        // A run with nothing after its start line gets no row, though it stays in runs() and run()
        // still finds it.
        if (run.lines.empty())
            continue;
        // The cells stand in the order of the column numbers used by sort(): start, lines, byte
        // lines.
        vw::TableRow row{.elements = {vw::TableCell{run.start, kDateTimeFormatter.format(run.start)},
                                      vw::TableCell{qint64(run.lines.size()), std::nullopt},
                                      vw::TableCell{qint64(run.byteLines), std::nullopt}}};
        row.crossAxisAlignment = Qt::AlignJustify;
        row.index = run.index;
        rows.push_back(std::move(row));
    }
    m_table.setRows(std::move(rows), true);
    // Raised after setRows(), so a listener that looks at the table sees the new rows.
    rowsRevision.set(rowsRevision.value() + 1);
}

} // namespace vm
