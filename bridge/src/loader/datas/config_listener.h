#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tessel/datas.h"

namespace bg {

/// The listener registry of a data bus: listeners per key and filters for every key, each
/// kept in registration order, with ids from one counter. Thread-safe; callbacks are called
/// with no lock held.
class ConfigListener {
public:
    /// A null or empty key registers a filter.
    int add(const char* key, const ValChangedCtx& rec);
    bool remove(const char* key, int id);
    bool hasListener(const char* key) const;
    /// Calls the key's listeners, then the filters. A callback may add or remove listeners
    /// or publish again: only listeners registered when the call began, and still
    /// registered when their turn comes, are called.
    void notify(const char* key, const Value& value);
    /// The record of a listener (or of a filter for a null or empty key) still registered.
    bool lookup(const char* key, int32_t id, ValChangedCtx& out);
    void dump(FILE* f) const;

private:
    using KeyListeners = std::multimap<std::string, ValChangedCtx, std::less<>>;

    const ValChangedCtx* findListener(const char* key, int32_t id) const;
    const ValChangedCtx* findFilter(int32_t id) const;

    mutable std::mutex mutex;
    KeyListeners byKey;
    std::vector<ValChangedCtx> filters;
    int32_t nextId = kFirstListenerIdBase;
};

}  // namespace bg
