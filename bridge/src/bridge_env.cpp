/*
 * Process-wide helpers. Pointers pass between code through environment variables as %p text, and
 * the configuration folder and registry-editing settings are kept in the process values under
 * their mutex. CD, the running bridge, is defined here.
 */
#include "tessel/bridge.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bridge_env.h"
#include "process_values.h"

// Defined here, with the other process-wide state of the library, so that it exists before
// and after any bridge is started.
bg::Interface* CD = nullptr;

namespace bg {
namespace {

constexpr int kPointerTextSize = 64;

}  // namespace

// Returns -1 for a null out-pointer, -2 when the variable is unset or unparseable, and 0 with the
// address stored.
int InitBridgeFromEnv(void** ppCD)
{
    if (ppCD == nullptr) {
        std::fprintf(stderr, "err=-1: ppCD is NULL\n");
        return -1;
    }
    GetEnvPtr(kMainCdVariable, ppCD);
    if (*ppCD == nullptr) {
        std::fprintf(stderr, "err=-2: *ppCD is NULL\n");
        return -2;
    }
    return 0;
}

void SetConfigLogDir(const char* dir)
{
    // A null directory is stored as an empty string in both the environment and the process
    // values.
    const std::string value = dir == nullptr ? std::string() : std::string(dir);
    setenv(kConfigDirVariable, value.c_str(), 1);
    std::lock_guard<std::mutex> hold(processValuesMutex());
    processValues().configLogDir = value;
}

void SetEnableRegEdit(bool enable, const char* path)
{
    std::lock_guard<std::mutex> hold(processValuesMutex());
    processValues().regEditEnabled = enable;
    // The path is kept only while enabled; disabling clears it.
    processValues().regEditPath = (enable && path != nullptr) ? std::string(path) : std::string();
}

const char* RegEditPath()
{
    // The pointer refers to the stored string and is valid until that setting next changes.
    std::lock_guard<std::mutex> hold(processValuesMutex());
    return processValues().regEditPath.c_str();
}

void SetConsoleUtf8()
{
}

void SetEnvPtr(const char* name, void* p)
{
    if (name == nullptr) {
        return;
    }
    char text[kPointerTextSize];
    std::snprintf(text, sizeof text, "%p", p);
    setenv(name, text, 1);
}

void GetEnvPtr(const char* name, void** out)
{
    if (out == nullptr) {
        return;
    }
    *out = nullptr;
    // *out was cleared first, so a missing or unparseable variable yields null.
    const char* text = name == nullptr ? nullptr : std::getenv(name);
    void* scanned = nullptr;
    if (text != nullptr && std::sscanf(text, "%p", &scanned) == 1) {
        *out = scanned;
    }
}

}  // namespace bg
