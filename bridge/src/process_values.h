#pragma once

#include <mutex>
#include <string>

namespace bg {

/// The library's process-wide values: where the program runs from, where configuration and
/// logs go, and whether configuration lives in the registry store. Empty until start-up fills
/// them; the base directory, once chosen, is kept for the whole process.
struct ProcessValues {
    std::string appFilePath;   // argv[0] in UTF-8
    std::string appDir;        // up to and including the last separator
    std::string appName;       // file name up to its first '.'
    std::string configLogDir;  // asked for by SetConfigLogDir, then the directory chosen
    bool regEditEnabled = false;
    std::string regEditPath;
};

/// The one instance; callers that may race with start-up take processValuesMutex().
ProcessValues& processValues();
std::mutex& processValuesMutex();

}  // namespace bg
