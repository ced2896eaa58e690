#pragma once

#include <string>
#include <vector>

namespace platform {

/// '/' on Linux.
char nativeSeparator();

/// Replaces every '/' and '\' by the native separator.
std::string toNativeSeparators(std::string path);

/// Suffix of executable file names ("" on Linux).
extern const char* const kExecutableSuffix;

/// Absolute path of this process's executable ("" when it cannot be found).
std::string executablePath();

/// Folders to try, in order, for an application's configuration and logs, each ending in
/// appName: $XDG_CONFIG_HOME (or ~/.config), $HOME, the temporary folder, the executable's
/// folder. Candidates whose base is unknown are left out.
std::vector<std::string> configDirCandidates(const std::string& appName);

/// The temporary folder: $TMPDIR when set and not empty, else "/tmp".
std::string tempDirectory();

/// The user's home folder: $HOME, else the password database's entry ("" when unknown).
std::string homeDirectory();

}  // namespace platform
