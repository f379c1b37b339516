/*
 * Turns typed bytes into weight changes. Unfinished text stays in m_line between calls, so a
 * number may arrive in pieces, while "+" and "-" act at once and leave that text alone.
 */
#include "indicator/scale_keys.h"

#include <algorithm>

namespace vm::test {

std::vector<ScaleKeys::Change> ScaleKeys::feed(const QByteArray &bytes)
{
    std::vector<Change> changes;
    for (const char c : bytes) {
        if (c == '+' || c == '-') {
            // A step that hits a limit is still reported: "-" at 50 gives 0.
            m_weight = std::clamp(m_weight + (c == '+' ? kStep : -kStep), 0.0, kMaxWeight);
            changes.push_back({m_weight, {}});
            continue;
        }
        if (c == '\b' || c == '\x7f') {
            m_line.chop(1);
            continue;
        }
        if (c != '\n' && c != '\r') {
            m_line.append(c);
            continue;
        }
        // An empty line (the LF of a CR LF, or Enter alone) sets nothing.
        const QByteArray line = m_line.trimmed();
        m_line.clear();
        if (line.isEmpty())
            continue;
        QByteArray number = line;
        number.replace(',', '.');
        const bool digitsOnly = std::all_of(number.cbegin(), number.cend(), [](char d) {
            return (d >= '0' && d <= '9') || d == '.';
        });
        bool ok = false;
        const double value = digitsOnly ? number.toDouble(&ok) : 0.0;
        if (!ok || value > kMaxWeight) {
            changes.push_back({std::nullopt, QString::fromUtf8(line)});
            continue;
        }
        m_weight = value;
        changes.push_back({m_weight, {}});
    }
    return changes;
}

} // namespace vm::test
