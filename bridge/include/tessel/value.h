#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "tessel/export.h"

namespace bg {

/// Kind codes of a value (Value::type). Their numbers are shared with every module.
enum ValueType : uint16_t {
    TYPE_NONE = 0,   // invalid; with text it is an error value or a variant
    TYPE_MAP = 1,    // a ValueMap
    TYPE_INT = 2,
    TYPE_UINT = 3,
    TYPE_SINGLE = 4,
    TYPE_DOUBLE = 5,
    TYPE_PTR = 6,    // the pointee is never owned
    TYPE_INT64 = 7,
    TYPE_STR = 8,
    TYPE_BOOL = 9,
    TYPE_ARGV = 10,
};

/// The tagged value that crosses every boundary between the library, programs and modules.
/// Its data members are public and read directly by every module, so their order and widths
/// must not change. A value owns its text buffer and its argument list; copies are deep.
class TESSEL_API Value {
public:
    /// The empty value: kind 0, no text, no list, union cleared.
    Value();
    Value(const Value& other);
    Value& operator=(const Value& other);
    virtual ~Value();

    Value(int v) : Value() { data.i = v; type = TYPE_INT; }
    Value(unsigned int v) : Value() { data.u = v; type = TYPE_UINT; }
    Value(float v) : Value() { data.f = v; type = TYPE_SINGLE; }
    Value(double v) : Value() { data.d = v; type = TYPE_DOUBLE; }
    Value(void* v) : Value() { data.v = v; type = TYPE_PTR; }
    Value(std::nullptr_t) : Value() { type = TYPE_PTR; }
    Value(long long v) : Value() { data.lld = v; type = TYPE_INT64; }
    // int64_t is `long` here; without this it would be ambiguous.
    Value(long v) : Value() { data.lld = v; type = TYPE_INT64; }
    Value(bool v) : Value() { data.b = v; type = TYPE_BOOL; }
    /// A string value; a null pointer gives a string value without text.
    Value(const char* s) : Value()
    {
        if (s)
            set(static_cast<int>(std::strlen(s) + 1), "%s", s);
        type = TYPE_STR;
    }
    Value(const std::string& s) : Value(s.c_str()) {}

    /// Deep copy of `src` into this value (nothing when `src` is this value or null).
    void copyValue(const Value* src);

    /// Formats printf-style into a new text buffer whose capacity is `len` rounded up to a
    /// multiple of 32; longer output is cut. A `len` below 1 sizes the buffer to fit the
    /// whole output. Keeps the kind. False (text null) when memory runs out.
    bool set(int len, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    /// Scans the text scanf-style into the caller's pointers; the text, or null when there is
    /// no text or no format.
    const char* get(const char* fmt, ...) const __attribute__((format(scanf, 2, 3)));

    /// Stores `size` raw bytes in `text` (`text_size` = `size`); keeps the kind.
    bool set_bytes(const char* bytes, int size);
    const char* get_bytes() const { return text; }

    /// Replaces the list with trimmed copies of `argv` (null elements stay null) and makes
    /// the value a TYPE_ARGV; returns the count, 0 when nothing was stored.
    int set_argv(int argc, const char** argv);
    /// Splits `line` at line feeds (empty pieces dropped) into the list.
    bool set_argv_line(const char* line);
    /// Hands out the list (still owned by the value) and returns its count.
    int get_argv(char*** out) const;
    /// Releases the list; a value that had one becomes kind 0.
    void clear_argv();

    static Value ErrorValue(const char* msg);
    bool setErrorMsg(const char* msg);
    /// The message of an error value, "<no err>" for a typed value, "<invalid>" without text.
    const char* errorMsg() const;

    /// The one-line text form, e.g. "[i]12", "[str]abc", "<null>".
    virtual std::string write() const;
    /// Parses the text form written by write(); false when no value was obtained.
    virtual bool read(const char* form);

    alignas(8) union {
        int32_t i;
        uint32_t u;
        float f;
        double d;
        void* v;
        long long lld;
        bool b;
        unsigned char raw[32];
    } data;
    uint16_t type;
    char* text;
    int32_t text_size;
    char** argv;
    int32_t argc;

private:
    void release();
};

/// A value that also holds a map of values by key (byte-wise key order).
class TESSEL_API ValueMap : public Value {
public:
    ValueMap();
    ValueMap(const std::map<std::string, Value>& m);
    ValueMap(const ValueMap& other);
    ValueMap& operator=(const ValueMap& other);
    ~ValueMap() override;

    /// The entry under `key`, inserted as an empty value when absent.
    Value& operator[](const char* key);
    /// The entry under `key`; when absent reports the key on standard error and returns a
    /// shared empty value that callers must not change.
    const Value& operator[](const char* key) const;
    /// A copy of the entry; when absent `def` (if it has a kind) or an error value.
    Value get_data(const char* key, const Value& def) const;
    /// Inserts a copy of `v`; an existing entry is replaced only with `overwrite`.
    bool insert_data(const char* key, const Value& v, bool overwrite);

    std::map<std::string, Value> values;
};

}  // namespace bg
