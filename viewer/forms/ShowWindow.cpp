/*
 * Puts top-level windows on screen and to the front. showCentredOver centres a window over the
 * anchor's top-level window only when it was hidden before the call, then hands off to
 * bringToFront. bringToFront shows and raises the window, and asks for activation except under a
 * Wayland platform plugin.
 */
#include "forms/ShowWindow.h"

#include <QGuiApplication>
#include <QWidget>

namespace viewer {

void showCentredOver(QWidget* window, const QWidget* anchor)
{
    // Read before show(), since afterwards every window counts as visible.
    const bool appearing = !window->isVisible();
    window->show();
    // Placed once shown: a window may settle its size only then.
    if (appearing && anchor) {
        const QRect over = anchor->window()->frameGeometry();
        const QRect frame = window->frameGeometry();
        // Moves the frame's top-left so that its centre lands on the anchor window's centre.
        window->move(over.center() - (frame.center() - frame.topLeft()));
    }
    bringToFront(window);
}

void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    if (!onWayland()) {
        window->activateWindow();
    }
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace viewer
