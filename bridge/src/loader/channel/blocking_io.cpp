#include "loader/channel/blocking_io.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "loader/channel/channel_exit.h"

namespace bg {

Blocking_IO::Blocking_IO(Kind kind) : pipeKind(kind) {}

Blocking_IO::~Blocking_IO() = default;

bool Blocking_IO::stopped() const
{
    return aborted.load(std::memory_order_acquire) || channelsExiting();
}

int Blocking_IO::write(const void* data, int len)
{
    if (len < 0 || (data == nullptr && len > 0))
        return -1;
    if (stopped())
        return len;
    // The copy is made before locking, so readers wait only for the queue operation.
    std::string message(static_cast<const char*>(data), static_cast<size_t>(len));
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(std::move(message));
        wake = waiters > 0;
    }
    // Waking only when someone waits keeps a busy writer from paying for a futex call
    // on every message.
    if (wake)
        cond.notify_one();
    return len;
}

bool Blocking_IO::takeLocked(std::string& message)
{
    if (messages.empty())
        return false;
    message = std::move(messages.front());
    messages.pop_front();
    return true;
}

int Blocking_IO::deliver(const std::string& message, void* buf, int size)
{
    const int count = static_cast<int>(std::min(message.size(), static_cast<size_t>(size)));
    if (count > 0)
        std::memcpy(buf, message.data(), static_cast<size_t>(count));
    return count;
}

int Blocking_IO::read(void* buf, int size)
{
    if (size < 0 || (buf == nullptr && size > 0))
        return -1;
    std::string message;
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!readable()) {
            ++waiters;
            cond.wait(lock, [this] { return readable(); });
            --waiters;
        }
        if (!takeLocked(message))
            return 0;
    }
    return deliver(message, buf, size);
}

int Blocking_IO::readTimed(void* buf, int size, int timeoutMs)
{
    if (size < 0 || (buf == nullptr && size > 0))
        return -1;
    std::string message;
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!readable()) {
            ++waiters;
            cond.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                          [this] { return readable(); });
            --waiters;
        }
        if (!takeLocked(message))
            return 0;
    }
    return deliver(message, buf, size);
}

void Blocking_IO::abort()
{
    if (aborted.exchange(true))
        return;
    // Taking the mutex orders the flag with a reader that has just checked it and is about
    // to wait, so no wake-up is lost.
    { std::lock_guard<std::mutex> lock(mutex); }
    cond.notify_all();
}

bool Blocking_IO::isAborted()
{
    return stopped();
}

void Blocking_IO::retain()
{
    refs.fetch_add(1, std::memory_order_relaxed);
}

bool Blocking_IO::release()
{
    return refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

}  // namespace bg
