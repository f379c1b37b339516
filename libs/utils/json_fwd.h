#pragma once
// The JSON value type for headers: a declaration only, so a header that names
// Json does not pull the JSON library into every file that includes it. The
// .cpp that builds, reads or destroys a Json includes "utils/json.h".

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <string>

namespace vm {

// Stored and sent JSON keeps the key order it was written in and tells 5 from 5.0.
using Json = nlohmann::ordered_json;

// Compact text, UTF-8 kept as is. Reals are written as the shared real-number
// text (realToText: 0.00001, 1000000000000000.0, 25340.0), not in the
// library's own form; a real that is not finite is written as null.
QString jsonToText(const Json &j);
std::string jsonToStdText(const Json &j);
// Throws nlohmann::json::parse_error on malformed text.
Json jsonFromText(const QString &text);

} // namespace vm
