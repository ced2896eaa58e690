// The information windows: footer, WeChat, help overlay, about dialog and the quit prompt.
#include <cstdlib>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "bridge/Identity.h"
#include "forms/dialogs/AboutUsDialog.h"
#include "forms/dialogs/FloorForm.h"
#include "forms/dialogs/HelpForm.h"
#include "forms/dialogs/QuitForm.h"
#include "forms/dialogs/WeChatForm.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/datas.h"

// Records the web addresses the windows ask the desktop to open, instead of a browser.
class OpenedAddresses : public QObject {
    Q_OBJECT

public:
    // Registering this object for the https scheme makes QDesktopServices::openUrl on any https
    // address call open() instead of starting a browser. The destructor removes the handler so
    // later tests open addresses normally again. Other schemes are not captured.
    OpenedAddresses() { QDesktopServices::setUrlHandler("https", this, "open"); }
    ~OpenedAddresses() override { QDesktopServices::unsetUrlHandler("https"); }

    // Every address handed to the handler, in the order it was opened.
    QStringList urls;

public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

namespace {

using namespace viewer::identity;

// Looks a child up by its object name. A missing child records a failure that names it, but the
// helper still returns the pointer, which is then null.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// ---- frames: the windows of their own ask the frame module for the title bar; the footer and
// the overlay do not.

TEST(DialogFrames, WindowsOfTheirOwnAskForAFrame)
{
    // The probe module is loaded from the path the build defines, and LoadModule must report
    // exactly one module loaded. It then writes each frame request onto the data bus: the running
    // count under probe.count and the last window pointer under probe.ptr.
    const char* module = FRAME_PROBE_PATH;
    ASSERT_EQ(bg::LoadModule(&module, 1, true), 1);
    const auto requests = [] { return CD->datas->get("probe.count", bg::Value(0)).data.i; };
    const auto lastWindow = [] { return CD->datas->get("probe.ptr", bg::Value()).data.v; };

    // Each window is checked right after its constructor has run, so the request must be sent
    // during construction and carry the window's own address.
    WeChatForm wechat;
    EXPECT_EQ(lastWindow(), static_cast<void*>(&wechat));
    AboutUsDialog about;
    EXPECT_EQ(lastWindow(), static_cast<void*>(&about));
    QuitForm quit;
    EXPECT_EQ(lastWindow(), static_cast<void*>(&quit));
    EXPECT_STREQ(CD->datas->get("probe.msg", bg::Value()).text, "this is child widget handle");

    // The request count is read before and after building the footer and the help overlay, and it
    // must not change: these two send no frame request.
    const int before = requests();
    FloorForm floor;
    HelpForm help;
    EXPECT_EQ(requests(), before);
}

// ---- footer

TEST(FloorForm, ShowsTheVersionAndHidesTheChatLink)
{
    FloorForm floor;
    EXPECT_EQ(child<QPushButton>(&floor, "pushButton_version")->text(), "版本：v1.0.1");
    EXPECT_TRUE(child<QPushButton>(&floor, "pushButton_QQ")->isHidden());
}

// Each pair is a button's object name and the identity key of the address it must open. The QQ
// button is hidden, but click() still triggers it. The addresses are compared as a list, so they
// must also arrive in the order the buttons were clicked.
TEST(FloorForm, LinksOpenTheirPublishedAddresses)
{
    FloorForm floor;
    OpenedAddresses opened;
    const std::pair<const char*, const char*> links[] = {
        {"pushButton_official", kCompanyHost},
        {"pushButton_version", kProductPage},
        {"pushButton_QQ", kOnlineChat},
    };
    QStringList expected;
    for (const auto& [button, key] : links) {
        child<QPushButton>(&floor, button)->click();
        expected << busText(key);
    }
    EXPECT_EQ(opened.urls, expected);
}

// The first click creates the WeChat window and shows it. After it is hidden, a second click must
// show that same object again, not build a new one.
TEST(FloorForm, TheWeChatButtonKeepsOneWindow)
{
    FloorForm floor;
    auto* button = child<QPushButton>(&floor, "pushButton_wechat");
    button->click();
    WeChatForm* first = floor.weChatForm();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    first->hide();
    button->click();
    EXPECT_EQ(floor.weChatForm(), first);
    EXPECT_TRUE(first->isVisible());
}

// ---- WeChat: the code as the window shows it scans to the product's address.

TEST(WeChatForm, ItsQrCodeScans)
{
    // The window is shown and exposed before grabbing, so the picture is the laid-out window as a
    // user would see it.
    WeChatForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString shot = viewer_test::freshFolder("wechat") + "/shown.png";
    ASSERT_TRUE(form.grab().save(shot));

    QProcess scanner;
    // This needs the external zbarimg scanner on PATH. --raw prints only the decoded text and -q
    // silences the summary. The output is trimmed to drop the trailing newline before comparing.
    scanner.start("zbarimg", {"--raw", "-q", shot});
    ASSERT_TRUE(scanner.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(scanner.readAllStandardOutput()).trimmed(),
              QString(kWeChatAddress));
}

// ---- help overlay

TEST(HelpForm, ShadesItsWholeAreaAndCarriesTheSheet)
{
    HelpForm help;
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    // The grab is converted to ARGB32 so pixelColor reports the fill's alpha as well as its
    // colour.
    const QImage shown = help.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A corner where the sheet is transparent still gets the dark see-through fill.
    const QColor corner = shown.pixelColor(2, shown.height() - 3);
    EXPECT_NEAR(corner.alpha(), 110, 2);
    EXPECT_NEAR(corner.red(), 20, 3);
    // The sheet's light text lies over the fill: some pixels are much brighter.
    int light = 0;
    // Row 48 is scanned across its whole width. At least 21 pixels must be lighter than grey level
    // 150 to show that the sheet's text is drawn over the fill.
    for (int x = 0; x < shown.width(); ++x) {
        light += qGray(shown.pixel(x, 48)) > 150 ? 1 : 0;
    }
    EXPECT_GT(light, 20);

    // The overlay must close both ways: the Escape key and the close button. It is shown again in
    // between so the second check starts from a visible overlay.
    QTest::keyClick(&help, Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
    help.show();
    child<QPushButton>(&help, "pushButton_close")->click();
    EXPECT_FALSE(help.isVisible());
}

// ---- about dialog

TEST(AboutUsDialog, ShowsTheVersionAndOpensTheAgreement)
{
    AboutUsDialog about;
    EXPECT_EQ(child<QLabel>(&about, "label_version")->text(), "Ver.1.0.1");
    auto* agreement = child<QLabel>(&about, "label_agreement");
    EXPECT_TRUE(agreement->text().contains(busText(kUserAgreement)));
    EXPECT_TRUE(agreement->text().contains("《用户协议》"));

    OpenedAddresses opened;
    // Emitting linkActivated directly stands in for a click on the link. The dialog's handler must
    // then open the agreement address, which the recorder catches.
    emit agreement->linkActivated(busText(kUserAgreement));
    EXPECT_EQ(opened.urls, QStringList{busText(kUserAgreement)});
}

// The platform's file-manager helpers are replaced by fakes found first on PATH; each call
// adds a line to a log.
class LogoClicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both helpers become shell scripts that append their own name and arguments as one line
        // to calls.log. They are made executable for the owner only. The test folder is put first
        // on PATH so these fakes are found before the real ones. The old PATH is saved here and
        // restored in TearDown.
        folder_ = viewer_test::freshFolder("opener");
        log_ = folder_ + "/calls.log";
        for (const char* helper : {"dbus-send", "xdg-open"}) {
            const QString script = folder_ + "/" + helper;
            viewer_test::writeFile(script, QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n")
                                               .arg(helper, log_)
                                               .toUtf8());
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", folder_.toUtf8() + ":/usr/bin:/bin");
        // The dialog must be exposed before clicking, so that the mouse events reach the logo
        // label.
        about_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about_));
        logo_ = child<QLabel>(&about_, "label_logo");
    }
    void TearDown() override { qputenv("PATH", oldPath_); }

    // Clicks the centre of the logo label the given number of times with the given button.
    void click(int times, Qt::MouseButton button = Qt::LeftButton)
    {
        for (int i = 0; i < times; ++i) {
            QTest::mouseClick(logo_, button);
        }
    }

    // The openings logged so far, after giving a late helper time to run.
    QStringList calls(int atLeast)
    {
        // Polls the log every 20 ms until it holds atLeast lines or 10 s have passed. It then
        // waits another 300 ms, so an unwanted extra opening would also show up. With atLeast 0
        // only that final wait happens.
        QElapsedTimer waited;
        waited.start();
        while (lines().size() < atLeast && waited.elapsed() < 10000) {
            QTest::qWait(20);
        }
        QTest::qWait(300);
        return lines();
    }

    QStringList lines() const
    {
        QFile file(log_);
        // No log file means no helper has run yet, which counts as no calls.
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        // SkipEmptyParts drops the empty piece after the final newline.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QString folder_;
    QString log_;
    QByteArray oldPath_;
    AboutUsDialog about_;
    QLabel* logo_ = nullptr;
};

TEST_F(LogoClicks, TheFifthLeftClickOpensTheConfigurationFolderOnce)
{
    click(5);
    const QStringList opened = calls(1);
    // Exactly one helper line must follow five clicks, whichever of the two fakes ran. Its
    // arguments must contain the encoded file URL of the conf folder under the bridge folder.
    ASSERT_EQ(opened.size(), 1) << opened.join('\n').toStdString();
    const QString confFolder = QDir(viewer_test::bridgeFolder()).filePath("conf");
    EXPECT_TRUE(opened[0].contains(QUrl::fromLocalFile(confFolder).toEncoded()))
        << opened[0].toStdString();
}

// Four clicks, then closing and reopening, then four more left clicks and three right clicks must
// open nothing. The next left click is the fifth since reopening and opens once. So closing resets
// the count, and right clicks neither count nor reset it.
TEST_F(LogoClicks, ClosingStartsAfreshAndRightClicksDoNotCount)
{
    click(4);
    about_.close();
    about_.show();
    click(4);
    click(3, Qt::RightButton);
    EXPECT_TRUE(calls(0).isEmpty());
    click(1);
    EXPECT_EQ(calls(1).size(), 1);
}

// ---- quit prompt

TEST(QuitForm, WithoutAChangeItAnswersAtOnceAndShowsNothing)
{
    QuitForm quit;
    QSignalSpy answers(&quit, &QuitForm::sig_quit);
    // When the last argument is false, prepare answers synchronously: it emits sig_quit once with
    // false, never shows the prompt and leaves the message empty.
    quit.prepare(100, 100, 901, 700, false);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(answers[0][0].toBool());
    EXPECT_FALSE(quit.isVisible());
    EXPECT_TRUE(child<QLabel>(&quit, "label_logouttext")->text().isEmpty());
}

TEST(QuitForm, AsksCentredInTheWindow)
{
    QuitForm quit;
    QSignalSpy answers(&quit, &QuitForm::sig_quit);
    // When the last argument is true, prepare only sizes and places the prompt and fills in the
    // message. No answer is emitted until the user picks one.
    quit.prepare(100, 100, 901, 700, true);
    EXPECT_EQ(quit.size(), QSize(402, 192));
    EXPECT_EQ(quit.pos(), QPoint(300, 304));
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(child<QLabel>(&quit, "label_logouttext")->text(),
              "是否在关闭之前存储对图片所做的更改？\n如果不进行存储，您的更改将会丢失");
}

TEST(QuitForm, EscapeReportsAndTheFormServesAgain)
{
    QuitForm quit;
    // After Escape the prompt is hidden with no answer. Showing it again must still work. The save
    // button then answers true and the no-save button answers false, one emission each.
    QSignalSpy shown(&quit, &QuitForm::sig_show);
    QSignalSpy answers(&quit, &QuitForm::sig_quit);
    quit.prepare(0, 0, 1000, 800, true);
    quit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&quit));
    QTest::keyClick(&quit, Qt::Key_Escape);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(quit.isVisible());
    EXPECT_TRUE(answers.isEmpty());

    quit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&quit));
    child<QPushButton>(&quit, "pushButton_save")->click();
    child<QPushButton>(&quit, "pushButton_no_save")->click();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_TRUE(answers[0][0].toBool());
    EXPECT_FALSE(answers[1][0].toBool());
}

}  // namespace

#include "dialogs_test.moc"
