#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A document kind of the server's accounting with its numbering. The name is
// shared with the base of the document models, so this one lives in its own
// namespace: vm::collections::DocModel.
namespace vm::collections {

struct DocModel {
    qint64 id = 0;
    qint64 doctype = 0;
    QString docpref{};
    qint64 nextNum = 0;
    std::optional<qint64> reservedNum{};
    QString mainTable{};
    // The numbering store finds a kind by this name.
    QString unitName{};
    qint64 unitId = 0;
    // Numbers restart every calendar year.
    bool signYearly = false;

    // What the numbering store uses when no kind has the asked name.
    static DocModel empty() { return DocModel{.reservedNum = 0}; }

    bool operator==(const DocModel &) const = default;
};

} // namespace vm::collections
