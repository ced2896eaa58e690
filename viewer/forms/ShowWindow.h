#pragma once

class QWidget;

namespace viewer {

/// Shows a top-level `window` and brings it to the front. The first time it appears it is
/// centred over `anchor`'s window: a frameless window is otherwise placed at the screen's
/// corner. A window already on screen stays where the person put it.
void showCentredOver(QWidget* window, const QWidget* anchor);

}  // namespace viewer
