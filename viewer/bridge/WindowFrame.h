#pragma once

#include <QByteArray>

class QWidget;

namespace viewer {

/// Message id that hands a window to the frame module.
constexpr int kFrameRequestId = 100;
/// The frame module's instance name on the bridge.
extern const char* const kFrameModuleName;
/// Labels of the two kinds of frame requests.
extern const char* const kMainWindowLabel;
extern const char* const kChildWindowLabel;

/// Asks the frame module to give `window` the common title bar. With no module loaded the
/// bridge answers with an error, which is ignored: the window keeps the system frame.
void requestChildFrame(QWidget* window);

/// The same with a label of the caller's choice and a title-bar description (JSON text,
/// empty for none): the main window's form of the request.
void requestFrame(QWidget* window, const char* label, const QByteArray& titleBarJson);

}  // namespace viewer
