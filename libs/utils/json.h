#pragma once
// The whole JSON library, for .cpp files only (headers include "utils/json_fwd.h").

#include "utils/json_fwd.h"

#include <nlohmann/json.hpp>

#include <QString>

namespace vm {

inline std::string toStd(const QString &s) { return s.toStdString(); }
inline QString fromStd(const std::string &s) { return QString::fromStdString(s); }

} // namespace vm

// Lets QString travel in and out of Json values directly.
namespace nlohmann {
template <>
struct adl_serializer<QString> {
    static void to_json(ordered_json &j, const QString &s) { j = s.toStdString(); }
    static void from_json(const ordered_json &j, QString &s) { s = QString::fromStdString(j.get<std::string>()); }
    static void to_json(json &j, const QString &s) { j = s.toStdString(); }
    static void from_json(const json &j, QString &s) { s = QString::fromStdString(j.get<std::string>()); }
};
} // namespace nlohmann
