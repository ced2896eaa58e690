#include "update/net_mgr.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRunnable>
#include <QThreadPool>

#include "update/version_check.h"

namespace {

NetMgr* theManager = nullptr;

// Said when a request fails without a reason of its own: a failure must never reach a
// receiver with an empty message, which reads as success.
constexpr const char* kUnexplainedFailure = "request failed";

class RequestTask : public QRunnable {
public:
    RequestTask(NetMgr* mgr, int32_t id, std::function<NetMgr::Outcome()> request)
        : mgr(mgr), id(id), request(std::move(request))
    {
    }

    // The application object waits for the pool before it deletes its children, so the
    // manager outlives every task.
    void run() override
    {
        const NetMgr::Outcome outcome = request();
        const QString result = QString::fromStdString(outcome.response);
        QString errMsg;
        if (!outcome.ok)
            errMsg = QString::fromStdString(outcome.errmsg.empty() ? kUnexplainedFailure : outcome.errmsg);
        QMetaObject::invokeMethod(mgr, "slot_callBack", Qt::AutoConnection, Q_ARG(int, id),
                                  Q_ARG(QString, result), Q_ARG(QString, errMsg),
                                  Q_ARG(bool, false));
    }

private:
    NetMgr* mgr;
    int32_t id;
    std::function<NetMgr::Outcome()> request;
};

}  // namespace

NetMgr* NetMgr::instance()
{
    if (!theManager)
        theManager = new NetMgr(QCoreApplication::instance());
    return theManager;
}

NetMgr::NetMgr(QObject* parent) : QObject(parent) {}

NetMgr::~NetMgr()
{
    if (theManager == this)
        theManager = nullptr;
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

void NetMgr::runInPool(int32_t id, std::function<Outcome()> request)
{
    QThreadPool::globalInstance()->start(new RequestTask(this, id, std::move(request)));
}

int32_t NetMgr::vip_versionChecking(QObject* receiver, const char* slotName)
{
    const int32_t id = insert_net(receiver, slotName);
    runInPool(id, [] {
        VersionCheck check;
        Outcome outcome;
        outcome.ok = check.check(outcome.response);
        outcome.errmsg = check.errmsg;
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
