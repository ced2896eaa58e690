#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QObject>
#include <QThreadPool>

#include "picture/PictureLoader.h"

namespace viewer {

/// Decodes pictures off the GUI thread. Each decode has a ticket: it can be called off (a
/// decode already running stops at its next read of the file), or waited for when its picture
/// is needed at once. Results come back on the queue's thread through a callback.
class DecodeQueue : public QObject {
    Q_OBJECT

public:
    /// Two lanes, so a column of thumbnails never holds up the picture a person looks at.
    enum class Lane {
        Pictures,    // the shown picture and its neighbours: as many threads as cores, at most 2
        Thumbnails,  // one thread
    };
    /// Higher starts first within a lane.
    enum Priority : int {
        kPreload = 1,
        kWhole = 2,
        kFirstPaint = 3,
    };
    using Ticket = quint64;
    using Done = std::function<void(Picture)>;

    /// The process's queue, a child of the application object, made on first use.
    static DecodeQueue* instance();

    explicit DecodeQueue(QObject* parent = nullptr);
    /// Calls off every decode and waits for those running.
    ~DecodeQueue() override;

    /// Decodes `path` as `request` asks; `done` then runs on this object's thread, unless the
    /// decode was called off or `receiver` is gone.
    Ticket decode(const QString& path, const PictureRequest& request, int priority, Lane lane,
                  QObject* receiver, Done done);
    /// Gives a decode that has not started yet another priority.
    void reprioritize(Ticket ticket, int priority);
    /// Calls the decode off; nothing when it is over or unknown.
    void cancel(Ticket ticket);
    /// The decode's picture now: decoded here when it has not started, else waited for. Its
    /// `done` is not called. Status Cancelled for an unknown ticket.
    Picture wait(Ticket ticket);
    /// Whether the decode is still to come back.
    bool isPending(Ticket ticket) const;

    /// Decodes begun in this queue's life (called off before starting: not counted).
    int startedCount() const;
    /// Decodes that ran to their end (not called off part-way).
    int completedCount() const;
    /// Decodes waiting for a thread.
    int waitingCount() const;

private:
    struct Job;
    class Runner;

    QThreadPool& pool(Lane lane) { return lane == Lane::Pictures ? pictures_ : thumbnails_; }
    void deliver(Ticket ticket);
    bool takeBeforeStart(Job& job);

    QThreadPool pictures_;
    QThreadPool thumbnails_;
    std::map<Ticket, std::shared_ptr<Job>> jobs_;
    Ticket lastTicket_ = 0;
    struct Counters {
        std::atomic_int started{0};
        std::atomic_int completed{0};
    };
    std::shared_ptr<Counters> counters_;
};

}  // namespace viewer
