/*
 * Gives an instance its services: its own argument list, data store, configuration, logger,
 * tracer, utilities, crypto and memory pool, plus the app, data store and channel manager shared
 * by all. deleteOwnServices deletes only the owned ones.
 */
#include "instance_setup.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "tessel/argv.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/crypt.h"
#include "tessel/datas.h"
#include "tessel/logger.h"
#include "tessel/mempool.h"
#include "tessel/utils.h"

namespace bg {
namespace {

constexpr int kMemPoolBlockSize = 2048;
// The tracer writes only when the instance logs more than informational lines.
constexpr int kTraceAboveLevel = 3;
constexpr int kDateSize = 32;

// localtime_r fills the local struct, so concurrent calls share no buffer.
std::string today()
{
    char text[kDateSize];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

template <typename T>
void deleteAndClear(T*& service)
{
    delete service;
    service = nullptr;
}

}  // namespace

std::string baseSubdir(const std::string& base, const char* sub)
{
    return base.empty() ? std::string(sub) + "/" : base + "/" + sub + "/";
}

bool setupInstance(Interface* inst, const char* name, const SharedServices& shared)
{
    // Set by an earlier setup, so a repeated call keeps the existing services.
    if (inst->datas != nullptr) {
        return true;
    }
    inst->argv = new Argv();
    inst->own_datas = new Data();
    inst->app = shared.app;
    inst->datas = shared.datas;
    inst->chmgr = shared.chmgr;

    // E.g. base "/x" and name "Cam" give "/x/conf/Cam.conf", and "/x/log/Cam" plus the date,
    // ending .log and .tcr.
    const std::string stem = baseSubdir(shared.baseDir, "log") + name + today();
    inst->config = new Config((baseSubdir(shared.baseDir, "conf") + name + ".conf").c_str());
    inst->logger = new Logger((stem + ".log").c_str(), shared.logLevel, shared.console);
    // Tracing is on above level 3: the startup level 6 traces, level 3 does not.
    inst->tracer = new Func_Tracer((stem + ".tcr").c_str(), shared.logLevel > kTraceAboveLevel);
    inst->utils = new Utils();
    inst->crypt = new Crypt();
    inst->mempool = new Mem_Pool(kMemPoolBlockSize);

    // The bridge runs its own init(), which is what calls this.
    if (dynamic_cast<Bridge_A*>(inst) != nullptr) {
        return true;
    }
    const bool ready = inst->init();
    if (!ready) {
        inst->uninit();
    }
    return ready;
}

void deleteOwnServices(Interface* inst)
{
    deleteAndClear(inst->argv);
    deleteAndClear(inst->logger);
    deleteAndClear(inst->config);
    deleteAndClear(inst->tracer);
    deleteAndClear(inst->utils);
    deleteAndClear(inst->crypt);
    deleteAndClear(inst->mempool);
    deleteAndClear(inst->own_datas);
}

}  // namespace bg
