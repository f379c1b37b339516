#pragma once
// Random damage to valid inputs, for the tests that feed the readers of
// outside input (indicator frames, options texts, RFID answers, settings
// files, date and number texts). Seeded: the same seed gives the same cases,
// so a failure found once is found again, and the case is printed.
//
//   Mutator m(seed, {validInput1, validInput2});
//   fuzzCases(m, 100000, [&](const QByteArray &input) {
//       try { reader(input); } catch (const DocumentedFailure &) {}
//   });
//
// fuzzCases fails the test with the input when a case throws something the
// reader does not document, or takes longer than the time given to one case.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <random>
#include <string>

namespace vm::test {

class Mutator final {
public:
    // `tokens` are inserted whole now and then (numbers at their limits,
    // words a reader knows); a set of general ones is always added.
    Mutator(std::uint64_t seed, QList<QByteArray> inputs, QList<QByteArray> tokens = {});

    // One of the inputs with one to four random changes.
    QByteArray next();
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : m_rng() % n; }

private:
    void mutate(QByteArray &bytes);

    std::mt19937_64 m_rng;
    QList<QByteArray> m_inputs;
    QList<QByteArray> m_tokens;
};

// The input as text for a failure message: printable ASCII kept, the rest
// as \xNN, cut after 300 bytes.
std::string describeInput(const QByteArray &input);

// Runs `read` on `count` cases from `mutator`.
// `read` catches the failures its reader documents; anything else that
// escapes fails the test with the case, as does a case slower than `caseLimitMs`.
void fuzzCases(Mutator &mutator, int count, const std::function<void(const QByteArray &)> &read,
               qint64 caseLimitMs = 1000);

// ---- implementation ----

namespace fuzz_detail {

inline const QList<QByteArray> kGeneralTokens = {
    "NaN", "Infinity", "-Infinity", "1e999", "-1e999", "1e-999", "4.9e-324", "-0", "0.0",
    "9223372036854775807", "9223372036854775808", "-9223372036854775809", "18446744073709551616",
    "99999999999999999999999999", "2147483648", "-2147483649", "294248", "-271822",
    "null", "true", "\"\"", "\\u0000", "\\uD800", "%", "%zz", "%00", "\xC3\x28", "\xF0\x9F\x98\x80", "\xFF\xFE",
    "\r\n", ": ", "- ", "[", "{", "]", "}", "&a *a", "!!binary", "'", "\"",
};

inline constexpr char kInterestingBytes[] = {'\0', '\xFF', '\x7F', '\x80', '0',  '9',  '-', '+', '.', ',',
                                             'e',  'E',    'x',    '"',    '\'', '[',  ']', '{', '}', ':',
                                             '\\', '\r',   '\n',   ' ',    '\t', '=',  '%', '#', '&', '*'};

inline char interestingByte(Mutator &m) { return kInterestingBytes[m.below(sizeof kInterestingBytes)]; }

} // namespace fuzz_detail

inline Mutator::Mutator(std::uint64_t seed, QList<QByteArray> inputs, QList<QByteArray> tokens)
    : m_rng(seed), m_inputs(std::move(inputs)), m_tokens(std::move(tokens))
{
    m_tokens += fuzz_detail::kGeneralTokens;
    if (m_inputs.isEmpty())
        m_inputs.append(QByteArray());
}

inline QByteArray Mutator::next()
{
    QByteArray bytes = m_inputs[qsizetype(below(quint64(m_inputs.size())))];
    const int changes = 1 + int(below(4));
    for (int i = 0; i < changes; ++i)
        mutate(bytes);
    return bytes;
}

inline void Mutator::mutate(QByteArray &bytes)
{
    const auto position = [&](qsizetype size) { return qsizetype(below(quint64(size) + 1)); };
    switch (below(10)) {
    case 0:   // flip a bit
        if (!bytes.isEmpty())
            bytes[position(bytes.size() - 1)] ^= char(1 << below(8));
        break;
    case 1:   // any byte
        if (!bytes.isEmpty())
            bytes[position(bytes.size() - 1)] = char(below(256));
        break;
    case 2:   // a byte readers care about
        if (!bytes.isEmpty())
            bytes[position(bytes.size() - 1)] = fuzz_detail::interestingByte(*this);
        break;
    case 3: {   // a token, inserted or in place of a few bytes
        const QByteArray &token = m_tokens[qsizetype(below(quint64(m_tokens.size())))];
        const qsizetype at = position(bytes.size());
        bytes.replace(at, std::min<qsizetype>(qsizetype(below(4)), bytes.size() - at), token);
        break;
    }
    case 4: {   // drop a range
        const qsizetype at = position(bytes.size());
        bytes.remove(at, qsizetype(below(quint64(bytes.size() - at) + 1)));
        break;
    }
    case 5: {   // repeat a range, which also nests brackets
        if (bytes.isEmpty())
            break;
        const qsizetype at = position(bytes.size() - 1);
        const qsizetype length = 1 + qsizetype(below(std::min<quint64>(16, quint64(bytes.size() - at))));
        const QByteArray piece = bytes.mid(at, length);
        bytes.insert(at, piece.repeated(qsizetype(1 + below(64))));
        break;
    }
    case 6: {   // random bytes
        QByteArray noise(qsizetype(1 + below(16)), '\0');
        for (char &c : noise)
            c = char(below(256));
        bytes.insert(position(bytes.size()), noise);
        break;
    }
    case 7:   // cut short
        bytes.truncate(position(bytes.size()));
        break;
    case 8: {   // the tail of another input
        const QByteArray &other = m_inputs[qsizetype(below(quint64(m_inputs.size())))];
        bytes = bytes.left(position(bytes.size())) + other.mid(position(other.size()));
        break;
    }
    case 9: {   // one byte many times: long numbers, deep nesting
        const char c = fuzz_detail::interestingByte(*this);
        const qsizetype count = below(50) == 0 ? qsizetype(1000 + below(20000)) : qsizetype(1 + below(100));
        bytes.insert(position(bytes.size()), QByteArray(count, c));
        break;
    }
    }
}

inline std::string describeInput(const QByteArray &input)
{
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < std::min<qsizetype>(input.size(), 300); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    if (input.size() > 300)
        out += "... (" + std::to_string(input.size()) + " bytes)";
    return out;
}

inline void fuzzCases(Mutator &mutator, int count, const std::function<void(const QByteArray &)> &read,
                      qint64 caseLimitMs)
{
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        const QByteArray input = mutator.next();
        clock.start();
        try {
            read(input);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "case " << i << " threw " << e.what() << "\n  input: " << describeInput(input);
            return;
        } catch (...) {
            ADD_FAILURE() << "case " << i << " threw something that is no std::exception\n  input: "
                          << describeInput(input);
            return;
        }
        const qint64 took = clock.elapsed();
        if (took > caseLimitMs) {
            ADD_FAILURE() << "case " << i << " took " << took << " ms\n  input: " << describeInput(input);
            return;
        }
    }
}

} // namespace vm::test
