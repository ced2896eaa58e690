// The picture view's mechanics: zoom steps and their caps, the wheel, the edge regions,
// dropped files, and the item's loading, fit and keep-in-view.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsScene>
#include <QMimeData>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ViewerFixture.h"
#include "model/ImgBrowserMgr.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"

using view_test::addPicture;
using view_test::shownForm;

namespace {

// Each test starts and ends with a reset manager, so records from one test never reach another.
// The drop test relies on this when it expects the manager to be empty. TearDown also deletes the
// test's folder with every file written into it.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { viewer_test::resetManager(); }
    void TearDown() override
    {
        viewer_test::resetManager();
        QDir(folder_).removeRecursively();
    }

    // Set from freshFolder("engine") once per fixture object, and gtest makes a new object for
    // each test.
    QString folder_ = viewer_test::freshFolder("engine");
};

// Builds a wheel event at viewport point (200, 150) with angleDelta (x, y) and no pixel delta,
// buttons, modifiers or inversion. It is sent to the viewport, where the view takes its wheel
// input. A y of 120 is one notch turned away; a negative y turns towards the user.
void sendWheel(GraphicsView* view, int angleDeltaY, int angleDeltaX = 0)
{
    const QPointF at(200, 150);
    QWheelEvent event(at, view->viewport()->mapToGlobal(at.toPoint()), QPoint(),
                      QPoint(angleDeltaX, angleDeltaY), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so callers can read the scale and the signal spies as soon
    // as it returns.
    QApplication::sendEvent(view->viewport(), &event);
}

TEST_F(EngineTest, ZoomStopsAtItsCapsWithTheTransformFollowingTheShownFactor)
{
    auto form = shownForm();
    form->showImage(addPicture(viewer_test::writePicture(folder_ + "/a.png", QSize(300, 200))),
                    true);
    GraphicsView* view = form->view();
    QSignalSpy scaling(view, &GraphicsView::sig_scaling);

    // Sixty steps in is more than enough to reach the cap. The check after each step proves the
    // view's transform never falls out of step with the factor it reports.
    for (int i = 0; i < 60; ++i) {
        view->slot_zoom(1);
        ASSERT_NEAR(view->transform().m11(), view->scaleFactor(), 1e-9) << "step " << i;
    }
    EXPECT_DOUBLE_EQ(view->scaleFactor(), 30.0);
    EXPECT_EQ(scaling.last().at(1).toString(), "3000%");
    // 1.08^44 is 29.5: the 45th step is cut to the cap, and every later one does nothing.
    EXPECT_EQ(scaling.count(), 45);

    // One wheel notch from 1.0 gives 0.92, so if each step out multiplies by 0.92, about 69 steps
    // bring 30 down to 0.1. The 120 steps here pass that, and the later ones must leave the floor
    // at 0.1.
    for (int i = 0; i < 120; ++i) {
        view->slot_zoom(-1);
        ASSERT_NEAR(view->transform().m11(), view->scaleFactor(), 1e-9) << "step " << i;
    }
    EXPECT_DOUBLE_EQ(view->scaleFactor(), 0.1);
    EXPECT_EQ(scaling.last().at(1).toString(), "10%");

    // Back to original size: factor 1 and an identity scale in the transform.
    view->slot_src();
    EXPECT_DOUBLE_EQ(view->scaleFactor(), 1.0);
    EXPECT_NEAR(view->transform().m11(), 1.0, 1e-12);
    // This spy is made after slot_src returns, and wait() only counts new emissions. The test
    // therefore needs sig_scaling to arrive later through the event loop, not only from inside
    // slot_src.
    EXPECT_TRUE(QSignalSpy(view, &GraphicsView::sig_scaling).wait(1000));
}

TEST_F(EngineTest, PercentTextReadsAsAPersonRoundsIt)
{
    const struct {
        double factor;
        const char* text;
    } cases[] = {{1.1664, "117%"}, {0.92, "92%"}, {1.0, "100%"}, {30.0, "3000%"},
                 {0.1, "10%"},    {1.08 * 1.08 * 1.08, "126%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GraphicsView::percentText(c.factor), c.text) << c.factor;
    }
}

TEST_F(EngineTest, WheelZoomsOrPagesAndAddsUpTouchpadDeltas)
{
    auto form = shownForm();
    form->showImage(addPicture(viewer_test::writePicture(folder_ + "/a.png", QSize(300, 200))),
                    true);
    GraphicsView* view = form->view();
    img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();

    // Each case lists the vertical deltas it sends, the expected factor and how often previous and
    // next are signalled. Eight deltas of 15 add up to 120, one notch. Seven add up to 105 and do
    // nothing. In 60, -15, 60 the turn back drops the first 60, and the last 60 alone falls short
    // of a notch.
    const struct {
        const char* name;
        bool wheelIsZoom;
        QList<int> deltas;
        double factor;
        int previous;
        int next;
    } cases[] = {
        {"notch away zooms in", true, {120}, 1.08, 0, 0},
        {"notch towards zooms out", true, {-120}, 0.92, 0, 0},
        {"eight touchpad deltas act once", true, {15, 15, 15, 15, 15, 15, 15, 15}, 1.08, 0, 0},
        {"seven do nothing yet", true, {15, 15, 15, 15, 15, 15, 15}, 1.0, 0, 0},
        {"a turn back starts over", true, {60, -15, 60}, 1.0, 0, 0},
        {"zero delta does nothing", false, {0, 0}, 1.0, 0, 0},
        {"paging: away is previous", false, {120}, 1.0, 1, 0},
        {"paging: towards is next", false, {-120, -120}, 1.0, 0, 2},
    };
    for (const auto& c : cases) {
        // The first flag picks zoom or paging for the wheel; the format list is passed back
        // unchanged.
        manager->setViewSettings(c.wheelIsZoom, false, manager->formatList());
        // Resets the factor to 1, so every case's expected factor is measured from original size.
        view->slot_src();
        // New spies for each case, so the counts hold only this case's signals.
        QSignalSpy previous(view, &GraphicsView::sig_leftPro);
        QSignalSpy next(view, &GraphicsView::sig_rightNext);
        for (int delta : c.deltas) {
            sendWheel(view, delta);
        }
        sendWheel(view, 0, 120);  // a horizontal turn never pages or zooms
        EXPECT_NEAR(view->scaleFactor(), c.factor, 1e-9) << c.name;
        EXPECT_EQ(previous.count(), c.previous) << c.name;
        EXPECT_EQ(next.count(), c.next) << c.name;
        // What is left over is not carried into the next case.
        sendWheel(view, c.deltas.first() > 0 ? -120 : 120);
    }
}

TEST_F(EngineTest, PointerRegionsRevealArrowsCloseButtonAndControlBar)
{
    auto form = shownForm(1000, 800);
    GraphicsView* view = form->view();
    ASSERT_EQ(view->size(), QSize(1000, 800));
    const struct {
        QPoint at;
        bool arrows;
        bool quit;
        bool ctrl;
    } cases[] = {
        {{500, 400}, false, false, false},  // middle
        {{500, 700}, false, false, true},   // bottom quarter
        {{100, 400}, true, false, false},   // left fifth
        {{100, 700}, true, false, true},    // left fifth, bottom
        {{900, 100}, true, true, false},    // top-right corner: close button, not the bar
        {{100, 100}, true, false, false},   // top-left: arrows only
        {{900, 780}, true, false, true},    // right fifth, bottom
        {{800, 100}, false, false, false},  // exactly 4w/5 is not the right fifth
    };
    for (const auto& c : cases) {
        QSignalSpy quit(view, &GraphicsView::sig_showQuit);
        // Each move emits sig_showQuit exactly once, carrying the close-button flag and then the
        // control-bar flag.
        view->pointerMovedTo(c.at);
        ASSERT_EQ(quit.count(), 1);
        EXPECT_EQ(quit.first().at(0).toBool(), c.quit) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(quit.first().at(1).toBool(), c.ctrl) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(view->nextButton()->isVisible(), c.arrows) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(view->previousButton()->isVisible(), c.arrows);
    }
    // (10, 10) lies in the left fifth, so the arrows are shown just before the Leave event must
    // hide them.
    QEvent leave(QEvent::Leave);
    view->pointerMovedTo(QPoint(10, 10));
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->nextButton()->isVisible());

    // A real pointer move over the picture reaches the same rule through the scene.
    form->showImage(addPicture(viewer_test::writePicture(folder_ + "/a.png", QSize(900, 700))),
                    true);
    QSignalSpy quit(view, &GraphicsView::sig_showQuit);
    // At 950, 50 the pointer is in the top-right corner over the 900 x 700 picture, so the close
    // button is asked for through the scene's mouse handling.
    QTest::mouseMove(view->viewport(), QPoint(950, 50));
    ASSERT_FALSE(quit.isEmpty());
    EXPECT_TRUE(quit.last().at(0).toBool());
}

TEST_F(EngineTest, ArrowsAndKeysReachTheRightPlaces)
{
    auto form = shownForm();
    GraphicsView* view = form->view();
    QSignalSpy previous(view, &GraphicsView::sig_leftPro);
    QSignalSpy next(view, &GraphicsView::sig_rightNext);
    // The left edge reveals both arrows first, so the clicks land on shown buttons.
    view->pointerMovedTo(QPoint(10, 300));
    QTest::mouseClick(view->nextButton(), Qt::LeftButton);
    QTest::mouseClick(view->previousButton(), Qt::LeftButton);
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(previous.count(), 1);

    // Keys are the main window's: the view lets them pass to its parent.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(view, &key);
    EXPECT_FALSE(key.isAccepted());
}

TEST_F(EngineTest, DropKeepsOnlyPictureFiles)
{
    auto form = shownForm();
    GraphicsView* view = form->view();
    const QString png = viewer_test::writePicture(folder_ + "/a.png", QSize(10, 10));
    // PNG content under a .jpg name. The next two are files that hold no picture: one is text, the
    // other has no extension.
    const QString pngNamedJpg = viewer_test::writePicture(folder_ + "/b.jpg", QSize(10, 10), "png");
    const QString text = viewer_test::writeFile(folder_ + "/notes.txt", "words");
    const QString noExtension = viewer_test::writeFile(folder_ + "/data", "#!/bin/sh\necho hi\n");
    QSignalSpy added(view, &GraphicsView::sig_addImage);

    // Sends a drag entry, which must be accepted, and then the drop to the viewport. Returns
    // whether the drop itself was accepted.
    auto drop = [view](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        // A drop goes to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
        return event.isAccepted();
    };
    // Nothing in the drop is a local picture, so the drop is refused and nothing is added.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(text), QUrl::fromLocalFile(noExtension),
                       QUrl("https://example.org/x.png")}));
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(img::ImgBrowserMgr::instance()->isEmpty());

    // One sig_addImage for the whole drop. Only the two picture files become records, in the order
    // they were dropped, and the misnamed PNG counts as a picture.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(text), QUrl::fromLocalFile(png),
                      QUrl::fromLocalFile(noExtension), QUrl::fromLocalFile(pngNamedJpg)}));
    EXPECT_EQ(added.count(), 1);
    QStringList paths;
    for (const auto& entry : img::ImgBrowserMgr::instance()->records()) {
        paths << entry.second->path();
    }
    EXPECT_EQ(paths, QStringList({png, pngNamedJpg}));
}

TEST_F(EngineTest, ItemFitsWithTheTurnedSidesAndKeepsAStripInView)
{
    auto form = shownForm(800, 600);
    form->showImage(addPicture(viewer_test::writePicture(folder_ + "/wide.png", QSize(400, 200))),
                    true);
    ImageItem* item = form->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->fitScale(), 2.0);  // min(800/400, 600/200)
    item->setRotation(90);
    // The true flag fits the item to the 800 x 600 view using its turned sides; false then sets it
    // to original size, scale 1.
    item->slot_setQGraphicsViewWH(true, 800, 600);
    EXPECT_DOUBLE_EQ(item->fitScale(), 1.5);  // min(800/200, 600/400)
    EXPECT_DOUBLE_EQ(item->scale(), 1.5);
    item->slot_setQGraphicsViewWH(false, 800, 600);
    EXPECT_DOUBLE_EQ(item->scale(), 1.0);
    item->setRotation(0);

    // Dragged almost out on each side, it springs back to leave 50 units in view.
    const QSize viewport = form->view()->viewport()->size();
    // The visible area in scene units, taken from the viewport's last pixel on each side.
    const QRectF visible =
        form->view()->mapToScene(QRect(0, 0, viewport.width() - 1, viewport.height() - 1)).boundingRect();
    const struct {
        const char* name;
        QPointF pos;
        bool horizontal;
    } cases[] = {{"left", {visible.left() - 1000, 0}, true},
                 {"right", {visible.right() + 1000, 0}, true},
                 {"above", {0, visible.top() - 1000}, false},
                 {"below", {0, visible.bottom() + 1000}, false}};
    for (const auto& c : cases) {
        // Each case places the item 1000 units beyond one edge of the visible area. slot_moveItem
        // must pull it back until exactly 50 units overlap along that axis, and signal the aerial
        // view once.
        item->setPos(c.pos);
        QSignalSpy aerial(item, &ImageItem::sig_aerialView);
        item->slot_moveItem();
        const QRectF overlap = item->sceneBoundingRect().intersected(visible);
        EXPECT_NEAR(c.horizontal ? overlap.width() : overlap.height(), 50.0, 1e-9) << c.name;
        EXPECT_EQ(aerial.count(), 1);
        // Well inside, nothing moves.
        item->setPos(0, 0);
        item->slot_moveItem();
        EXPECT_EQ(item->pos(), QPointF(0, 0)) << c.name;
    }
}

TEST_F(EngineTest, LongPicturesAtOriginalSizeStartAtTheirTop)
{
    auto form = shownForm(800, 600);
    img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();
    // With the second view setting on, a picture shown at original size whose height passes the
    // view is placed with its top at the view's top.
    manager->setViewSettings(true, true, manager->formatList());
    const QRectF visible = form->view()->mapToScene(form->view()->viewport()->rect()).boundingRect();

    form->showImage(addPicture(viewer_test::writePicture(folder_ + "/tall.png", QSize(300, 2000))),
                    false);
    EXPECT_NEAR(form->currentItem()->sceneBoundingRect().top(), visible.top(), 1.0);

    // Wide and short, yet long once turned: the turned height decides.
    form->showImage(addPicture(viewer_test::writePicture(folder_ + "/wide.png", QSize(2000, 300))),
                    false);
    ImageItem* item = form->currentItem();
    // Unturned, 2000 x 300 is short, so it is placed lower than the view's top.
    EXPECT_GT(item->sceneBoundingRect().top(), visible.top() + 100);
    item->setRotation(90);
    item->slot_setQGraphicsViewWH(false, 800, 600);
    EXPECT_NEAR(item->sceneBoundingRect().top(), visible.top(), 1.0);

    // With the second setting off, the same kind of tall picture is placed so its top lies well
    // above the view.
    manager->setViewSettings(true, false, manager->formatList());
    form->showImage(addPicture(viewer_test::writePicture(folder_ + "/tall2.png", QSize(300, 2000))),
                    false);
    EXPECT_LT(form->currentItem()->sceneBoundingRect().top(), visible.top() - 100);
}

TEST_F(EngineTest, EveryWalkedTypeOpensForReal)
{
    auto form = shownForm();
    const QSize size(30, 20);
    const QImage picture = view_test::quarteredPicture(size.width(), size.height());
    const struct {
        const char* name;
        const char* format;  // null: written below by hand
    } cases[] = {
        {"a.jfif", "jpg"}, {"a.bmp", "bmp"},   {"a.jpg", "jpg"},   {"a.png", "png"},
        {"a.tiff", "tiff"}, {"a.svg", nullptr}, {"a.ico", "ico"},   {"a.jpeg", "jpeg"},
        {"a.pbm", "pbm"},  {"a.pgm", "pgm"},   {"a.ppm", "ppm"},   {"a.xbm", "xbm"},
        {"a.xpm", "xpm"},  {"a.webp", "webp"}, {"A.PNG", "png"},
    };
    for (const auto& c : cases) {
        const QString path = folder_ + "/" + c.name;
        // Every type Qt can write is saved through its writer, including an upper-case PNG name.
        // The SVG has no writer and is written as text.
        if (c.format) {
            ASSERT_TRUE(picture.save(path, c.format)) << c.name << ": no writer for " << c.format;
        } else {
            viewer_test::writeFile(path, "<svg xmlns='http://www.w3.org/2000/svg' width='30' "
                                         "height='20'><rect width='30' height='20' fill='red'/></svg>");
        }
        form->showImage(addPicture(path), true);
        // Each file must open as a still picture at its stored 30 x 20 size.
        EXPECT_EQ(form->currentItem()->content(), ImageItem::Content::Picture) << c.name;
        EXPECT_EQ(form->currentItem()->pixmap().size(), size) << c.name;
    }

    // "gif" in lower case animates; any other spelling shows the first frame.
    const QString gif = folder_ + "/b.gif";
    const QString upperGif = folder_ + "/c.GIF";
    QFile::copy(QStringLiteral(VIEW_TEST_DATA "/two_frames.gif"), gif);
    QFile::copy(QStringLiteral(VIEW_TEST_DATA "/two_frames.gif"), upperGif);
    form->showImage(addPicture(gif), true);
    EXPECT_EQ(form->currentItem()->content(), ImageItem::Content::Animation);
    form->showImage(addPicture(upperGif), true);
    EXPECT_EQ(form->currentItem()->content(), ImageItem::Content::Picture);
    // Shown as a still, the upper-case GIF keeps only its 20 x 16 first frame.
    EXPECT_EQ(form->currentItem()->pixmap().size(), QSize(20, 16));

    // A file that lies about its type loads by its content; one that is no picture, or an
    // animation that cannot be read, shows the error picture.
    const struct {
        QString path;
        ImageItem::Content content;
    } odd[] = {
        {viewer_test::writePicture(folder_ + "/png-named.jpg", size, "png"),
         ImageItem::Content::Picture},
        {viewer_test::writeFile(folder_ + "/words.png", "no picture here"),
         ImageItem::Content::ErrorPicture},
        {viewer_test::writeFile(folder_ + "/broken.gif", "GIF89a\x10\0"),
         ImageItem::Content::ErrorPicture},
        {viewer_test::writeFile(folder_ + "/empty.gif", ""), ImageItem::Content::ErrorPicture},
    };
    for (const auto& c : odd) {
        form->showImage(addPicture(c.path), true);
        EXPECT_EQ(form->currentItem()->content(), c.content) << qPrintable(c.path);
        // The error picture still gets a pixmap and a positive fit scale, so the view can place it
        // like any other.
        EXPECT_FALSE(form->currentItem()->pixmap().isNull()) << qPrintable(c.path);
        EXPECT_GT(form->currentItem()->fitScale(), 0.0) << qPrintable(c.path);
    }
}

// The still pixels an item draws, rendered through its scene.
QImage drawnPixels(ImageItem* item)
{
    // The canvas is as large as the item's scene rectangle, so one canvas pixel covers one scene
    // unit. For a 20 x 16 item, (10, 8) is its centre.
    const QRectF source = item->sceneBoundingRect();
    QImage canvas(source.size().toSize(), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item->scene()->render(&painter, QRectF(canvas.rect()), source);
    return canvas;
}

TEST_F(EngineTest, AnimationsRepaintEachFrameCentred)
{
    auto form = shownForm();
    form->showImage(addPicture(QStringLiteral(VIEW_TEST_DATA "/two_frames.gif")), true);
    ImageItem* item = form->currentItem();
    ASSERT_TRUE(item->isAnimated());
    ASSERT_NE(item->movie(), nullptr);
    // The 20 x 16 frame is centred on the item's origin.
    EXPECT_EQ(item->boundingRect(), QRectF(-10, -8, 20, 16));

    // The frames are red and blue; whichever shows now, the other follows.
    const QRgb first = drawnPixels(item).pixel(10, 8);
    QSignalSpy frames(item->movie(), &QMovie::frameChanged);
    // Waits up to two seconds for the movie to move on to its next frame, then draws again.
    ASSERT_TRUE(frames.wait(2000));
    const QRgb second = drawnPixels(item).pixel(10, 8);
    EXPECT_NE(first, second);
    EXPECT_TRUE((qRed(first) > 200 && qBlue(second) > 200) || (qBlue(first) > 200 && qRed(second) > 200));
}

}  // namespace
