#pragma once

class QWidget;

namespace vellum {

/// Asks for the keyboard for a shown top-level `window`. Not on Wayland, where only the
/// compositor hands out the keyboard (a new window gets it) and Qt merely warns.
void askForKeyboard(QWidget* window);

}  // namespace vellum
