#include "platform/codepage.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace platform {

namespace {
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kReplacement = "?";

bool isUtf8Name(const std::string& codeset)
{
    return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}
// The replacement character as the target codeset writes it ("?" in UTF-16 is two bytes).
std::string replacementIn(const std::string& to)
{
    iconv_t cd = iconv_open(to.c_str(), "ASCII");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return kReplacement;
    char in[] = "?";
    char out[16];
    char* inPtr = in;
    size_t inLeft = 1;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? std::string(out, static_cast<size_t>(outPtr - out)) : kReplacement;
}
}  // namespace

std::string localeCodeset()
{
    // Ask for the environment's locale without touching the process-wide one, so the answer
    // does not depend on whether the program called setlocale().
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return nl_langinfo(CODESET);
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
}

std::string convertCodeset(const std::string& text, const std::string& from, const std::string& to)
{
    if (text.empty() || from == to)
        return text;
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text;

    const std::string replacement = replacementIn(to);
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // An invalid or unconvertible sequence: replace one input byte and go on; an
        // incomplete one at the end: replace the rest.
        if (errno == EINVAL) {
            out += replacement;
            break;
        }
        if (from != kUtf8 || static_cast<unsigned char>(*in) < 0x80) {
            ++in;
            --inLeft;
        } else {
            // Skip the whole UTF-8 sequence so one character gives one replacement.
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        }
        out += replacement;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    iconv_close(cd);
    return out;
}

std::string ansiToUtf8(const std::string& text)
{
    const std::string codeset = localeCodeset();
    return isUtf8Name(codeset) ? text : convertCodeset(text, codeset, kUtf8);
}

std::string utf8ToAnsi(const std::string& text)
{
    const std::string codeset = localeCodeset();
    return isUtf8Name(codeset) ? text : convertCodeset(text, kUtf8, codeset);
}

}  // namespace platform
