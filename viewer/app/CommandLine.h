#pragma once

#include <string>

#include <QString>

namespace viewer {

/// The two switches that make a run a maintenance run instead of a viewing one.
enum class Maintenance { None, Register, Unregister };

/// A maintenance run needs exactly one argument that is one of the switches, byte for byte:
/// "--Register", "--register2" or "--register x" are picture paths.
Maintenance maintenanceSwitch(int argc, const char* const* argv);

/// The two switches that only print something: answered before the bridge starts or a display
/// is opened, so they work in a terminal without one.
enum class Information { None, Version, Help };

/// The same rule as the maintenance switches: the one argument, byte for byte.
Information informationSwitch(int argc, const char* const* argv);

/// What the switch prints on standard output ("Pictavo 1.0.1", the usage naming the program
/// as `argv0` does); empty for None.
std::string informationText(Information information, const char* argv0);

/// The switch as Fileward takes it ("--register" / "--unregister"); empty for None.
QString switchText(Maintenance maintenance);

/// A command-line picture argument as a path the window can open: the bytes decoded as a
/// file name (the locale codec must already be UTF-8), made absolute so that a bare
/// "photo.jpg" still walks its folder. Empty stays empty.
QString picturePath(const char* argument);

}  // namespace viewer
