/*
 * A plain value record of one agent, compared over all its fields; the optional ones keep "no
 * value" apart from an empty text.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// An agent (counterparty).
struct AgnlistModel {
    qint64 id = 0;
    QString agnName{};
    QString agnFullname{};
    std::optional<QString> address{};
    std::optional<QString> inn{};
    std::optional<QString> kpp{};
    QString ogrn{};
    std::optional<QString> okpo{};
    bool signCarrier = false;
    std::optional<QString> phone{};
    qint64 orgid = 0;
    std::optional<qint64> deptId{};

    bool operator==(const AgnlistModel &) const = default;
};

} // namespace vm
