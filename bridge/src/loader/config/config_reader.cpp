/*
 * Parses "key : value" text into a sorted std::map and writes such a map back out as text.
 * readConfigStream passes each fgets piece to parseConfigLine, which keeps the first value seen
 * for a key. formatConfig emits the header line and then the entries in key order.
 */
#include "config_reader.h"

#include <cstring>
#include <memory>
#include <new>

namespace bg {

const char* const kConfigHeader = "#Bridge Config (#note)\n";

namespace {

// Lines are read in pieces of at most this many characters.
constexpr int kLineBufferSize = 102400;
constexpr const char* kBlanks = " \t\r\n";

bool isBlank(char c)
{
    // The zero test matters because strchr also finds the terminator of kBlanks. Without it '\0'
    // would count as blank, and the scan in parseConfigLine would run past the end of the line.
    return c != '\0' && std::strchr(kBlanks, c) != nullptr;
}

std::string trimmedRange(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return std::string(begin, end);
}

}  // namespace

void parseConfigLine(char* line, std::map<std::string, std::string>& entries)
{
    if (line[0] == '#')
        return;
    char* colon = std::strchr(line, ':');
    if (!colon)
        return;
    char* start = line;
    while (isBlank(*start))
        ++start;
    if (*start == '\0')
        return;
    // Values may hold further colons: only the first one separates.
    std::string key = trimmedRange(start, colon);
    std::string value = trimmedRange(colon + 1, colon + 1 + std::strlen(colon + 1));
    entries.emplace(std::move(key), std::move(value));
}

bool readConfigStream(FILE* in, std::map<std::string, std::string>& entries)
{
    std::unique_ptr<char[]> line(new (std::nothrow) char[kLineBufferSize]);
    if (!line)
        return false;
    // fgets stores at most kLineBufferSize - 1 characters, so a longer line arrives as several
    // pieces, and each piece is parsed as a line of its own.
    while (std::fgets(line.get(), kLineBufferSize, in))
        parseConfigLine(line.get(), entries);
    return true;
}

std::string formatConfig(const std::map<std::string, std::string>& entries)
{
    std::string text = kConfigHeader;
    for (const auto& [key, value] : entries) {
        text += key;
        text += " : ";
        text += value;
        text += '\n';
    }
    return text;
}

}  // namespace bg
