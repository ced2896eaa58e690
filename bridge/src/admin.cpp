/*
 * Implements the bridge's own instance. init creates the conf and log folders, registers it under
 * "Admin" and gives it services. load opens module files and gives each the same shared app, data
 * and channel manager, and send_msg routes by registry lookup. The registry may hold program
 * objects too, so components_ records the instances set up here, and only those are started,
 * flagged, uninitialised or given messages. Teardown flags every component's services, closes
 * channels, uninits and strips each module, clears the registry, then deletes the bridge's
 * services.
 */
#include "admin.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <sys/stat.h>

#include "instance_setup.h"
#include "log_line.h"
#include "loader/logger/log_settings.h"
#include "module_loader.h"
#include "loader/config/config_dir.h"
#include "process_values.h"
#include "tessel/argv.h"
#include "tessel/channel.h"
#include "tessel/config.h"
#include "tessel/crypt.h"
#include "tessel/datas.h"
#include "tessel/instance.h"
#include "tessel/logger.h"
#include "tessel/mempool.h"
#include "tessel/utils.h"
#include "tessel/value.h"

namespace bg {
namespace {

constexpr const char* kAdminName = "Admin";
// The bridge's own instance logs everything until its stored settings are applied.
constexpr int kStartupLogLevel = 6;
constexpr int kMsgPrint = 0;
constexpr int kMsgQuit = 1;
constexpr int kMsgQuitToo = 2;

// Keeps a null text out of the %s of the fprintf calls below.
const char* orNull(const char* text)
{
    return text == nullptr ? "(null)" : text;
}

// Copied under the process-values mutex, so the string outlives the lock.
std::string applicationName()
{
    std::lock_guard<std::mutex> hold(processValuesMutex());
    return processValues().appName;
}

std::string applicationDir()
{
    std::lock_guard<std::mutex> hold(processValuesMutex());
    return processValues().appDir;
}

void makeDir(const std::string& dir)
{
    ::mkdir(dir.c_str(), 0755);
}

// Shared services sit in every component, so the same object is flagged once per component.
void setAbort(Abstract_Base* service)
{
    if (service != nullptr) {
        service->setFlag(1);
    }
}

}  // namespace

Admin::Admin()
{
    setName(kAdminName);
    own_app = new App();
    shared_datas = new Data();
    channel_mgr = new Channel_Mgr();
}

Admin::~Admin()
{
    // Captured before uninit and deleted last, so the whole teardown is traced.
    Abstract_Func_Tracer* trace = tracer;
    if (trace != nullptr) {
        trace->enter("~Admin", 65, nullptr);
    }
    uninit();

    // channel_mgr, own_app and shared_datas were handed to this instance as chmgr, app and datas,
    // so those members are only cleared, not deleted twice.
    delete channel_mgr;
    channel_mgr = nullptr;
    chmgr = nullptr;
    delete argv;
    argv = nullptr;
    delete config;
    config = nullptr;
    delete crypt;
    crypt = nullptr;
    delete mempool;
    mempool = nullptr;
    delete own_datas;
    own_datas = nullptr;
    app = nullptr;
    datas = nullptr;
    delete own_app;
    own_app = nullptr;
    delete shared_datas;
    shared_datas = nullptr;

    // Logged before the logger itself is deleted.
    logLine(this, LOG_ERROR, 85, "~Admin", "Done!");

    delete logger;
    logger = nullptr;
    delete utils;
    utils = nullptr;
    if (trace != nullptr) {
        trace->leave(65);
    }
    delete tracer;
    tracer = nullptr;
}

bool Admin::init()
{
    std::fprintf(stderr, "\n[Admin] ::init @==@\n");
    const std::string base = configLogDir(applicationName());
    makeDir(baseSubdir(base, "conf"));
    makeDir(baseSubdir(base, "log"));

    // Registered before setup; setupInstance skips init() for a Bridge_A, so this does not
    // recurse.
    setInstance(kAdminName, this);
    components_.insert(this);

    const bool ready = setupInstance(this, kAdminName, sharedServices(base, kStartupLogLevel, true));

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (!ready) {
        return false;
    }
    // Reached only after a successful setup, when config, logger and tracer exist.
    applyLogSettings(*config, *logger, *tracer);
    std::fprintf(stderr, "[Admin] ::init OK\n");
    return true;
}

bool Admin::start()
{
    std::fprintf(stderr, "======== init extend modules ======\n");
    // Walks in registry key order; this instance and non-components are skipped, and the start()
    // results are ignored.
    travellInstance(
        [](const char*, void* p, void* user) {
            auto* self = static_cast<Admin*>(user);
            if (p != self && self->isComponent(p)) {
                static_cast<Interface*>(p)->start();
            }
        },
        this);
    std::fprintf(stderr, "===================================\n\n");
    std::fflush(stderr);
    return true;
}

// Services and channels are told to stop before any module's uninit runs. This is also reached
// from a quit message; a later call finds the registry empty.
bool Admin::uninit()
{
    if (tracer != nullptr) {
        tracer->enter("uninit", 344, nullptr);
    }
    logLine(this, LOG_ERROR, 358, "uninit", "[Admin] ::uninit @==@");
    abortThreadAndChannel();
    logLine(this, LOG_ERROR, 360, "uninit", "[Admin] abort all thread success");
    uninitModules();
    clearInstance();
    components_.clear();
    logLine(this, LOG_ERROR, 363, "uninit", "[Admin] ::uninit end @==@");
    if (tracer != nullptr) {
        tracer->leave(344);
    }
    return true;
}

void Admin::abortThreadAndChannel()
{
    if (tracer != nullptr) {
        tracer->enter("abortThreadAndChannel", 493, nullptr);
    }
    // Unlike uninitModules, this walk includes the bridge itself.
    travellInstance(
        [](const char* key, void* p, void* user) {
            auto* self = static_cast<Admin*>(user);
            if (!self->isComponent(p)) {
                return;
            }
            auto* inst = static_cast<Interface*>(p);
            logLine(self, LOG_DEBUG, 497, "travell", "set aborting cmps: key=%s, inst=%p", key, p);
            setAbort(inst->app);
            setAbort(inst->chmgr);
            setAbort(inst->datas);
            setAbort(inst->config);
            setAbort(inst->own_datas);
            setAbort(inst->crypt);
            setAbort(inst->mempool);
            logLine(self, LOG_DEBUG, 505, "travell", "set aborting cmps '%s' End", key);
        },
        this);
    logLine(this, LOG_ERROR, 509, "abortThreadAndChannel", "set all abort success");
    if (chmgr != nullptr) {
        chmgr->exitAll();
    }
    logLine(this, LOG_ERROR, 511, "abortThreadAndChannel", "channelMgr exit success");
    if (tracer != nullptr) {
        tracer->leave(493);
    }
}

// The bridge is skipped because its destructor deletes its services. A module's services go only
// after its uninit() returns.
void Admin::uninitModules()
{
    travellInstance(
        [](const char* key, void* p, void* user) {
            auto* self = static_cast<Admin*>(user);
            if (p == self || !self->isComponent(p)) {
                return;
            }
            auto* inst = static_cast<Interface*>(p);
            logLine(self, LOG_ERROR, 351, "travell", "> before uninit cmp '%s'", key);
            inst->uninit();
            deleteOwnServices(inst);
            logLine(self, LOG_ERROR, 354, "travell", "> uninit cmp '%s' OK", key);
        },
        this);
}

// A negative count or null names loads nothing. Modules inherit the bridge logger's level and log
// to the console only when it writes to stdout: a logger at level 4 on stdout gives each module
// level 4 with console output.
bool Admin::load(const char** names, int count)
{
    if (count < 0) {
        return true;
    }
    const std::string base = configLogDir(applicationName());
    const std::string appDir = applicationDir();
    const int level = logger != nullptr ? logger->getLevel() : kStartupLogLevel;
    const bool console = logger != nullptr && logger->getStream() == stdout;

    for (int i = 0; names != nullptr && i < count; ++i) {
        if (names[i] == nullptr) {
            continue;
        }
        const ModuleLocation location = findModuleFile(names[i], appDir);
        if (!location.found) {
            logLine(this, LOG_ERROR, 153, "load", "[bg] 路径打开失败：%s", location.path.c_str());
            continue;
        }
        loadModuleFile(location.path, base, level, console);
    }
    // Always true, even when every name failed.
    showAllInstance();
    return true;
}

void Admin::loadModuleFile(const std::string& path, const std::string& baseDir, int level, bool console)
{
    Interface* module = openModule(path, this);
    if (module == nullptr) {
        return;
    }
    // The name is the registry key and names the module's files: never read past its buffer.
    module->name[kInstanceNameSize - 1] = '\0';
    if (!setupInstance(module, module->name, sharedServices(baseDir, level, console))) {
        // Its uninit() has run; close its files as teardown would.
        deleteOwnServices(module);
        return;
    }
    // Registered only after setup succeeds; an existing entry of that name is replaced.
    setInstance(module->name, module);
    components_.insert(module);
}

// Messages 1 and 2 with param 0 uninit everything and exit with status 0 without deleting the
// bridge. Anything else returns this object as a pointer value.
Value Admin::process(const char* from_who, MSG_DATA m)
{
    if (m.id == kMsgPrint) {
        std::fprintf(stderr, "[Admin] :: process() : from=%s, msg=%s \n", orNull(from_who), orNull(m.msg));
    } else if ((m.id == kMsgQuit || m.id == kMsgQuitToo) && m.param == 0) {
        uninit();
        std::exit(0);
    }
    return Value(static_cast<void*>(this));
}

bool Admin::is_debug()
{
    return false;
}

Value Admin::send_msg(const char* to, MSG_DATA m)
{
    return send_msg(kAdminName, to, m);
}

// A null filter keeps the current one, so a filter can be swapped but not removed; the previous
// one is returned.
EventFilter Admin::set_event_filter(EventFilter f)
{
    const EventFilter before = filter;
    if (f != nullptr) {
        filter = f;
    }
    return before;
}

// kMsgGetInstance answers with the address of any registry entry; other messages reach only
// components' process().
Value Admin::send_msg(const char* from_who, const char* to, MSG_DATA m)
{
    void* target = to == nullptr ? nullptr : getInstance(to);
    // A program's own registry entries can be looked up, but only components take messages.
    const bool deliverable = target != nullptr && (m.id == kMsgGetInstance || isComponent(target));
    if (!deliverable) {
        std::fprintf(stderr, "=== Admin: module (%s) not exist !! ERROR !\n", orNull(to));
        std::fflush(stderr);
        return Value::ErrorValue("Module not exsit");
    }
    if (m.id == kMsgGetInstance) {
        return Value(target);
    }
    return static_cast<Interface*>(target)->process(from_who, m);
}

// False when no filter is installed.
bool Admin::filter_event(const MSG_DATA& m)
{
    return filter != nullptr && filter(m);
}

SharedServices Admin::sharedServices(const std::string& baseDir, int level, bool console) const
{
    SharedServices shared;
    shared.app = own_app;
    shared.datas = shared_datas;
    shared.chmgr = channel_mgr;
    shared.baseDir = baseDir;
    shared.logLevel = level;
    shared.console = console;
    return shared;
}

bool Admin::isComponent(const void* p) const
{
    return components_.count(p) != 0;
}

}  // namespace bg
