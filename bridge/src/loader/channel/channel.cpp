/*
 * A Channel is a handle on two shared pipes: it reads from in and writes to out. sameEnd shares
 * both pipes in the same roles, while otherEnd swaps them, so what one end writes the other reads.
 * The last handle released on a pipe aborts it, waking its readers, and deletes it.
 */
#include "tessel/channel.h"

#include <cstdio>

#include "loader/channel/channel_exit.h"
#include "loader/channel/reader_io.h"
#include "loader/channel/writer_io.h"

namespace bg {

Abstract_Channel::~Abstract_Channel() = default;

Channel::Channel() : Channel(new Reader_IO, new Writer_IO) {}

Channel::Channel(Blocking_IO* in, Blocking_IO* out) : in(in), out(out)
{
    in->retain();
    out->retain();
}

Channel::~Channel()
{
    std::fputs("~channel()\n", stderr);
    if (in->release()) {
        in->abort();
        delete in;
        std::fputs("--- delete  reader\n", stderr);
    }
    if (out->release()) {
        out->abort();
        delete out;
        std::fputs("--- delete  writer\n", stderr);
    }
}

Channel* Channel::sameEnd()
{
    return new Channel(in, out);
}

Channel* Channel::otherEnd()
{
    return new Channel(out, in);
}

int Channel::write(const void* data, int len)
{
    return out->write(data, len);
}

int Channel::read(void* buf, int size)
{
    return in->read(buf, size);
}

int Channel::readTimed(void* buf, int size, int timeoutMs)
{
    return in->readTimed(buf, size, timeoutMs);
}

void Channel::abort()
{
    in->abort();
    out->abort();
}

// When the global exit flag is up this also aborts both pipes, so blocked readers wake.
bool Channel::isAborted()
{
    if (channelsExiting()) {
        abort();
        return true;
    }
    return in->isAborted() || out->isAborted();
}

Channel* Channel::create()
{
    return new Channel;
}

void Channel::destroy(Channel** pp)
{
    if (pp == nullptr)
        return;
    delete *pp;
    *pp = nullptr;
}

}  // namespace bg
