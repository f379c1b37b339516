#pragma once
// Shared by the model tests: readable failure output and a table of copyWith cases.

#include "utils/date_time.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

// Applies each case's patch to `base` and expects `base` changed by `edit`.
template <class Model>
struct CopyCase {
    const char *name;
    typename Model::Patch patch;
    std::function<void(Model &)> edit;
};

template <class Model>
void expectCopyCases(const Model &base, const std::vector<CopyCase<Model>> &cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Model expected = base;
        c.edit(expected);
        const Model copy = base.copyWith(c.patch);
        if constexpr (requires { copy.toJson(); }) {
            EXPECT_EQ(copy.toJson().dump(), expected.toJson().dump());
        }
        EXPECT_TRUE(copy == expected);
    }
}

// Golden text in, golden text out, and back to the same model.
template <class Model>
void expectGolden(const Model &model, const std::string &golden)
{
    EXPECT_EQ(model.toJson().dump(), golden);
    const Model back = Model::fromJson(Json::parse(golden));
    EXPECT_TRUE(back == model) << back.toJson().dump();
}

} // namespace vm::test
