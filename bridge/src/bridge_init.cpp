#include "tessel/bridge.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "admin.h"
#include "bridge_env.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "process_values.h"
#include "tessel/datas.h"
#include "tessel/instance.h"
#include "tessel/value.h"

namespace bg {
namespace {

constexpr const char* kDomainVariable = "TZBridge";
constexpr const char* kMakerDomain = "pictavo.example.org";
constexpr const char* kBgErrorKey = "BgError";

// Guards only against re-entry from inside the teardown (a module's uninit calling
// UninitBridge); a plain flag that no destructor ever touches.
bool tearingDown = false;

std::string directoryOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string currentDir()
{
    char* here = getcwd(nullptr, 0);
    std::string dir = here == nullptr ? std::string() : std::string(here);
    std::free(here);
    return dir;
}

// Modules are looked up in the application directory, so it must not depend on where the
// process happens to be later: a program found through PATH gets its executable's folder,
// and a relative program path is anchored at the directory it was started from.
void computeApplicationValues(const char* argv0)
{
    const std::string given = platform::ansiToUtf8(argv0 == nullptr ? "" : argv0);
    std::string filePath = given;
    std::string dir = directoryOf(given);
    if (dir.empty()) {
        const std::string executable = platform::executablePath();
        if (!executable.empty()) {
            filePath = executable;
            dir = directoryOf(executable);
        }
    } else if (dir[0] != '/' && dir[0] != '\\') {
        const std::string anchor = currentDir() + "/";
        filePath = anchor + given;
        dir = anchor + dir;
    }
    const std::string fileName = given.substr(directoryOf(given).size());
    std::lock_guard<std::mutex> hold(processValuesMutex());
    ProcessValues& values = processValues();
    values.appFilePath = filePath;
    values.appDir = dir;
    values.appName = fileName.substr(0, fileName.find('.'));
}

void notifyBgError(const char*, const Value& value, const ValChangedCtx& ctx)
{
    auto handler = reinterpret_cast<void (*)(const char*, void*)>(ctx.ctx1);
    if (handler == nullptr) {
        return;
    }
    const std::string text = value.text != nullptr ? std::string(value.text) : value.write();
    handler(text.c_str(), ctx.ctx2);
}

}  // namespace

int InitBridge(int argc, char** argv)
{
    assert(argc >= 1);
    if (CD != nullptr) {
        return 0;
    }
    setenv(kDomainVariable, kMakerDomain, 1);
    CD = new Admin();
    computeApplicationValues(argc >= 1 && argv != nullptr ? argv[0] : nullptr);
    CD->init();
    SetEnvPtr(kMainCdVariable, CD);
    return 0;
}

void UninitBridge()
{
    if (CD == nullptr || tearingDown) {
        return;
    }
    tearingDown = true;
    delete CD;
    CD = nullptr;
    // The published address would dangle; a later InitBridgeFromEnv must not find it.
    unsetenv(kMainCdVariable);
    tearingDown = false;
}

int LoadModule(const char** names, int count, bool start)
{
    if (CD == nullptr) {
        return -1;
    }
    auto* admin = dynamic_cast<Admin*>(CD);
    if (admin != nullptr && admin->load(names, count) && start) {
        CD->start();
    }
    return getInstanceCount() - 1;
}

bool StartModules()
{
    return CD != nullptr && CD->start();
}

int RegistBgErrHandle(void (*handler)(const char* text, void* user), void* user)
{
    if (CD == nullptr || CD->datas == nullptr || handler == nullptr) {
        return -1;
    }
    ValChangedCtx listener{};
    listener.cb_func = notifyBgError;
    listener.ctx1 = reinterpret_cast<void*>(handler);
    listener.ctx2 = user;
    return CD->datas->addListener(kBgErrorKey, listener);
}

}  // namespace bg
