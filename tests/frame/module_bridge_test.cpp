// Vellum.dll as the bridge loads it (dlopen from build/bin), driven the way a host drives it:
// message 100 for its windows, the data-bus keys both ways, teardown.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/datas.h"
#include "tessel/logger.h"
#include "test_files.h"

namespace {

using test_support::countOf;
using test_support::readFile;

// The message id that asks the module to frame a window: ptr carries the widget, param a mode, msg
// a label and data the style JSON.
constexpr int kFrameWindow = 100;
// The shared style. Its menu has five entries, including two version keys that differ only in
// case, which the menu test relies on.
const char* const kHostStyle = R"({
    "titleHeight": 50, "titleColor": "#414145", "titleText": "Pictavo", "textSize": 10,
    "showSetting": 1, "showMenu": 1, "showMax": true, "showMin": true, "showHeader": true,
    "showLogin": true,
    "menu": "help:帮助中心,VERSION:版本检测,wechat:微信公众号,about:关于我们,version:小写"
})";

struct Published {
    std::string key;
    bg::Value value;
};
// Global so that the plain callback can reach it. SetUp clears it before every test.
std::vector<Published> published;

void recordPublished(const char* key, const bg::Value& value, const bg::ValChangedCtx&)
{
    published.push_back({key, value});
}

// mkdtemp replaces the XXXXXX with a unique name and creates the folder. On failure this returns
// an empty string.
std::string tempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/vellum-module-XXXXXX";
    return mkdtemp(&folder[0]) != nullptr ? folder : std::string();
}

template <typename T>
T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

class VellumInBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        published.clear();
        // Each test logs into a fresh folder, so log() sees only that test's lines.
        bg::SetConfigLogDir(tempFolder().c_str());
        char name[] = "vellum_module_test";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(bg::InitBridge(1, argv), 0);
        // PICTAVO_BIN_DIR must be set before these tests run.
        const std::string module = std::string(std::getenv("PICTAVO_BIN_DIR")) + "/Vellum.dll";
        const char* names[] = {module.c_str()};
        ASSERT_EQ(bg::LoadModule(names, 1, true), 1);
        bg::MSG_DATA ask;
        // This message asks the module for its interface pointer. The tests compare answers
        // against it and use its logger and config.
        ask.id = bg::kMsgGetInstance;
        vellum = static_cast<bg::Interface*>(CD->send_msg("Vellum", ask).data.v);
        ASSERT_NE(vellum, nullptr);
        bg::ValChangedCtx record;
        record.cb_func = recordPublished;
        // Listens on the two keys the module publishes, so tests can check exactly what it sent.
        CD->datas->addListener("WindowProcessSignal", record);
        CD->datas->addListener("WindowMenuSignal", record);
    }

    // The bridge is torn down after every test, so each test loads the module anew.
    void TearDown() override { bg::UninitBridge(); }

    // Defaults to param 0 and the main-window label. Dialog tests pass the child label instead.
    bg::Value frame(QWidget* window, const char* style, int param = 0, const char* msg = "this is Main widget handle")
    {
        bg::MSG_DATA m;
        m.id = kFrameWindow;
        m.param = param;
        m.msg = msg;
        m.ptr = window;
        m.data = style;
        return CD->send_msg("Vellum", m);
    }

    std::string log() const { return readFile(vellum->logger->path()); }

    static void publish(const char* key, const bg::Value& value) { CD->datas->publish(key, value, true); }

    // True when any top-level window with this title is visible.
    bool topLevelShown(const QString& title)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == title && w->isVisible())
                return true;
        }
        return false;
    }

    bg::Interface* vellum = nullptr;
};

TEST_F(VellumInBridge, MainWindowIsFramedAndAnswerIsTheModule)
{
    QMainWindow window;
    QPointer<QLabel> content = new QLabel(QStringLiteral("content"));
    window.setCentralWidget(content);
    const bg::Value answer = frame(&window, kHostStyle);

    EXPECT_EQ(answer.type, bg::TYPE_PTR);
    // A framed window is answered with the module's own interface pointer, typed as a pointer.
    EXPECT_EQ(answer.data.v, vellum);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    auto* bar = child<QWidget>(&window, "FrameLessTitleWidget");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), 50);
    EXPECT_EQ(child<QLabel>(&window, "label_title")->text(), QStringLiteral("Pictavo"));
    ASSERT_FALSE(content.isNull()) << "the host's content survives the swap";
    EXPECT_EQ(content->window(), &window);
    // The log line names Admin as the sender of messages sent through CD.
    EXPECT_NE(log().find("---- called: from_who=Admin, id=100, msg=this is Main widget handle"), std::string::npos);
}

TEST_F(VellumInBridge, OtherIdsOnlyLogAndStillAnswerTheModule)
{
    bg::MSG_DATA m;
    m.id = 101;
    m.msg = "hello";
    const bg::Value routed = CD->send_msg("Vellum", m);
    EXPECT_EQ(routed.type, bg::TYPE_PTR);
    EXPECT_EQ(routed.data.v, vellum);

    // Id 99 never reaches process() through the bridge (it answers itself); called directly
    // it is just another id.
    m.id = 99;
    // Sent directly with the sender named "tester", which the log line below records.
    const bg::Value direct = vellum->process("tester", m);
    EXPECT_EQ(direct.type, bg::TYPE_PTR);
    EXPECT_EQ(direct.data.v, vellum);
    const std::string text = log();
    EXPECT_NE(text.find("---- called: from_who=Admin, id=101, msg=hello"), std::string::npos) << text;
    EXPECT_NE(text.find("---- called: from_who=tester, id=99, msg=hello"), std::string::npos) << text;
}

TEST_F(VellumInBridge, NullWindowIsRefused)
{
    // A null window is answered with TYPE_NONE, and a line containing "refused" is logged.
    const bg::Value answer = frame(nullptr, kHostStyle);
    EXPECT_EQ(answer.type, bg::TYPE_NONE);
    EXPECT_NE(log().find("refused"), std::string::npos);
}

TEST_F(VellumInBridge, DialogGetsABarButNoDataBusBinding)
{
    QMainWindow window;
    frame(&window, kHostStyle);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("设置"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("top_childWidget"));
    layout->addWidget(content);
    // No style here, so the dialog's bar takes its text from the window title.
    frame(&dialog, nullptr, 0, "this is child widget handle");

    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(child<QLabel>(&dialog, "label_title")->text(), QStringLiteral("设置"));
    publish("HeaderTitleSignal", bg::Value("风景.png"));
    // Only the main window's header follows the key; the dialog's header keeps its default text.
    EXPECT_EQ(child<QLabel>(&window, "label_header")->text(), QStringLiteral("风景.png"));
    EXPECT_EQ(child<QLabel>(&dialog, "label_header")->text(), QStringLiteral("[未知]"));
}

TEST_F(VellumInBridge, KeysBeforeTheMainWindowAreIgnored)
{
    publish("HeaderTitleSignal", bg::Value("early"));
    publish("NeedLoginSignal", bg::Value(1));
    // No main window has been framed yet, so even the login key publishes nothing.
    EXPECT_TRUE(published.empty());
}

TEST_F(VellumInBridge, FullScreenFollowsTheValueWhateverItsKind)
{
    QMainWindow window;
    frame(&window, kHostStyle);
    auto* bar = child<QWidget>(&window, "FrameLessTitleWidget");
    struct Case {
        bg::Value value;
        bool hidden;
    };
    // Any non-zero value means full screen, whether bool, int, 64-bit or unsigned. The value 1LL
    // << 40 has no bits in the low 32, so it catches a value cut down to 32 bits, which would read
    // as zero.
    const Case cases[] = {
        {bg::Value(true), true},  {bg::Value(false), false}, {bg::Value(256), true},
        {bg::Value(0), false},    {bg::Value(1LL << 40), true}, {bg::Value(0u), false},
    };
    for (const Case& c : cases) {
        publish("FullScreenSignal", c.value);
        EXPECT_EQ(bar->isHidden(), c.hidden) << c.value.write();
    }
}

TEST_F(VellumInBridge, UserNameArrivesAsUtf8)
{
    QMainWindow window;
    frame(&window, kHostStyle);
    publish("UserNameSignal", bg::Value("张三"));
    EXPECT_EQ(child<QLabel>(&window, "label_user")->text(), QStringLiteral("张三"));
    // A non-empty name hides the login button, and an empty name shows it again.
    EXPECT_TRUE(child<QToolButton>(&window, "toolButton_user")->isHidden());
    publish("UserNameSignal", bg::Value(""));
    EXPECT_FALSE(child<QToolButton>(&window, "toolButton_user")->isHidden());
}

TEST_F(VellumInBridge, ButtonsAndLoginArePublished)
{
    QMainWindow window;
    frame(&window, kHostStyle);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    child<QToolButton>(&window, "toolButton_setting")->click();
    child<QToolButton>(&window, "toolButton_user")->click();
    publish("NeedLoginSignal", bg::Value(true));
    ASSERT_EQ(published.size(), 3u);
    for (const Published& p : published)
        EXPECT_EQ(p.key, "WindowProcessSignal");
    // The setting button publishes 9, while both the user button and a true NeedLoginSignal
    // publish 20.
    EXPECT_EQ(published[0].value.type, bg::TYPE_INT);
    EXPECT_EQ(published[0].value.data.i, 9);
    EXPECT_EQ(published[1].value.data.i, 20);
    EXPECT_EQ(published[2].value.data.i, 20);
}

TEST_F(VellumInBridge, MenuEntriesArePublishedExceptTheVersionCheck)
{
    QMainWindow window;
    frame(&window, kHostStyle, 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* menuButton = child<QToolButton>(&window, "toolButton_other");
    // Without a check done, the version entries answer with the up-to-date box.
    QStringList boxTexts;
    QTimer boxCloser;
    // Every 20 ms this looks for a modal message box, records its text and closes it, so the menu
    // loop can go on.
    QObject::connect(&boxCloser, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxTexts << box->text();
            box->close();
        }
    });
    boxCloser.start(20);
    QStringList labels;
    // Each round schedules the picker before clicking, so the picker runs while the menu is up. It
    // then triggers one non-separator entry and closes the menu.
    for (int entry = 0; entry < 5; ++entry) {
        QTimer::singleShot(0, [&, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QList<QAction*> actions;
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator())
                    actions << a;
            }
            labels << actions[entry]->text();
            actions[entry]->trigger();
            menu->close();
        });
        menuButton->click();
    }
    EXPECT_EQ(labels, QStringList({QStringLiteral("帮助中心"), QStringLiteral("版本检测"), QStringLiteral("微信公众号"),
                                   QStringLiteral("关于我们"), QStringLiteral("小写")}));
    std::vector<std::string> keys;
    for (const Published& p : published) {
        EXPECT_EQ(p.key, "WindowMenuSignal");
        EXPECT_EQ(p.value.type, bg::TYPE_STR);
        keys.push_back(p.value.text);
    }
    // Neither version entry (VERSION nor version) publishes a key; each shows a box instead, which
    // gives the two box texts.
    EXPECT_EQ(keys, std::vector<std::string>({"help", "wechat", "about"}));
    ASSERT_EQ(boxTexts.size(), 2) << boxTexts.join("|").toStdString();
    EXPECT_TRUE(boxTexts[0].startsWith(QStringLiteral("当前版本 "))) << boxTexts[0].toStdString();
}

TEST_F(VellumInBridge, AutomaticUpdateCheckIsScheduledOnlyForParamZeroWithoutCustomLogin)
{
    struct Case {
        int param;
        const char* style;
        bool scheduled;
    };
    const Case cases[] = {
        {0, kHostStyle, true},
        {1, kHostStyle, false},
        {0, R"({"customLogin": true})", false},
    };
    const char* const request = "---- automatic update check: request";
    const char* const none = "---- no automatic update check for this window";
    // Marks the log's end before the cases, so the final count covers all three of them.
    const size_t start = log().size();
    for (const Case& c : cases) {
        const size_t before = log().size();
        QMainWindow window;
        frame(&window, c.style, c.param);
        // Framing decides at once; only a scheduled check sends its request later.
        EXPECT_EQ(log().find(none, before) == std::string::npos, c.scheduled) << c.param << " " << c.style;
        if (c.scheduled)
            EXPECT_TRUE(QTest::qWaitFor([&] { return log().find(request, before) != std::string::npos; }, 15000));
    }
    // Across all three cases exactly one request may appear.
    EXPECT_EQ(countOf(log().substr(start), request), 1u);
}

TEST_F(VellumInBridge, EditorOpensOnlyForExactlyOneOrTrue)
{
    // "True" and "yes" do not open the editor while lowercase "true" does, so the comparison is
    // case-sensitive. The empty string opens nothing.
    const char* const settings[] = {"True", "yes", "", "1"};
    for (const char* setting : settings) {
        vellum->config->set("show_editor", setting);
        QMainWindow window;
        frame(&window, kHostStyle, 1);
        const bool opened = std::string(setting) == "1";
        EXPECT_EQ(topLevelShown(QStringLiteral("样式编辑器")), opened) << setting;
        // The DKey_MainWin data key holds the window only when the editor opened for it.
        EXPECT_EQ(CD->datas->get("DKey_MainWin", bg::Value(nullptr)).data.v, opened ? &window : nullptr) << setting;
    }
    // Leftover editors are hidden, so the last check sees only the editor opened for the new
    // window.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    vellum->config->set("show_editor", "true");
    QMainWindow window;
    frame(&window, kHostStyle, 1);
    EXPECT_TRUE(topLevelShown(QStringLiteral("样式编辑器")));
}

TEST_F(VellumInBridge, AfterUninitNoListenerReachesTheModule)
{
    QMainWindow window;
    frame(&window, kHostStyle, 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    vellum->uninit();
    // After uninit, none of the module's keys may still have a listener.
    for (const char* key : {"HeaderTitleSignal", "FullScreenSignal", "UserNameSignal", "NeedLoginSignal"})
        EXPECT_FALSE(CD->datas->hasListener(key)) << key;
    publish("HeaderTitleSignal", bg::Value("after"));
    EXPECT_EQ(child<QLabel>(&window, "label_header")->text(), QStringLiteral("[未知]"));

    bg::UninitBridge();
    // The window outlives the bridge here; its buttons must not reach the freed bus.
    child<QToolButton>(&window, "toolButton_setting")->click();
    // Clicks after the bridge is gone must publish nothing.
    EXPECT_TRUE(published.empty());
}

}  // namespace
