// A stand-in for the frame module: registers under the frame module's name and publishes each
// message it is sent on the shared data bus ("probe.id", "probe.param", "probe.msg",
// "probe.ptr", "probe.data", "probe.count"), so a test can see what a window asked for.
#include <string>

#include "tessel/bridge.h"
#include "tessel/datas.h"

namespace {

class FrameProbe : public bg::Bridge_B {
public:
    explicit FrameProbe(bg::Interface* admin) : Bridge_B(admin) { setName("Vellum"); }

    bool init() override { return datas != nullptr; }
    bool start() override { return true; }
    bool uninit() override { return true; }

    bg::Value process(const char*, bg::MSG_DATA m) override
    {
        ++count_;
        datas->set("probe.id", bg::Value(m.id), true);
        datas->set("probe.param", bg::Value(m.param), true);
        datas->set("probe.msg", bg::Value(m.msg ? m.msg : "(null)"), true);
        datas->set("probe.ptr", bg::Value(m.ptr), true);
        datas->set("probe.data", bg::Value(m.data ? m.data : "(null)"), true);
        datas->set("probe.count", bg::Value(count_), true);
        return bg::Value(true);
    }

private:
    int count_ = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) bg::Interface* get_component(bg::Interface* admin)
{
    return new FrameProbe(admin);
}
