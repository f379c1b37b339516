#pragma once

#include "domain/enums/global_doc_types.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// Document numbering of the weighing point: per kind, prefix and year a
// cursor (the next number to give) and the ranges the server reserved; the
// same pair for the one global sequence (box numbers). `id` is -1 for a value
// not yet stored.

struct DocnumCursorModel final {
    qint64 id = -1;
    qint64 doctype = 0;
    QString docpref;
    qint64 cur = 0;
    std::optional<qint64> year{};

    bool operator==(const DocnumCursorModel &) const = default;
};

struct DocnumReserveModel final {
    qint64 id = -1;
    qint64 doctype = 0;
    QString docpref;
    qint64 min = 0;   // first number of the range
    qint64 max = 0;   // last number of the range
    std::optional<qint64> year{};

    bool operator==(const DocnumReserveModel &) const = default;
};

struct GlobalDocnumCursorModel final {
    qint64 id = -1;
    GlobalDocTypes doctype{};
    qint64 cur = 0;

    bool operator==(const GlobalDocnumCursorModel &) const = default;
};

struct GlobalDocnumReserveModel final {
    qint64 id = -1;
    GlobalDocTypes doctype{};
    qint64 min = 0;
    qint64 max = 0;

    bool operator==(const GlobalDocnumReserveModel &) const = default;
};

} // namespace vm
