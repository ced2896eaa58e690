#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

/// Runs web requests on Qt's global thread pool and hands each result, on the thread that
/// owns the manager (the GUI thread), to a named slot of the object that asked for it. The
/// one instance is a child of the application object and ends with it.
class NetMgr : public QObject {
    Q_OBJECT

public:
    /// Where the result of one request goes. The receiver is held weakly: one destroyed
    /// before its result arrives is skipped.
    struct Target {
        QByteArray slotName;
        QPointer<QObject> receiver;
    };

    /// What a request worker reports: its answer text and, on failure, why.
    struct Outcome {
        bool ok = false;
        std::string response;
        std::string errmsg;
    };

    /// The process's manager, created on first use on the calling thread.
    static NetMgr* instance();

    /// Registers a target and returns its request id (1 for the first).
    int32_t insert_net(QObject* receiver, const char* slotName);
    /// The target of `id`; an empty name and null receiver when unknown.
    Target get_net(int32_t id) const;

    /// Runs the version check in the background; the receiver's slot `slotName(QString
    /// result, QString errMsg)` gets the answer (errMsg empty) or the failure (errMsg set).
    /// Failures never show a message.
    int32_t vip_versionChecking(QObject* receiver, const char* slotName);

public slots:
    /// Delivers a result to the target of `id`; a failure with isMessage shows the message
    /// instead.
    void slot_callBack(int id, QString result, QString errMsg, bool isMessage = true);
    /// An information box titled "提示" with `text` and one button "确定".
    void slot_errMsg(const QString& text);

private:
    explicit NetMgr(QObject* parent);
    ~NetMgr() override;

    /// Starts `request` on the global thread pool for the target of `id`.
    void runInPool(int32_t id, std::function<Outcome()> request);

    int32_t lastId = 0;
    std::map<int32_t, Target> targets;
};
