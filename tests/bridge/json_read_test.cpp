// Reading JSON from anywhere: every text gives a value or a reported failure, never a throw.
#include <string>

#include <gtest/gtest.h>

#include "tessel/json_read.h"

namespace {

// Wraps inner in depth copies of open and close, for example nested(2, "[", "]") gives "[[1]]".
std::string nested(int depth, const char* open, const char* close, const char* inner = "1")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(JsonRead, DeepNestingIsAFailedReadNotAThrow)
{
    // Exactly kJsonDepthLimit levels read successfully, and one level more fails.
    const struct {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"arrays at the limit", nested(bg::kJsonDepthLimit, "[", "]"), true},
        {"arrays one past the limit", nested(bg::kJsonDepthLimit + 1, "[", "]"), false},
        {"arrays 5000 deep", nested(5000, "[", "]"), false},
        {"objects 5000 deep", nested(5000, "{\"a\":", "}"), false},
        {"unclosed arrays 5000 deep", std::string(5000, '['), false},
        {"deep inside a member", "{\"result\": " + nested(5000, "[", "]") + "}", false},
    };
    for (const auto& c : cases) {
        // Starting at 7 shows that a failed read resets the value to null.
        Json::Value value(7);
        std::string error;
        EXPECT_EQ(bg::readJson(c.text, &value, &error), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_TRUE(value.isNull()) << c.name;
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

TEST(JsonRead, RulesForCommentsAndTrailingText)
{
    const std::string commented = "// note\n{\"a\": 1 /* one */}";
    const std::string trailing = "{\"a\": 1} more";
    Json::Value value;
    EXPECT_TRUE(bg::readJson(commented, &value));
    EXPECT_EQ(value["a"].asInt(), 1);
    // The default rules accept comments and reject trailing text; rules {false, true} reject the
    // commented text and rules {true, false} accept the trailing text.
    EXPECT_FALSE(bg::readJson(commented, &value, nullptr, bg::JsonReadRules{false, true}));
    EXPECT_FALSE(bg::readJson(trailing, &value));
    EXPECT_TRUE(bg::readJson(trailing, &value, nullptr, bg::JsonReadRules{true, false}));
    // Empty text, an unclosed object, a truncated literal, a missing colon and a lone surrogate
    // escape must all fail.
    for (const char* broken : {"", "{", "nul", "{\"a\" 1}", "\"\\ud800\""})
        EXPECT_FALSE(bg::readJson(broken, &value)) << broken;
}

}  // namespace
