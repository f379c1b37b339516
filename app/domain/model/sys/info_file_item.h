#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace vm {

// One topic of the help tree.
struct InfoFileItem final {
    QString title;
    QString path;   // the topic's help file
    std::optional<QList<InfoFileItem>> children;

    // Reads {"title", "path", optional "children": list of the same}. Throws
    // std::invalid_argument naming what is missing.
    static InfoFileItem fromMap(const QVariantMap &map);

    bool operator==(const InfoFileItem &) const = default;
};

} // namespace vm
