/*
 * Holds the fixed table for each shortcut, in ShortcutIndex order: its settings key, its default
 * key and its required modifier.
 */
#include "model/Shortcuts.h"

namespace img {

namespace {

// Rows must follow the ShortcutIndex order, since the index selects the row.
const ShortcutSpec kShortcuts[kShortcutCount] = {
    {"shortcut_save", Qt::Key_S, Qt::ControlModifier},
    {"shortcut_saveAs", Qt::Key_S, Qt::ShiftModifier},
    {"shortcut_full", Qt::Key_Return, Qt::NoModifier},
    {"shortcut_open", Qt::Key_D, Qt::ControlModifier},
    {"shortcut_shrink", Qt::Key_Minus, Qt::ControlModifier},
    {"shortcut_amplification", Qt::Key_Equal, Qt::ControlModifier},
    {"shortcut_src", Qt::Key_0, Qt::ControlModifier},
    {"shortcut_delete", Qt::Key_Delete, Qt::NoModifier},
    {"shortcut_setting", Qt::Key_F10, Qt::NoModifier},
};

}  // namespace

bool isShortcutIndex(int index)
{
    return index >= 0 && index < kShortcutCount;
}

const ShortcutSpec& shortcutSpec(int index)
{
    // No bounds check is made here: callers pass only indices that isShortcutIndex accepts.
    return kShortcuts[index];
}

}  // namespace img
