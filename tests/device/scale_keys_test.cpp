#include "indicator/scale_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace vm::test {
namespace {

// The keys typed to the demonstration scale, as the terminal hands them over
// (one key, a line, or parts of one): the weights they lead to, in order, and
// the lines refused.
TEST(ScaleKeys, stepsAndTypedNumbersSetTheWeightAndOtherLinesAreRefused)
{
    struct Case {
        const char *name;
        double start;
        std::vector<QByteArray> reads;
        std::vector<std::optional<double>> weights;   // none: a refused line
        double end;
    };
    const Case cases[] = {
        {"plus and minus step by 100", 24680, {"+", "+", "-"}, {24780, 24880, 24780}, 24780},
        {"never below zero", 50, {"-", "-"}, {0, 0}, 0},
        {"never above the indicator", 999950, {"+"}, {999999}, 999999},
        {"a number and Enter", 24680, {"12340\n"}, {12340}, 12340},
        {"a number typed key by key, CR LF", 24680, {"1", "23", "45", "\r", "\n"}, {12345}, 12345},
        {"decimals with a comma or a point", 0, {"12340,5\n", "0.5\n"}, {12340.5, 0.5}, 0.5},
        {"Enter alone sets nothing", 24680, {"\n", "\r\n", "  \n"}, {}, 24680},
        {"words and signs are refused", 24680, {"abc\n", "12 340\n", "1.2.3\n", "1e5\n"},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, 24680},
        {"more than the indicator shows is refused", 24680, {"1000000\n"}, {std::nullopt}, 24680},
        {"Backspace takes back what was typed", 0, {"125", "\x7f", "\b", "30\n"}, {130}, 130},
        {"steps inside a number act at once", 1000, {"30+00\n"}, {1100, 3000}, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScaleKeys keys(c.start);
        std::vector<std::optional<double>> seen;
        for (const QByteArray &read : c.reads) {
            for (const ScaleKeys::Change &change : keys.feed(read)) {
                seen.push_back(change.weight);
                EXPECT_EQ(change.weight.has_value(), change.refusedLine.isEmpty());
            }
        }
        EXPECT_EQ(seen, c.weights);
        EXPECT_EQ(keys.weight(), c.end);
    }
}

} // namespace
} // namespace vm::test
