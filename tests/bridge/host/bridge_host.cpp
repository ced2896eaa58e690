// Drives the bridge through its life cycle in a process of its own and prints what it sees
// as "key=value" lines on standard output; the bridge's own messages go to standard error and
// its log and trace files. Usage: bridge_host <scenario> <config-dir> [second-config-dir]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The host uses the one include a program needs.
#include "tessel/tessel.h"

namespace {

// stdout is flushed after every line, so each line is already in the captured file even if the
// process ends before main returns.
void print(const char* key, const std::string& value)
{
    std::printf("%s=%s\n", key, value.c_str());
    std::fflush(stdout);
}

// Numbers and bools use this overload, because bool converts to long long but not to std::string,
// so a bool prints as 0 or 1.
void print(const char* key, long long value)
{
    print(key, std::to_string(value));
}

bg::MSG_DATA message(int id, const char* msg = nullptr, const char* data = nullptr, int param = 0)
{
    bg::MSG_DATA m;
    m.id = id;
    m.msg = msg;
    m.data = data;
    m.param = param;
    return m;
}

// Prints the error text together with the user string registered alongside the handler.
void onBgError(const char* text, void* user)
{
    print("bgerror", std::string(text) + " user=" + static_cast<const char*>(user));
}

bool rejectAll(const bg::MSG_DATA&)
{
    return true;
}

// InitBridge gets an argc/argv pair holding only the program path, terminated by a null pointer.
int startBridge(const char* argv0)
{
    char* args[] = {const_cast<char*>(argv0), nullptr};
    return bg::InitBridge(1, args);
}

// The names mix suffix cases and files meant to fail; the count, 8, comes from the array size, and
// the result is printed as returned.
int loadFixtures(bool start)
{
    const char* names[] = {"Alpha.dll", "Beta.DLL",   "NoFactory.dll", "Failing.dll",
                           "Debug.dll", "Broken.dll", "Missing.dll",   "Suffix.so"};
    return bg::LoadModule(names, static_cast<int>(sizeof names / sizeof names[0]), start);
}

void routeMessages()
{
    print("echo", CD->send_msg("Alpha", message(1, "hello")).write());
    // The data field names Beta, so Alpha is asked to pass the message on.
    print("relay", CD->send_msg("Alpha", message(2, "via alpha", "Beta")).write());
    const bg::Value unknown = CD->send_msg("Nobody", message(1));
    // An unknown target is reported by type number and error text.
    print("unknown", std::to_string(unknown.type) + ":" + unknown.errorMsg());
    const bg::Value address = CD->send_msg("Beta", message(bg::kMsgGetInstance));
    print("get_instance", address.type == bg::TYPE_PTR && address.data.v == bg::getInstance("Beta"));
    const bg::Value admin = CD->send_msg("Admin", message(0, "ping"));
    print("admin_ping", admin.type == bg::TYPE_PTR && admin.data.v == CD);
    // A quit request only counts with param 0.
    const bg::Value stay = CD->send_msg("Admin", message(2, nullptr, nullptr, 1));
    print("admin_quit_param", stay.type == bg::TYPE_PTR && stay.data.v == CD);
}

void checkEventFilter()
{
    // set_event_filter returns the filter that was in place before the call.
    print("filter_first", CD->set_event_filter(rejectAll) == nullptr);
    print("filter_query", CD->set_event_filter(nullptr) == &rejectAll);
    // filter_event exists only on Bridge_A; if CD is another type, the null check makes the line
    // print 0.
    auto* router = dynamic_cast<bg::Bridge_A*>(CD);
    print("filter_runs", router != nullptr && router->filter_event(message(5)));
}

int lifecycle(const char* argv0, const char* configDir, const char* laterDir)
{
    // Tears down before any init, then checks what loading and starting return without a bridge.
    bg::UninitBridge();
    print("load_before_init", bg::LoadModule(nullptr, 0, false));
    print("start_before_init", bg::StartModules());

    // The config and log directory is set before each InitBridge; the restart below switches to
    // the second directory and prints the logger's path.
    bg::SetConfigLogDir(configDir);
    print("init", startBridge(argv0));
    bg::Interface* first = CD;
    // A second init while the bridge runs; same_admin shows whether CD was kept.
    print("init_again", startBridge(argv0));
    print("same_admin", CD == first);
    print("instances_after_init", bg::getInstanceCount());

    void* published = nullptr;
    // CD is expected under "Bridge_Main_CD" in the environment, and InitBridgeFromEnv reads it
    // back from there.
    bg::GetEnvPtr("Bridge_Main_CD", &published);
    print("env_cd", published == CD);
    void* found = nullptr;
    print("from_env", bg::InitBridgeFromEnv(&found));
    print("from_env_same", found == CD);

    // Static, so the pointer stays valid for as long as the handler may be called.
    static char user[] = "ok";
    print("bgerror_id", bg::RegistBgErrHandle(onBgError, user) > 0);
    // A publish on the "BgError" key should reach the registered handler.
    CD->datas->publish("BgError", bg::Value("disk full"), true);

    print("loaded", loadFixtures(true));
    print("instances", bg::getInstanceCount());
    routeMessages();
    checkEventFilter();
    print("start_modules", bg::StartModules());

    // Marks where teardown messages begin on standard error.
    std::fprintf(stderr, "--- teardown ---\n");
    bg::UninitBridge();
    print("cd_after", CD == nullptr);
    // A second teardown on a bridge already torn down; from_env_after then shows what the
    // environment lookup returns.
    bg::UninitBridge();
    void* stale = nullptr;
    print("from_env_after", bg::InitBridgeFromEnv(&stale));

    bg::SetConfigLogDir(laterDir);
    print("restart", startBridge(argv0));
    print("restart_new_admin", CD != nullptr);
    print("restart_log", CD->logger->path());
    const char* alpha[] = {"Alpha.dll"};
    print("restart_loaded", bg::LoadModule(alpha, 1, true));
    bg::UninitBridge();
    return 0;
}

// Sends Admin message 1 with param 0. Whether "returned" is printed and whether the exit code is 3
// shows whether control came back from send_msg.
int quitThroughAdmin(const char* argv0, const char* configDir)
{
    std::atexit(bg::UninitBridge);
    bg::SetConfigLogDir(configDir);
    startBridge(argv0);
    const char* alpha[] = {"Alpha.dll"};
    print("loaded", bg::LoadModule(alpha, 1, true));
    CD->send_msg("Admin", message(1, nullptr, nullptr, 0));
    print("returned", 1);
    return 3;
}

int teardownAtExit(const char* argv0, const char* configDir)
{
    // Registered before anything of the program exists, as a host does it: the handler then
    // runs after the program's own statics are gone.
    std::atexit(bg::UninitBridge);
    bg::SetConfigLogDir(configDir);
    startBridge(argv0);
    print("loaded", loadFixtures(true));
    static std::vector<std::string> programStatic(3, "text");
    return 0;
}

// Loads without starting, then checks which instance names were registered, including "Planted",
// which is not in the list.
int planted(const char* argv0, const char* configDir)
{
    bg::SetConfigLogDir(configDir);
    startBridge(argv0);
    const char* names[] = {"Alpha.dll", "Gamma.dll"};
    print("loaded", bg::LoadModule(names, 2, false));
    print("alpha", CD->send_msg("Alpha", message(1, "who")).write());
    print("planted_registered", bg::getInstance("Planted") != nullptr);
    print("gamma_registered", bg::getInstance("Gamma") != nullptr);
    bg::UninitBridge();
    return 0;
}

// argv[3] is passed as the program path, so the reported application paths come from the given
// path, not from the real binary.
int applicationPaths(const char* configDir, const char* argv0)
{
    bg::SetConfigLogDir(configDir);
    startBridge(argv0);
    print("app_name", CD->app->appName());
    print("app_dir", CD->app->appDir());
    print("app_file", CD->app->appFilePath());
    bg::UninitBridge();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // With fewer than three arguments the usage line is printed and 2 returned; lifecycle and
    // paths also need a fourth argument and otherwise fall through to the unknown-scenario exit,
    // also 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: bridge_host <scenario> <config-dir> [more]\n");
        return 2;
    }
    const std::string scenario = argv[1];
    const char* configDir = argv[2];
    if (scenario == "lifecycle" && argc >= 4) {
        return lifecycle(argv[0], configDir, argv[3]);
    }
    if (scenario == "quit") {
        return quitThroughAdmin(argv[0], configDir);
    }
    if (scenario == "atexit") {
        return teardownAtExit(argv[0], configDir);
    }
    if (scenario == "planted") {
        return planted(argv[0], configDir);
    }
    if (scenario == "paths" && argc >= 4) {
        return applicationPaths(configDir, argv[3]);
    }
    std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
    return 2;
}
