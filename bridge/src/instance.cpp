#include "tessel/instance.h"

#include <map>
#include <stdexcept>
#include <string>

namespace bg {
namespace {

using Registry = std::map<std::string, void*>;

Registry& registry()
{
    // Never destroyed: the host's exit handler tears the bridge down after static objects
    // may already be gone.
    static Registry* table = new Registry;
    return *table;
}

std::string keyOf(const char* name)
{
    if (name == nullptr) {
        throw std::logic_error("basic_string::_M_construct null not valid");
    }
    return name;
}

const char* typeKey(const std::type_info& t)
{
    // Types with internal linkage carry a '*' in front of their mangled name.
    const char* mangled = t.name();
    return mangled[0] == '*' ? mangled + 1 : mangled;
}

}  // namespace

void setInstance(const char* name, void* p)
{
    registry()[keyOf(name)] = p;
}

void setInstance(const std::type_info& t, void* p)
{
    setInstance(typeKey(t), p);
}

void* getInstance(const char* name)
{
    const Registry& table = registry();
    const auto found = table.find(keyOf(name));
    return found == table.end() ? nullptr : found->second;
}

void* getInstance(const std::type_info& t)
{
    return getInstance(typeKey(t));
}

int eraseInstance(const char* name)
{
    return static_cast<int>(registry().erase(keyOf(name)));
}

void clearInstance()
{
    registry().clear();
}

int getInstanceCount()
{
    return static_cast<int>(registry().size());
}

void travellInstance(void (*cb)(const char* name, void* p, void* user), void* user)
{
    if (cb == nullptr) {
        return;
    }
    Registry& table = registry();
    for (auto it = table.begin(); it != table.end();) {
        // Step on first: the callback may erase the entry it is handed.
        const auto current = it++;
        cb(current->first.c_str(), current->second, user);
    }
}

}  // namespace bg
