#include "tessel/bridge.h"

#include "tessel/value.h"

namespace bg {

Bridge_B::Bridge_B(Interface* admin) : admin(admin)
{
}

Bridge_B::~Bridge_B() = default;

Value Bridge_B::send_msg(const char* to, MSG_DATA m)
{
    // The admin handed to a module is the bridge's own object; anything else cannot route.
    auto* router = dynamic_cast<Bridge_A*>(admin);
    if (router == nullptr) {
        return Value::ErrorValue("Admin is null");
    }
    return router->send_msg(name, to, m);
}

EventFilter Bridge_B::set_event_filter(EventFilter filter)
{
    return admin == nullptr ? nullptr : admin->set_event_filter(filter);
}

}  // namespace bg
