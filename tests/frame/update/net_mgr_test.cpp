// Results of background requests reach the named slot on the GUI thread, or nobody.
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "bridge_for_tests.h"
#include "result_receiver.h"
#include "test_web_service.h"
#include "update/net_mgr.h"

namespace {

using netlo_test::Route;

// Requests run in the background and results arrive through the event loop, which qWaitFor keeps
// spinning while it waits.
constexpr int kDeliveryTimeoutMs = 20000;

TEST(NetMgr, DeliversTheAnswerToTheNamedSlotOnTheGuiThread)
{
    netlo_test::TestWebService service;
    service.setRoute("v", Route{200, R"({"errcode": 0, "result": {"current_version": "1.0.2"}})"});
    ASSERT_TRUE(service.start()) << service.error();
    update_test::pointServiceAt(service.baseUrl() + "/v");

    ResultReceiver first, second;
    // Request ids are consecutive, so the second is the first plus one.
    const int32_t id1 = NetMgr::instance()->vip_versionChecking(&first, "onResult");
    const int32_t id2 = NetMgr::instance()->vip_versionChecking(&second, "onResult");
    EXPECT_EQ(id2, id1 + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.calls && second.calls; }, kDeliveryTimeoutMs));

    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.errMsg, QString());
    EXPECT_EQ(first.result, R"({"current_version":"1.0.2"})");
    // The slot runs on the application's thread, not on the thread that made the request.
    EXPECT_EQ(first.deliveredOn, qApp->thread());
    // A successful check also publishes current_version as "app_current_version".
    EXPECT_EQ(update_test::busText("app_current_version"), "1.0.2");
}

TEST(NetMgr, AFailedCheckReachesTheReceiverWithItsReasonAndShowsNoMessage)
{
    update_test::pointServiceAt(netlo_test::unusedLocalAddress());
    ResultReceiver receiver;
    NetMgr::instance()->vip_versionChecking(&receiver, "onResult");
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.calls > 0; }, kDeliveryTimeoutMs));
    EXPECT_FALSE(receiver.errMsg.isEmpty());
    // This failure reaches the receiver as errMsg and opens no modal box.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// What the end of the event loop does: a request waiting on a silent service is cancelled
// and waited for, its result never arrives, and requests made afterwards run as usual.
TEST(NetMgr, AbortingCancelsAWaitingRequestAndDropsItsResult)
{
    netlo_test::SilentListener silent;
    update_test::pointServiceAt(silent.baseUrl());
    NetMgr* mgr = NetMgr::instance();
    // The spy must exist before the abort so it counts the single emission.
    QSignalSpy aborted(mgr, &NetMgr::requestsAborted);
    ResultReceiver waiting;
    mgr->vip_versionChecking(&waiting, "onResult");
    // Waiting for the connection makes abortRequests meet a request that is actually in flight.
    ASSERT_TRUE(silent.waitForConnection(kDeliveryTimeoutMs));

    EXPECT_EQ(mgr->abortRequests(), 1);
    EXPECT_EQ(aborted.count(), 1);
    // Any delivery already queued would run here, so a count of 0 shows the result was dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(waiting.calls, 0);
    EXPECT_EQ(mgr->abortRequests(), 0);

    netlo_test::TestWebService service;
    service.setRoute("v", Route{200, R"({"errcode": 0, "result": {"current_version": "1.0.3"}})"});
    ASSERT_TRUE(service.start()) << service.error();
    update_test::pointServiceAt(service.baseUrl() + "/v");
    ResultReceiver later;
    mgr->vip_versionChecking(&later, "onResult");
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.calls > 0; }, kDeliveryTimeoutMs));
    EXPECT_EQ(later.errMsg, QString());
    EXPECT_EQ(waiting.calls, 0);
}

TEST(NetMgr, AReceiverDestroyedBeforeItsResultIsSkipped)
{
    NetMgr* mgr = NetMgr::instance();
    auto* gone = new ResultReceiver;
    ResultReceiver alive;
    // insert_net records the receiver and slot name and returns an id that slot_callBack later
    // uses.
    const int32_t goneId = mgr->insert_net(gone, "onResult");
    const int32_t aliveId = mgr->insert_net(&alive, "onResult");
    delete gone;

    // After the receiver is deleted its entry keeps the slot name, but the receiver pointer reads
    // null, so the callback is skipped.
    EXPECT_EQ(mgr->get_net(goneId).receiver, nullptr);
    EXPECT_EQ(mgr->get_net(goneId).slotName, QByteArray("onResult"));
    mgr->slot_callBack(goneId, "result", "", false);
    mgr->slot_callBack(aliveId, "result", "", false);
    mgr->slot_callBack(9999, "result", "", false);  // never issued
    EXPECT_EQ(alive.calls, 1);
    EXPECT_EQ(alive.result, "result");
    EXPECT_EQ(mgr->get_net(9999).receiver, nullptr);
}

TEST(NetMgr, AFailureMeantForThePersonIsShownInsteadOfDelivered)
{
    NetMgr* mgr = NetMgr::instance();
    ResultReceiver receiver;
    const int32_t id = mgr->insert_net(&receiver, "onResult");

    QString title, text;
    QStringList buttons;
    // slot_callBack blocks while its box is modal, so this zero-delay timer runs inside the box's
    // own event loop, records the box and presses its first button.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000))
            return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->buttons().first()->click();
    });
    // The final true sends the text to a message box instead of to the receiver, as receiver.calls
    // staying 0 shows.
    mgr->slot_callBack(id, "", "服务暂时不可用", true);

    EXPECT_EQ(title, QString("提示"));
    EXPECT_EQ(text, QString("服务暂时不可用"));
    EXPECT_EQ(buttons, QStringList{"确定"});
    EXPECT_EQ(receiver.calls, 0);
}

}  // namespace
