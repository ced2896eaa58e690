#pragma once

#include <memory>
#include <string>

namespace bg {
class Logger;
}

/// A module object (as get_component makes it) with a real logger writing into a fresh file,
/// so tests can read what Vellum logs. Detaches on destruction.
class ModuleLog {
public:
    ModuleLog();
    ~ModuleLog();
    /// Everything logged so far.
    std::string text() const;

private:
    std::string path_;
    std::unique_ptr<bg::Logger> logger_;
};

/// A fresh empty folder below the test's temporary folder.
std::string freshTestFolder(const std::string& name);
