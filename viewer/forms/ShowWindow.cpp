#include "forms/ShowWindow.h"

#include <QWidget>

namespace viewer {

void showCentredOver(QWidget* window, const QWidget* anchor)
{
    const bool appearing = !window->isVisible();
    window->show();
    // Placed once shown: a window may settle its size only then.
    if (appearing && anchor) {
        const QRect over = anchor->window()->frameGeometry();
        const QRect frame = window->frameGeometry();
        window->move(over.center() - (frame.center() - frame.topLeft()));
    }
    window->raise();
    window->activateWindow();
}

}  // namespace viewer
