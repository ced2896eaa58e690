#pragma once

#include <string>

// The "ANSI" code page is the codeset of the user's locale (LC_ALL, LC_CTYPE, LANG), which
// makes both conversions the identity in UTF-8 locales. Bytes that cannot be converted
// become '?'.
namespace platform {

std::string ansiToUtf8(const std::string& text);
std::string utf8ToAnsi(const std::string& text);

/// Codeset name of the user's locale, e.g. "UTF-8" or "ANSI_X3.4-1968".
std::string localeCodeset();

/// Converts between two iconv codesets; unconvertible bytes become '?'. Returns the text
/// unchanged when the pair is unknown.
std::string convertCodeset(const std::string& text, const std::string& from, const std::string& to);

}  // namespace platform
