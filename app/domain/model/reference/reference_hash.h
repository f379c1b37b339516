#pragma once

#include "utils/date_time.h"

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <optional>

// Hash helpers for the reference models whose equality looks at only some of
// their fields; the hash must take exactly those fields.
namespace vm::refhash {

inline size_t one(const QString &v) { return ::qHash(v); }
inline size_t one(qint64 v) { return ::qHash(v); }
inline size_t one(bool v) { return ::qHash(v); }
inline size_t one(const DateTime &v) { return ::qHash(v.microsecondsSinceEpoch()) ^ ::qHash(v.isUtc()); }

// An empty value hashes apart from any present one that hashes to zero.
template <typename T>
size_t one(const std::optional<T> &v)
{
    return v ? one(*v) : size_t(0x9e3779b9u);
}

template <typename... Ts>
size_t combine(size_t seed, const Ts &...values)
{
    ((seed ^= one(values) + 0x9e3779b9u + (seed << 6) + (seed >> 2)), ...);
    return seed;
}

} // namespace vm::refhash
