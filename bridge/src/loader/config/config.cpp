/*
 * Keeps key/value string entries in memory behind a mutex; they are loaded from the file at
 * construction and written back by save, which the destructor also calls. Every change to the
 * entries sets dirty, so save rewrites the file only when something changed, through an atomic
 * replacement. When the process values enable registry mode, most calls go to the reg functions
 * and the file is neither read nor written.
 */
#include "tessel/config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "loader/config/atomic_file.h"
#include "loader/config/config_reader.h"
#include "process_values.h"

namespace bg {

namespace {
constexpr const char* kDebugKey = "debug";
constexpr const char* kDebugCodeWord = "quorbindle";

// The file holds one entry per line and has no escaping: a line break inside a key or a value
// would end the entry early and turn the rest into entries of its own on the next load.
bool holdsLineBreak(const char* text)
{
    return text && std::strpbrk(text, "\r\n") != nullptr;
}
}  // namespace

Abstract_Config::~Abstract_Config() = default;

// A null path becomes an empty string, for which load finds no file and starts empty.
Config::Config(const char* filePath)
    : path(filePath ? filePath : "")
{
    if (registryMode())
        computeRegistryKey();
    else
        load();
}

Config::~Config()
{
    save();
}

bool Config::registryMode()
{
    return processValues().regEditEnabled;
}

// Stale temporary files left by killed writers are removed first. A missing or unreadable file
// leaves the entries empty.
void Config::load()
{
    removeStaleTemporaries(path);
    FILE* in = std::fopen(path.c_str(), "r");
    if (!in)
        return;
    readConfigStream(in, entries);
    std::fclose(in);
}

// A null key is a caller's mistake; it fails like a missing key instead of throwing out
// of the library.
bool Config::set(const char* key, const char* value)
{
    if (!key || holdsLineBreak(key) || holdsLineBreak(value))
        return false;
    if (registryMode())
        return regSet(key, value);
    std::lock_guard<std::mutex> guard(lock);
    return setLocked(key, value);
}

// Expects lock to be held. A null value removes the key, and setting the same value again leaves
// dirty unchanged so save skips the write.
bool Config::setLocked(const std::string& key, const char* value)
{
    if (!value) {
        if (entries.erase(key) > 0)
            dirty = true;
        return true;
    }
    auto [it, inserted] = entries.emplace(key, value);
    if (inserted) {
        dirty = true;
    } else if (it->second != value) {
        it->second = value;
        dirty = true;
    }
    return true;
}

bool Config::erase(const char* key)
{
    if (registryMode())
        return regErase(key);
    if (!key)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    if (entries.erase(key) == 0)
        return false;
    dirty = true;
    return true;
}

// Copies at most size - 1 bytes and always terminates: a value "abcdef" with size 4 gives "abc". A
// null out or a size of 0 only tests presence.
bool Config::get(const char* key, char* out, int size)
{
    if (registryMode())
        return regGet(key, out, size);
    if (!key)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    const auto it = entries.find(key);
    if (it == entries.end())
        return false;
    if (out && size > 0) {
        const size_t n = std::min(it->second.size(), static_cast<size_t>(size - 1));
        std::memcpy(out, it->second.data(), n);
        out[n] = '\0';
    }
    return true;
}

// The returned pointer refers to the stored string, so a later set, erase or clear of that key can
// change or invalidate it.
const char* Config::get(const char* key, const char* def)
{
    if (registryMode())
        return regGet(key, def);
    if (!key)
        return def;
    std::lock_guard<std::mutex> guard(lock);
    const auto it = entries.find(key);
    return it == entries.end() ? def : it->second.c_str();
}

const char* Config::getOrInit(const char* key, const char* def)
{
    if (registryMode())
        return regGetOrInit(key, def);
    if (!key)
        return def;
    // Entries with a line break are never stored, so such a call only looks the key up.
    if (holdsLineBreak(key) || holdsLineBreak(def))
        return get(key, def);
    // One lock for the look-up and the insert, so two threads cannot both initialise.
    std::lock_guard<std::mutex> guard(lock);
    const auto it = entries.find(key);
    if (it != entries.end())
        return it->second.c_str();
    setLocked(key, def);
    return def;
}

bool Config::has(const char* key)
{
    if (registryMode())
        return regHas(key);
    if (!key)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    return entries.count(key) != 0;
}

// On a failed write dirty stays set, so a later call or the destructor tries again.
bool Config::save()
{
    std::lock_guard<std::mutex> guard(lock);
    if (!dirty || registryMode())
        return true;
    if (!replaceFileContents(path, formatConfig(entries)))
        return false;
    dirty = false;
    return true;
}

const char* Config::filePath()
{
    return path.c_str();
}

// Debug mode needs the "debug" entry to equal kDebugCodeWord exactly; a missing entry means off.
bool Config::isDebug()
{
    const char* value = get(kDebugKey, static_cast<const char*>(nullptr));
    return value && std::strcmp(value, kDebugCodeWord) == 0;
}

// In registry mode only the in-memory entries are cleared and dirty is left as it is.
void Config::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    if (entries.empty())
        return;
    entries.clear();
    if (!registryMode())
        dirty = true;
}

int Config::count()
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(entries.size());
}

bool Config::empty()
{
    std::lock_guard<std::mutex> guard(lock);
    return entries.empty();
}

void Config::travel(TravelCallback cb, void* user)
{
    if (!cb)
        return;
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [key, value] : entries)
        cb(key.c_str(), value.c_str(), user);
}

Abstract_Config* Config::create(const char* filePath)
{
    return new Config(filePath);
}

void Config::destroy(Abstract_Config** pp)
{
    if (pp && *pp) {
        delete *pp;
        *pp = nullptr;
    }
}

}  // namespace bg
