/*
 * Asks the X server for the pointer state on the root window and reports whether the left button
 * is down, or Unknown off X11 or on a failed query.
 */
#include "frameless/pointer_state.h"

#include <QGuiApplication>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

namespace vellum {

ButtonState leftButtonState()
{
    if (!QX11Info::isPlatformX11())
        return ButtonState::Unknown;
    xcb_connection_t* connection = QX11Info::connection();
    if (connection == nullptr)
        return ButtonState::Unknown;
    xcb_query_pointer_cookie_t cookie = xcb_query_pointer(connection, QX11Info::appRootWindow());
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return ButtonState::Unknown;
    const bool held = (reply->mask & XCB_BUTTON_MASK_1) != 0;
    // xcb allocates the reply, and the caller must free it.
    std::free(reply);
    return held ? ButtonState::Held : ButtonState::Released;
}

}  // namespace vellum
