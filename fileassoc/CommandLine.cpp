/*
 * Turns the arguments after the program name into one Command: a lone switch picks register,
 * unregister or detect-all, and any other argument list yields Action::None.
 */
#include "CommandLine.h"

namespace fileward {

namespace {
const QString kRegister = QStringLiteral("--register");
const QString kUnregister = QStringLiteral("--unregister");
const QString kDetection = QStringLiteral("--detection");
}  // namespace

Command parseCommand(const QStringList& arguments)
{
    if (arguments.size() == 1) {
        const QString& only = arguments.front();
        if (only == kRegister)
            return {Action::Register, {}};
        if (only == kUnregister)
            return {Action::Unregister, {}};
        if (only == kDetection)
            return {Action::DetectAll, {}};
    }
    // The extension is passed on exactly as given, with no dot or case normalisation.
    if (arguments.size() == 2 && arguments.front() == kDetection)
        return {Action::DetectOne, arguments.back()};
    return {};
}

}  // namespace fileward
