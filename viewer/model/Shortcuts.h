#pragma once

#include <Qt>

namespace img {

/// The nine keyboard shortcuts, in the order they are stored and edited.
enum ShortcutIndex : int {
    kShortcutSave = 0,
    kShortcutSaveAs,
    kShortcutFull,
    kShortcutOpen,
    kShortcutShrink,
    kShortcutAmplification,
    kShortcutSrc,
    kShortcutDelete,
    kShortcutSetting,
};
constexpr int kShortcutCount = 9;

/// What belongs to one shortcut besides its key: where it is stored, the key it starts with,
/// and the modifier the main window requires with it (Qt::NoModifier: none is checked).
struct ShortcutSpec {
    const char* settingsKey;
    int defaultKey;
    Qt::KeyboardModifier modifier;
};

bool isShortcutIndex(int index);
/// The spec of a valid index (see isShortcutIndex).
const ShortcutSpec& shortcutSpec(int index);

}  // namespace img
