/*
 * Holds a data bus's values in a map guarded by valuesMutex and passes listener work to a
 * ConfigListener it owns. publish stores a value and, only when set accepts it, notifies the key's
 * listeners and then the filters. This happens after the values lock is released, so callbacks may
 * read or set values. encode and decode turn a value into scrambled Base64 text and back.
 */
#include "tessel/datas.h"

#include <vector>

#include "loader/datas/config_listener.h"
#include "tessel/crypt.h"

namespace bg {

namespace {

// Any fixed value works; encode and decode only have to agree.
constexpr unsigned char kScrambleSeed = 0x5C;

}  // namespace

Data::Data() : listeners(std::make_unique<ConfigListener>()) {}

Data::~Data() = default;

// A null key is refused everywhere instead of reaching std::string, which would throw
// across the library boundary.
Value Data::get(const char* key, const Value& def)
{
    if (key == nullptr)
        return def;
    std::lock_guard<std::mutex> lock(valuesMutex);
    auto found = values.find(key);
    // The return type is Value, so the caller gets its own copy that outlives the lock.
    return found != values.end() ? found->second : def;
}

bool Data::set(const char* key, const Value& v, bool overwrite)
{
    if (key == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(valuesMutex);
    auto found = values.find(key);
    if (found == values.end()) {
        values.emplace(key, v);
        return true;
    }
    // An existing key is replaced only when overwrite is true; a refused write returns false and
    // leaves the old value.
    if (!overwrite)
        return false;
    found->second = v;
    return true;
}

bool Data::erase(const char* key)
{
    if (key == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(valuesMutex);
    auto found = values.find(key);
    if (found == values.end())
        return false;
    values.erase(found);
    return true;
}

bool Data::has(const char* key)
{
    if (key == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(valuesMutex);
    return values.find(key) != values.end();
}

int Data::addListener(const char* key, const ValChangedCtx& rec)
{
    return listeners->add(key, rec);
}

bool Data::removeListener(const char* key, int id)
{
    return listeners->remove(key, id);
}

int Data::publish(const char* key, const Value& v, bool overwrite)
{
    // A refused set sends no notification, and kPublishDone is returned either way.
    if (set(key, v, overwrite))
        listeners->notify(key, v);
    return kPublishDone;
}

bool Data::hasListener(const char* key)
{
    return listeners->hasListener(key);
}

Value Data::encode(const Value& v)
{
    if (v.type == TYPE_NONE)
        return v;
    // Text form, then scramble in place, then Base64; decode undoes these steps in reverse order.
    std::string form = v.write();
    Crypt crypt;
    crypt.scramble(form.data(), static_cast<int>(form.size()), kScrambleSeed);
    return Value(crypt.base64Encode(form));
}

Value Data::decode(const Value& v)
{
    if (v.type == TYPE_NONE)
        return v;
    // A value without text is decoded as the empty string, which then fails to parse.
    const char* text = v.text != nullptr ? v.text : "";
    const int length = static_cast<int>(std::strlen(text));
    Crypt crypt;
    // The extra byte leaves room for the terminating zero written after unscrambling, which read
    // needs.
    std::vector<char> bytes(static_cast<size_t>(crypt.base64DecodedSize(length)) + 1);
    const int count = crypt.base64Decode(bytes.data(), text, length);
    if (count < 0)
        return Value::ErrorValue("decode: not Base64 text");
    crypt.unscramble(bytes.data(), count, kScrambleSeed);
    bytes[static_cast<size_t>(count)] = '\0';
    Value parsed;
    if (!parsed.read(bytes.data()))
        return Value::ErrorValue("decode: not an encoded value");
    return parsed;
}

void Data::dump(FILE* f)
{
    if (f == nullptr)
        return;
    std::fputs("\n[Data] debug >>\n", f);
    {
        std::lock_guard<std::mutex> lock(valuesMutex);
        for (const auto& entry : values)
            std::fprintf(f, "%s  -->  %s\n", entry.first.c_str(), entry.second.write().c_str());
    }
    listeners->dump(f);
}

Abstract_Datas* Data::create()
{
    return new Data;
}

void Data::destroy(Abstract_Datas** pp)
{
    if (pp == nullptr)
        return;
    // Clearing the caller's pointer keeps a second destroy call from deleting the same object
    // again.
    delete *pp;
    *pp = nullptr;
}

}  // namespace bg
