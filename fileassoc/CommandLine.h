#pragma once

#include <QString>
#include <QStringList>

namespace fileward {

enum class Action { None, Register, Unregister, DetectAll, DetectOne };

struct Command {
    Action action = Action::None;
    QString extension;  // for DetectOne
};

/// Chooses the action from the arguments after the program name. Switches match byte for byte
/// and only with the exact argument count; anything else is no action.
Command parseCommand(const QStringList& arguments);

}  // namespace fileward
