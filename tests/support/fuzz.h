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

} // namespace vm::test
