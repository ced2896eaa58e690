// The mouse on a framed window where no window manager takes the hand-off (the offscreen
// platform refuses system moves and resizes): moves and resizes by geometry, double-click
// maximise, resize cursors, and child widgets over the bands never seeing the press.
#include <QDialog>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include "frameless/frameless_widget_helper.h"
#include "title/frameless_title_widget.h"

namespace {

// Counts the presses that reach the child covering the content, which shows whether a press on a
// resize band was taken before any child saw it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Counts the double-clicks delivered to a window. The gesture reacts within the same delivery,
// so once one is counted its answer (a maximise or none) is already in the window's state.
class DoubleClicks : public QObject {
public:
    explicit DoubleClicks(QWindow* window) { window->installEventFilter(this); }
    int seen = 0;

    // Double-clicks at `point` and waits until it was delivered.
    bool at(QWindow* window, const QPoint& point)
    {
        const int before = seen;
        QTest::mouseDClick(window, Qt::LeftButton, {}, point);
        // qWaitFor keeps processing events until the count grows, and returns false if it times
        // out.
        return QTest::qWaitFor([&] { return seen > before; });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            ++seen;
        // Returning false lets the double-click go on to the window, so the gesture under test
        // still receives it.
        return false;
    }
};

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout has no margins, so the cover fills the window up to its edges and into the
        // resize bands; its I-beam cursor is the one the hover test expects back.
        auto* content = new QWidget();
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        cover = new PressCounter();
        cover->setCursor(Qt::IBeamCursor);
        layout->addWidget(cover);
        window.setCentralWidget(content);
        helper = new FramelessWidgetHelper(&window, QString());
        window.setGeometry(100, 100, 800, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The native window is read only after exposure; every test helper maps points through its
        // geometry.
        native = window.windowHandle();
    }

    // Window coordinates of a global point (the window moves under the mouse while dragging).
    QPoint local(const QPoint& global) { return global - native->geometry().topLeft(); }

    void press(const QPoint& global) { QTest::mousePress(native, Qt::LeftButton, {}, local(global)); }
    void moveTo(const QPoint& global) { QTest::mouseMove(native, local(global)); }
    void release(const QPoint& global) { QTest::mouseRelease(native, Qt::LeftButton, {}, local(global)); }

    // Maps window coordinates to global ones through the native window's current position.
    QPoint global(int x, int y) { return native->geometry().topLeft() + QPoint(x, y); }

    QMainWindow window;
    FramelessWidgetHelper* helper = nullptr;
    PressCounter* cover = nullptr;
    QWindow* native = nullptr;
};

TEST_F(GestureTest, DraggingTheCaptionMovesTheWindowOnlyPastTheDragDistance)
{
    const QPoint start = global(400, 20);
    const QPoint origin = window.pos();
    press(start);
    // A 3 px move stays under the drag distance; after the 30 px step the final offset of (120,
    // 45) must move the window by exactly that much, measured from the press point.
    moveTo(start + QPoint(3, 0));
    EXPECT_EQ(window.pos(), origin) << "a small jitter is still a click";
    moveTo(start + QPoint(30, 0));
    moveTo(start + QPoint(120, 45));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == origin + QPoint(120, 45); }))
        << window.pos().x() << "," << window.pos().y();
    release(start + QPoint(120, 45));
    const QPoint after = window.pos();
    // After the release, a mouse move far away must leave the window where it is.
    QTest::mouseMove(native, local(start + QPoint(300, 100)));
    EXPECT_EQ(window.pos(), after) << "moves after the release do not drag";
}

TEST_F(GestureTest, DraggingTheRightBandOverAChildWidensTheWindow)
{
    QSignalSpy began(helper, &BasicFramelessHelper::sigResizeBegin);
    QSignalSpy ended(helper, &BasicFramelessHelper::sigResizeEnd);
    // A point 3 px inside the right edge of the 800 px window lies in the band, and the assertion
    // confirms that the cover child is under it.
    const QPoint edge = global(800 - 3, 300);
    ASSERT_EQ(window.childAt(local(edge)), cover) << "the child reaches into the band";

    press(edge);
    moveTo(edge + QPoint(60, 0));
    moveTo(edge + QPoint(100, 10));
    release(edge + QPoint(100, 10));

    // A 100 px drag makes the width 800 + 100 = 900, while the height and position stay the same;
    // the child gets no press, and exactly one begin and one end signal are emitted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.width() == 900; })) << window.width();
    EXPECT_EQ(window.height(), 600);
    EXPECT_EQ(window.pos(), QPoint(100, 100));
    EXPECT_EQ(cover->presses, 0);
    EXPECT_EQ(began.count(), 1);
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(GestureTest, DraggingTheTopLeftCornerKeepsTheOppositeCornerAndTheMinimumSize)
{
    window.setMinimumSize(640, 450);
    const QRect before = window.geometry();
    const QPoint corner = global(2, 2);
    press(corner);
    moveTo(corner + QPoint(-40, -30));
    // From (100,100 800x600), moving the corner by (-40,-30) gives (60,70 840x630); the later move
    // of +700 would shrink the window below 640x450, so it stops at the minimum with the
    // bottom-right corner fixed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == before.adjusted(-40, -30, 0, 0); }));
    moveTo(corner + QPoint(700, 700));
    release(corner + QPoint(700, 700));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(640, 450); })) << window.width();
    EXPECT_EQ(window.geometry().bottomRight(), before.bottomRight());
}

TEST_F(GestureTest, DoubleClickOnTheCaptionTogglesMaximiseAndTheButtonFollows)
{
    // The maximise button is found by its object name; its checked state must follow the window's
    // state both ways.
    auto* max = window.findChild<QToolButton*>(QStringLiteral("toolButton_max"));
    QTest::mouseDClick(native, Qt::LeftButton, {}, QPoint(400, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized() && max->isChecked(); }));
    QTest::mouseDClick(native, Qt::LeftButton, {}, QPoint(400, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized() && !max->isChecked(); }));

    // A double-click on a button or on the content is not the caption's.
    DoubleClicks clicks(native);
    QSignalSpy states(native, &QWindow::windowStateChanged);
    ASSERT_TRUE(clicks.at(native, QPoint(400, 300)));
    EXPECT_FALSE(window.isMaximized());
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(GestureTest, DoubleClickDoesNotMaximiseWhenTheWindowMayNot)
{
    // Once the window is marked not maximisable, a double-click on the caption must not change the
    // window state at all.
    helper->setMaximizable(false);
    DoubleClicks clicks(native);
    QSignalSpy states(native, &QWindow::windowStateChanged);
    ASSERT_TRUE(clicks.at(native, QPoint(400, 20)));
    EXPECT_FALSE(window.isMaximized());
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(GestureTest, HoveringABandShowsTheResizeCursorAndLeavingGivesTheChildsBack)
{
    // A point 3 px inside the right edge shows the horizontal resize cursor, a point 2 px inside
    // the bottom-right corner shows the diagonal one, and the centre gives back the child's
    // I-beam.
    QTest::mouseMove(native, QPoint(800 - 3, 300));
    EXPECT_EQ(native->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(native, QPoint(800 - 2, 600 - 2));
    EXPECT_EQ(native->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(native, QPoint(400, 300));
    EXPECT_EQ(native->cursor().shape(), Qt::IBeamCursor);
}

TEST(GestureOnFixedDialog, NoBandsAndNoMaximise)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("top_childWidget"));
    layout->addWidget(content);
    dialog.setFixedSize(430, 460);
    new FramelessWidgetHelper(&dialog, QString());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QWindow* native = dialog.windowHandle();

    // The dialog has a fixed size, so 2 px inside its right edge there is no horizontal resize
    // cursor, and a double-click near the top neither maximises it nor changes its size.
    QTest::mouseMove(native, QPoint(430 - 2, 200));
    EXPECT_NE(native->cursor().shape(), Qt::SizeHorCursor);
    DoubleClicks clicks(native);
    ASSERT_TRUE(clicks.at(native, QPoint(200, 20)));
    EXPECT_FALSE(dialog.isMaximized());
    EXPECT_EQ(dialog.size(), QSize(430, 460));
}

}  // namespace
