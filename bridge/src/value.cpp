/*
 * A tagged value: a type code, a union of scalars, an owned malloc'd text or byte buffer with its
 * size, and an owned list of trimmed strings. Copying duplicates both the buffer and the list, and
 * release frees both and returns the value to the empty type. write turns a value into a tagged
 * text such as "[i]42", "[str]abc" or "[argv]a\nb", and read parses such text back, with
 * "<variant>" carrying the text of an untyped value. Text stored through printf-style set is
 * rounded up to a 32-byte capacity, so text_size is the buffer size, not the text length.
 */
#include "tessel/value.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bg {

namespace {

constexpr size_t kTextGranule = 32;
// Wide enough for "%f" of the largest double, so big numbers are never cut short.
constexpr size_t kNumberScratch = 400;
constexpr char kVariantPrefix[] = "<variant>";
constexpr size_t kVariantPrefixLen = sizeof(kVariantPrefix) - 1;
constexpr char kNullForm[] = "<null>";
// read refuses anything shorter than this: "[i]7" is the shortest accepted form, and "[i]" is
// refused.
constexpr size_t kShortestForm = 4;
// A one-character line is refused by set_argv_line.
constexpr size_t kShortestArgvLine = 2;
constexpr char kTrimmed[] = " \t\r\n";

size_t roundUpToGranule(size_t n)
{
    // Example: 33 gives 64, 32 stays 32, and 1 gives 32.
    return (n + kTextGranule - 1) / kTextGranule * kTextGranule;
}

char* trimmedCopy(const char* s)
{
    const char* begin = s + std::strspn(s, kTrimmed);
    const char* end = begin + std::strlen(begin);
    while (end > begin && std::strchr(kTrimmed, end[-1]))
        --end;
    const size_t n = static_cast<size_t>(end - begin);
    // The result is malloc'd, and is null when memory runs out.
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) {
        std::memcpy(copy, begin, n);
        copy[n] = '\0';
    }
    return copy;
}

void freeList(char** list, int count)
{
    if (!list)
        return;
    for (int k = 0; k < count; ++k)
        std::free(list[k]);
    std::free(list);
}

template <typename T>
bool scanOne(const char* payload, const char* fmt, T* target)
{
    return std::sscanf(payload, fmt, target) == 1;
}

}  // namespace

Value::Value() : type(TYPE_NONE), text(nullptr), text_size(0), argv(nullptr), argc(0)
{
    // The union starts zeroed, so reading a field of an empty value gives 0.
    std::memset(&data, 0, sizeof data);
}

Value::Value(const Value& other) : Value()
{
    copyValue(&other);
}

Value& Value::operator=(const Value& other)
{
    copyValue(&other);
    return *this;
}

Value::~Value()
{
    std::free(text);
    clear_argv();
}

void Value::release()
{
    std::free(text);
    text = nullptr;
    text_size = 0;
    clear_argv();
    std::memset(&data, 0, sizeof data);
    type = TYPE_NONE;
}

void Value::copyValue(const Value* src)
{
    // Self-assignment is skipped because release would free the source's own buffers first.
    if (!src || src == this)
        return;
    release();
    std::memcpy(&data, &src->data, sizeof data);
    type = src->type;
    if (src->text && src->text_size > 0) {
        text = static_cast<char*>(std::malloc(static_cast<size_t>(src->text_size)));
        if (text) {
            std::memcpy(text, src->text, static_cast<size_t>(src->text_size));
            text_size = src->text_size;
        } else {
            // When the text copy fails the value ends untyped, not typed without its text.
            type = TYPE_NONE;
        }
    }
    if (src->argv && src->argc > 0)
        set_argv(src->argc, const_cast<const char**>(src->argv));
}

bool Value::set(int len, const char* fmt, ...)
{
    if (!fmt)
        return false;
    va_list args;
    va_start(args, fmt);
    // A len of 1 or more is taken as the buffer size, and longer output is cut. A smaller len
    // measures the output first: "abc" needs 4 bytes, giving a 32-byte buffer.
    size_t wanted = len > 0 ? static_cast<size_t>(len) : 0;
    if (len < 1) {
        va_list measure;
        va_copy(measure, args);
        const int n = std::vsnprintf(nullptr, 0, fmt, measure);
        va_end(measure);
        wanted = n > 0 ? static_cast<size_t>(n) + 1 : 1;
    }
    const size_t capacity = roundUpToGranule(wanted);
    // The new buffer is filled before the old one goes, so the arguments may point into it.
    char* buffer = static_cast<char*>(std::malloc(capacity));
    if (buffer)
        std::vsnprintf(buffer, capacity, fmt, args);
    va_end(args);
    std::free(text);
    text = buffer;
    // text_size records the rounded capacity.
    text_size = buffer ? static_cast<int32_t>(capacity) : 0;
    return buffer != nullptr;
}

const char* Value::get(const char* fmt, ...) const
{
    if (!text || !fmt)
        return nullptr;
    // Raw bytes need not end in a zero; scan a terminated copy then.
    std::string bounded;
    const char* source = text;
    const size_t capacity = text_size > 0 ? static_cast<size_t>(text_size) : 0;
    // Only when no zero lies within the buffer is a terminated copy made.
    if (!std::memchr(text, '\0', capacity)) {
        bounded.assign(text, capacity);
        source = bounded.c_str();
    }
    va_list args;
    va_start(args, fmt);
    // The vsscanf result is not checked. The return is null only when there is no text or no
    // format.
    std::vsscanf(source, fmt, args);
    va_end(args);
    return text;
}

bool Value::set_bytes(const char* bytes, int size)
{
    if (!bytes || size < 0)
        return false;
    // Zero bytes still get a 1-byte buffer, so success has a non-null text with text_size 0.
    char* buffer = static_cast<char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (buffer)
        std::memcpy(buffer, bytes, static_cast<size_t>(size));
    std::free(text);
    text = buffer;
    text_size = buffer ? size : 0;
    return buffer != nullptr;
}

int Value::set_argv(int count, const char** list)
{
    if (count < 1 || !list) {
        clear_argv();
        return 0;
    }
    // Built before the old list goes, so a value may be given its own list.
    char** copy = static_cast<char**>(std::calloc(static_cast<size_t>(count), sizeof(char*)));
    bool complete = copy != nullptr;
    // Null entries stay null (calloc zeroed them) and do not count as failures.
    for (int k = 0; complete && k < count; ++k) {
        if (list[k]) {
            copy[k] = trimmedCopy(list[k]);
            complete = copy[k] != nullptr;
        }
    }
    // The old list is cleared before the success test, so a failed copy leaves the value with no
    // list and returns 0.
    clear_argv();
    if (!complete) {
        freeList(copy, count);
        return 0;
    }
    argv = copy;
    argc = count;
    type = TYPE_ARGV;
    return count;
}

bool Value::set_argv_line(const char* line)
{
    if (!line || std::strlen(line) < kShortestArgvLine)
        return false;
    std::vector<std::string> pieces;
    const char* start = line;
    while (*start) {
        const char* end = std::strchr(start, '\n');
        const size_t n = end ? static_cast<size_t>(end - start) : std::strlen(start);
        // Empty lines are skipped: "a\n\nb" gives two entries.
        if (n > 0)
            pieces.emplace_back(start, n);
        if (!end)
            break;
        start = end + 1;
    }
    if (pieces.empty()) {
        clear_argv();
        return false;
    }
    std::vector<const char*> list;
    list.reserve(pieces.size());
    // These pointers refer to pieces, which lives until set_argv has copied them.
    for (const std::string& piece : pieces)
        list.push_back(piece.c_str());
    return set_argv(static_cast<int>(list.size()), list.data()) > 0;
}

int Value::get_argv(char*** out) const
{
    if (out)
        *out = argv;
    return argc;
}

void Value::clear_argv()
{
    if (argv) {
        freeList(argv, argc);
        // The type resets only when there was a list to free.
        type = TYPE_NONE;
    }
    argv = nullptr;
    argc = 0;
}

Value Value::ErrorValue(const char* msg)
{
    Value error;
    // The type stays none, which is what errorMsg treats as an error.
    if (msg)
        error.set(static_cast<int>(std::strlen(msg) + 1), "%s", msg);
    return error;
}

bool Value::setErrorMsg(const char* msg)
{
    release();
    if (!msg)
        return false;
    return set(static_cast<int>(std::strlen(msg) + 1), "%s", msg);
}

const char* Value::errorMsg() const
{
    // Any typed value reports "<no err>". For an untyped one, its text is the message.
    if (type != TYPE_NONE)
        return "<no err>";
    return text ? text : "<invalid>";
}

std::string Value::write() const
{
    char number[kNumberScratch];
    auto tagged = [&](const char* tag, const char* fmt, auto payload) {
        // Every scalar is printed into the 400-byte scratch buffer and appended after its tag.
        std::snprintf(number, sizeof number, fmt, payload);
        return std::string(tag) + number;
    };
    // Text is bounded by its buffer, which need not hold a terminating zero.
    auto textView = [this]() {
        return std::string(text, strnlen(text, static_cast<size_t>(text_size)));
    };
    switch (type) {
    case TYPE_INT:
        return tagged("[i]", "%d", data.i);
    case TYPE_UINT:
        return tagged("[u]", "%d", static_cast<int>(data.u));
    case TYPE_SINGLE:
        return tagged("[f]", "%f", static_cast<double>(data.f));
    case TYPE_DOUBLE:
        return tagged("[d]", "%lf", data.d);
    case TYPE_PTR:
        return tagged("[v]", "%p", data.v);
    case TYPE_INT64:
        return tagged("[lld]", "%lld", data.lld);
    case TYPE_STR:
        return text ? "[str]" + textView() : "[str]";
    case TYPE_BOOL:
        return data.b ? "[b]true" : "[b]false";
    case TYPE_ARGV: {
        std::string form = "[argv]";
        for (int k = 0; argv && k < argc; ++k) {
            if (k > 0)
                form += '\n';
            if (argv[k])
                form += argv[k];
        }
        return form;
    }
    default:
        // An untyped value with text becomes "<variant>text"; one without text becomes "<null>".
        return text ? kVariantPrefix + textView() : kNullForm;
    }
}

bool Value::read(const char* form)
{
    // read starts from the empty value, so every failure leaves the value empty.
    release();
    if (!form || std::strlen(form) < kShortestForm)
        return false;
    if (std::strncmp(form, kVariantPrefix, kVariantPrefixLen) == 0) {
        const char* rest = form + kVariantPrefixLen;
        // The text is stored with the type left as none, matching how write produced it.
        return set(static_cast<int>(std::strlen(rest) + 1), "%s", rest);
    }
    const char* bracket = std::strchr(form, ']');
    // "<null>" reads back as failure, leaving the value empty.
    if (!bracket || std::strncmp(form, kNullForm, sizeof(kNullForm) - 1) == 0)
        return false;
    // The first character (normally '[') is skipped whatever it is.
    const std::string tag = bracket > form ? std::string(form + 1, bracket) : std::string();
    const char* payload = bracket + 1;

    bool ok = false;
    uint16_t kind = TYPE_NONE;
    if (tag == "i") {
        ok = scanOne(payload, "%d", &data.i);
        kind = TYPE_INT;
    } else if (tag == "u") {
        ok = scanOne(payload, "%u", &data.u);
        kind = TYPE_UINT;
    } else if (tag == "f") {
        ok = scanOne(payload, "%f", &data.f);
        kind = TYPE_SINGLE;
    } else if (tag == "d") {
        ok = scanOne(payload, "%lf", &data.d);
        kind = TYPE_DOUBLE;
    } else if (tag == "v") {
        ok = scanOne(payload, "%p", &data.v);
        kind = TYPE_PTR;
    } else if (tag == "lld") {
        ok = scanOne(payload, "%lld", &data.lld);
        kind = TYPE_INT64;
    } else if (tag == "str") {
        ok = set(static_cast<int>(std::strlen(payload) + 1), "%s", payload);
        kind = TYPE_STR;
    } else if (tag == "b") {
        // Any payload other than exactly "true" reads as false.
        data.b = std::strcmp(payload, "true") == 0;
        ok = true;
        kind = TYPE_BOOL;
    } else if (tag == "argv") {
        // A failed list leaves the empty value rather than a list kind without a list.
        ok = set_argv_line(payload);
        kind = TYPE_ARGV;
    }
    if (ok)
        type = kind;
    else
        std::memset(&data, 0, sizeof data);
    return ok;
}

}  // namespace bg
