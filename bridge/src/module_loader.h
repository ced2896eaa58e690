#pragma once

#include <string>

namespace bg {

class Interface;

/// Where a module file named by the host is looked for.
struct ModuleLocation {
    bool found = false;
    std::string path;  // the file to load, or the place reported when nothing was found
};

/// A relative name is looked up in the application directory first and only then as given:
/// the current directory of a program opened on a picture is the picture's folder, and a
/// library planted there must not win. An absolute name is used as it is.
ModuleLocation findModuleFile(const std::string& name, const std::string& appDir);

/// Loads the library at `path` and asks its factory for the module object. Null (with the
/// reason on standard error) when the file is no ".dll", does not load, has no factory,
/// yields no object, or was built for the other build type than the host.
Interface* openModule(const std::string& path, Interface* admin);

}  // namespace bg
