/*
 * Keeps the callbacks of a data bus. Listeners for a single key sit in a multimap whose
 * transparent comparator compares a const char* key without building a string; filters, which are
 * called for every key, sit in a vector. add, remove, hasListener, lookup and dump each take the
 * mutex, while findListener and findFilter take none and run only with it held. notify copies the
 * ids under the lock and fetches each record again through lookup, so callbacks run unlocked.
 */
#include "loader/datas/config_listener.h"

#include <algorithm>

namespace bg {

namespace {

bool isFilterKey(const char* key)
{
    return key == nullptr || key[0] == '\0';
}

}  // namespace

int ConfigListener::add(const char* key, const ValChangedCtx& rec)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A caller-supplied id of at least kFirstListenerIdBase is checked for a duplicate. Any record
    // that does get stored receives a fresh id; nextId starts at kFirstListenerIdBase, so the
    // first id handed out is kFirstListenerIdBase + 1.
    const bool checkDuplicate = rec.pri_id >= kFirstListenerIdBase;
    if (isFilterKey(key)) {
        if (checkDuplicate && findFilter(rec.pri_id) != nullptr) {
            std::fprintf(stderr, "[Listener] (Warnning): data-filter 'id=%d' already exist !\n\n", rec.pri_id);
            std::fflush(stderr);
            // A duplicate is not stored again; the id it already has is returned.
            return rec.pri_id;
        }
        filters.push_back(rec);
        filters.back().pri_id = ++nextId;
        return nextId;
    }
    if (checkDuplicate && findListener(key, rec.pri_id) != nullptr) {
        std::fprintf(stderr, "[Listener] (Warnning): data-listener 'key=%s, id=%d' already exist !\n\n", key,
                     rec.pri_id);
        std::fflush(stderr);
        return rec.pri_id;
    }
    // Inserting at the upper end of equal keys keeps registration order.
    auto inserted = byKey.emplace_hint(byKey.upper_bound(key), key, rec);
    // The new id is written into the stored copy, not into the caller's rec.
    inserted->second.pri_id = ++nextId;
    return nextId;
}

bool ConfigListener::remove(const char* key, int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (isFilterKey(key)) {
        auto found = std::find_if(filters.begin(), filters.end(),
                                  [id](const ValChangedCtx& rec) { return rec.pri_id == id; });
        if (found == filters.end())
            return false;
        filters.erase(found);
        std::fprintf(stderr, "[Listener] remove data-filter 'id=%d' OK !!!\n\n", id);
        return true;
    }
    auto range = byKey.equal_range(key);
    // Ids come from one counter, so the first match is the only one.
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.pri_id == id) {
            byKey.erase(it);
            std::fprintf(stderr, "[Listener] remove data-listener 'key=%s, id=%d' OK !!!\n\n", key, id);
            return true;
        }
    }
    return false;
}

bool ConfigListener::hasListener(const char* key) const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (isFilterKey(key))
        return !filters.empty();
    return byKey.find(key) != byKey.end();
}

const ValChangedCtx* ConfigListener::findListener(const char* key, int32_t id) const
{
    // Runs under the caller's lock; lookup copies the record before that lock is released.
    auto range = byKey.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.pri_id == id)
            return &it->second;
    }
    return nullptr;
}

const ValChangedCtx* ConfigListener::findFilter(int32_t id) const
{
    for (const ValChangedCtx& rec : filters) {
        if (rec.pri_id == id)
            return &rec;
    }
    return nullptr;
}

bool ConfigListener::lookup(const char* key, int32_t id, ValChangedCtx& out)
{
    std::lock_guard<std::mutex> lock(mutex);
    const ValChangedCtx* stored = isFilterKey(key) ? findFilter(id) : findListener(key, id);
    if (stored == nullptr)
        return false;
    out = *stored;
    return true;
}

void ConfigListener::notify(const char* key, const Value& value)
{
    // Ids are taken first and looked up again before each call: a callback may change the
    // registry, which would invalidate any iterator held across it.
    std::vector<int32_t> keyIds;
    std::vector<int32_t> filterIds;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto range = byKey.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            keyIds.push_back(it->second.pri_id);
        filterIds.reserve(filters.size());
        for (const ValChangedCtx& rec : filters)
            filterIds.push_back(rec.pri_id);
    }
    // Each callback gets its own copy of its record, so it may remove itself while it runs.
    ValChangedCtx rec;
    for (int32_t id : keyIds) {
        // lookup fails for a listener removed by an earlier callback, which is then skipped. A
        // listener added during this call has an id missing from the list and is not called.
        if (lookup(key, id, rec) && rec.cb_func != nullptr)
            rec.cb_func(key, value, rec);
    }
    for (int32_t id : filterIds) {
        // A null key makes lookup search the filters, while the callback still receives the
        // published key.
        if (lookup(nullptr, id, rec) && rec.cb_func != nullptr)
            rec.cb_func(key, value, rec);
    }
}

void ConfigListener::dump(FILE* f) const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Equal keys are adjacent, so each key is printed once and the loop then jumps past its whole
    // range.
    for (auto it = byKey.begin(); it != byKey.end();) {
        std::fprintf(f, "---> Listener, key=%s\n", it->first.c_str());
        auto range = byKey.equal_range(it->first);
        for (auto entry = range.first; entry != range.second; ++entry)
            std::fprintf(f, "--  cb_func=%p, pri_id=%d\n", reinterpret_cast<void*>(entry->second.cb_func),
                         entry->second.pri_id);
        it = range.second;
    }
    std::fputs("---> Filters:\n", f);
    for (const ValChangedCtx& rec : filters)
        std::fprintf(f, "--  cb_func=%p, pri_id=%d\n", reinterpret_cast<void*>(rec.cb_func), rec.pri_id);
    std::fputs("\n", f);
}

}  // namespace bg
