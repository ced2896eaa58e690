#pragma once

#include <map>
#include <mutex>
#include <string>

#include "tessel/base.h"
#include "tessel/export.h"

namespace bg {

/// A string-to-string settings store of one component instance, kept in a text file
/// ("#Bridge Config (#note)" then one "key : value" line per entry) or, in registry mode,
/// under a registry key of the current user.
class TESSEL_API Abstract_Config : public Abstract_Base {
public:
    using TravelCallback = void (*)(const char* key, const char* value, void* user);

    ~Abstract_Config() override;

    /// A null `value` erases the key. A key or value holding a line break (CR or LF) is
    /// refused with false and nothing stored: the file keeps one entry per line.
    virtual bool set(const char* key, const char* value) = 0;
    /// True when an entry was removed.
    virtual bool erase(const char* key) = 0;
    /// Copies the value into `out`, cut to `size` - 1 characters; true when found.
    virtual bool get(const char* key, char* out, int size) = 0;
    /// The stored value (valid until the key changes), or `def` when absent.
    virtual const char* get(const char* key, const char* def) = 0;
    /// As get(key, def), but an absent key is first stored with `def` (unless set would
    /// refuse it).
    virtual const char* getOrInit(const char* key, const char* def) = 0;
    virtual bool has(const char* key) = 0;
    /// Writes the file when anything changed; false when the write failed (the store then
    /// stays unsaved, and the old file untouched).
    virtual bool save() = 0;
    virtual const char* filePath() = 0;
    /// Whether "debug" holds the code word that unlocks debugging aids.
    virtual bool isDebug() = 0;
    virtual void clear() = 0;
    virtual int count() = 0;
    virtual bool empty() = 0;
    /// Calls `cb` for each entry in key order under the store's lock: `cb` must not call
    /// back into the same store.
    virtual void travel(TravelCallback cb, void* user) = 0;
    /// A new store for `path`; the caller owns it.
    virtual Abstract_Config* create(const char* path) = 0;
    virtual void destroy(Abstract_Config** pp) = 0;

    // Registry forms of set, erase, both gets, getOrInit and has.
    virtual bool regSet(const char* key, const char* value) = 0;
    virtual bool regErase(const char* key) = 0;
    virtual bool regGet(const char* key, char* out, int size) = 0;
    virtual const char* regGet(const char* key, const char* def) = 0;
    virtual const char* regGetOrInit(const char* key, const char* def) = 0;
    virtual bool regHas(const char* key) = 0;
};

/// The store of one component instance.
class TESSEL_API Config : public Abstract_Config {
public:
    /// The set-up routine passes base directory + "/conf/" + instance name + ".conf". In
    /// file mode the file is loaded now (a missing file gives an empty store); in registry
    /// mode the registry key is derived from the file's name instead.
    explicit Config(const char* path);
    /// Saves first when anything changed.
    ~Config() override;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    bool set(const char* key, const char* value) override;
    bool erase(const char* key) override;
    bool get(const char* key, char* out, int size) override;
    const char* get(const char* key, const char* def) override;
    const char* getOrInit(const char* key, const char* def) override;
    bool has(const char* key) override;
    bool save() override;
    const char* filePath() override;
    bool isDebug() override;
    void clear() override;
    int count() override;
    bool empty() override;
    void travel(TravelCallback cb, void* user) override;
    Abstract_Config* create(const char* path) override;
    void destroy(Abstract_Config** pp) override;

    bool regSet(const char* key, const char* value) override;
    bool regErase(const char* key) override;
    bool regGet(const char* key, char* out, int size) override;
    const char* regGet(const char* key, const char* def) override;
    const char* regGetOrInit(const char* key, const char* def) override;
    bool regHas(const char* key) override;

    /// The registry key this store uses in registry mode ("" in file mode).
    const std::string& registryKey() const { return reg_key; }

private:
    static bool registryMode();
    void load();
    void computeRegistryKey();
    bool setLocked(const std::string& key, const char* value);

    std::map<std::string, std::string> entries;
    std::mutex lock;
    std::string path;
    std::string reg_key;
    bool dirty = false;
};

}  // namespace bg
