#pragma once

#include <map>
#include <mutex>
#include <string>

#include "tessel/base.h"
#include "tessel/export.h"

namespace bg {

class Blocking_IO;

/// One end of a named, duplex, message-preserving channel between threads of one process.
class TESSEL_API Abstract_Channel {
public:
    virtual ~Abstract_Channel();
    /// A new handle on the same end.
    virtual Abstract_Channel* sameEnd() = 0;
    /// A new handle on the opposite end.
    virtual Abstract_Channel* otherEnd() = 0;
    /// Queues one message for the other end; returns len (also when the channel is aborted and
    /// the message dropped), -1 for a negative length or null data.
    virtual int write(const void* data, int len) = 0;
    /// Waits for the next message and copies at most size bytes of it (the rest is discarded);
    /// 0 when the channel is aborted with nothing queued, -1 for a negative size.
    virtual int read(void* buf, int size) = 0;
    /// As read, waiting at most timeoutMs milliseconds; 0 on time-out.
    virtual int readTimed(void* buf, int size, int timeoutMs) = 0;
    /// Aborts both directions; blocked readers return.
    virtual void abort() = 0;
    /// Whether either direction is aborted; after the manager's exitAll always true.
    virtual bool isAborted() = 0;
};

/// A handle on a duplex channel: it reads `in` and writes `out`; the opposite end has the two
/// pipes exchanged. Handles count references on the pipes, so any handle may be destroyed
/// first and from any thread.
class TESSEL_API Channel : public Abstract_Channel {
public:
    /// A new channel; this handle is its creator end.
    Channel();
    ~Channel() override;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    Channel* sameEnd() override;
    Channel* otherEnd() override;
    int write(const void* data, int len) override;
    int read(void* buf, int size) override;
    int readTimed(void* buf, int size, int timeoutMs) override;
    void abort() override;
    bool isAborted() override;
    /// A new channel (creator end); the caller owns it.
    virtual Channel* create();
    /// Deletes *pp when not null and sets it to null.
    virtual void destroy(Channel** pp);

private:
    Channel(Blocking_IO* in, Blocking_IO* out);

    Blocking_IO* in;
    Blocking_IO* out;
};

/// Hands out channels by name: one party creates a name, another connects to it and gets
/// the opposite end.
class TESSEL_API Abstract_Channel_Mgr : public Abstract_Base {
public:
    /// Makes every channel of the process report itself aborted, so workers stop.
    virtual void exitAll() = 0;
    /// The creator end of `name`, creating the channel on first use.
    virtual Channel* create(const char* name) = 0;
    /// The opposite end of a created `name`; null when nobody created it.
    virtual Channel* connect(const char* name) = 0;
    /// connect, falling back to create.
    virtual Channel* open(const char* name) = 0;
    /// Releases a handle this manager gave out and sets *pp to null.
    virtual void release(Channel** pp) = 0;
};

/// The process's channel manager. The bridge's set-up creates one with `new Channel_Mgr()`,
/// owned by the Admin instance and shared with every instance; deleting it releases the
/// handles it stores (other handles keep their channels alive).
/// Creating a manager starts a new bridge life: channels stop reporting the previous
/// life's exitAll.
class TESSEL_API Channel_Mgr : public Abstract_Channel_Mgr {
public:
    Channel_Mgr();
    ~Channel_Mgr() override;
    Channel_Mgr(const Channel_Mgr&) = delete;
    Channel_Mgr& operator=(const Channel_Mgr&) = delete;

    void exitAll() override;
    Channel* create(const char* name) override;
    Channel* connect(const char* name) override;
    Channel* open(const char* name) override;
    void release(Channel** pp) override;

private:
    using ChannelMap = std::map<std::string, Channel*>;

    static bool eraseHandle(ChannelMap& map, const Channel* handle);

    ChannelMap created;
    ChannelMap connected;
    // Conversations are usually set up by one thread, but a lock costs nothing here and
    // keeps two threads opening names at once from corrupting the maps.
    std::mutex mapsMutex;
};

}  // namespace bg
