#include "bridge/WindowFrame.h"

#include <QWidget>

#include "tessel/bridge.h"

namespace viewer {

const char* const kFrameModuleName = "Vellum";
const char* const kMainWindowLabel = "this is Main widget handle";
const char* const kChildWindowLabel = "this is child widget handle";

void requestChildFrame(QWidget* window)
{
    requestFrame(window, kChildWindowLabel, QByteArray());
}

void requestFrame(QWidget* window, const char* label, const QByteArray& titleBarJson)
{
    if (!CD || !window) {
        return;
    }
    bg::MSG_DATA message;
    message.id = kFrameRequestId;
    message.param = 0;
    message.msg = label;
    message.ptr = window;
    message.data = titleBarJson.isEmpty() ? nullptr : titleBarJson.constData();
    // The answer carries nothing the window needs; an error only means it stays unframed.
    CD->send_msg(kFrameModuleName, message);
}

}  // namespace viewer
