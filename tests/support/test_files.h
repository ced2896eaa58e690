#pragma once

// Small helpers shared by the tests of every deliverable.

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

/// The bytes of the file at `path`; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// How often `part` occurs in `text` (occurrences do not overlap).
inline std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); !part.empty() && at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace test_support
