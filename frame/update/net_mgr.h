#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

/// Runs web requests on a thread pool of its own and hands each result, on the thread that
/// owns the manager (the GUI thread), to a named slot of the object that asked for it. The
/// one instance is a child of the application object. When the application's event loop
/// ends, running requests are cancelled and waited for, and their results dropped, so
/// closing never waits for a slow service and nothing of a request outlives the bridge.
class NetMgr : public QObject {
    Q_OBJECT

public:
    /// Where the result of one request goes. The receiver is held weakly: one destroyed
    /// before its result arrives is skipped.
    struct Target {
        QByteArray slotName;
        QPointer<QObject> receiver;
    };

    /// What a request worker reports: its answer text and, on failure, why. `apply`, when
    /// set, runs on the GUI thread before the result is delivered (a worker never touches
    /// the bridge; storing an answer on the data bus happens here).
    struct Outcome {
        bool ok = false;
        std::string response;
        std::string errmsg;
        std::function<void()> apply;
    };

    /// The process's manager, created on first use on the calling thread.
    static NetMgr* instance();
    /// Cancels and waits for the requests of the manager, when one exists; returns how many
    /// were still running. Safe to call when the application object is gone.
    static int abortAll();

    /// Registers a target and returns its request id (1 for the first).
    int32_t insert_net(QObject* receiver, const char* slotName);
    /// The target of `id`; an empty name and null receiver when unknown.
    Target get_net(int32_t id) const;

    /// Runs the version check in the background; the receiver's slot `slotName(QString
    /// result, QString errMsg)` gets the answer (errMsg empty) or the failure (errMsg set).
    /// Failures never show a message. What the request needs from the bridge is copied here.
    int32_t vip_versionChecking(QObject* receiver, const char* slotName);

    /// Cancels the running requests, waits for them and drops their results; returns how
    /// many were running. Later requests run as usual.
    int abortRequests();

signals:
    /// Requests were cancelled by abortRequests (count > 0).
    void requestsAborted(int count);

public slots:
    /// Delivers a result to the target of `id`; a failure with isMessage shows the message
    /// instead.
    void slot_callBack(int id, QString result, QString errMsg, bool isMessage = true);
    /// An information box titled "提示" with `text` and one button "确定".
    void slot_errMsg(const QString& text);

private:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    explicit NetMgr(QObject* parent);
    ~NetMgr() override;

    /// Starts `request` in the pool for the target of `id`; it gets the cancel flag of the
    /// requests running now.
    void runInPool(int32_t id, std::function<Outcome(const std::atomic<bool>* cancel)> request);
    /// A finished request's outcome, on the GUI thread; dropped when it was cancelled.
    void finish(int32_t id, const Outcome& outcome, const CancelFlag& cancelled);

    int32_t lastId = 0;
    std::map<int32_t, Target> targets;
    CancelFlag cancelFlag = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> running{0};
    QThreadPool pool;
};
