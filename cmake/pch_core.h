#pragma once
// Precompiled once for every layer and library (and, with gtest, for the
// tests): the std and QtCore headers almost every file uses, and the heavy
// headers that stay out of our own headers (the JSON library, coroutine tasks).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
