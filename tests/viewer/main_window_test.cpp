// The main window: its key table, full screen, the frame's buttons and menu, the hand-shake
// with the frame module, where it opens and how it ends.
#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "DialogCatchers.h"
#include "ViewTestSupport.h"
#include "ViewerFixture.h"
#include "forms/CenterForm.h"
#include "forms/ImageListItemForm.h"
#include "forms/KeyActions.h"
#include "forms/ListForm.h"
#include "forms/MainWindow.h"
#include "forms/SettingForm.h"
#include "forms/dialogs/AboutUsDialog.h"
#include "forms/dialogs/FloorForm.h"
#include "forms/dialogs/HelpForm.h"
#include "forms/dialogs/QuitForm.h"
#include "forms/dialogs/WeChatForm.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/datas.h"
#include "skin/SkinMgr.h"
#include "view/AerialViewForm.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"

namespace {

using viewer::KeyAction;

// Key in the shared datas under which the window publishes its full-screen state as a bool; SetUp
// erases it and Published collects it.
const char* const kFullScreenKey = "FullScreenSignal";
// What the application's loop returns when the test's guard, not the viewer, ended it.
constexpr int kNotQuit = 77;
// How long what must come (a shown picture, a quit) may take: long for a loaded machine, and
// every wait ends as soon as it comes.
constexpr int kWaitMs = 15000;

// Runs the application's own loop with `action` in it until the viewer quits (true) or
// `ms` pass (false). The application loop, not a local one: quitting ends every loop and
// only the application's resets that for the next test.
bool quitsWithin(int ms, const std::function<void()>& action)
{
    // Queued with a zero timer so the action runs only once exec() below has started the loop it
    // may end.
    QTimer::singleShot(0, action);
    QTimer guard;
    guard.setSingleShot(true);
    // The guard ends the loop with kNotQuit, so its firing can be told apart from the viewer
    // quitting. The guard is local, so it is stopped on return and cannot end a later test's loop.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kNotQuit); });
    guard.start(ms);
    // Only an exit code of 0 counts as the viewer quitting; the guard's 77 gives false.
    return QApplication::exec() == 0;
}

// Every value published under `key` while it lives.
class Published {
public:
    // Registers a datas listener for `key` whose callback finds this object again through ctx1.
    // key_ and id_ are kept only so the destructor can remove exactly this listener.
    explicit Published(const char* key) : key_(key)
    {
        bg::ValChangedCtx record;
        record.cb_func = [](const char*, const bg::Value& value, const bg::ValChangedCtx& ctx) {
            // Anything other than a bool true is recorded as false, so a wrongly typed value shows
            // up as a false entry rather than being skipped.
            static_cast<Published*>(ctx.ctx1)->values.push_back(value.type == bg::TYPE_BOOL && value.data.b);
        };
        record.ctx1 = this;
        id_ = CD->datas->addListener(key, record);
    }
    // Removing the listener here keeps the callback from reaching a Published that no longer
    // exists.
    ~Published() { CD->datas->removeListener(key_, id_); }

    std::vector<bool> values;

private:
    const char* key_;
    int id_;
};

// Each test gets a freshly built, shown and exposed MainWindow over an emptied manager, so keys
// and clicks reach a window that is on screen.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer_test::resetManager();
        // Marks the start as not the first, so the help window that a first start opens (see
        // TheHelpShowsOnTheFirstStartOnly) does not appear over the tests.
        CD->config->set("first_start", "nofirst");
        // Each test starts as a fresh process does: never full screen yet.
        CD->datas->erase(kFullScreenKey);
        folder_ = viewer_test::freshFolder("main-window");
        window_ = std::make_unique<MainWindow>();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        // The window is destroyed before the manager is reset, the reverse of the order SetUp
        // builds them in.
        window_.reset();
        viewer_test::resetManager();
    }

    QString picture(const QString& name, const QColor& colour = QColor(40, 120, 200))
    {
        // Every picture is 60 x 40 unless a test writes its own; the saving tests check for 60 x
        // 40 unturned and 40 x 60 turned.
        return viewer_test::writePicture(folder_ + "/" + name, QSize(60, 40), "png", colour);
    }

    // Opens `path` as the command line does and waits until the picture page shows it.
    int open(const QString& path)
    {
        window_->open(path);
        // Takes the record at the end of the manager's table as the one just opened.
        const int id = img::ImgBrowserMgr::instance()->records().rbegin()->first;
        waitShown(id);
        return id;
    }

    // QTRY only waits here: it reports nothing to gtest, the check after it does.
    void waitShown(int id)
    {
        // QTest macros return from the enclosing function on a failed comparison; the lambda keeps
        // that return inside it, so waitShown still reaches its own check.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(showForm()->currentId(), id, kWaitMs); }();
        EXPECT_EQ(showForm()->currentId(), id);
    }

    ImageShowForm* showForm() const { return window_->centerForm()->imageShowForm(); }
    QString percentage() const
    {
        // The scaling button's text is the zoom percentage shown to the user, such as "100%".
        return window_->centerForm()->findChild<QPushButton*>("pushButton_scaling")->text();
    }

    QString folder_;
    std::unique_ptr<MainWindow> window_;
};

// ---- the key table

TEST(KeyTable, FirstMatchingRowWithExactModifiers)
{
    // Reset so the table below is checked against the default shortcuts.
    viewer_test::resetManager();
    const img::ImgBrowserMgr& manager = *img::ImgBrowserMgr::instance();
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        KeyAction action;
    } cases[] = {
        {"Ctrl+S saves", Qt::Key_S, ctrl, KeyAction::Save},
        {"Shift+S saves as", Qt::Key_S, shift, KeyAction::SaveAs},
        {"Ctrl+Shift+S is neither", Qt::Key_S, ctrl | shift, KeyAction::None},
        {"S alone is nothing", Qt::Key_S, none, KeyAction::None},
        {"Ctrl+Alt+S is nothing", Qt::Key_S, ctrl | Qt::AltModifier, KeyAction::None},
        {"Ctrl+D opens the location", Qt::Key_D, ctrl, KeyAction::OpenLocation},
        {"Ctrl+= zooms in", Qt::Key_Equal, ctrl, KeyAction::ZoomIn},
        {"Ctrl+- zooms out", Qt::Key_Minus, ctrl, KeyAction::ZoomOut},
        {"Ctrl with the keypad's minus zooms out", Qt::Key_Minus, ctrl | Qt::KeypadModifier, KeyAction::ZoomOut},
        {"- alone is nothing", Qt::Key_Minus, none, KeyAction::None},
        {"Ctrl+0 fits", Qt::Key_0, ctrl, KeyAction::FittedSize},
        {"Delete removes", Qt::Key_Delete, none, KeyAction::Remove},
        {"Shift+Delete removes too", Qt::Key_Delete, shift, KeyAction::Remove},
        {"F10 opens the settings", Qt::Key_F10, none, KeyAction::Settings},
        {"Ctrl+F10 too", Qt::Key_F10, ctrl, KeyAction::Settings},
        {"Return is full screen", Qt::Key_Return, none, KeyAction::FullScreen},
        {"the keypad's Enter is not", Qt::Key_Enter, Qt::KeypadModifier, KeyAction::None},
        {"Escape", Qt::Key_Escape, none, KeyAction::LeaveFullScreen},
        {"Left", Qt::Key_Left, none, KeyAction::Previous},
        {"Up", Qt::Key_Up, none, KeyAction::Previous},
        {"Right", Qt::Key_Right, none, KeyAction::Next},
        {"Down", Qt::Key_Down, ctrl, KeyAction::Next},
        // The keys people expect besides the configurable ones.
        {"Ctrl++ (Shift held) zooms in", Qt::Key_Plus, ctrl | shift, KeyAction::ZoomIn},
        {"Ctrl+Shift+= zooms in", Qt::Key_Equal, ctrl | shift, KeyAction::ZoomIn},
        {"the keypad's + zooms in", Qt::Key_Plus, Qt::KeypadModifier, KeyAction::ZoomIn},
        {"Ctrl with the keypad's + too", Qt::Key_Plus, ctrl | Qt::KeypadModifier, KeyAction::ZoomIn},
        {"the keypad's - zooms out", Qt::Key_Minus, Qt::KeypadModifier, KeyAction::ZoomOut},
        {"+ alone is nothing", Qt::Key_Plus, shift, KeyAction::None},
        {"Ctrl+R turns right", Qt::Key_R, ctrl, KeyAction::TurnRight},
        {"Ctrl+L turns left", Qt::Key_L, ctrl, KeyAction::TurnLeft},
        {"R alone is nothing", Qt::Key_R, none, KeyAction::None},
        {"Ctrl+Shift+L is nothing", Qt::Key_L, ctrl | shift, KeyAction::None},
        {"F11 switches full screen", Qt::Key_F11, none, KeyAction::ToggleFullScreen},
        {"Home is the first picture", Qt::Key_Home, none, KeyAction::First},
        {"End is the last", Qt::Key_End, none, KeyAction::Last},
        {"Ctrl+End is nothing", Qt::Key_End, ctrl, KeyAction::None},
    };
    // Each row fixes one key and modifier combination, so exact matching shows: Ctrl+Shift+S
    // matches neither the Ctrl row nor the Shift row, yet Delete and F10 take any modifiers.
    for (const auto& c : cases) {
        EXPECT_EQ(viewer::keyAction(c.key, c.modifiers, manager), c.action) << c.name;
    }
}

TEST(KeyTable, FollowsChangedShortcutsAndTheTableOrder)
{
    viewer_test::resetManager();
    img::ImgBrowserMgr& manager = *img::ImgBrowserMgr::instance();
    // Moving Save to K frees Ctrl+S, which then maps to nothing.
    manager.setShortcut(img::kShortcutSave, Qt::Key_K);
    EXPECT_EQ(viewer::keyAction(Qt::Key_K, Qt::ControlModifier, manager), KeyAction::Save);
    EXPECT_EQ(viewer::keyAction(Qt::Key_S, Qt::ControlModifier, manager), KeyAction::None);
    // Removing takes any modifiers but comes after the Ctrl rows.
    manager.setShortcut(img::kShortcutDelete, Qt::Key_K);
    EXPECT_EQ(viewer::keyAction(Qt::Key_K, Qt::ControlModifier, manager), KeyAction::Save);
    // With both Save and Remove on K, Ctrl+K still saves because the Ctrl rows are checked first,
    // and plain K removes.
    EXPECT_EQ(viewer::keyAction(Qt::Key_K, Qt::NoModifier, manager), KeyAction::Remove);
    // A shortcut on an arrow wins over walking.
    manager.setShortcut(img::kShortcutFull, Qt::Key_Right);
    // Right is normally Next; a configured shortcut on it is checked earlier in the table and
    // wins.
    EXPECT_EQ(viewer::keyAction(Qt::Key_Right, Qt::NoModifier, manager), KeyAction::FullScreen);
    // The configurable table wins over the common keys too.
    manager.setShortcut(img::kShortcutSetting, Qt::Key_Home);
    EXPECT_EQ(viewer::keyAction(Qt::Key_Home, Qt::NoModifier, manager), KeyAction::Settings);
    manager.setShortcut(img::kShortcutOpen, Qt::Key_R);
    // Ctrl+R is normally TurnRight among the common keys; the configured Open shortcut takes it
    // over.
    EXPECT_EQ(viewer::keyAction(Qt::Key_R, Qt::ControlModifier, manager), KeyAction::OpenLocation);
    // Reset again so the changed shortcuts do not reach later tests.
    viewer_test::resetManager();
}

TEST_F(MainWindowTest, KeysReachThePicturePage)
{
    const int first = open(picture("first.png"));
    const int second = open(picture("second.png"));
    EXPECT_EQ(percentage(), "100%");

    QTest::keyClick(window_.get(), Qt::Key_Equal, Qt::ControlModifier);
    // One Ctrl+= step takes 100% to 108%.
    EXPECT_EQ(percentage(), "108%");
    QTest::keyClick(window_.get(), Qt::Key_Minus, Qt::ControlModifier);
    // chopped(1) drops the trailing "%" so the number can be compared.
    EXPECT_LT(percentage().chopped(1).toInt(), 108);

    // Left steps back to the first picture and plain Down forward to the second, both walking the
    // list of opened pictures.
    QTest::keyClick(window_.get(), Qt::Key_Left);
    waitShown(first);
    QTest::keyClick(window_.get(), Qt::Key_Down);
    waitShown(second);

    QTest::keyClick(window_.get(), Qt::Key_F10);
    ASSERT_NE(window_->settingForm(), nullptr);
    EXPECT_TRUE(window_->settingForm()->isVisible());
    EXPECT_TRUE(window_->settingForm()->isWindow());
    // Hidden so the settings window does not stay on screen while the window is torn down.
    window_->settingForm()->hide();
}

TEST_F(MainWindowTest, ArrowsStillWalkAfterAThumbnailWasClicked)
{
    const int first = open(picture("1.png", Qt::red));
    const int second = open(picture("2.png", Qt::green));
    const int third = open(picture("3.png", Qt::blue));
    ListForm* list = window_->listForm();
    ASSERT_EQ(list->rowCount(), 3);
    auto* rows = list->findChild<QListWidget*>("listWidget_image");
    const QRect firstRow = rows->visualItemRect(rows->item(0));
    // The window must be active for the click below to give focus inside it, which the arrow keys
    // then follow.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, firstRow.center());
    waitShown(first);

    // The keys go wherever the focus is, as a person's would.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // After the click the focus sits wherever the list put it; Right and Down must still walk the
    // pictures from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    waitShown(second);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    waitShown(third);
}

// Opening a web page from the footer in a test: only noted, no browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Routes http and https openings to open() on this object; the destructor removes both
    // handlers so later tests open links normally again.
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("http", this, "open");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }
    // Counts the web pages the footer asked to open.
    int opened = 0;

public slots:
    void open(const QUrl&) { ++opened; }
};

TEST_F(MainWindowTest, ArrowKeysStillWalkAfterAnyButtonWasClicked)
{
    open(picture("1.png", Qt::red));
    open(picture("2.png", Qt::green));
    open(picture("3.png", Qt::blue));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    CenterForm* center = window_->centerForm();
    GraphicsView* view = showForm()->view();
    UrlCatcher urls;
    // Walking past the last record wraps to the first, so the expected next id after the last one
    // is the table's first key.
    const auto next = [](int id) {
        const auto& table = img::ImgBrowserMgr::instance()->records();
        auto at = std::next(table.find(id));
        return at == table.end() ? table.begin()->first : at->first;
    };
    // Each button as a person meets it: what brings it on screen, and the answer to a question
    // it asks (empty: none asked).
    const struct {
        const char* name;
        std::function<void()> reveal;
        QString answer;
    } buttons[] = {
        {"pushButton_src_size", [&] { center->showCtrl(true); }, {}},
        {"pushButton_amplification", [&] { center->showCtrl(true); }, {}},
        {"pushButton_shrink", [&] { center->showCtrl(true); }, {}},
        {"pushButton_anticlockwise", [&] { center->showCtrl(true); }, {}},
        {"pushButton_clockwise", [&] { center->showCtrl(true); }, {}},
        {"pushButton_delete", [&] { center->showCtrl(true); }, "取消"},
        {"pushButton_save", [&] { center->showCtrl(true); }, "取消"},
        {"pushButton_pro", [&] { view->pointerMovedTo(QPoint(5, view->height() / 2)); }, {}},
        {"pushButton_next", [&] { view->pointerMovedTo(QPoint(view->width() - 5, view->height() / 2)); }, {}},
        {"pushButton_scaling", [&] { center->slot_scaling(false, "100%"); }, {}},
        {"pushButton_official", [] {}, {}},
        {"pushButton_version", [] {}, {}},
        {"pushButton_close", [&] { showForm()->aerialView()->show(); }, {}},
        {"pushButton_full", [&] { center->showCtrl(true); }, {}},
        {"pushButton_outFullImage", [&] { center->slot_showQuit(true, false); }, {}},
    };
    // The table order matters: the full-screen button is clicked before the exit button, so the
    // run ends out of full screen again, as checked after the loop.
    for (const auto& b : buttons) {
        auto* button = window_->findChild<QAbstractButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        b.reveal();
        ASSERT_TRUE(button->isVisible()) << b.name;
        {
            // A box is expected only when an answer is listed; it is answered with that text, and
            // boxes collects what was shown until the scope ends.
            view_test::BoxAnswers boxes({b.answer});
            QTest::mouseClick(button, Qt::LeftButton);
            // Exactly one box for a listed answer and none otherwise.
            EXPECT_EQ(boxes.texts().size(), b.answer.isEmpty() ? 0 : 1) << b.name;
        }
        QWidget* focus = QApplication::focusWidget();
        // A button left holding the focus could take the arrow key itself instead of passing it on
        // to walking.
        EXPECT_EQ(qobject_cast<QAbstractButton*>(focus), nullptr) << b.name << " took the focus";
        // Worked out before the key press, from the picture shown now.
        const int expected = next(showForm()->currentId());
        // With nothing focused the key goes to the window itself.
        QTest::keyClick(focus ? focus : window_.get(), Qt::Key_Right);
        waitShown(expected);
        EXPECT_EQ(showForm()->currentId(), expected) << "Right after " << b.name;
    }
    // Two of the clicks ended in a web page being opened, which the catcher counted instead of a
    // browser starting.
    EXPECT_EQ(urls.opened, 2);
    EXPECT_FALSE(window_->isFullScreen()) << "the exit button left full screen again";
}

TEST_F(MainWindowTest, AClickOnAThumbnailsPictureSelectsItsRow)
{
    const int first = open(picture("1.png", Qt::red));
    open(picture("2.png", Qt::green));
    auto* rows = window_->listForm()->findChild<QListWidget*>("listWidget_image");
    // The click lands on the thumbnail image inside the row's form rather than on the bare row.
    QWidget* thumbnail = window_->listForm()->itemForm(0)->findChild<QWidget*>("widget_image");
    ASSERT_TRUE(thumbnail->isVisible());
    QTest::mouseClick(thumbnail, Qt::LeftButton, Qt::NoModifier, thumbnail->rect().center());
    waitShown(first);
    EXPECT_EQ(rows->currentRow(), 0);
}

TEST_F(MainWindowTest, TheCommonKeysTurnGoToTheEndsAndSwitchFullScreen)
{
    const int first = open(picture("1.png", Qt::red));
    open(picture("2.png", Qt::green));
    const int last = open(picture("3.png", Qt::blue));
    QTest::keyClick(window_.get(), Qt::Key_Home);
    waitShown(first);
    QTest::keyClick(window_.get(), Qt::Key_End);
    waitShown(last);

    QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
    // Ctrl+R turns 90 degrees to the right. Two Ctrl+L turns then give 90 - 90 - 90 = -90, which
    // is reported as 270, so the angle stays within 0 to 359.
    EXPECT_EQ(showForm()->rotation(), 90);
    QTest::keyClick(window_.get(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(window_.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(showForm()->rotation(), 270);

    QTest::keyClick(window_.get(), Qt::Key_Plus, Qt::KeypadModifier);
    // The keypad's + alone zooms one step, 100% to 108%.
    EXPECT_EQ(percentage(), "108%");
    QTest::keyClick(window_.get(), Qt::Key_F11);
    // F11 switches full screen on and the same key switches it off again.
    EXPECT_TRUE(window_->isFullScreen());
    QTest::keyClick(window_.get(), Qt::Key_F11);
    EXPECT_FALSE(window_->isFullScreen());
}

TEST_F(MainWindowTest, HomeAndEndWalkToTheEndsOfTheFolderOfTheOnlyPicture)
{
    // a, b and d are written but never opened; only c is added to the manager.
    for (const char* name : {"a.png", "b.png", "d.png"}) {
        picture(name);
    }
    const int id = open(picture("c.png"));
    const auto shownPath = [id] { return img::ImgBrowserMgr::instance()->record(id)->path(); };
    // With one picture, End keeps the same record and points it at the last file of the folder in
    // name order; the title follows the new file name.
    QTest::keyClick(window_.get(), Qt::Key_End);
    EXPECT_EQ(shownPath(), folder_ + "/d.png");
    EXPECT_EQ(window_->windowTitle(), "d.png — Pictavo");
    QTest::keyClick(window_.get(), Qt::Key_Home);
    EXPECT_EQ(shownPath(), folder_ + "/a.png");
}

// The fitted view stays chosen for the next start, and a fitted picture follows the view's
// size; at original size or zoomed it stays as it is.
TEST_F(MainWindowTest, TheFittedViewIsKeptForTheNextStartAndFollowsTheViewsSize)
{
    const QSizeF photo(1600, 1200);
    const QString path = viewer_test::writePicture(folder_ + "/big.png", photo.toSize());
    open(path);
    ImageItem* item = showForm()->currentItem();
    // A first start shows the original size; the test relies on fitted_view not having been stored
    // yet.
    EXPECT_FALSE(item->fitMode()) << "a first start shows the original size";
    QTest::mouseClick(window_->centerForm()->findChild<QPushButton*>("pushButton_src_size"), Qt::LeftButton);
    EXPECT_TRUE(item->fitMode());
    // Choosing the fitted view stores "1" under fitted_view, which the next window reads.
    EXPECT_STREQ(CD->config->get("fitted_view", ""), "1");

    // The next start: another window on the same settings.
    window_ = std::make_unique<MainWindow>();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    open(path);
    item = showForm()->currentItem();
    EXPECT_TRUE(item->fitMode());

    const auto fits = [&] {
        const QSize form = showForm()->size();
        // Fitted means the smaller of the two side ratios. For a 1000 x 600 page the ratios are
        // 0.625 and 0.5, so the scale must be 0.5.
        const double expected = std::min(form.width() / photo.width(), form.height() / photo.height());
        return std::abs(item->scale() - expected) < 1e-6;
    };
    // Runs `change` and waits until the picture page has taken its new size.
    const auto pageResizedBy = [&](const std::function<void()>& change) {
        const QSize before = showForm()->size();
        change();
        // Waits for the size to change and returns whether it did, so a change that never resizes
        // the page fails at the ASSERT below instead of passing unnoticed.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(showForm()->size() != before, kWaitMs); }();
        return showForm()->size() != before;
    };
    // Full screen is switched on and off by two calls to slot_full; each step must change the
    // page's size for its check to mean anything.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a smaller window", [&] { window_->resize(700, 560); }},
        {"maximised", [&] { window_->showMaximized(); }},
        {"full screen", [&] { window_->slot_full(); }},
        {"back from full screen", [&] { window_->slot_full(); }},
        {"back to normal", [&] { window_->showNormal(); }},
    };
    for (const auto& change : changes) {
        ASSERT_TRUE(pageResizedBy(change.second)) << change.first;
        // A window manager may hand out the new size in more than one step: the picture
        // follows each, and fits the last.
        EXPECT_TRUE(QTest::qWaitFor(fits, kWaitMs)) << change.first;
    }

    // Zoomed, the picture stays as the person zoomed it.
    showForm()->slot_zoom(true);
    const double zoomed = item->scale();
    ASSERT_TRUE(pageResizedBy([&] { window_->resize(760, 600); }));
    // Once zoomed, a resize must leave the scale exactly as it was, not fit it again.
    EXPECT_EQ(item->scale(), zoomed);
    EXPECT_EQ(percentage(), "108%");
    // At original size too.
    showForm()->slot_srcSize(false);
    // slot_srcSize(false) sets scale 1.0, and the resize below must keep it.
    EXPECT_EQ(item->scale(), 1.0);
    ASSERT_TRUE(pageResizedBy([&] { window_->resize(700, 560); }));
    EXPECT_EQ(item->scale(), 1.0);
}

TEST_F(MainWindowTest, ThePointerEnteringTheWindowShowsTheControlBar)
{
    QWidget* bar = window_->centerForm()->findChild<QWidget*>("widget_ctrl");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window_.get(), &enter);
    // With no picture open, entering the window leaves the bar hidden.
    EXPECT_TRUE(bar->isHidden()) << "nothing to control on the empty page";

    open(picture("p.png"));
    // Hidden first, so the visibility checked next comes from the enter event alone.
    bar->hide();
    QApplication::sendEvent(window_.get(), &enter);
    EXPECT_TRUE(bar->isVisible());
    // Leaving leaves the hiding to the bar's own timer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window_.get(), &leave);
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(MainWindowTest, ExtraHeightGoesToThePicturesNotTheFooter)
{
    window_->resize(900, 600);
    // A short wait lets the layout apply the new size before the footer is measured.
    QTest::qWait(20);
    const int footer = window_->floorForm()->height();
    window_->resize(900, 1000);
    QTest::qWait(20);
    EXPECT_EQ(window_->floorForm()->height(), footer);
    // The footer keeps its hinted height, so all 400 extra pixels went to the pictures.
    EXPECT_EQ(window_->floorForm()->height(), window_->floorForm()->sizeHint().height());
}

TEST_F(MainWindowTest, SaveAsWritesTheCurrentPictureIntoTheChosenFolder)
{
    open(picture("photo.png"));
    const QString target = viewer_test::freshFolder("save-as");
    // Stands ready to answer with an empty answer any message box the save shows, so none waits
    // for a user.
    view_test::BoxAnswers boxes({""});
    {
        // The caught folder dialog returns target; Shift+S must ask for a folder exactly once.
        viewer_test::FileDialogCatcher chooser(target);
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ShiftModifier);
        EXPECT_EQ(chooser.caught(), 1);
        EXPECT_EQ(chooser.caption(), "Open Directory");
    }
    // The copy in the chosen folder is the unturned 60 x 40 picture.
    EXPECT_EQ(QImage(target + "/photo.png").size(), QSize(60, 40));
    {
        // An empty path is a cancelled dialog. The copy from the first save is removed, so the
        // existence check below shows the cancel wrote nothing.
        viewer_test::FileDialogCatcher cancelled{QString()};
        QFile::remove(target + "/photo.png");
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ShiftModifier);
        EXPECT_EQ(cancelled.caught(), 1);
    }
    EXPECT_FALSE(QFile::exists(target + "/photo.png"));
}

// ---- full screen

TEST_F(MainWindowTest, FullScreenNeedsAPictureAndEscapeNeedsFullScreen)
{
    Published published(kFullScreenKey);
    // With no picture, Return must not enter full screen and Escape has nothing to leave; nothing
    // at all is published.
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_FALSE(window_->isFullScreen());
    EXPECT_TRUE(published.values.empty());

    open(picture("a.png"));
    // Two pictures, because the thumbnail column shows only with several rows, and it must be
    // visible again after leaving full screen.
    open(picture("b.png"));
    QTest::keyClick(window_.get(), Qt::Key_Return);
    EXPECT_TRUE(window_->isFullScreen());
    EXPECT_TRUE(window_->listForm()->isHidden());
    EXPECT_TRUE(window_->floorForm()->isHidden());

    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_FALSE(window_->isFullScreen());
    EXPECT_TRUE(window_->listForm()->isVisible());
    EXPECT_TRUE(window_->floorForm()->isVisible());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    // The second Escape, outside full screen, publishes nothing, so only one on and one off are
    // recorded.
    EXPECT_EQ(published.values, (std::vector<bool>{true, false}));
}

TEST_F(MainWindowTest, LeavingFullScreenRestoresTheStateBeforeAndTheFrameFollowsEverySwitch)
{
    Published published(kFullScreenKey);
    QSignalSpy maximised(window_.get(), &MainWindow::sg_maxWindow);
    window_->showMaximized();
    ASSERT_TRUE(window_->isMaximized());
    // Full screen entered from the maximised state must come back to it, not to a plain window.
    window_->slot_full();
    EXPECT_TRUE(window_->isFullScreen());
    window_->slot_full();
    EXPECT_TRUE(window_->isMaximized());
    EXPECT_FALSE(window_->isFullScreen());

    window_->showNormal();
    window_->slot_full();
    window_->slot_full();
    EXPECT_FALSE(window_->isMaximized());
    EXPECT_FALSE(window_->isFullScreen());
    // Every switch publishes, two rounds giving on, off, on, off.
    EXPECT_EQ(published.values, (std::vector<bool>{true, false, true, false}));

    // Maximised and plain states are announced; full screen is neither.
    ASSERT_FALSE(maximised.isEmpty());
    // The first emission announces maximising and the last, from showNormal, the plain state; each
    // carries one bool argument.
    EXPECT_TRUE(maximised.first().first().toBool());
    EXPECT_FALSE(maximised.last().first().toBool());
    for (const QList<QVariant>& emitted : maximised) {
        EXPECT_EQ(emitted.size(), 1);
    }
}

// ---- what the frame asks for

TEST_F(MainWindowTest, FrameButtonsAndMenuOpenTheirWindows)
{
    const auto publish = [](const char* key, const bg::Value& value) { CD->datas->publish(key, value, true); };
    // A process value of 3, the menu's VERSION, an unknown menu name and an integer on the menu
    // key must each leave all four windows unmade.
    publish("WindowProcessSignal", bg::Value(3));
    publish("WindowMenuSignal", bg::Value("VERSION"));
    publish("WindowMenuSignal", bg::Value("unknown"));
    publish("WindowMenuSignal", bg::Value(9));
    EXPECT_EQ(window_->settingForm(), nullptr);
    EXPECT_EQ(window_->aboutDialog(), nullptr);
    EXPECT_EQ(window_->weChatForm(), nullptr);
    EXPECT_EQ(window_->helpForm(), nullptr);

    const struct {
        const char* key;
        bg::Value value;
        std::function<QWidget*()> shown;
    } cases[] = {
        {"WindowProcessSignal", bg::Value(9), [this] { return window_->settingForm(); }},
        {"WindowMenuSignal", bg::Value("about"), [this] { return window_->aboutDialog(); }},
        {"WindowMenuSignal", bg::Value("wechat"), [this] { return window_->weChatForm(); }},
        {"WindowMenuSignal", bg::Value("help"), [this] { return window_->helpForm(); }},
    };
    for (const auto& c : cases) {
        publish(c.key, c.value);
        QWidget* shown = c.shown();
        ASSERT_NE(shown, nullptr) << c.key;
        EXPECT_TRUE(shown->isVisible()) << c.key;
        // Windows of their own, never embedded in the main window, and shown over it rather
        // than at the screen's corner.
        EXPECT_TRUE(shown->isWindow()) << c.key;
        // Centred over the main window within 2 pixels of rounding, measured as the Manhattan
        // distance between the frame centres.
        const QPoint offCentre = shown->frameGeometry().center() - window_->frameGeometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 2) << c.key;
        shown->hide();
        // Published again after hiding, the same object shows again rather than a second window
        // being made.
        publish(c.key, c.value);
        EXPECT_EQ(c.shown(), shown) << c.key << ": one window for the run";
        EXPECT_TRUE(shown->isVisible()) << c.key;
        shown->hide();
    }
}

TEST_F(MainWindowTest, ItsWindowsAndListenersGoWithIt)
{
    // All four windows are made before the close, so their deletion can be checked below.
    window_->showSettings();
    window_->showHelp();
    window_->showAbout();
    window_->showWeChat();
    // Unturned, the quit prompt is made and answers at once.
    ASSERT_TRUE(quitsWithin(kWaitMs, [this] { window_->close(); }));
    // Each QPointer becomes null once its widget is deleted, which the loop below relies on.
    const std::vector<QPointer<QWidget>> windows = {window_->settingForm(), window_->helpForm(),
                                                    window_->aboutDialog(), window_->weChatForm(),
                                                    window_->quitForm()};
    // While the window lives it listens on both keys the frame publishes to.
    EXPECT_TRUE(CD->datas->hasListener("WindowProcessSignal"));
    EXPECT_TRUE(CD->datas->hasListener("WindowMenuSignal"));

    // Destroying the window deletes every window it made and removes both listeners.
    window_.reset();
    for (const QPointer<QWidget>& window : windows) {
        EXPECT_TRUE(window.isNull());
    }
    EXPECT_FALSE(CD->datas->hasListener("WindowProcessSignal"));
    EXPECT_FALSE(CD->datas->hasListener("WindowMenuSignal"));
    // Nothing is left to call into.
    CD->datas->publish("WindowMenuSignal", bg::Value("about"), true);
}

TEST(MainWindowStart, TheHelpShowsOnTheFirstStartOnly)
{
    // Erasing first_start makes this window's start a first start.
    CD->config->erase("first_start");
    {
        MainWindow first;
        first.show();
        const auto helpShown = [&] { return first.helpForm() && first.helpForm()->isVisible(); };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(helpShown(), kWaitMs); }();
        EXPECT_TRUE(helpShown());
        // The first start shows the help and stores "nofirst", so later starts skip it.
        EXPECT_STREQ(CD->config->get("first_start", ""), "nofirst");
    }
    MainWindow second;
    second.show();
    QTest::qWait(50);
    // After 50 ms the second window has not even created a help form.
    EXPECT_EQ(second.helpForm(), nullptr);
}

// ---- the frame hand-shake

TEST(MainWindowFrame, HandsItselfToTheFrameModuleWithTheTitleBar)
{
    const char* module = FRAME_PROBE_PATH;
    // At least one module must load; the probe module records what the window hands over under
    // probe.* keys in datas.
    ASSERT_GE(bg::LoadModule(&module, 1, true), 1);
    CD->config->set("first_start", "nofirst");
    // Constructing the window is enough for the hand-off; it is never shown.
    MainWindow window;
    EXPECT_EQ(CD->datas->get("probe.id", bg::Value()).data.i, 100);
    EXPECT_EQ(CD->datas->get("probe.param", bg::Value()).data.i, 0);
    EXPECT_STREQ(CD->datas->get("probe.msg", bg::Value()).text, "this is Main widget handle");
    // The pointer handed over is the window's own address.
    EXPECT_EQ(CD->datas->get("probe.ptr", bg::Value()).data.v, static_cast<void*>(&window));
    EXPECT_EQ(window.windowTitle(), "Pictavo");

    const QJsonDocument sent =
        QJsonDocument::fromJson(QByteArray(CD->datas->get("probe.data", bg::Value("")).text));
    ASSERT_TRUE(sent.isObject());
    const QJsonObject bar = sent.object();
    // The frame module reads members by name, so only names, kinds and values matter.
    EXPECT_EQ(bar.keys().size(), 10);
    const struct {
        const char* key;
        QJsonValue value;
    } members[] = {
        {"titleHeight", 50},
        {"titleColor", "#414145"},
        {"titleText", "Pictavo"},
        {"logo", ":/themes/brown/logo.png"},
        {"textSize", 10},
        {"showSetting", 1},
        {"showMenu", 1},
        {"showMax", true},
        {"showMin", true},
        {"menu", QStringLiteral("help:帮助中心,VERSION:版本检测,wechat:微信公众号,about:关于我们")},
    };
    for (const auto& member : members) {
        // Kinds are compared on their own: showSetting and showMenu must be the number 1 while
        // showMax and showMin must be booleans, and a mix-up is reported as a kind mismatch.
        EXPECT_EQ(bar.value(member.key).type(), member.value.type()) << member.key;
        EXPECT_EQ(bar.value(member.key), member.value) << member.key;
    }
}

// ---- where it opens

TEST(MainWindowPlacement, CentredInTheAvailableAreaAndNeverLargerThanIt)
{
    // At ratio 1.0 the window is 1122 x 720, centred by (1920 - 1122) / 2 = 399 and (1030 - 720) /
    // 2 = 155. At 1.5 it would be 1683 x 1080. That is taller than 1030, so it is cut to 1030 at
    // the top edge, with x offset 118 from 237 / 2. With room, 2560 x 1400 gives offsets 438 and
    // 160. The 800 x 600 screen is smaller than the window, so the window fills it exactly.
    const QRect desktop(100, 50, 1920, 1030);  // a panel on the left and one on top
    const struct {
        const char* name;
        QRect available;
        double ratio;
        QRect expected;
    } cases[] = {
        {"96 DPI", desktop, 1.0, QRect(100 + 399, 50 + 155, 1122, 720)},
        {"144 DPI on a 1080-pixel screen", desktop, 1.5, QRect(100 + 118, 50, 1683, 1030)},
        {"144 DPI with room", QRect(0, 0, 2560, 1400), 1.5, QRect(438, 160, 1683, 1080)},
        {"a small screen", QRect(10, 20, 800, 600), 1.0, QRect(10, 20, 800, 600)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MainWindow::placement(c.available, c.ratio), c.expected) << c.name;
    }

    CD->config->set("first_start", "nofirst");
    MainWindow window;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A real window is placed by the same rule, using the primary screen's available area and the
    // skin's ratio.
    EXPECT_EQ(window.geometry(), MainWindow::placement(available, SkinMgr::instance()->ratio()));
}

// ---- the way out

TEST_F(MainWindowTest, AnUnturnedPictureQuitsAtOnce)
{
    open(picture("plain.png"));
    EXPECT_TRUE(quitsWithin(kWaitMs, [this] { window_->close(); }));
    ASSERT_NE(window_->quitForm(), nullptr);
    // The quit form is made even for an unturned picture but never shown.
    EXPECT_FALSE(window_->quitForm()->isVisible());
}

TEST_F(MainWindowTest, ATurnedPictureIsOfferedForSaving)
{
    const QString path = picture("turned.png");
    open(path);
    // slot_rotate(false) turns by 90 degrees, making the saved picture 40 x 60.
    showForm()->slot_rotate(false);

    // Closed without an answer: the window stays.
    EXPECT_FALSE(quitsWithin(300, [this] {
        window_->close();
        ASSERT_TRUE(window_->quitForm()->isVisible());
        window_->quitForm()->close();
    }));
    EXPECT_TRUE(window_->isVisible());

    // "Do not save" leaves the file as it was.
    EXPECT_TRUE(quitsWithin(kWaitMs, [this] {
        window_->close();
        window_->quitForm()->findChild<QPushButton*>("pushButton_no_save")->click();
    }));
    // Quitting without saving leaves the file at 60 x 40.
    EXPECT_EQ(QImage(path).size(), QSize(60, 40));

    // "Save and quit" writes the turn.
    view_test::BoxAnswers boxes({""});
    EXPECT_TRUE(quitsWithin(kWaitMs, [this] {
        window_->close();
        window_->quitForm()->findChild<QPushButton*>("pushButton_save")->click();
    }));
    EXPECT_EQ(QImage(path).size(), QSize(40, 60));
    // Saving shows exactly one box, with this text, answered by the empty answer.
    EXPECT_EQ(boxes.texts(), QStringList({"保存成功！"}));
}

TEST_F(MainWindowTest, AFailedSaveKeepsTheWindowOpen)
{
    const QString path = picture("read-only.png");
    // Read-only for everyone, so writing the turn back to this path fails.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    open(path);
    showForm()->slot_rotate(false);
    view_test::BoxAnswers boxes({""});
    bool quit = true;
    {
        // A privileged process may write read-only files anyway; the save runs inside this scope
        // so that it fails.
        view_test::Unprivileged asUser;
        // A failed save must keep the window, so the 1500 ms guard, not the viewer, ends the loop.
        quit = quitsWithin(1500, [this] {
            window_->close();
            window_->quitForm()->findChild<QPushButton*>("pushButton_save")->click();
        });
    }
    EXPECT_FALSE(quit);
    EXPECT_EQ(boxes.texts(), QStringList({"保存失败！请确认是否拥有该路径权限"}));
    EXPECT_TRUE(window_->isVisible());
    // The turn is kept after the failure, so the picture can still be saved elsewhere.
    EXPECT_EQ(showForm()->rotation(), 90) << "the turn is still there to save elsewhere";
    EXPECT_EQ(QImage(path).size(), QSize(60, 40));
}

}  // namespace

#include "main_window_test.moc"
