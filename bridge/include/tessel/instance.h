#pragma once

// The process-wide registry of named objects. The bridge registers its Admin under "Admin" and
// every loaded module under its instance name; programs may add objects of their own. The
// registry never owns what it holds. It has no lock: change it only on the main thread while
// no other thread looks things up.

#include <typeinfo>

#include "tessel/export.h"

namespace bg {

/// Inserts or replaces `name` -> `p`. A null name throws std::logic_error.
TESSEL_API void setInstance(const char* name, void* p);
/// The same under the type's mangled name (without a leading '*').
TESSEL_API void setInstance(const std::type_info& t, void* p);
/// The object registered under `name`, or null.
TESSEL_API void* getInstance(const char* name);
TESSEL_API void* getInstance(const std::type_info& t);
/// Removes `name`; returns how many entries went (0 or 1).
TESSEL_API int eraseInstance(const char* name);
TESSEL_API void clearInstance();
TESSEL_API int getInstanceCount();
/// Calls cb once per entry in byte-wise name order; cb may erase the entry it is given.
TESSEL_API void travellInstance(void (*cb)(const char* name, void* p, void* user), void* user);

/// Lists every entry in the bridge's log (debug level); nothing before InitBridge.
TESSEL_API void showAllInstance();

}  // namespace bg
