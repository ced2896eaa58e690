#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace bg {

/// One direction of a channel: a FIFO of whole messages guarded by a mutex, readers
/// waiting on a condition. Shared by the handles of both ends through a reference count.
class Blocking_IO {
public:
    enum Kind { kReader = 1, kWriter = 2 };

    explicit Blocking_IO(Kind kind);
    virtual ~Blocking_IO();
    Blocking_IO(const Blocking_IO&) = delete;
    Blocking_IO& operator=(const Blocking_IO&) = delete;

    virtual int write(const void* data, int len);
    virtual int read(void* buf, int size);
    virtual int readTimed(void* buf, int size, int timeoutMs);
    virtual void abort();
    virtual bool isAborted();

    Kind kind() const { return pipeKind; }
    void retain();
    /// Drops one reference; true when it was the last one.
    bool release();

private:
    bool stopped() const;
    bool readable() const { return !messages.empty() || stopped(); }
    /// Moves the oldest message out; false when none is queued. Called with the mutex held.
    bool takeLocked(std::string& message);
    /// Copies what fits of a message into the reader's buffer; the rest is dropped.
    static int deliver(const std::string& message, void* buf, int size);

    std::deque<std::string> messages;
    std::mutex mutex;
    std::condition_variable cond;
    int waiters = 0;
    const Kind pipeKind;
    std::atomic<bool> aborted{false};
    std::atomic<int> refs{0};
};

}  // namespace bg
