// The registry forms of the configuration store: values live under reg_key in the current
// user's hive, and `entries` only caches what was read so that returned pointers stay valid.
#include "tessel/config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/registry.h"
#include "process_values.h"

namespace bg {

namespace {

using platform::registry::Hive;

constexpr size_t kMaxRegistryKeyLength = 511;
constexpr int kRegistryReadBufferSize = 4096;

// Takes the name after the last '/' or '\', without its last extension: "C:\cfg\app.v2.ini" gives
// "app.v2". A dot in a directory name is never looked at.
std::string fileStem(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Turns '/' into '\' and drops any separator that would follow a backslash already written, so
// "Software\App/\cfg" becomes "Software\App\cfg".
std::string collapseSeparators(const std::string& key)
{
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        const bool sep = (c == '/' || c == '\\');
        if (sep && !out.empty() && out.back() == '\\')
            continue;
        out += sep ? '\\' : c;
    }
    return out;
}

}  // namespace

// The process values lock is held only while reading the base path, and on first use while storing
// the default "Software\" plus the application name. That default then stays in the shared values
// for later callers. The path is cut to kMaxRegistryKeyLength before separators are collapsed, so
// the result can be shorter still.
void Config::computeRegistryKey()
{
    std::string base;
    {
        std::lock_guard<std::mutex> guard(processValuesMutex());
        ProcessValues& values = processValues();
        if (values.regEditPath.empty())
            values.regEditPath = "Software\\" + values.appName;
        base = values.regEditPath;
    }
    std::string key = base + "\\" + fileStem(path);
    if (key.size() > kMaxRegistryKeyLength)
        key.resize(kMaxRegistryKeyLength);
    reg_key = collapseSeparators(key);
}

// A null value erases the named value instead. Otherwise createKey runs before setValue, and
// either failure is logged to stderr and returns false.
bool Config::regSet(const char* key, const char* value)
{
    if (!key)
        return false;
    if (!value)
        return regErase(key);
    if (!platform::registry::createKey(Hive::CurrentUser, reg_key)) {
        std::fprintf(stderr, "[bg] Error: RegCreateKeyExA() can't create path='%s'", reg_key.c_str());
        return false;
    }
    if (!platform::registry::setValue(Hive::CurrentUser, reg_key, key, value)) {
        std::fprintf(stderr, "[bg] Error: RegSetValueExA() can't write '%s'--->'%s'\n", key, value);
        return false;
    }
    return true;
}

bool Config::regErase(const char* key)
{
    if (!key)
        return false;
    if (!platform::registry::keyExists(Hive::CurrentUser, reg_key)) {
        std::fprintf(stderr, "[bg] Error: RegOpenKeyExA() can't open path='%s'  for delete key='%s'\n",
                     reg_key.c_str(), key);
        return false;
    }
    if (!platform::registry::deleteValue(Hive::CurrentUser, reg_key, key)) {
        std::fprintf(stderr, "[bg] Error: RegDeleteValueA() can't delete key='%s'\n", key);
        return false;
    }
    return true;
}

// The value is copied cut to size - 1 characters and zero-terminated. With a null out or a size
// below 1, the call only reports whether the value can be read.
bool Config::regGet(const char* key, char* out, int size)
{
    if (!key)
        return false;
    if (!platform::registry::keyExists(Hive::CurrentUser, reg_key)) {
        std::fprintf(stderr, "[bg] Error: RegOpenKeyExA() can't open path='%s'\n", reg_key.c_str());
        return false;
    }
    const std::optional<std::string> value = platform::registry::queryValue(Hive::CurrentUser, reg_key, key);
    if (!value) {
        std::fprintf(stderr, "[bg] Error: RegQueryValueExA() can't read key='%s'\n", key);
        return false;
    }
    if (out && size > 0) {
        const size_t n = std::min(value->size(), static_cast<size_t>(size - 1));
        std::memcpy(out, value->data(), n);
        out[n] = '\0';
    }
    return true;
}

// Values longer than the buffer come back cut to its size less one. The cache entry for key is
// created on the first successful read. The returned pointer stays valid until a different value
// is read for key or the entry is removed.
const char* Config::regGet(const char* key, const char* def)
{
    char buffer[kRegistryReadBufferSize];
    if (!regGet(key, buffer, sizeof buffer))
        return def;
    std::lock_guard<std::mutex> guard(lock);
    std::string& cached = entries[key];
    // Keep an earlier pointer to an unchanged value valid.
    if (cached != buffer)
        cached = buffer;
    return cached.c_str();
}

// Any failed read, including a missing key path, writes def back and returns def itself rather
// than a cached copy. A null def makes regSet erase instead.
const char* Config::regGetOrInit(const char* key, const char* def)
{
    const char* found = regGet(key, static_cast<const char*>(nullptr));
    if (found)
        return found;
    regSet(key, def);
    return def;
}

// A successful check also refreshes the cache entry for key.
bool Config::regHas(const char* key)
{
    return regGet(key, static_cast<const char*>(nullptr)) != nullptr;
}

}  // namespace bg
