#pragma once

#include <set>
#include <string>

#include "instance_setup.h"
#include "tessel/bridge.h"

namespace bg {

/// The bridge's own component instance, published in CD: it owns the services every instance
/// shares, loads modules, routes messages and tears everything down in a fixed order.
class Admin final : public Bridge_A {
public:
    Admin();
    /// Stops every instance (uninit) and deletes the bridge's services.
    ~Admin() override;

    bool init() override;
    bool start() override;
    bool uninit() override;
    Value process(const char* from_who, MSG_DATA m) override;
    bool is_debug() override;
    Value send_msg(const char* to, MSG_DATA m) override;
    EventFilter set_event_filter(EventFilter filter) override;
    Value send_msg(const char* from_who, const char* to, MSG_DATA m) override;
    bool filter_event(const MSG_DATA& m) override;

    /// Loads, sets up and registers the named module files; a failure skips that name.
    bool load(const char** names, int count);

    Abstract_App* own_app = nullptr;
    Abstract_Datas* shared_datas = nullptr;
    EventFilter filter = nullptr;
    Abstract_Channel_Mgr* channel_mgr = nullptr;

private:
    void abortThreadAndChannel();
    void uninitModules();
    void loadModuleFile(const std::string& path, const std::string& baseDir, int level, bool console);
    /// What every instance shares with this one, plus where and how it logs.
    SharedServices sharedServices(const std::string& baseDir, int level, bool console) const;
    /// Whether `p`, found in the registry, is an instance this bridge set up itself; programs
    /// may register objects of their own that are not components.
    bool isComponent(const void* p) const;

    std::set<const void*> components_;
};

}  // namespace bg
