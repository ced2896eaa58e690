#pragma once

// The component contract of the bridge: the instance base every component derives from, the
// module-side base, the message record and the functions a host calls to start and stop the
// bridge and to load modules.

#include <cstdint>

#include "tessel/export.h"
#include "tessel/value.h"

namespace bg {

class Abstract_App;
class Abstract_Logger;
class Abstract_Config;
class Abstract_Func_Tracer;
class Abstract_Datas;
class Abstract_Argv;
class Abstract_Utils;
class Abstract_Crypt;
class Abstract_MemPool;
class Abstract_Channel_Mgr;

/// A message between instances, passed by value. The bridge itself interprets ids 0, 1 and 2
/// sent to "Admin" and id 99 sent to anyone; every other id belongs to the receiver.
struct MSG_DATA {
    std::int32_t id = 0;
    std::int32_t param = 0;
    const char* msg = nullptr;   // a label, UTF-8, may be null
    void* ptr = nullptr;         // an object of the sender, never owned by the receiver
    const char* data = nullptr;  // payload, UTF-8, may be null
};

/// Message id that returns the target instance's address instead of calling its process().
constexpr std::int32_t kMsgGetInstance = 99;

/// An application-wide event filter handed to the bridge's Admin.
using EventFilter = bool (*)(const MSG_DATA&);

class Interface;

/// The factory a module library exports with C linkage under kGetComponentSymbol: it returns
/// a new module object named and bound to `admin`, with every service member null. The bridge
/// owns the object from then on.
using GetComponentFunc = Interface* (*)(Interface* admin);
constexpr const char* kGetComponentSymbol = "get_component";

/// Size of an instance name including its terminating zero.
constexpr int kInstanceNameSize = 32;

/// Base of every component instance: the bridge's Admin and each module's main object. The
/// bridge fills the service members when it sets the instance up and deletes the instance's
/// own services at teardown; app, datas and chmgr are shared with the Admin.
class TESSEL_API Interface {
public:
    Interface();
    virtual ~Interface();
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    virtual bool init() = 0;
    virtual bool start() = 0;
    virtual bool uninit() = 0;
    virtual Value process(const char* from_who, MSG_DATA m) = 0;
    virtual bool is_debug();
    /// Without a bridge to route through this answers the error value "null".
    virtual Value send_msg(const char* to, MSG_DATA m);
    /// Installs an event filter and returns the one installed before; null only queries.
    virtual EventFilter set_event_filter(EventFilter filter);

    /// Stores at most 31 characters of `text` as the instance name, zero-padded.
    void setName(const char* text);

    char name[kInstanceNameSize];
    Abstract_App* app = nullptr;
    Abstract_Logger* logger = nullptr;
    Abstract_Config* config = nullptr;
    Abstract_Func_Tracer* tracer = nullptr;
    Abstract_Datas* datas = nullptr;
    Abstract_Datas* own_datas = nullptr;
    Abstract_Argv* argv = nullptr;
    Abstract_Utils* utils = nullptr;
    Abstract_Crypt* crypt = nullptr;
    Abstract_MemPool* mempool = nullptr;
    Abstract_Channel_Mgr* chmgr = nullptr;
};

/// The bridge's own side of the contract: the router and the event filter that modules reach
/// through their admin pointer.
class TESSEL_API Bridge_A : public Interface {
public:
    ~Bridge_A() override;

    using Interface::send_msg;
    /// Delivers `m` from `from_who` to the instance registered under `to`.
    virtual Value send_msg(const char* from_who, const char* to, MSG_DATA m) = 0;
    /// Runs the stored event filter; false when none is stored.
    virtual bool filter_event(const MSG_DATA& m) = 0;
};

/// Base of a module's main object: everything it sends goes through the bridge object it was
/// created with.
class TESSEL_API Bridge_B : public Interface {
public:
    explicit Bridge_B(Interface* admin = nullptr);
    ~Bridge_B() override;

    /// Routes through the admin with this instance's name as sender; "Admin is null" without one.
    Value send_msg(const char* to, MSG_DATA m) override;
    /// Forwards to the admin; null without one.
    EventFilter set_event_filter(EventFilter filter) override;

    Interface* admin = nullptr;
};

/// Starts the bridge (once; later calls return 0 at once). argc must be at least 1.
TESSEL_API int InitBridge(int argc, char** argv);
/// Finds a bridge started elsewhere in this process through "Bridge_Main_CD":
/// 0 found, -1 ppCD is null, -2 nothing published.
TESSEL_API int InitBridgeFromEnv(void** ppCD);
/// Stops every instance in order and releases the bridge; nothing when not started.
TESSEL_API void UninitBridge();
/// Loads module files by name; returns the number of registered instances besides Admin
/// (-1 when the bridge is not started).
TESSEL_API int LoadModule(const char** names, int count, bool start);
/// Starts every loaded module again; false when the bridge is not started.
TESSEL_API bool StartModules();
/// Calls handler(text, user) for every value published under "BgError" on the shared bus;
/// returns the listener id (-1 when the bridge is not started).
TESSEL_API int RegistBgErrHandle(void (*handler)(const char* text, void* user), void* user);
/// Asks for the configuration-and-log directory; effective before InitBridge.
TESSEL_API void SetConfigLogDir(const char* dir);
/// Switches configuration stores to the registry below `path`.
TESSEL_API void SetEnableRegEdit(bool enable, const char* path);
TESSEL_API const char* RegEditPath();
/// Kept for hosts that call it; the console needs nothing here.
TESSEL_API void SetConsoleUtf8();
/// Publishes a pointer in the environment variable `name` ("%p").
TESSEL_API void SetEnvPtr(const char* name, void* p);
/// Reads a pointer published by SetEnvPtr; null when missing or unreadable.
TESSEL_API void GetEnvPtr(const char* name, void** out);

}  // namespace bg

/// The bridge's Admin instance; null before InitBridge and after UninitBridge.
extern TESSEL_API bg::Interface* CD;
