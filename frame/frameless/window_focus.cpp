/*
 * Activates a top-level window for the keyboard, except on Wayland platforms, where the call is
 * skipped.
 */
#include "frameless/window_focus.h"

#include <QGuiApplication>
#include <QWidget>

namespace vellum {

void askForKeyboard(QWidget* window)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        window->activateWindow();
}

}  // namespace vellum
