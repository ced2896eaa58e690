#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "tessel/base.h"
#include "tessel/export.h"
#include "tessel/value.h"

namespace bg {

struct ValChangedCtx;

/// A data-bus listener: called with the published key, the value passed to publish and the
/// listener's own record.
using ValChangedFunc = void (*)(const char* key, const Value& value, const ValChangedCtx& ctx);

/// A listener record; the bus copies it on registration and never reads the ctx words.
struct ValChangedCtx {
    ValChangedFunc cb_func = nullptr;
    void* ctx1 = nullptr;
    void* ctx2 = nullptr;
    void* ctx3 = nullptr;
    double ctx_real = 0.0;
    /// The id the bus gave the listener; on registration an id of 100 or more refuses a
    /// duplicate of that id.
    int32_t pri_id = 0;
};

/// Listener and filter ids are drawn above this value; the first one given out is one more.
constexpr int32_t kFirstListenerIdBase = 100;
/// What publish returns.
constexpr int kPublishDone = 100;

/// A named-value store whose listeners run synchronously in the publishing thread.
class TESSEL_API Abstract_Datas : public Abstract_Base {
public:
    /// A copy of the stored value, or of def when the key is absent (or null).
    virtual Value get(const char* key, const Value& def) = 0;
    /// Stores a copy; an existing key is replaced only with overwrite (else false). No
    /// listener runs.
    virtual bool set(const char* key, const Value& v, bool overwrite) = 0;
    virtual bool erase(const char* key) = 0;
    virtual bool has(const char* key) = 0;
    /// Registers a listener of key, or a filter of every key when key is null or empty;
    /// returns its id.
    virtual int addListener(const char* key, const ValChangedCtx& rec) = 0;
    virtual bool removeListener(const char* key, int id) = 0;
    /// set, then the key's listeners and every filter in registration order (none when the
    /// value was kept); returns kPublishDone.
    virtual int publish(const char* key, const Value& v, bool overwrite) = 0;
    /// Whether key has listeners; for a null or empty key whether any filter exists.
    virtual bool hasListener(const char* key) = 0;
    /// A reversible scrambling of v's text form, as a string value; an error value unchanged.
    virtual Value encode(const Value& v) = 0;
    /// The inverse of encode; an error value when the text is not an encoded value.
    virtual Value decode(const Value& v) = 0;
    /// Debug listing of values, listeners and filters (nothing for a null file).
    virtual void dump(FILE* f) = 0;
    /// A new, empty bus; the caller owns it.
    virtual Abstract_Datas* create() = 0;
    /// Deletes *pp when not null and sets it to null.
    virtual void destroy(Abstract_Datas** pp) = 0;
};

class ConfigListener;

/// The data bus. The bridge's set-up creates the shared bus and each instance's private one
/// with `new Data()`. Values and listeners are guarded by locks, so a worker thread may store
/// values while the GUI thread publishes; callbacks run without any lock held, so they may
/// use the bus again.
class TESSEL_API Data : public Abstract_Datas {
public:
    Data();
    ~Data() override;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    Value get(const char* key, const Value& def) override;
    bool set(const char* key, const Value& v, bool overwrite) override;
    bool erase(const char* key) override;
    bool has(const char* key) override;
    int addListener(const char* key, const ValChangedCtx& rec) override;
    bool removeListener(const char* key, int id) override;
    int publish(const char* key, const Value& v, bool overwrite) override;
    bool hasListener(const char* key) override;
    Value encode(const Value& v) override;
    Value decode(const Value& v) override;
    void dump(FILE* f) override;
    Abstract_Datas* create() override;
    void destroy(Abstract_Datas** pp) override;

private:
    std::map<std::string, Value, std::less<>> values;
    std::mutex valuesMutex;
    std::unique_ptr<ConfigListener> listeners;
};

}  // namespace bg
