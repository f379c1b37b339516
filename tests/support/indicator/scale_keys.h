#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace vm::test {

// What a person types to the demonstration's simulated scale in the terminal:
// "+" and "-" step the weight at once, a number ended by Enter sets it ("."
// or "," before the decimals; Backspace takes back the last character typed).
// The weight never goes below zero nor above
// what an indicator shows; a line that is no such number changes nothing and
// is reported.
class ScaleKeys final {
public:
    static constexpr double kStep = 100.0;
    static constexpr double kMaxWeight = 999999.0;

    struct Change {
        std::optional<double> weight;   // the new weight, or none: the line was refused
        QString refusedLine;
    };

    explicit ScaleKeys(double weight) : m_weight(weight) {}

    // The bytes as read (a key, a line, several lines or a part of one); the
    // changes they made, in order.
    std::vector<Change> feed(const QByteArray &bytes);
    double weight() const { return m_weight; }

private:
    double m_weight;
    QByteArray m_line;
};

} // namespace vm::test
