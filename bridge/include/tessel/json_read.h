#pragma once

// Reading JSON text that may come from anywhere: a web answer, a settings file, a host's
// message. Header-only on purpose: every deliverable has this folder on its include path,
// and only code that already links jsoncpp includes it, so libTessel itself needs no jsoncpp.

#include <memory>
#include <string>

#include <json/json.h>

namespace bg {

/// Arrays and objects nested deeper than this are refused. No document of this system comes near it, and it is
/// far under the depth at which jsoncpp stops by throwing instead of returning false.
inline constexpr int kJsonDepthLimit = 256;

/// How lenient one read is.
struct JsonReadRules {
    /// "//" and "/* */" comments are skipped (hand-edited text).
    bool allowComments = true;
    /// Anything but white space after the value fails the read.
    bool failIfExtra = true;
};

/// Parses [begin, end) into `*out`. Never throws: text that is no JSON, nests deeper than
/// kJsonDepthLimit, or makes jsoncpp throw for any other reason gives false, a null `*out`
/// and the reason in `*error` (when given).
inline bool readJson(const char* begin, const char* end, Json::Value* out, std::string* error = nullptr,
                     const JsonReadRules& rules = JsonReadRules())
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = rules.allowComments;
    builder["collectComments"] = false;
    builder["failIfExtra"] = rules.failIfExtra;
    // jsoncpp counts the value being read along with the containers around it.
    builder["stackLimit"] = kJsonDepthLimit + 1;
    std::string reason;
    bool ok = false;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        ok = reader->parse(begin, end, out, &reason);
    } catch (const Json::Exception& e) {
        reason = e.what();
        ok = false;
    }
    if (!ok) {
        *out = Json::Value();
        if (error != nullptr)
            *error = reason.empty() ? std::string("unreadable JSON") : reason;
    }
    return ok;
}

/// readJson over a whole text.
inline bool readJson(const std::string& text, Json::Value* out, std::string* error = nullptr,
                     const JsonReadRules& rules = JsonReadRules())
{
    return readJson(text.data(), text.data() + text.size(), out, error, rules);
}

}  // namespace bg
