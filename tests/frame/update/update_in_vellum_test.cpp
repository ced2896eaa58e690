// The update check as a person meets it: Vellum.dll loaded by the bridge from build/bin,
// a framed main window, a web service the test starts on 127.0.0.1, the title bar's menu, the
// update dialog and the boxes it opens.
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/datas.h"
#include "tessel/logger.h"
#include "tessel/crypt.h"
#include "tessel/utils.h"
#include "test_files.h"
#include "test_web_service.h"
#include "update/net_base.h"

namespace {

using test_support::countOf;
using test_support::readFile;

using netlo_test::Route;

constexpr int kFrameWindow = 100;
constexpr int kAnswerTimeoutMs = 15000;
constexpr const char* kMakerSite = "https://maker.example.org/home";
// The viewer's address of the service ends in a path segment; the route is named after it.
constexpr const char* kServiceRoute = "api";
const char* const kMainStyle = R"({"titleHeight": 50, "showMenu": 1,
    "menu": "help:帮助中心,VERSION:版本检测,about:关于我们"})";
const QString kVersionEntry = QStringLiteral("版本检测");

std::string tempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/update-in-vellum-XXXXXX";
    return mkdtemp(&folder[0]) != nullptr ? folder : std::string();
}

// The service's answer to a version check.
std::string versionAnswer(const std::string& version, int force = 0,
                          const std::string& url = "https://maker.example.org/download")
{
    Json::Value result;
    result["current_version"] = version;
    result["download_url"] = url;
    result["update_brief"] = "更快的缩放";
    result["update_time"] = "2024-05-01";
    result["force_update"] = force;
    Json::Value answer;
    answer["errcode"] = 0;
    answer["result"] = result;
    return Json::writeString(Json::StreamWriterBuilder(), answer);
}

// Stands in for the browser: every address handed to the desktop is recorded, none opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

const char* const kRecordedSchemes[] = {"http", "https", "file", "ftp", "javascript"};

// What a modal box showed, and the button the test pressed in it.
struct SeenBox {
    QString className;
    QString title;
    QString text;
    QStringList buttons;
    QString inputText;
};

// Watches for modal boxes while it lives: records each and presses the button with the given
// text (Escape when none matches).
class ModalWatcher {
public:
    explicit ModalWatcher(const QString& press = QString())
    {
        QObject::connect(&timer, &QTimer::timeout, [this, press] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == handled || modal->objectName() == "UpdateCheckDialog")
                return;
            handled = modal;
            SeenBox seen;
            seen.className = modal->metaObject()->className();
            seen.title = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen.text = box->text();
                for (QAbstractButton* b : box->buttons())
                    seen.buttons << b->text();
                for (QAbstractButton* b : box->buttons()) {
                    if (b->text() == press) {
                        boxes.push_back(seen);
                        b->click();
                        return;
                    }
                }
            }
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                seen.text = input->labelText();
                seen.inputText = input->textValue();
            }
            boxes.push_back(seen);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        timer.start(20);
    }

    std::vector<SeenBox> boxes;

private:
    QTimer timer;
    QWidget* handled = nullptr;
};

class UpdateInVellum : public ::testing::Test {
protected:
    void SetUp() override
    {
        bg::SetConfigLogDir(tempFolder().c_str());
        char name[] = "update_in_vellum_test";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(bg::InitBridge(1, argv), 0);
        CD->app->setVersion("1.0.1");
        CD->config->set("maker_site", kMakerSite);
        const std::string module = std::string(std::getenv("PICTAVO_BIN_DIR")) + "/Vellum.dll";
        const char* names[] = {module.c_str()};
        ASSERT_EQ(bg::LoadModule(names, 1, true), 1);
        bg::MSG_DATA ask;
        ask.id = bg::kMsgGetInstance;
        vellum = static_cast<bg::Interface*>(CD->send_msg("Vellum", ask).data.v);
        ASSERT_NE(vellum, nullptr);
        for (const char* scheme : kRecordedSchemes)
            QDesktopServices::setUrlHandler(scheme, &browser, "open");
    }

    void TearDown() override
    {
        for (const char* scheme : kRecordedSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
        // The dialog belongs to the module for the run; this run ends here.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "UpdateCheckDialog")
                delete w;
        }
        bg::UninitBridge();
    }

    void startService(const std::string& answer)
    {
        service.setRoute(kServiceRoute, Route{200, answer});
        ASSERT_TRUE(service.start()) << service.error();
        CD->datas->set("host", bg::Value(service.baseUrl() + "/" + kServiceRoute), true);
    }

    // Hands the window to Vellum the way the viewer does; param 0 asks for the automatic check.
    void frameMain(QMainWindow& window, int param = 0)
    {
        bg::MSG_DATA m;
        m.id = kFrameWindow;
        m.param = param;
        m.msg = "this is Main widget handle";
        m.ptr = &window;
        m.data = kMainStyle;
        CD->send_msg("Vellum", m);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Opens the title bar's menu and chooses the entry with `label`, as a person does.
    static void chooseMenuEntry(QMainWindow& window, const QString& label)
    {
        auto* menuButton = window.findChild<QToolButton*>(QStringLiteral("toolButton_other"));
        ASSERT_NE(menuButton, nullptr);
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions()) {
                if (action->text() == label) {
                    chosen = true;
                    action->trigger();
                    break;
                }
            }
            menu->close();
        });
        menuButton->click();
        ASSERT_TRUE(chosen) << label.toStdString();
    }

    std::string log() const { return readFile(vellum->logger->path()); }

    bool waitForLog(const std::string& text, int timeoutMs = kAnswerTimeoutMs) const
    {
        return QTest::qWaitFor([&] { return log().find(text) != std::string::npos; }, timeoutMs);
    }

    static QWidget* visibleDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "UpdateCheckDialog" && w->isVisible())
                return w;
        }
        return nullptr;
    }

    static void publishOffer(const char* version, int force, const char* url, const char* brief = "更快的缩放")
    {
        CD->datas->set("app_current_version", bg::Value(version), true);
        CD->datas->set("app_download_url", bg::Value(url), true);
        CD->datas->set("app_update_brief", bg::Value(brief), true);
        CD->datas->set("app_update_time", bg::Value("2024-05-01"), true);
        CD->datas->set("app_force_update", bg::Value(force), true);
    }

    template <typename T>
    static T* part(QWidget* dialog, const char* name)
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }

    bg::Interface* vellum = nullptr;
    netlo_test::TestWebService service;
    UrlRecorder browser;
};

// The whole road: one request a second after framing, the offer two seconds after the
// answer, and the menu showing the same offer again without asking the service.
TEST_F(UpdateInVellum, OneAutomaticCheckASecondAfterFramingAndTheMenuShowsTheOffer)
{
    startService(versionAnswer("1.0.2"));
    QMainWindow window;
    QElapsedTimer sinceFramed;
    sinceFramed.start();
    frameMain(window);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestBodies().empty(); }, kAnswerTimeoutMs));
    // Single-shot timers may fire a little early, never half a second early.
    EXPECT_GE(sinceFramed.elapsed(), 950);
    const std::string request = service.requestLines().front();
    EXPECT_NE(request.find("/api/product/checkAppVersion"), std::string::npos) << request;

    ASSERT_TRUE(QTest::qWaitFor([] { return visibleDialog() != nullptr; }, kAnswerTimeoutMs));
    QWidget* dialog = visibleDialog();
    QTest::mouseClick(part<QToolButton>(dialog, "toolButton_updateclose"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());

    chooseMenuEntry(window, kVersionEntry);
    EXPECT_EQ(visibleDialog(), dialog);
    // A request is logged as it is sent: the menu sent none.
    EXPECT_EQ(countOf(log(), "automatic update check: request"), 1u);
    EXPECT_EQ(service.requestBodies().size(), 1u);
}

struct VersionCase {
    const char* name;
    const char* own;
    const char* service;
    bool offered;
};

// Test names show the case's name instead of its bytes.
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateVersions : public UpdateInVellum, public ::testing::WithParamInterface<VersionCase> {};

// An offer reaches the person by itself about two seconds after the answer; without one the
// automatic check stays quiet and the menu says the version is current.
TEST_P(UpdateVersions, OfferFollowsTheNumericComparison)
{
    const VersionCase& c = GetParam();
    CD->app->setVersion(c.own);
    startService(versionAnswer(c.service));
    QMainWindow window;
    frameMain(window);
    ASSERT_TRUE(waitForLog("update check answered"));
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();

    if (c.offered) {
        ASSERT_TRUE(QTest::qWaitFor([] { return visibleDialog() != nullptr; }, kAnswerTimeoutMs));
        EXPECT_GE(sinceAnswer.elapsed(), 1800);
        const QString details = part<QPlainTextEdit>(visibleDialog(), "pt_info")->toPlainText();
        EXPECT_TRUE(details.contains(QStringLiteral("新版本： %1\n").arg(c.service))) << details.toStdString();
        return;
    }
    // Only an answer naming a newer version schedules the offer.
    EXPECT_NE(log().find("newer 0"), std::string::npos);
    EXPECT_EQ(visibleDialog(), nullptr);

    ModalWatcher watcher(QStringLiteral("去官网看看"));
    chooseMenuEntry(window, kVersionEntry);
    ASSERT_EQ(watcher.boxes.size(), 1u);
    const SeenBox& box = watcher.boxes.front();
    EXPECT_EQ(box.title, QStringLiteral("提示"));
    EXPECT_EQ(box.text, QStringLiteral("当前版本 %1\n请上官网查看最新版本 %2").arg(c.own, kMakerSite));
    EXPECT_EQ(box.buttons, QStringList({QStringLiteral("去官网看看"), QStringLiteral("确定")}));
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl(kMakerSite)}));
    EXPECT_EQ(visibleDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, UpdateVersions,
                         ::testing::Values(VersionCase{"TwoNineAgainstTwoTen", "2.9", "2.10", true},
                                           VersionCase{"PatchNewer", "1.0.1", "1.0.2", true},
                                           VersionCase{"Equal", "1.0.2", "1.0.2", false},
                                           VersionCase{"OwnNewer", "1.0.3", "1.0.2", false},
                                           VersionCase{"ServiceNamesNone", "1.0.1", "", false}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// Nothing answering, or the service refusing: no dialog, no box, only the log knows.
TEST_F(UpdateInVellum, AFailedAutomaticCheckIsSilent)
{
    const struct {
        const char* name;
        std::function<void()> pointService;
    } cases[] = {
        {"nothing listening",
         [] { CD->datas->set("host", bg::Value(netlo_test::unusedLocalAddress()), true); }},
        {"service error", [this] { startService(R"({"errcode": 40001, "errmsg": "签名错误"})"); }},
    };
    for (const auto& c : cases) {
        c.pointService();
        const size_t logBefore = log().size();
        ModalWatcher watcher;
        QMainWindow window;
        frameMain(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log().find("update check failed", logBefore) != std::string::npos; },
                                    kAnswerTimeoutMs))
            << c.name;
        // A failed check schedules no offer, and nothing was asked of the person.
        EXPECT_EQ(log().find("update check answered", logBefore), std::string::npos) << c.name;
        EXPECT_EQ(visibleDialog(), nullptr) << c.name;
        EXPECT_TRUE(watcher.boxes.empty()) << c.name;
    }
}

std::string encryptedAnswer(const std::string& plain)
{
    bool ok = false;
    const std::string cipher = bg::Crypt().aesEncrypt(plain, "vorel.kq_1999_12", &ok);
    return R"({"errcode": 0, "encrypt": 1, "version": 100, "result": ")" + cipher + "\"}";
}

// An answer of `size` bytes that is valid JSON.
std::string paddedAnswer(std::size_t size)
{
    std::string answer = versionAnswer("1.0.1");
    answer.insert(answer.rfind('}'), ", \"pad\": \"" + std::string(size - answer.size() - 11, 'x') + "\"");
    return answer;
}

// Hostile answers reach the module in the bridge as failures of the automatic check (silent,
// logged) or as values, and the process goes on to the next one.
TEST_F(UpdateInVellum, HostileAnswersAreFailuresOrValues)
{
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const std::string cap = std::to_string(NetBase::kMaxAnswerBytes);
    const struct {
        const char* route;
        std::string answer;
        std::string logged;  // the failure's reason, or "" when answered
        int force;           // stored when answered
    } cases[] = {
        {"deep", deep, "json解析错误", 0},
        {"deep-result", R"({"errcode": 0, "result": )" + deep + "}", "json解析错误", 0},
        {"deep-encrypted", encryptedAnswer(deep), "json解析错误", 0},
        {"eight-mib", paddedAnswer(8u << 20), "answer larger than " + cap, 0},
        {"just-over-cap", paddedAnswer(NetBase::kMaxAnswerBytes + 1), "answer larger than " + cap, 0},
        {"at-cap", paddedAnswer(NetBase::kMaxAnswerBytes), "", 0},
        {"force-real", R"({"errcode": 0, "result": {"current_version": "1.0.1", "force_update": 1.0}})", "", -1},
        {"force-text", R"({"errcode": 0, "result": {"current_version": "1.0.1", "force_update": "1"}})", "", -1},
        {"force-encrypted-real", encryptedAnswer(R"({"current_version": "1.0.1", "force_update": 1.0})"), "", -1},
        {"errcode-real", R"({"errcode": 1.0, "result": {"current_version": "1.0.1"}})", "json解析错误", 0},
        {"errcode-text", R"({"errcode": "0", "result": {"current_version": "1.0.1"}})", "json解析错误", 0},
    };
    for (const auto& c : cases)
        service.setRoute(c.route, Route{200, c.answer});
    ASSERT_TRUE(service.start()) << service.error();

    for (const auto& c : cases) {
        CD->datas->set("host", bg::Value(service.baseUrl() + "/" + c.route), true);
        CD->datas->set("app_force_update", bg::Value(7), true);
        const size_t logBefore = log().size();
        QMainWindow window;
        frameMain(window);
        const std::string expected =
            c.logged.empty() ? "update check answered" : "update check failed: " + c.logged;
        ASSERT_TRUE(QTest::qWaitFor([&] { return log().find("---- update check", logBefore) != std::string::npos; },
                                    kAnswerTimeoutMs))
            << c.route;
        EXPECT_NE(log().find(expected, logBefore), std::string::npos) << c.route << "\n" << log().substr(logBefore);
        EXPECT_EQ(CD->datas->get("app_force_update", bg::Value()).data.i, c.logged.empty() ? c.force : 7) << c.route;
        EXPECT_EQ(visibleDialog(), nullptr) << c.route;
    }
}

// An offer that a later answer withdrew before its two seconds were up shows nothing at all:
// nobody asked, so there is no up-to-date box either.
TEST_F(UpdateInVellum, AnOfferWithdrawnBeforeItShowsShowsNothing)
{
    startService(versionAnswer("1.0.2"));
    QMainWindow window;
    frameMain(window);
    ASSERT_TRUE(waitForLog("update check answered"));
    CD->datas->set("app_current_version", bg::Value(""), true);
    ModalWatcher watcher;
    ASSERT_TRUE(waitForLog("update offer not shown: a later answer withdrew it"));
    EXPECT_EQ(visibleDialog(), nullptr);
    EXPECT_TRUE(watcher.boxes.empty());
}

// "不再提示" keeps the offer from showing by itself; asking from the menu still shows it, and
// each click on the box is in the configuration file at once.
TEST_F(UpdateInVellum, IgnoreSilencesOnlyTheAutomaticOffer)
{
    CD->config->set("updateIgnore", "1");
    startService(versionAnswer("1.0.2"));
    QMainWindow window;
    frameMain(window);
    ASSERT_TRUE(waitForLog("update check answered"));
    {
        ModalWatcher watcher;
        ASSERT_TRUE(waitForLog("update offer not shown: reminders are off"));
        EXPECT_EQ(visibleDialog(), nullptr);
        EXPECT_TRUE(watcher.boxes.empty());
    }

    chooseMenuEntry(window, kVersionEntry);
    QWidget* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    auto* ignore = part<QCheckBox>(dialog, "checkBox_updateIgnore");
    EXPECT_TRUE(ignore->isChecked());
    const std::string file = CD->config->filePath();
    QTest::mouseClick(ignore, Qt::LeftButton, {}, QPoint(4, ignore->height() / 2));
    EXPECT_NE(readFile(file).find("updateIgnore : 0"), std::string::npos) << readFile(file);
    QTest::mouseClick(ignore, Qt::LeftButton, {}, QPoint(4, ignore->height() / 2));
    EXPECT_NE(readFile(file).find("updateIgnore : 1"), std::string::npos) << readFile(file);
}

// The dialog as it is built: its parts, its size, modal, framed by Vellum without a title
// bar, and the answer's texts shown as they are, never as markup.
TEST_F(UpdateInVellum, DialogShowsTheOfferAsPlainText)
{
    QMainWindow window;
    frameMain(window, 1);
    publishOffer("1.0.2", 0, "https://maker.example.org/get?a=1&b=%1", "<b>粗体</b> & <a href='x'>链接</a>\n第二行");
    chooseMenuEntry(window, kVersionEntry);
    QWidget* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("更新检查"));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->size(), QSize(430, 460));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_NE(log().find("msg=this is update widget handle"), std::string::npos);
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (QByteArray(w->metaObject()->className()) == "FrameLessTitleWidget") {
            EXPECT_FALSE(w->isVisible());
        }
    }
    EXPECT_TRUE(dialog->styleSheet().contains("#pb_update"));

    EXPECT_EQ(part<QLabel>(dialog, "label")->text(), QStringLiteral("发现新版本!"));
    EXPECT_EQ(part<QPushButton>(dialog, "pb_update")->text(), QStringLiteral("去官网下载"));
    EXPECT_EQ(part<QCheckBox>(dialog, "checkBox_updateIgnore")->text(), QStringLiteral("不再提示"));
    EXPECT_EQ(part<QToolButton>(dialog, "toolButton_updateclose")->text(), QStringLiteral("x"));
    ASSERT_NE(part<QWidget>(dialog, "top_childWidget"), nullptr);
    ASSERT_NE(part<QWidget>(dialog, "widget_topback"), nullptr);
    EXPECT_EQ(part<QPlainTextEdit>(dialog, "pt_info")->toPlainText(),
              QStringLiteral("产品名： ") + QString::fromUtf8(CD->app->appName()) +
                  QStringLiteral("\n新版本： 1.0.2\n发布日期：2024-05-01\n"
                                 "下载地址：https://maker.example.org/get?a=1&b=%1\n"
                                 "更新说明：\n<b>粗体</b> & <a href='x'>链接</a>\n第二行\n"));
}

// Only web addresses reach the browser; any other address is offered for copying.
TEST_F(UpdateInVellum, DownloadOpensOnlyWebAddresses)
{
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://maker.example.org/download/pictavo.exe", true},
        {"http://maker.example.org/download", true},
        {"file:///etc/passwd", false},
        {"ftp://maker.example.org/pictavo.exe", false},
        {"javascript:alert(1)", false},
        {"https:///no-host", false},
        {"", false},
    };
    QMainWindow window;
    frameMain(window, 1);
    for (const auto& c : cases) {
        browser.opened.clear();
        publishOffer("1.0.2", 0, c.url);
        chooseMenuEntry(window, kVersionEntry);
        QWidget* dialog = visibleDialog();
        ASSERT_NE(dialog, nullptr) << c.url;
        ModalWatcher watcher;
        QTest::mouseClick(part<QPushButton>(dialog, "pb_update"), Qt::LeftButton);
        if (c.opened) {
            EXPECT_EQ(browser.opened, QList<QUrl>({QUrl(c.url)})) << c.url;
            EXPECT_TRUE(watcher.boxes.empty()) << c.url;
        } else {
            EXPECT_TRUE(browser.opened.isEmpty()) << c.url;
            ASSERT_EQ(watcher.boxes.size(), 1u) << c.url;
            EXPECT_EQ(watcher.boxes[0].title, QStringLiteral("启动默认浏览器失败"));
            EXPECT_EQ(watcher.boxes[0].text, QStringLiteral("复制以下地址到浏览器中打开:"));
            EXPECT_EQ(watcher.boxes[0].inputText, QString::fromUtf8(c.url));
        }
        dialog->close();
    }
}

// A forced update may not be declined: however the dialog is dismissed, the application's
// event loop ends with 0. An ordinary offer just closes.
TEST_F(UpdateInVellum, DismissingAForcedUpdateEndsTheEventLoopWithZero)
{
    constexpr int kStillRunning = 7;
    const struct {
        const char* how;
        int force;
        std::function<void(QWidget*)> dismiss;
        int loopResult;
    } cases[] = {
        {"close button", 1,
         [](QWidget* d) { QTest::mouseClick(part<QToolButton>(d, "toolButton_updateclose"), Qt::LeftButton); }, 0},
        {"Escape", 1, [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0},
        {"window closed", 1, [](QWidget* d) { d->close(); }, 0},
        {"close button, not forced", 0,
         [](QWidget* d) { QTest::mouseClick(part<QToolButton>(d, "toolButton_updateclose"), Qt::LeftButton); },
         kStillRunning},
    };
    QMainWindow window;
    frameMain(window, 1);
    for (const auto& c : cases) {
        publishOffer("1.0.2", c.force, "https://maker.example.org/download");
        QTimer::singleShot(0, [&] {
            chooseMenuEntry(window, kVersionEntry);
            QWidget* dialog = visibleDialog();
            if (dialog == nullptr) {
                ADD_FAILURE() << "no dialog: " << c.how;
                return;
            }
            c.dismiss(dialog);
            EXPECT_FALSE(dialog->isVisible()) << c.how;
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
        guard.start(1500);
        EXPECT_EQ(QApplication::exec(), c.loopResult) << c.how;
        // The module outlives the application object; its dialog goes when the loop ends.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_NE(w->objectName(), "UpdateCheckDialog") << c.how;
    }
}

}  // namespace

#include "update_in_vellum_test.moc"
