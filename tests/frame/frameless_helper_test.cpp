// Framing windows: where the bar and the border go, what survives the swap, and the bar
// following the window's state for the window's whole life.
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include "frameless/frame_back_widget.h"
#include "frameless/frameless_widget_helper.h"
#include "frameless/native_event_filter.h"
#include "title/frameless_title_widget.h"

namespace {

// Looks a title-bar button up by object name; the result is null when the bar has no such button,
// so every caller that dereferences it relies on the bar having built that button.
QToolButton* button(QWidget* window, const char* name)
{
    return window->findChild<QToolButton*>(QLatin1String(name));
}

// True when the bottom of upper, mapped into window coordinates, is at or above the top of lower.
// Touching edges count as above, so a bar sitting directly on the content passes.
bool isAbove(QWidget* upper, QWidget* lower, QWidget* window)
{
    return upper->mapTo(window, QPoint(0, upper->height())).y() <= lower->mapTo(window, QPoint(0, 0)).y();
}

TEST(FramingAMainWindow, ContentSurvivesUnderTheBarInsideTheBorder)
{
    // The same checks run for a window framed before its first show and for one framed while
    // already exposed, so both orders of showing and framing are covered.
    for (bool shownFirst : {false, true}) {
        QMainWindow window;
        auto* content = new QLabel(QStringLiteral("content"));
        content->setObjectName(QStringLiteral("content"));
        window.setCentralWidget(content);
        // The QPointer turns null if framing deletes the content instead of moving it, which is
        // what the ASSERT after framing catches.
        QPointer<QLabel> alive(content);
        if (shownFirst) {
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        // An empty style string. The tests further down pass JSON here when they need particular
        // bar options.
        auto* helper = new FramelessWidgetHelper(&window, QString());

        ASSERT_TRUE(alive) << "shown first: " << shownFirst;
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(helper->isMainWindow());
        ASSERT_NE(helper->backWidget(), nullptr);
        // Together these describe the swap: a back widget replaces the central widget, both the
        // content and the bar are reparented into it, and its layout keeps a one-pixel border on
        // every side.
        EXPECT_EQ(window.centralWidget(), helper->backWidget());
        EXPECT_EQ(content->parentWidget(), helper->backWidget());
        EXPECT_EQ(helper->titleBar()->parentWidget(), helper->backWidget());
        EXPECT_EQ(helper->backWidget()->layout()->contentsMargins(), QMargins(1, 1, 1, 1));
        EXPECT_EQ(window.isVisible(), shownFirst) << "a shown window stays shown";
        // For the shown-first round this is a no-op. For the other round it is needed before any
        // geometry can be compared.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(isAbove(helper->titleBar(), content, &window));
    }
}

TEST(FramingADialog, FramedContentGoesUnderTheBar)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("关于我们"));
    auto* layout = new QVBoxLayout(&dialog);
    // Non-zero margins on purpose, so the later check proves the helper cleared them when it took
    // the content.
    layout->setContentsMargins(9, 9, 9, 9);
    auto* content = new QWidget();
    // This object name marks the widget as the framed content that the helper moves under the bar.
    content->setObjectName(QStringLiteral("top_childWidget"));
    auto* inner = new QVBoxLayout(content);
    inner->addWidget(new QPushButton(QStringLiteral("确定")));
    layout->addWidget(content);

    auto* helper = new FramelessWidgetHelper(&dialog, QString());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_FALSE(helper->isMainWindow());
    EXPECT_EQ(content->parentWidget(), helper->backWidget());
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_TRUE(isAbove(helper->titleBar(), content, &dialog));
    // With an empty style, the bar's text comes from the dialog's window title.
    EXPECT_EQ(helper->titleBar()->titleText(), QStringLiteral("关于我们"));
    EXPECT_TRUE(button(&dialog, "toolButton_close")->isVisible());
    // With the default style a dialog gets a close button but no maximise button.
    EXPECT_FALSE(button(&dialog, "toolButton_max")->isVisible());
}

TEST(FramingADialog, WithoutFramedContentTheBarGoesAboveAnyLayoutLeftAsItIs)
{
    // Both a horizontal and a vertical host layout are tried. Neither holds a top_childWidget, so
    // the layout must stay in place and the bar must be laid over it.
    for (bool sideBySide : {true, false}) {
        QDialog dialog;
        QBoxLayout* layout = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout(&dialog))
                                        : static_cast<QBoxLayout*>(new QVBoxLayout(&dialog));
        auto* left = new QLabel(QStringLiteral("常规"));
        auto* right = new QLabel(QStringLiteral("图片查看选项"));
        layout->addWidget(left);
        layout->addWidget(right);
        auto* helper = new FramelessWidgetHelper(&dialog, QString());
        dialog.resize(500, 300);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

        FrameLessTitleWidget* bar = helper->titleBar();
        EXPECT_EQ(dialog.layout(), layout) << "the host's layout stays";
        EXPECT_EQ(layout->count(), 2);
        EXPECT_TRUE(bar->isVisible());
        // For the 500-pixel-wide dialog the bar sits inside the one-pixel border: x = 1, y = 1,
        // width = 500 - 2 = 498.
        EXPECT_EQ(bar->geometry(), QRect(1, 1, 498, bar->height())) << "side by side: " << sideBySide;
        EXPECT_TRUE(isAbove(bar, left, &dialog));
        EXPECT_TRUE(isAbove(bar, right, &dialog));
        // Point (250, 20) is on the bar, and the test expects code 2 there, the caption result.
        EXPECT_EQ(helper->hitTest(250, 20), 2) << "the bar is the caption";

        helper->setFullScreen(true);
        // Lets queued events run before the bar's visibility is checked.
        QTest::qWait(0);
        EXPECT_FALSE(bar->isVisible());
        // In full screen the dialog's own contents margins drop to zero, so neither the border nor
        // the room for the bar is kept.
        EXPECT_EQ(dialog.contentsMargins(), QMargins(0, 0, 0, 0));
        helper->setFullScreen(false);
        dialog.resize(600, 300);
        // Polls because the resize reaches the bar through events. At 600 pixels wide the bar must
        // become 600 - 2 = 598.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->width() == 598; }));
        // After leaving full screen the margins reserve one pixel on each side plus the bar's
        // height on top. That is how the untouched host layout ends up below the bar.
        EXPECT_EQ(dialog.contentsMargins(), QMargins(1, 1 + bar->height(), 1, 1));
    }
}

TEST(FramingAPlainWidget, BecomesFramelessAndRoutableWithoutABar)
{
    QWidget widget;
    auto* helper = new FramelessWidgetHelper(&widget, QString());
    widget.resize(300, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_TRUE(widget.windowFlags() & Qt::FramelessWindowHint);
    // A plain widget gets no back widget, and its bar exists but stays hidden.
    EXPECT_EQ(helper->backWidget(), nullptr);
    EXPECT_FALSE(helper->titleBar()->isVisible());
    // It is still registered with the native event filter under its QWindow, so native events for
    // that window can find the helper.
    EXPECT_EQ(NativeEventFilter::helperFor(widget.windowHandle()), helper);
}

TEST(FramelessRegistration, NativeWindowIsRegisteredWhenItAppearsAndForgottenWithTheHelper)
{
    QMainWindow window;
    auto* helper = new FramelessWidgetHelper(&window, QString());
    // Before the first show there is no QWindow yet, so registration has to wait until the native
    // window appears.
    EXPECT_EQ(helper->nativeWindow(), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* native = window.windowHandle();
    EXPECT_EQ(helper->nativeWindow(), native);
    EXPECT_EQ(NativeEventFilter::helperFor(native), helper);

    // A second helper for the same window does not take the registration over.
    auto* second = new FramelessWidgetHelper(&window, QString());
    // The first helper keeps the registration, and deleting the second one must not remove it.
    EXPECT_EQ(NativeEventFilter::helperFor(window.windowHandle()), helper);
    delete second;
    delete helper;
    // Once the registered helper is deleted, the lookup must return null rather than the deleted
    // object.
    EXPECT_EQ(NativeEventFilter::helperFor(window.windowHandle()), nullptr);
}

TEST(FramelessState, MaximiseButtonFollowsEveryStateChangeAfterTheFirstShow)
{
    QMainWindow window;
    window.setCentralWidget(new QWidget());
    // The helper's pointer is dropped; the test reaches it only through the buttons it put on the
    // window.
    new FramelessWidgetHelper(&window, QString());
    window.resize(640, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QToolButton* max = button(&window, "toolButton_max");
    EXPECT_FALSE(max->isChecked());

    // Two rounds show that the button keeps tracking the window state after the first maximise and
    // restore, not just once.
    for (int round = 0; round < 2; ++round) {
        window.showMaximized();
        // qWaitFor polls because window-state changes come back from the platform asynchronously.
        EXPECT_TRUE(QTest::qWaitFor([&] { return max->isChecked(); })) << "round " << round;
        window.showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !max->isChecked(); })) << "round " << round;
    }
}

TEST(FramelessButtons, CloseMinimiseAndMaximiseActOnTheWindow)
{
    QMainWindow window;
    window.setCentralWidget(new QWidget());
    new FramelessWidgetHelper(&window, QString());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The maximise button toggles: the first click maximises and the second restores.
    QTest::mouseClick(button(&window, "toolButton_max"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }));
    QTest::mouseClick(button(&window, "toolButton_max"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }));
    QTest::mouseClick(button(&window, "toolButton_min"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }));
    // The window is restored first so that the close button is on screen for the click.
    window.showNormal();
    QTest::mouseClick(button(&window, "toolButton_close"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
}

TEST(FramelessCapabilities, WithoutMaximiseOrMinimiseTheirButtonsStayHidden)
{
    QMainWindow window;
    // The style asks for both buttons, and the setters called afterwards override it.
    auto* helper = new FramelessWidgetHelper(&window, QStringLiteral("{\"showMax\": true, \"showMin\": true}"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    helper->setMaximizable(false);
    helper->setMinimable(false);
    EXPECT_FALSE(button(&window, "toolButton_max")->isVisible());
    EXPECT_FALSE(button(&window, "toolButton_min")->isVisible());
    // Re-enabling maximise brings back only its own button. Minimise stays hidden because it was
    // disabled separately.
    helper->setMaximizable(true);
    EXPECT_TRUE(button(&window, "toolButton_max")->isVisible());
    EXPECT_FALSE(button(&window, "toolButton_min")->isVisible());
}

TEST(FramelessFullScreen, BorderGoesAndABarTheStyleHidStaysHidden)
{
    QMainWindow window;
    auto* helper = new FramelessWidgetHelper(&window, QStringLiteral("{\"showTitleBar\": false}"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(helper->titleBar()->isVisible());
    helper->setFullScreen(true);
    // Full screen drops the border to zero. Leaving full screen restores the one-pixel border but
    // must not show a bar that the style hid.
    EXPECT_EQ(helper->backWidget()->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    helper->setFullScreen(false);
    EXPECT_EQ(helper->backWidget()->layout()->contentsMargins(), QMargins(1, 1, 1, 1));
    EXPECT_FALSE(helper->titleBar()->isVisible());
}

}  // namespace
