/*
 * Runs picture decodes on two thread pools and tracks each by ticket in jobs_, which pool threads
 * never touch. decode wraps a shared Job in a Runner and queues it. The Runner claims the job,
 * decodes, and posts deliver to the queue's thread, which drops the ticket and calls done. cancel,
 * reprioritize and wait pull a Runner that has not started back out with tryTake; when a pool
 * thread picks it up first, the job's state under its mutex decides.
 */
#include "picture/DecodeQueue.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>
#include <QThread>

namespace viewer {

namespace {

// Two cores are enough to show a picture while its neighbour decodes; more would only take
// time from the GUI thread on small machines.
constexpr int kMostPictureThreads = 2;

}  // namespace

struct DecodeQueue::Job {
    // Waiting until claimed, Running while decoding, and Finished once decoded or when a claim
    // finds it taken or called off.
    enum class State { Waiting, Running, Finished };

    QString path;
    PictureRequest request;
    Lane lane = Lane::Pictures;
    QPointer<QObject> receiver;
    Done done;
    // request.cancelled points here, so the loader sees a cancel set on another thread.
    std::atomic_bool cancelled{false};

    std::mutex mutex;
    std::condition_variable finished;
    State state = State::Waiting;
    Picture result;
    QRunnable* runner = nullptr;  // valid while Waiting; the pool deletes it after running

    // Claims the job for one decode; false when it is taken or called off already.
    bool claim()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (state != State::Waiting || cancelled) {
            // Marking it Finished also wakes anyone blocked on finished.
            state = State::Finished;
            finished.notify_all();
            return false;
        }
        state = State::Running;
        return true;
    }

    template <typename Counters>
    void decode(Counters& counters)
    {
        // Counts every decode begun; completed skips those the loader ended as Cancelled.
        ++counters.started;
        Picture picture = loadPicture(path, request);
        if (picture.status != PictureStatus::Cancelled) {
            ++counters.completed;
        }
        std::lock_guard<std::mutex> lock(mutex);
        result = std::move(picture);
        state = State::Finished;
        finished.notify_all();
    }
};

class DecodeQueue::Runner : public QRunnable {
public:
    Runner(std::shared_ptr<Job> job, DecodeQueue* queue, Ticket ticket)
        : job_(std::move(job)), queue_(queue), ticket_(ticket), counters_(queue->counters_)
    {
    }

    void run() override
    {
        if (!job_->claim()) {
            return;
        }
        job_->decode(*counters_);
        // The queue outlives every running decode (its destructor waits for them).
        DecodeQueue* queue = queue_;
        const Ticket ticket = ticket_;
        // The queued call runs deliver on the queue's thread, where jobs_ and done are used.
        QMetaObject::invokeMethod(queue, [queue, ticket] { queue->deliver(ticket); },
                                  Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Job> job_;
    DecodeQueue* queue_;
    Ticket ticket_;
    std::shared_ptr<Counters> counters_;
};

DecodeQueue* DecodeQueue::instance()
{
    // A plain pointer: nothing of it runs at process exit.
    static DecodeQueue* queue = nullptr;
    if (!queue) {
        queue = new DecodeQueue(QCoreApplication::instance());
        QObject::connect(queue, &QObject::destroyed, [] { queue = nullptr; });
    }
    return queue;
}

DecodeQueue::DecodeQueue(QObject* parent)
    : QObject(parent), counters_(std::make_shared<Counters>())
{
    // Example: an ideal count of 8 gives 2 threads, and 1 gives 1; the max with 1 guards a count
    // below 1.
    pictures_.setMaxThreadCount(std::max(1, std::min(QThread::idealThreadCount(), kMostPictureThreads)));
    thumbnails_.setMaxThreadCount(1);
}

DecodeQueue::~DecodeQueue()
{
    for (auto& entry : jobs_) {
        // The flags are set first so running decodes stop early. clear drops queued runners, and
        // waitForDone then lets running ones end before the pools are destroyed.
        entry.second->cancelled = true;
    }
    pictures_.clear();
    thumbnails_.clear();
    pictures_.waitForDone();
    thumbnails_.waitForDone();
}

DecodeQueue::Ticket DecodeQueue::decode(const QString& path, const PictureRequest& request,
                                        int priority, Lane lane, QObject* receiver, Done done)
{
    auto job = std::make_shared<Job>();
    job->path = path;
    job->request = request;
    job->request.cancelled = &job->cancelled;
    job->lane = lane;
    job->receiver = receiver;
    job->done = std::move(done);
    // Tickets start at 1 and only grow, so no ticket is ever reused.
    const Ticket ticket = ++lastTicket_;
    auto* runner = new Runner(job, this, ticket);
    job->runner = runner;
    jobs_[ticket] = job;
    pool(lane).start(runner, priority);
    return ticket;
}

bool DecodeQueue::takeBeforeStart(Job& job)
{
    {
        std::lock_guard<std::mutex> lock(job.mutex);
        if (job.state != Job::State::Waiting) {
            return false;
        }
    }
    // Still in the pool's queue unless a thread picked it up a moment ago; then the thread's
    // claim decides.
    if (!pool(job.lane).tryTake(job.runner)) {
        return false;
    }
    // A successful tryTake hands the Runner back to the caller, so it is deleted here, not by the
    // pool.
    delete job.runner;
    job.runner = nullptr;
    return true;
}

void DecodeQueue::reprioritize(Ticket ticket, int priority)
{
    const auto found = jobs_.find(ticket);
    // Started or finished jobs keep their priority; a job still in the queue gets a fresh Runner
    // on the same Job and ticket.
    if (found == jobs_.end() || !takeBeforeStart(*found->second)) {
        return;
    }
    auto* runner = new Runner(found->second, this, ticket);
    found->second->runner = runner;
    pool(found->second->lane).start(runner, priority);
}

void DecodeQueue::cancel(Ticket ticket)
{
    const auto found = jobs_.find(ticket);
    if (found == jobs_.end()) {
        return;
    }
    // The flag is set before the recall: if a thread already took the runner, its claim or the
    // loader sees the flag. Erasing the ticket makes a later deliver do nothing.
    found->second->cancelled = true;
    takeBeforeStart(*found->second);
    jobs_.erase(found);
}

Picture DecodeQueue::wait(Ticket ticket)
{
    const auto found = jobs_.find(ticket);
    if (found == jobs_.end()) {
        Picture none;
        none.status = PictureStatus::Cancelled;
        return none;
    }
    const std::shared_ptr<Job> job = found->second;
    jobs_.erase(found);
    // Recalled in time, the job decodes on the calling thread; otherwise this blocks until the
    // pool thread sets Finished. With the ticket erased, the posted deliver skips done.
    if (takeBeforeStart(*job) && job->claim()) {
        job->decode(*counters_);
    }
    std::unique_lock<std::mutex> lock(job->mutex);
    job->finished.wait(lock, [&] { return job->state == Job::State::Finished; });
    return job->result;
}

bool DecodeQueue::isPending(Ticket ticket) const
{
    return jobs_.count(ticket) > 0;
}

int DecodeQueue::startedCount() const
{
    return counters_->started;
}

int DecodeQueue::completedCount() const
{
    return counters_->completed;
}

int DecodeQueue::waitingCount() const
{
    int waiting = 0;
    for (const auto& entry : jobs_) {
        std::lock_guard<std::mutex> lock(entry.second->mutex);
        waiting += entry.second->state == Job::State::Waiting ? 1 : 0;
    }
    return waiting;
}

void DecodeQueue::deliver(Ticket ticket)
{
    const auto found = jobs_.find(ticket);
    if (found == jobs_.end()) {
        return;  // called off, or waited for
    }
    const std::shared_ptr<Job> job = found->second;
    jobs_.erase(found);
    // A destroyed receiver nulls the QPointer, so done is skipped.
    if (job->receiver && !job->cancelled) {
        Picture picture = std::move(job->result);
        job->done(std::move(picture));
    }
}

}  // namespace viewer
