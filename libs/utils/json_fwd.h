#pragma once
// The JSON value type for headers: a declaration only, so a header that names
// Json does not pull the JSON library into every file that includes it. The
// .cpp that builds, reads or destroys a Json includes "utils/json.h".

#include <nlohmann/json_fwd.hpp>

#include <QString>

namespace vm {

// Stored and sent JSON keeps the key order it was written in and tells 5 from 5.0.
using Json = nlohmann::ordered_json;

// Compact text, UTF-8 kept as is.
QString jsonToText(const Json &j);
// Throws nlohmann::json::parse_error on malformed text.
Json jsonFromText(const QString &text);

} // namespace vm
