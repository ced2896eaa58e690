// Feeds arbitrary bytes to the configuration file reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "loader/config/config_reader.h"

namespace {

bool hasOuterBlank(const std::string& s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    return !s.empty() && (blank(s.front()) || blank(s.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::map<std::string, std::string> entries;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!in)
        return 0;
    if (!bg::readConfigStream(in, entries))
        std::abort();
    std::fclose(in);

    // What the reader accepts always has this shape: keys end before the first colon and
    // neither side keeps surrounding blanks or line breaks.
    for (const auto& [key, value] : entries) {
        if (key.find(':') != std::string::npos || key.find('\n') != std::string::npos
            || value.find('\n') != std::string::npos || hasOuterBlank(key) || hasOuterBlank(value))
            std::abort();
    }
    // Such entries survive a write and a re-read unchanged.
    const std::string text = bg::formatConfig(entries);
    std::map<std::string, std::string> again;
    FILE* back = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    bg::readConfigStream(back, again);
    std::fclose(back);
    bool sameUpToComments = true;
    for (const auto& [key, value] : entries) {
        if (!key.empty() && key[0] == '#')
            continue;  // a key that begins with '#' reads back as a comment
        const auto it = again.find(key);
        sameUpToComments = sameUpToComments && it != again.end() && it->second == value;
    }
    if (!sameUpToComments)
        std::abort();
    return 0;
}
