#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A cell of a store.
struct StoreplaceModel {
    qint64 id = 0;
    qint64 parentId = 0;   // the store
    qint64 num = 0;
    qint64 vol = -1;       // -1 when the server gives none
    std::optional<QString> description{};

    bool operator==(const StoreplaceModel &) const = default;
};

// A store operation.
struct StoreoperModel {
    qint64 id = 0;
    QString opername{};
    bool signExt = false;
    bool signInc = false;

    bool operator==(const StoreoperModel &) const = default;
};

// A technological operation (processing).
struct TechoperModel {
    qint64 id = 0;
    QString opername{};
    qint64 stoperId = -1;   // the store operation; -1 when none

    bool operator==(const TechoperModel &) const = default;
};

} // namespace vm
