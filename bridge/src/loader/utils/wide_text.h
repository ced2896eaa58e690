#pragma once

#include <string>

namespace bg {

/// UTF-8 and the platform's wide text (UTF-32 here) converted into each other; anything
/// that is not a valid character becomes U+FFFD.
std::string wideToUtf8(const std::wstring& text);
std::wstring utf8ToWide(const std::string& text);

}  // namespace bg
