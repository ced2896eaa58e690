// One source for the loader's fixture modules; the build picks the behaviour:
//   FIXTURE_NAME         instance name the factory gives the object
//   FIXTURE_FAILS_INIT   init() answers false
//   FIXTURE_DEBUG        is_debug() answers true
//   FIXTURE_NO_FACTORY   the library exports no get_component
// Everything a module does is written to standard error, so the host's tests can see the
// order of calls.

#include <cstdio>
#include <string>

#include "tessel/bridge.h"

namespace {

// Message ids this fixture understands.
constexpr int kMsgEcho = 1;
constexpr int kMsgRelay = 2;

class FixtureModule : public bg::Bridge_B {
public:
    explicit FixtureModule(bg::Interface* admin) : Bridge_B(admin) { setName(FIXTURE_NAME); }

    bool init() override
    {
        const bool ready = config != nullptr && logger != nullptr && tracer != nullptr && datas != nullptr &&
                           own_datas != nullptr && app != nullptr && chmgr != nullptr && argv != nullptr &&
                           utils != nullptr && crypt != nullptr && mempool != nullptr;
        std::fprintf(stderr, "[%s] init services=%s\n", name, ready ? "all" : "missing");
#ifdef FIXTURE_FAILS_INIT
        return false;
#else
        return ready;
#endif
    }

    bool start() override
    {
        std::fprintf(stderr, "[%s] start\n", name);
        return true;
    }

    bool uninit() override
    {
        ++uninitCalls_;
        // Still set up at this point: the bridge deletes a module's services after uninit().
        std::fprintf(stderr, "[%s] uninit call %d logger=%s\n", name, uninitCalls_,
                     logger != nullptr ? "set" : "gone");
        return true;
    }

    bg::Value process(const char* from_who, bg::MSG_DATA m) override
    {
        std::fprintf(stderr, "[%s] process id=%d from=%s\n", name, m.id, from_who);
        if (m.id == kMsgEcho) {
            const std::string answer =
                std::string(name) + " got '" + (m.msg ? m.msg : "") + "' from " + from_who;
            return bg::Value(answer.c_str());
        }
        if (m.id == kMsgRelay) {
            bg::MSG_DATA onward;
            onward.id = kMsgEcho;
            onward.msg = m.msg;
            return send_msg(m.data, onward);
        }
        return bg::Value::ErrorValue("unknown id");
    }

    bool is_debug() override
    {
#ifdef FIXTURE_DEBUG
        return true;
#else
        return false;
#endif
    }

private:
    int uninitCalls_ = 0;
};

}  // namespace

#ifndef FIXTURE_NO_FACTORY
extern "C" __attribute__((visibility("default"))) bg::Interface* get_component(bg::Interface* admin)
{
    return new FixtureModule(admin);
}
#else
extern "C" __attribute__((visibility("default"))) int not_a_factory()
{
    return 0;
}
#endif
