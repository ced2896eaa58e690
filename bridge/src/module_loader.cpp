/*
 * Finds and opens module libraries for the host. findModuleFile resolves a name against the
 * application directory. openModule loads the library, resolves its factory symbol, asks the
 * factory for the module object using the admin instance, and checks that host and module agree on
 * debug versus release. Each object the factory yields is retained for the rest of the process,
 * including one that is then refused for a build mismatch.
 */
#include "module_loader.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <strings.h>
#include <sys/stat.h>

#include "library.h"
#include "tessel/bridge.h"

namespace bg {
namespace {

constexpr const char* kModuleSuffix = ".dll";

bool isFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool hasModuleSuffix(const std::string& path)
{
    const std::size_t suffixLength = std::strlen(kModuleSuffix);
    // The comparison ignores case, so "X.DLL" is accepted too.
    return path.size() >= suffixLength &&
           strcasecmp(path.c_str() + path.size() - suffixLength, kModuleSuffix) == 0;
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

// Module objects are never deleted (their code may be needed until the process ends), but they
// stay reachable here so that nothing looks lost.
void retain(Interface* module)
{
    // The vector is allocated and never freed, so no exit-time destructor runs over it.
    static std::vector<Interface*>* modules = new std::vector<Interface*>;
    modules->push_back(module);
}

const char* buildWord(bool debug)
{
    return debug ? "debug" : "release";
}

}  // namespace

ModuleLocation findModuleFile(const std::string& name, const std::string& appDir)
{
    const std::string asGiven = tz::normalizePath(name);
    if (isAbsolute(name) || appDir.empty()) {
        // For an absolute name, or when there is no application directory, found simply reports
        // whether the file exists.
        return {isFile(asGiven), asGiven};
    }
    const std::string inAppDir = tz::normalizePath(appDir + "/" + name);
    if (isFile(inAppDir)) {
        return {true, inAppDir};
    }
    if (isFile(asGiven)) {
        return {true, asGiven};
    }
    // When nothing is found, the application-directory path is the one reported.
    return {false, inAppDir};
}

Interface* openModule(const std::string& path, Interface* admin)
{
    if (!hasModuleSuffix(path)) {
        return nullptr;
    }
    tz::Library library(path);
    if (!library.load()) {
        std::fprintf(stderr, "loadLibrary failed: %s\n", library.path.c_str());
        std::fprintf(stderr, "err msg: %s\n", library.lastError().c_str());
        return nullptr;
    }
    auto factory = reinterpret_cast<GetComponentFunc>(library.resolve(kGetComponentSymbol));
    if (factory == nullptr) {
        std::fprintf(stderr, "resolve func failed\n");
        std::fprintf(stderr, "err msg: %s\n", library.lastError().c_str());
        return nullptr;
    }
    Interface* module = factory(admin);
    if (module == nullptr) {
        std::fprintf(stderr, "get_component gave no module: %s\n", library.path.c_str());
        return nullptr;
    }
    retain(module);
    const bool hostDebug = admin->is_debug();
    const bool moduleDebug = module->is_debug();
    if (hostDebug != moduleDebug) {
        // The module's name buffer is forced to end in a zero before it is printed.
        module->name[kInstanceNameSize - 1] = '\0';
        std::fprintf(stderr, "[Error - load lib] main.exe is '%s', module '%s' is '%s'\n",
                     buildWord(hostDebug), module->name, buildWord(moduleDebug));
        return nullptr;
    }
    return module;
}

}  // namespace bg
