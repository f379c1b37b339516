#pragma once
// Shared by the model tests: readable failure output and a table of copyWith cases.

#include "utils/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vm::test {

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
    EXPECT_EQ(jsonToStdText(model.toJson()), golden);
    const Model back = Model::fromJson(Json::parse(golden));
    EXPECT_TRUE(back == model) << back.toJson().dump();
}

} // namespace vm::test
