#pragma once

#include <string>

namespace bg {

class Interface;
class Abstract_App;
class Abstract_Datas;
class Abstract_Channel_Mgr;

/// What every instance is given when it is set up.
struct SharedServices {
    Abstract_App* app = nullptr;
    Abstract_Datas* datas = nullptr;
    Abstract_Channel_Mgr* chmgr = nullptr;
    std::string baseDir;
    int logLevel = 6;
    bool console = false;
};

/// Gives `inst` its services (own configuration, log and trace files below the base
/// directory, and the shared objects), then, for a module, runs its init() and on failure
/// its uninit(). True when the instance is ready; an instance already set up is left alone.
bool setupInstance(Interface* inst, const char* name, const SharedServices& shared);

/// base + "/" + sub + "/"; with no base directory the folder is relative to the current one.
std::string baseSubdir(const std::string& base, const char* sub);

/// Deletes the services an instance owns and clears their members; the shared ones stay.
void deleteOwnServices(Interface* inst);

}  // namespace bg
