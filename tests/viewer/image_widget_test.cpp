// The thumbnail widget: where it draws, the aerial rectangle's clicks and drags, its memory.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "view/ImageWidget.h"

namespace {

QImage filled(const QSize& size, const QColor& colour)
{
    // ARGB32 is used so the colour, alpha included, reads back exactly.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A 200 x 150 widget showing a 400 x 200 picture: the thumbnail lies at (0, 25), 200 x 100.
class AerialRectangle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 400 x 200 picture scaled into 200 x 150 becomes 200 x 100, centred at y = 25. The
        // last argument, true, turns the aerial rectangle on. setViewRect places the rectangle at
        // (50, 50), 100 x 50, with both visible ratios at 0.5 (100 = 0.5 × 200, 50 = 0.5 × 100).
        widget.resize(200, 150);
        widget.setImage(filled(QSize(400, 200), Qt::darkGreen), true);
        widget.setViewRect(50, 50, 100, 50, 0.5, 0.5);
    }

    // A move with the button held, as a drag delivers it.
    void drag(const QPoint& to)
    {
        // The event is built by hand so the held left button is part of it. sendEvent delivers it
        // synchronously.
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
    }

    std::pair<double, double> lastMove(const QSignalSpy& moved)
    {
        // The two arguments of the latest sig_moveImage emission: the horizontal and the vertical
        // step.
        return {moved.last()[0].toDouble(), moved.last()[1].toDouble()};
    }

    ImageWidget widget;
};

TEST_F(AerialRectangle, ThumbnailGeometryFollowsThePictureSize)
{
    EXPECT_EQ(widget.thumbnailRect(), QRect(0, 25, 200, 100));
    EXPECT_EQ(widget.rectanglePixelSize(), QSize(100, 50));

    // 100 x 300 into 200 x 150 scales by 0.5 to 50 x 150, which sits at x = 75. The width ratio
    // 2.0 is clamped to 1, giving 50, and 0.2 × 150 gives 30.
    widget.setImage(filled(QSize(100, 300), Qt::red), true);
    widget.setViewRect(80, 10, 40, 20, 2.0, 0.2);
    EXPECT_EQ(widget.thumbnailRect(), QRect(75, 0, 50, 150));
    EXPECT_EQ(widget.rectanglePixelSize(), QSize(50, 30)) << "ratios above 1 count as 1";

    // Passing false turns the rectangle off, so the following setViewRect must leave the previous
    // rectangle in place.
    widget.setImage(filled(QSize(100, 300), Qt::red), false);
    widget.setViewRect(1, 2, 3, 4, 0.5, 0.5);
    EXPECT_EQ(widget.viewRect(), QRectF(80, 10, 40, 20)) << "ignored without the rectangle";
}

TEST_F(AerialRectangle, ClickCentresTheRectangleAsFarAsTheThumbnailAllows)
{
    const struct {
        QPoint at;
        bool moves;
        QRectF rect;
        double dx;
        double dy;
    } cases[] = {
        {{0, 75}, false, {50, 50, 100, 50}, 0, 0},        // the thumbnail's left edge column
        {{100, 25}, false, {50, 50, 100, 50}, 0, 0},      // its top edge row
        {{100, 75}, true, {50, 50, 100, 50}, 0, 0},       // already centred there
        {{30, 40}, true, {0, 25, 100, 50}, 0.25, 0.25},   // pushed in at the near edges
        {{190, 120}, true, {98, 73, 100, 50}, -0.24, -0.23},  // 2 px short of the far edges
    };
    for (const auto& c : cases) {
        // SetUp is run again for each case, so every click starts from the rectangle at (50, 50).
        SetUp();
        QSignalSpy moved(&widget, &ImageWidget::sig_moveImage);
        QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, c.at);
        ASSERT_EQ(moved.count(), c.moves ? 1 : 0) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(widget.viewRect(), c.rect) << c.at.x() << "," << c.at.y();
        if (c.moves) {
            EXPECT_DOUBLE_EQ(lastMove(moved).first, c.dx);
            EXPECT_DOUBLE_EQ(lastMove(moved).second, c.dy);
        }
    }
}

TEST_F(AerialRectangle, DraggingPastTheRightEdgeStopsTwoPixelsShort)
{
    QSignalSpy moved(&widget, &ImageWidget::sig_moveImage);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    drag(QPoint(130, 75));
    EXPECT_EQ(widget.viewRect(), QRectF(80, 50, 100, 50));
    // Each emission reports the step since the previous move, not the total. The drag to x = 400
    // is clamped at a right edge of 198, so x goes from 80 to 98, an 18 px step.
    EXPECT_DOUBLE_EQ(lastMove(moved).first, -30.0 / 200);

    drag(QPoint(400, 75));
    EXPECT_EQ(widget.viewRect().right(), 198.0);
    EXPECT_DOUBLE_EQ(lastMove(moved).first, -18.0 / 200);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(400, 75));
}

TEST_F(AerialRectangle, ClippedRectangleMovesFromWhereItReallyStarts)
{
    // The visible part starts 40 thumbnail pixels left of the picture: only 60 of its 100
    // pixels lie on the thumbnail. Clicking the centre puts its start at 50: 90 pixels on.
    widget.setViewRect(0, 50, 60, 50, 0.5, 0.5);
    QSignalSpy moved(&widget, &ImageWidget::sig_moveImage);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    ASSERT_EQ(moved.count(), 1);
    // Moving from 50 back to the real start of -40 is 90 px, so the step is -90/200 and not the
    // -60/200 the shown part alone would give.
    EXPECT_DOUBLE_EQ(lastMove(moved).first, -90.0 / 200);
}

TEST_F(AerialRectangle, AnAxisShownWholeStaysPut)
{
    // The whole width is visible: dragging moves the picture up and down only.
    widget.setViewRect(0, 50, 200, 50, 1.0, 0.5);
    QSignalSpy moved(&widget, &ImageWidget::sig_moveImage);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    drag(QPoint(150, 90));
    // With a width ratio of 1.0 the horizontal step stays 0. Dragging down 15 px over the 100 px
    // thumbnail height gives -0.15.
    EXPECT_DOUBLE_EQ(lastMove(moved).first, 0.0);
    EXPECT_DOUBLE_EQ(lastMove(moved).second, -0.15);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(150, 90));
}

TEST(ImageWidget, PicturesAreFittedAndCentredAndBadOnesShowTheErrorPicture)
{
    const QString folder = viewer_test::freshFolder("placement");
    const struct {
        QSize widget;
        QString path;
        QPoint inside;
        QPoint outside;
        QColor colour;
    } cases[] = {
        // A portrait picture in a landscape widget sits in the middle column.
        {{200, 100}, viewer_test::writePicture(folder + "/portrait.png", {50, 100}, "png", Qt::red),
         {100, 50}, {10, 50}, Qt::red},
        // A landscape picture in a portrait widget sits in the middle row.
        {{100, 200}, viewer_test::writePicture(folder + "/landscape.png", {100, 50}, "png", Qt::blue),
         {50, 100}, {50, 10}, Qt::blue},
    };
    for (const auto& c : cases) {
        ImageWidget widget;
        widget.resize(c.widget);
        widget.setImagePath(c.path, false);
        const QImage drawn = widget.grab().toImage();
        EXPECT_EQ(drawn.pixelColor(c.inside), c.colour) << qPrintable(c.path);
        EXPECT_EQ(drawn.pixelColor(c.outside).alpha(), 0) << qPrintable(c.path);
    }

    // Scaling the error picture to the whole 160 x 120 widget, ignoring its aspect, is what the
    // drawing must match at both sample points.
    const QImage error = viewer::errorPicture().scaled(QSize(160, 120), Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation);
    // One file cannot be decoded and the other does not exist. Both must report an invalid size
    // and a status other than Decoded.
    for (const QString& bad : {viewer_test::writeFile(folder + "/bad.jpg", "no picture"),
                               folder + "/missing.png"}) {
        ImageWidget widget;
        widget.resize(160, 120);
        widget.setImagePath(bad, false);
        EXPECT_EQ(widget.imageSize(), QSize(-1, -1));
        EXPECT_FALSE(widget.status() == viewer::PictureStatus::Decoded);
        // Stretched over the whole widget.
        const QImage drawn = widget.grab().toImage();
        EXPECT_EQ(drawn.pixelColor(80, 60), error.pixelColor(80, 60)) << qPrintable(bad);
        EXPECT_EQ(drawn.pixelColor(80, 110), error.pixelColor(80, 110)) << qPrintable(bad);
    }
}

TEST(ImageWidget, KeepsOnlyACopySizedToWhatItDraws)
{
    const QString photo = viewer_test::writePicture(
        viewer_test::freshFolder("memory") + "/photo.jpg", QSize(6000, 4000), "jpg");
    const qint64 fullSize = qint64(6000) * 4000 * 4;

    ImageWidget byPath;
    byPath.resize(200, 150);
    byPath.setImagePath(photo, false);
    byPath.grab();
    EXPECT_EQ(byPath.imageSize(), QSize(6000, 4000));
    // Fitting 6000 x 4000 into 200 x 150 gives 200 x 133.3, so the kept copy may be at most 200 x
    // 134 at 4 bytes per pixel.
    EXPECT_LE(byPath.heldBytes(), 200 * 134 * 4);

    // Growing makes the copy again, at the new size.
    byPath.resize(600, 450);
    byPath.grab();
    // At 600 x 450 the fit is exactly 600 x 400. A one-row margin is allowed for rounding.
    EXPECT_GE(byPath.heldBytes(), 600 * 399 * 4);
    EXPECT_LE(byPath.heldBytes(), 600 * 400 * 4);

    ImageWidget byImage;
    byImage.resize(200, 150);
    byImage.setImage(QImage(photo), true);
    byImage.grab();
    EXPECT_EQ(byImage.imageSize(), QSize(6000, 4000));
    // fullSize is 96,000,000 bytes, so a copy given as a full QImage must still be kept under 4.8
    // MB.
    EXPECT_LT(byImage.heldBytes(), fullSize / 20);
}

TEST(ImageWidget, PictureOverTheBudgetShowsTheErrorPicture)
{
    // The file only claims 20000 x 20000 in its PNG header. The status must already be TooLarge,
    // and no size must be reported.
    const QString huge = viewer_test::writeFile(viewer_test::freshFolder("budget") + "/huge.png",
                                                viewer_test::pngClaiming(20000, 20000));
    ImageWidget widget;
    widget.resize(200, 150);
    widget.setImagePath(huge, false);
    EXPECT_EQ(widget.status(), viewer::PictureStatus::TooLarge);
    EXPECT_EQ(widget.imageSize(), QSize(-1, -1));
}

}  // namespace
