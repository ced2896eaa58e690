#include "forms/KeyActions.h"

#include "model/ImgBrowserMgr.h"
#include "model/Shortcuts.h"

namespace viewer {

namespace {

struct ModifiedRow {
    int shortcut;
    Qt::KeyboardModifier modifier;
    KeyAction action;
};

// In the order they are tried: with two shortcuts on one key, the earlier row wins.
const ModifiedRow kModifiedRows[] = {
    {img::kShortcutSave, Qt::ControlModifier, KeyAction::Save},
    {img::kShortcutSaveAs, Qt::ShiftModifier, KeyAction::SaveAs},
    {img::kShortcutOpen, Qt::ControlModifier, KeyAction::OpenLocation},
    {img::kShortcutAmplification, Qt::ControlModifier, KeyAction::ZoomIn},
    {img::kShortcutShrink, Qt::ControlModifier, KeyAction::ZoomOut},
    {img::kShortcutSrc, Qt::ControlModifier, KeyAction::FittedSize},
};

const struct {
    int shortcut;
    KeyAction action;
} kAnyModifierRows[] = {
    {img::kShortcutDelete, KeyAction::Remove},
    {img::kShortcutSetting, KeyAction::Settings},
    {img::kShortcutFull, KeyAction::FullScreen},
};

}  // namespace

KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, const img::ImgBrowserMgr& manager)
{
    // The keypad flag says where a key is, not what is held: Ctrl with the keypad's minus
    // still zooms out.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    for (const ModifiedRow& row : kModifiedRows) {
        if (key == manager.shortcut(row.shortcut) && held == row.modifier) {
            return row.action;
        }
    }
    for (const auto& row : kAnyModifierRows) {
        if (key == manager.shortcut(row.shortcut)) {
            return row.action;
        }
    }
    switch (key) {
    case Qt::Key_Escape:
        return KeyAction::LeaveFullScreen;
    case Qt::Key_Left:
    case Qt::Key_Up:
        return KeyAction::Previous;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return KeyAction::Next;
    default:
        return KeyAction::None;
    }
}

}  // namespace viewer
