/*
 * Default behaviour for instances: an empty name, no debug mode, sends that return an error value,
 * and no event filter.
 */
#include "tessel/bridge.h"

#include <cstring>

#include "tessel/value.h"

namespace bg {

Interface::Interface()
{
    std::memset(name, 0, sizeof name);
}

Interface::~Interface() = default;

bool Interface::is_debug()
{
    return false;
}

Value Interface::send_msg(const char*, MSG_DATA)
{
    return Value::ErrorValue("null");
}

EventFilter Interface::set_event_filter(EventFilter)
{
    return nullptr;
}

// Longer names are cut so the last byte stays zero.
void Interface::setName(const char* text)
{
    std::memset(name, 0, sizeof name);
    if (text != nullptr) {
        std::strncpy(name, text, sizeof name - 1);
    }
}

Bridge_A::~Bridge_A() = default;

}  // namespace bg
