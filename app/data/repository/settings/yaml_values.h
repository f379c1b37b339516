#pragma once

#include <yaml-cpp/yaml.h>

#include <QString>

#include <map>
#include <optional>

namespace vm::yaml {

// Parses YAML text; throws YAML::Exception on a syntax error. Empty text
// gives a null node.
YAML::Node parse(const QString &text);

// Typed views of a scalar by the YAML core schema: a quoted or block scalar
// is always a text; a plain one is null, a boolean, an integer, a real or,
// failing all of those, a text.
bool isNull(const YAML::Node &node);
std::optional<QString> text(const YAML::Node &node);
std::optional<qint64> integer(const YAML::Node &node);
std::optional<bool> boolean(const YAML::Node &node);

// The entries of a mapping whose keys are plain integers; other entries are
// left out. A node that is not a mapping gives nothing.
std::map<qint64, YAML::Node> intKeyed(const YAML::Node &node);

} // namespace vm::yaml
