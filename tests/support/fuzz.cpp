/*
 * Damages valid inputs at random and runs a reader on the results. next() copies one stored input
 * and passes it through mutate() one to four times; fuzzCases() hands the result to the reader and
 * stops at the first failure, quoting the bytes through describeInput(). The draws come from one
 * generator that moves on with every draw, so a case depends on those before it: to see case 500
 * again, start from the seed and run the earlier cases too.
 */
#include "fuzz.h"

#include <algorithm>

namespace vm::test {

namespace {

// C strings end at their first NUL, so a zero byte appears here just as escaped text; a raw one
// can come from kInterestingBytes.
const QList<QByteArray> kGeneralTokens = {
    "NaN", "Infinity", "-Infinity", "1e999", "-1e999", "1e-999", "4.9e-324", "-0", "0.0",
    "9223372036854775807", "9223372036854775808", "-9223372036854775809", "18446744073709551616",
    "99999999999999999999999999", "2147483648", "-2147483649", "294248", "-271822",
    "null", "true", "\"\"", "\\u0000", "\\uD800", "%", "%zz", "%00", "\xC3\x28", "\xF0\x9F\x98\x80", "\xFF\xFE",
    "\r\n", ": ", "- ", "[", "{", "]", "}", "&a *a", "!!binary", "'", "\"",
};

const char kInterestingBytes[] = {'\0', '\xFF', '\x7F', '\x80', '0', '9', '-', '+', '.', ',', 'e', 'E', 'x', '"',
                                  '\'', '[', ']', '{', '}', ':', '\\', '\r', '\n', ' ', '\t', '=', '%', '#', '&', '*'};

} // namespace

Mutator::Mutator(std::uint64_t seed, QList<QByteArray> inputs, QList<QByteArray> tokens)
    : m_rng(seed), m_inputs(std::move(inputs)), m_tokens(std::move(tokens))
{
    m_tokens += kGeneralTokens;
    // below(0) gives 0, which is no valid index into an empty list, so both lists need at least
    // one entry; the general tokens see to the other.
    if (m_inputs.isEmpty())
        m_inputs.append(QByteArray());
}

QByteArray Mutator::next()
{
    QByteArray bytes = m_inputs[qsizetype(below(quint64(m_inputs.size())))];
    const int changes = 1 + int(below(4));
    for (int i = 0; i < changes; ++i)
        mutate(bytes);
    return bytes;
}

void Mutator::mutate(QByteArray &bytes)
{
    // Both ends count: position(size) may be the very end, a place to insert or cut, while
    // position(size - 1) is an existing byte. An empty array has no such byte, hence the isEmpty()
    // checks.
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
            bytes[position(bytes.size() - 1)] = kInterestingBytes[below(sizeof kInterestingBytes)];
        break;
    case 3: {   // a token, inserted or in place of a few bytes
        const QByteArray &token = m_tokens[qsizetype(below(quint64(m_tokens.size())))];
        const qsizetype at = position(bytes.size());
        // Zero to three bytes give way to the token, but no more than remain: with 10 bytes and at
        // = 9, one at most.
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
        // The copies go in ahead of the original piece, so a single "[" becomes 2 to 65 in a row.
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
        const char c = kInterestingBytes[below(sizeof kInterestingBytes)];
        // One draw in 50 gives 1000 to 20999 bytes, the others 1 to 100, so long cases stay rare.
        const qsizetype count = below(50) == 0 ? qsizetype(1000 + below(20000)) : qsizetype(1 + below(100));
        bytes.insert(position(bytes.size()), QByteArray(count, c));
        break;
    }
    }
}

std::string describeInput(const QByteArray &input)
{
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < std::min<qsizetype>(input.size(), 300); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        // The backslash is escaped as well, as \x5C, so that a \x in the output is always an
        // escape.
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

void fuzzCases(Mutator &mutator, int count, const std::function<void(const QByteArray &)> &read, qint64 caseLimitMs)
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
        // Compared after read has returned; a case that takes exactly the limit passes.
        // ADD_FAILURE only records the failure, so the return is what ends the run.
        if (took > caseLimitMs) {
            ADD_FAILURE() << "case " << i << " took " << took << " ms\n  input: " << describeInput(input);
            return;
        }
    }
}

} // namespace vm::test
