#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace vm {

// Status of a document. Stored and sent as its code; in JSON the decimal text.
class DocStatuses final {
public:
    static const DocStatuses draft;         // 0
    static const DocStatuses inWork;        // 1
    static const DocStatuses laboratory;    // 2
    static const DocStatuses closed;        // 3
    static const DocStatuses receivingVSD;  // 4

    constexpr DocStatuses() = default;   // draft

    // Any code that is no status reads as draft: stored rows never fail on it.
    static DocStatuses fromIndex(qint64 code);
    // In the order offered to users: 0, 1, 3, 4, 2 (laboratory last).
    static const QList<DocStatuses> &values();

    constexpr int value() const { return m_value; }
    // Key of the label in the translation tables, "browserPage_st_<code>".
    QString labelKey() const;

    constexpr bool operator==(const DocStatuses &) const = default;

private:
    constexpr explicit DocStatuses(int value) : m_value(value) {}
    int m_value = 0;
};

inline constexpr DocStatuses DocStatuses::draft{0};
inline constexpr DocStatuses DocStatuses::inWork{1};
inline constexpr DocStatuses DocStatuses::laboratory{2};
inline constexpr DocStatuses DocStatuses::closed{3};
inline constexpr DocStatuses DocStatuses::receivingVSD{4};

inline size_t qHash(DocStatuses s, size_t seed = 0) noexcept { return ::qHash(s.value(), seed); }

} // namespace vm
