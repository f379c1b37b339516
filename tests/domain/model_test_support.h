#pragma once
// Shared by the model tests: sample times, what a model offers, golden JSON checks.

#include "utils/date_time.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <string>

namespace vm::test {

// Local date-times of the samples.
inline DateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int us = 0)
{
    return DateTime::fromParts(y, mo, d, h, mi, s, ms, us);
}
inline DateTime in2024(int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int us = 0)
{
    return local(2024, mo, d, h, mi, s, ms, us);
}
inline DateTime august2024(int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return local(2024, 8, d, h, mi, s, ms);
}

// What a model offers: a JSON form, a copy argument for the site id.
template <class Model>
concept HasJson = requires(const Model &m) { m.toJson(); };
template <class Patch>
concept TakesZskId = requires { Patch{.zskId = qint64(5)}; };

// Golden text in, golden text out, and back to the same model.
template <class Model>
void expectGolden(const Model &model, const std::string &golden)
{
    EXPECT_EQ(jsonToStdText(model.toJson()), golden);
    const Model back = Model::fromJson(Json::parse(golden));
    EXPECT_TRUE(back == model) << back.toJson().dump();
}

} // namespace vm::test
