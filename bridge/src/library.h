#pragma once

#include <string>

namespace tz {

/// A shared library loaded by path. Destroying the object keeps the library loaded: module
/// code must stay mapped for as long as the process runs.
class Library {
public:
    explicit Library(const std::string& path);
    virtual ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool load();
    void unload();
    /// Address of the exported symbol `name`, or null.
    void* resolve(const char* name) const;
    /// Why the last load or resolve failed, as "libray err: ...".
    std::string lastError() const;

    std::string path;  // separators normalised to the native one
    void* handle = nullptr;
};

/// Each run of '/' or '\' becomes one native separator.
std::string normalizePath(const std::string& path);

}  // namespace tz
