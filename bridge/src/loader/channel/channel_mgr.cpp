/*
 * Keeps named channels in two maps under one mutex: created holds the first handle made for a
 * name, and connected holds the first opposite-end handle. Repeated calls for a name return new
 * handles sharing those pipes. The maps own their entries, and release removes a handle from
 * whichever map holds it before deleting it.
 */
#include "tessel/channel.h"

#include "loader/channel/channel_exit.h"

namespace bg {

// Constructing a manager lowers the exit flag, so channels work again after an earlier exitAll.
Channel_Mgr::Channel_Mgr()
{
    setChannelsExiting(false);
}

Channel_Mgr::~Channel_Mgr()
{
    for (auto& entry : created)
        delete entry.second;
    for (auto& entry : connected)
        delete entry.second;
}

void Channel_Mgr::exitAll()
{
    setChannelsExiting(true);
    // Readers already blocked on a pipe only notice the flag when woken.
    std::lock_guard<std::mutex> lock(mapsMutex);
    for (auto& entry : created)
        entry.second->abort();
    for (auto& entry : connected)
        entry.second->abort();
}

Channel* Channel_Mgr::create(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(mapsMutex);
    auto found = created.find(name);
    if (found != created.end())
        return found->second->sameEnd();
    Channel* channel = new Channel;
    created.emplace(name, channel);
    return channel;
}

// Returns null until someone has created the name.
Channel* Channel_Mgr::connect(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(mapsMutex);
    auto found = connected.find(name);
    if (found != connected.end())
        return found->second->sameEnd();
    auto origin = created.find(name);
    if (origin == created.end())
        return nullptr;
    Channel* channel = origin->second->otherEnd();
    connected.emplace(name, channel);
    return channel;
}

// Tries the opposite end first, so the second caller of open with a name gets the end facing the
// first.
Channel* Channel_Mgr::open(const char* name)
{
    Channel* channel = connect(name);
    return channel != nullptr ? channel : create(name);
}

bool Channel_Mgr::eraseHandle(ChannelMap& map, const Channel* handle)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second == handle) {
            map.erase(it);
            return true;
        }
    }
    return false;
}

void Channel_Mgr::release(Channel** pp)
{
    if (pp == nullptr || *pp == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(mapsMutex);
        if (!eraseHandle(created, *pp))
            eraseHandle(connected, *pp);
    }
    delete *pp;
    *pp = nullptr;
}

}  // namespace bg
