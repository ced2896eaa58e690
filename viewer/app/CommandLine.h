#pragma once

#include <QString>

namespace viewer {

/// The two switches that make a run a maintenance run instead of a viewing one.
enum class Maintenance { None, Register, Unregister };

/// A maintenance run needs exactly one argument that is one of the switches, byte for byte:
/// "--Register", "--register2" or "--register x" are picture paths.
Maintenance maintenanceSwitch(int argc, const char* const* argv);

/// The switch as Fileward takes it ("--register" / "--unregister"); empty for None.
QString switchText(Maintenance maintenance);

/// A command-line picture argument as a path the window can open: the bytes decoded as a
/// file name (the locale codec must already be UTF-8), made absolute so that a bare
/// "photo.jpg" still walks its folder. Empty stays empty.
QString picturePath(const char* argument);

}  // namespace viewer
