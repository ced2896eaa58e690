/*
 * ValueMap holds named Values in a std::map keyed by string, and a null key is treated as the
 * empty string throughout. Every constructor marks the object as TYPE_MAP. The mutable operator[]
 * creates missing entries, while the const operator[] logs the key and returns one shared default
 * Value. get_data falls back to a caller default or an ErrorValue, and insert_data adds entries or
 * replaces them only when asked.
 */
#include "tessel/value.h"

#include <cstdio>

namespace bg {

namespace {

std::string keyOf(const char* key)
{
    // Null and "" map to the same entry, so a null key never reaches the std::string constructor.
    return key ? std::string(key) : std::string();
}

}  // namespace

ValueMap::ValueMap()
{
    type = TYPE_MAP;
}

ValueMap::ValueMap(const std::map<std::string, Value>& m) : values(m)
{
    type = TYPE_MAP;
}

ValueMap::ValueMap(const ValueMap& other) : Value(other), values(other.values) {}

ValueMap& ValueMap::operator=(const ValueMap& other)
{
    if (this != &other) {
        values = other.values;
        Value::operator=(other);
    }
    return *this;
}

ValueMap::~ValueMap() = default;

Value& ValueMap::operator[](const char* key)
{
    return values[keyOf(key)];
}

const Value& ValueMap::operator[](const char* key) const
{
    // Lives as long as the library; handed out for every missing key.
    static const Value missing;
    const auto found = values.find(keyOf(key));
    if (found != values.end())
        return found->second;
    // A missing key is only reported on stderr; callers still get a usable, shared reference.
    std::fprintf(stderr, "== invalid, key = %s\n", key ? key : "");
    return missing;
}

Value ValueMap::get_data(const char* key, const Value& def) const
{
    const auto found = values.find(keyOf(key));
    if (found != values.end())
        return found->second;
    // A default whose type is TYPE_NONE counts as no default, so the caller gets an ErrorValue
    // instead.
    if (def.type != TYPE_NONE)
        return def;
    return ErrorValue("'key' not exist ...");
}

bool ValueMap::insert_data(const char* key, const Value& v, bool overwrite)
{
    // emplace leaves an existing entry untouched, and inserted is false when the key was already
    // there.
    const auto [entry, inserted] = values.emplace(keyOf(key), v);
    if (inserted)
        return true;
    // The existing value is kept and false tells the caller nothing was stored.
    if (!overwrite)
        return false;
    entry->second = v;
    return true;
}

}  // namespace bg
