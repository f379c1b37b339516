// The server's reference rows as the collections' models: a value its column
// cannot hold refuses the row, naming the row and the column; nothing the
// server sends becomes a NaN weight, a wrapped id or an overflowing date.

#include "data/repository/collections/reference_rows_converter_impl.h"
#include "utils/json.h"

#include "fuzz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vm::test {
namespace {

// A box row of the server: id, site, number, type, weight, gross time, store,
// material, lot, agent, fund.
QVariantList boxRow(const QVariant &id, const QVariant &weight, const QVariant &bruttoDate)
{
    // The fixed cells hold ordinary integers, so when a row is refused the cause lies in the id,
    // the weight (index 4) or the date (index 5) that the test passed in.
    return {id, 3, 17, 1, weight, bruttoDate, 5, 701, 8, 803, 41};
}

QVariantList shiftRow(const QVariant &from, const QVariant &to) { return {1, 3, 1, from, to, 0}; }

// Good rows and rows damaged in another cell share this text date, so the date cannot be the
// reason for their refusal.
const QVariant kDate(QStringLiteral("2024-05-10T10:00:00"));

TEST(ReferenceRowsTest, cellsTheirColumnCannotHold_refuseTheRowNamingRowAndColumn)
{
    const ReferenceRowsConverterImpl converter;
    const QVariantList good = boxRow(1, 1500.5, kDate);
    // The undamaged row has to pass first, otherwise the refusals below would prove nothing.
    // ASSERT rather than EXPECT, because the next line indexes the result.
    ASSERT_EQ(converter.rowsToBoxes({good}).size(), 1);
    EXPECT_EQ(converter.rowsToBoxes({good})[0].weight, 1500.5);
    // The date cell may also be an integer, read as milliseconds since the epoch: 1715324400000 is
    // 07:00 UTC on 10 May 2024.
    EXPECT_EQ(converter.rowsToBoxes({boxRow(1, 1.0, qint64(1715324400000))})[0].bruttoDate,
              DateTime::fromMillisecondsSinceEpoch(1715324400000));

    struct Case {
        const char *name;
        QVariantList row;
        const char *column;
    };
    // The real 9223372036854775808.0 is 2^63, one more than the largest qint64. The largest qint64
    // itself rounds to that value as a double, so a plain "not greater than max" check on doubles
    // would let it through.
    const Case cases[] = {
        {"integer date past the range", boxRow(1, 1.0, std::numeric_limits<qint64>::max()), "brutto_date"},
        {"integer date before the range", boxRow(1, 1.0, std::numeric_limits<qint64>::min()), "brutto_date"},
        {"real date past the range", boxRow(1, 1.0, 1e300), "brutto_date"},
        {"NaN weight", boxRow(1, QStringLiteral("NaN"), kDate), "weight"},
        {"infinite weight", boxRow(1, QStringLiteral("inf"), kDate), "weight"},
        {"negative infinite weight", boxRow(1, QStringLiteral("-Infinity"), kDate), "weight"},
        {"NaN real weight", boxRow(1, std::nan(""), kDate), "weight"},
        {"huge real id", boxRow(1e300, 1.0, kDate), "id"},
        {"real id just past 64 bits", boxRow(9223372036854775808.0, 1.0, kDate), "id"},
        {"fractional id", boxRow(1.5, 1.0, kDate), "id"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The damaged row follows a good one, so the message must name row 1, counting from 0.
            // A converter that reported 0 regardless would fail here.
            converter.rowsToBoxes({good, c.row});
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &e) {
            const QString text = QString::fromUtf8(e.what());
            // The prefix includes the quote after the column name, so a longer column name that
            // merely starts the same way does not match.
            EXPECT_TRUE(text.startsWith(QString::fromUtf8("запись 1, \"") + QLatin1String(c.column) + QLatin1Char('"')))
                << e.what();
        }
    }

    ASSERT_EQ(converter.rowsToWorkShifts({shiftRow(QStringLiteral("8:00:00.0"), QStringLiteral("20:00:00.0"))}).size(), 1);
    // The row stands alone here, so its number is 0. "8:00" lacks the seconds, and "zz" comes with
    // a valid start so that the check reaches the second time column.
    for (const auto &[from, to, column] :
         {std::tuple{"8:00", "20:00:00.0", "timefrom"}, std::tuple{"8:00:00.0", "zz", "timeto"}}) {
        try {
            converter.rowsToWorkShifts({shiftRow(QString::fromLatin1(from), QString::fromLatin1(to))});
            ADD_FAILURE() << from << " " << to << " accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8("запись 0, \"")
                                                               + QLatin1String(column) + QLatin1Char('"')))
                << e.what();
        }
    }
}

// A record of the answer as the server client makes it a row: value i of
// member "_i"; numbers, texts and nulls only.
QList<QVariantList> rowsOf(const Json &answer)
{
    QList<QVariantList> rows;
    if (!answer.is_array())
        return rows;
    for (const Json &record : answer) {
        if (!record.is_object())
            continue;
        QVariantList row;
        for (auto it = record.begin(); it != record.end(); ++it) {
            bool ok = false;
            const int position = QString::fromStdString(it.key()).mid(1).toInt(&ok);
            // The bound keeps a damaged key such as "_2000000000" from growing the row to billions
            // of cells.
            if (!ok || position < 0 || position >= 64)
                continue;
            // Members need not come in position order, so the row grows to the highest position
            // seen. Skipped positions stay invalid QVariants, which is also how nulls, booleans
            // and nested values end up.
            if (row.size() <= position)
                row.resize(position + 1);
            const Json &v = it.value();
            // The parser stores a non-negative integer as unsigned, so 17 takes the double branch
            // below and becomes 17.0; only negative integers arrive as qint64.
            if (v.is_number_integer() && !v.is_number_unsigned())
                row[position] = v.get<qint64>();
            else if (v.is_number())
                row[position] = v.get<double>();
            else if (v.is_string())
                row[position] = QString::fromStdString(v.get<std::string>());
        }
        rows.append(row);
    }
    return rows;
}

TEST(ReferenceRowsTest, randomDamageToReferenceRows_endsInModelsOrARefusedRow)
{
    const QList<QByteArray> answers = {
        R"([{"_0": 1, "_1": 3, "_2": 17, "_3": 1, "_4": 1500.5, "_5": "2024-05-10T10:00:00", "_6": 5, "_7": 701,
            "_8": 8, "_9": 803, "_10": 41}])",
        R"([{"_0": 2, "_1": 3, "_2": 18, "_3": 1, "_4": "1500", "_5": 1715324400000, "_6": 5, "_7": 701,
            "_8": 8, "_9": 803, "_10": 41}])",
        R"([{"_0": 1, "_1": 3, "_2": 1, "_3": "8:00:00.0", "_4": "20:00:00.5", "_5": 1}])",
    };
    Mutator mutator(0x2EF5, answers, {"1e300", "-1e300", "9223372036854775807", "8:00", "24:00", "-01:00"});
    const ReferenceRowsConverterImpl converter;
    fuzzCases(mutator, 20000, [&](const QByteArray &bytes) {
        // With exceptions switched off by the last argument, bytes that are no JSON give a
        // discarded value, and the case ends at the next check.
        const Json answer = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (answer.is_discarded())
            return;
        const QList<QVariantList> rows = rowsOf(answer);
        // Each converter gets the same rows in its own try block, so a refusal by the first does
        // not skip the second. Only std::runtime_error counts as a refusal; another exception type
        // escapes the lambda.
        try {
            for (const BoxModel &box : converter.rowsToBoxes(rows)) {
                if (!std::isfinite(box.weight))
                    ADD_FAILURE() << "a weight that is no number: " << describeInput(bytes);
                (void)box.bruttoDate.toIso8601String();
            }
        } catch (const std::runtime_error &) {
        }
        try {
            (void)converter.rowsToWorkShifts(rows);
        } catch (const std::runtime_error &) {
        }
    });
}

} // namespace
} // namespace vm::test
