#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace vm {

// Stored and sent JSON keeps the key order it was written in and tells 5 from 5.0.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString &s) { return s.toStdString(); }
inline QString fromStd(const std::string &s) { return QString::fromStdString(s); }

// Compact text, UTF-8 kept as is. Reals are written as the shared real-number
// text (realToText: 0.00001, 1000000000000000.0, 25340.0), not in the
// library's own form; a real that is not finite is written as null.
QString jsonToText(const Json &j);
std::string jsonToStdText(const Json &j);
// Throws nlohmann::json::parse_error on malformed text.
inline Json jsonFromText(const QString &text) { return Json::parse(text.toStdString()); }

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
