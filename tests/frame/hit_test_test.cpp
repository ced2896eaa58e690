// Hit test of a framed window: resize bands, caption strip, title objects, and the mapping of
// codes to window-manager edges and cursors.
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include "frameless/frameless_widget_helper.h"
#include "frameless/hit_test.h"
#include "title/frameless_title_widget.h"

namespace {

using namespace vellum;

// The size that every hit case is measured against. SetUp asserts that the native window really
// has this size before any case runs.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class FramedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setCentralWidget(new QWidget());
        helper = new FramelessWidgetHelper(&window, QString());
        window.resize(kWidth, kHeight);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.windowHandle()->geometry().size(), QSize(kWidth, kHeight));
    }

    // Returns the centre of a named child in window coordinates, the same coordinates hitTest
    // takes. It dereferences the lookup, so the child must exist.
    QPoint centreOf(const char* objectName)
    {
        auto* child = window.findChild<QWidget*>(QLatin1String(objectName));
        return child->mapTo(&window, child->rect().center());
    }

    QMainWindow window;
    FramelessWidgetHelper* helper = nullptr;
};

struct HitCase {
    int x;
    int y;
    int code;
};

TEST_F(FramedWindow, BandsCornersAndClientAreaOfAnOrdinaryWindow)
{
    // The cases trace a 6-pixel resize band. On the left, x 0 to 6 is the band and 7 is client. On
    // the right, 794 to 800 (width - 6 up to width) is the band and 793 is client. The top and
    // bottom bands work the same way. A corner needs both bands, as at (0, 3).
    const HitCase cases[] = {
        {0, 3, HitTopLeft},      {6, 300, HitLeft},       {7, 300, HitClient},
        {794, 300, HitRight},    {793, 300, HitClient},   {800, 600, HitBottomRight},
        {800, 0, HitTopRight},   {0, 600, HitBottomLeft}, {400, 0, HitTop},
        {400, 6, HitTop},        {400, 594, HitBottom},   {400, 593, HitClient},
    };
    // Confirms the band width that the cases above assume.
    EXPECT_EQ(helper->leftResizeMargin(), 6);
    for (const HitCase& c : cases)
        EXPECT_EQ(helper->hitTest(c.x, c.y), c.code) << "(" << c.x << ", " << c.y << ")";
}

TEST_F(FramedWindow, CaptionStripEndsSixPixelsBelowTheBarAndButtonsKeepTheirClicks)
{
    const int bar = helper->titleBar()->height();
    // The caption strip reaches six pixels below the bar. A 50-pixel bar, for example, gives a
    // titleHeight of 56, and row 56 is client.
    EXPECT_EQ(helper->titleHeight(), bar + 6);
    EXPECT_EQ(helper->hitTest(400, 20), HitCaption);
    EXPECT_EQ(helper->hitTest(400, helper->titleHeight() - 1), HitCaption);
    EXPECT_EQ(helper->hitTest(400, helper->titleHeight()), HitClient);
    for (const char* button : {"toolButton_close", "toolButton_max", "toolButton_min", "toolButton_setting"}) {
        const QPoint p = centreOf(button);
        ASSERT_LT(p.y(), helper->titleHeight());
        // Buttons inside the strip must answer client, so that their clicks reach them instead of
        // being treated as caption.
        EXPECT_EQ(helper->hitTest(p.x(), p.y()), HitClient) << button;
    }
}

TEST_F(FramedWindow, TheTopRowIsNeverCaption)
{
    // With no top band at all, row 0 is still client and the caption starts at row 1.
    helper->setTopResizeMargin(0);
    EXPECT_EQ(helper->hitTest(400, 0), HitClient);
    EXPECT_EQ(helper->hitTest(400, 1), HitCaption);
}

TEST_F(FramedWindow, MaximisedAndFixedSizeWindowsHaveNoResizeBands)
{
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }));
    const QSize size = window.windowHandle()->geometry().size();
    EXPECT_EQ(helper->hitTest(0, 300), HitClient);
    EXPECT_EQ(helper->hitTest(size.width(), size.height()), HitClient);
    // A maximised window has no bands, so (0, 3) falls straight into the caption.
    EXPECT_EQ(helper->hitTest(0, 3), HitCaption);

    window.showNormal();
    // A fixed size removes the bands just as maximising does, even on an ordinary restored window.
    window.setFixedSize(kWidth, kHeight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }));
    EXPECT_EQ(helper->hitTest(0, 300), HitClient);
    EXPECT_EQ(helper->hitTest(800, 600), HitClient);
    EXPECT_EQ(helper->hitTest(400, 3), HitCaption);
}

TEST_F(FramedWindow, FullScreenRemovesTheCaptionStripAndGivesItBack)
{
    // The spy records each emitted height. The repeated setFullScreen(true) must not emit again,
    // which leaves exactly two signals: 0, then the original height.
    QSignalSpy changed(helper, &BasicFramelessHelper::titleHeightChanged);
    const int caption = helper->titleHeight();
    helper->setFullScreen(true);
    EXPECT_EQ(helper->titleHeight(), 0);
    EXPECT_TRUE(helper->titleBar()->isHidden());
    helper->setFullScreen(true);
    helper->setFullScreen(false);
    EXPECT_EQ(helper->titleHeight(), caption);
    EXPECT_FALSE(helper->titleBar()->isHidden());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toInt(), 0);
    EXPECT_EQ(changed[1][0].toInt(), caption);
}

TEST(HitCodeMapping, EdgesAndCursorsForEveryCode)
{
    struct Mapping {
        int code;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    };
    const Mapping table[] = {
        {HitClient, Qt::Edges(), Qt::ArrowCursor},
        {HitCaption, Qt::Edges(), Qt::ArrowCursor},
        {HitLeft, Qt::LeftEdge, Qt::SizeHorCursor},
        {HitRight, Qt::RightEdge, Qt::SizeHorCursor},
        {HitTop, Qt::TopEdge, Qt::SizeVerCursor},
        {HitBottom, Qt::BottomEdge, Qt::SizeVerCursor},
        {HitTopLeft, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        {HitBottomRight, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
        {HitTopRight, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
        {HitBottomLeft, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
    };
    for (const Mapping& m : table) {
        EXPECT_EQ(edgesForHitCode(m.code), m.edges) << m.code;
        EXPECT_EQ(cursorForHitCode(m.code), m.cursor) << m.code;
        // A code counts as a resize code exactly when it maps to a non-empty set of edges.
        EXPECT_EQ(isResizeCode(m.code), m.edges != Qt::Edges()) << m.code;
    }
}

}  // namespace
