// Which Qt platform the viewer asks for in which desktop session.
#include <QByteArray>

#include <gtest/gtest.h>

#include "app/SessionPlatform.h"

namespace {

TEST(SessionPlatform, AWaylandSessionGetsTheNativeClientUnlessThePersonChose)
{
    const struct {
        const char* chosen;
        const char* session;
        const char* socket;
        const char* expected;
    } cases[] = {
        {"", "wayland", "wayland-0", "wayland;xcb"},
        {"xcb", "wayland", "wayland-0", ""},
        {"wayland", "wayland", "wayland-0", ""},
        {"offscreen", "wayland", "wayland-0", ""},
        // No compositor socket: nothing to connect to natively.
        {"", "wayland", "", ""},
        {"", "x11", "wayland-0", ""},
        {"", "", "wayland-0", ""},
        {"", "tty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(viewer::sessionPlatform(c.chosen, c.session, c.socket), QByteArray(c.expected))
            << "chosen '" << c.chosen << "', session '" << c.session << "', socket '" << c.socket << "'";
    }
}

}  // namespace
