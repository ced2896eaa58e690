#include "update/net_mgr.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRunnable>

#include "update/net_base.h"
#include "update/version_check.h"

namespace {

NetMgr* theManager = nullptr;

// Said when a request fails without a reason of its own: a failure must never reach a
// receiver with an empty message, which reads as success.
constexpr const char* kUnexplainedFailure = "request failed";

class RequestTask : public QRunnable {
public:
    using Request = std::function<NetMgr::Outcome(const std::atomic<bool>*)>;
    using Finish = std::function<void(const NetMgr::Outcome&)>;

    RequestTask(Request request, Finish finish, std::shared_ptr<std::atomic<bool>> cancelled,
                std::atomic<int>* running)
        : request(std::move(request)), finish(std::move(finish)), cancelled(std::move(cancelled)),
          running(running)
    {
        ++*running;
    }

    // A task the pool drops before it ran is deleted too, so it counts itself off here.
    ~RequestTask() override { --*running; }

    // The manager waits for its pool before it goes, so `running` and `finish`'s target
    // outlive every task.
    void run() override
    {
        const NetMgr::Outcome outcome = request(cancelled.get());
        if (!cancelled->load())
            finish(outcome);
    }

private:
    Request request;
    Finish finish;
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::atomic<int>* running;
};

}  // namespace

NetMgr* NetMgr::instance()
{
    if (!theManager)
        theManager = new NetMgr(QCoreApplication::instance());
    return theManager;
}

int NetMgr::abortAll()
{
    return theManager != nullptr ? theManager->abortRequests() : 0;
}

NetMgr::NetMgr(QObject* parent) : QObject(parent)
{
    // Closing the last window ends the loop; a request must not keep the process alive.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &NetMgr::abortRequests);
}

NetMgr::~NetMgr()
{
    cancelFlag->store(true);
    pool.clear();
    pool.waitForDone();
    if (theManager == this)
        theManager = nullptr;
}

int NetMgr::abortRequests()
{
    const int count = running.load();
    cancelFlag->store(true);
    pool.clear();
    pool.waitForDone();
    // Requests made from now on are not cancelled.
    cancelFlag = std::make_shared<std::atomic<bool>>(false);
    if (count > 0)
        emit requestsAborted(count);
    return count;
}

int32_t NetMgr::insert_net(QObject* receiver, const char* slotName)
{
    ++lastId;
    targets[lastId] = Target{QByteArray(slotName ? slotName : ""), QPointer<QObject>(receiver)};
    return lastId;
}

NetMgr::Target NetMgr::get_net(int32_t id) const
{
    const auto it = targets.find(id);
    return it == targets.end() ? Target{} : it->second;
}

void NetMgr::runInPool(int32_t id, std::function<Outcome(const std::atomic<bool>*)> request)
{
    const CancelFlag cancelled = cancelFlag;
    auto finishOnGuiThread = [this, id, cancelled](const Outcome& outcome) {
        QMetaObject::invokeMethod(
            this, [this, id, outcome, cancelled] { finish(id, outcome, cancelled); }, Qt::QueuedConnection);
    };
    pool.start(new RequestTask(std::move(request), std::move(finishOnGuiThread), cancelled, &running));
}

void NetMgr::finish(int32_t id, const Outcome& outcome, const CancelFlag& cancelled)
{
    if (cancelled->load())
        return;
    if (outcome.ok && outcome.apply)
        outcome.apply();
    QString errMsg;
    if (!outcome.ok)
        errMsg = QString::fromStdString(outcome.errmsg.empty() ? kUnexplainedFailure : outcome.errmsg);
    slot_callBack(id, QString::fromStdString(outcome.response), errMsg, false);
}

int32_t NetMgr::vip_versionChecking(QObject* receiver, const char* slotName)
{
    const int32_t id = insert_net(receiver, slotName);
    const RequestContext bridgeValues = RequestContext::fromBridge();
    runInPool(id, [bridgeValues](const std::atomic<bool>* cancel) {
        RequestContext context = bridgeValues;
        context.cancel = cancel;
        VersionCheck check(context);
        Outcome outcome;
        outcome.ok = check.request(outcome.response);
        outcome.errmsg = check.errmsg;
        if (outcome.ok) {
            // Shared, not copied, on its way to the GUI thread.
            auto payload = std::make_shared<Json::Value>();
            payload->swap(check.result);
            outcome.apply = [payload] { VersionCheck::storeAnswer(*payload); };
        }
        return outcome;
    });
    return id;
}

void NetMgr::slot_callBack(int id, QString result, QString errMsg, bool isMessage)
{
    if (!errMsg.isEmpty() && isMessage) {
        slot_errMsg(errMsg);
        return;
    }
    const Target target = get_net(id);
    if (!target.receiver || target.slotName.isEmpty())
        return;
    QMetaObject::invokeMethod(target.receiver, target.slotName.constData(), Qt::AutoConnection,
                              Q_ARG(QString, result), Q_ARG(QString, errMsg));
}

void NetMgr::slot_errMsg(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}
