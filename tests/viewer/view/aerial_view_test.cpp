// The aerial view: when it shows, its switch, where its rectangle lies, how clicks and drags
// in it move the picture; and the picture's context menu.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ViewerFixture.h"
#include "forms/MenuBarForm.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "view/AerialViewForm.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"
#include "view/ImageWidget.h"

using view_test::addPicture;
using view_test::shownForm;

namespace {

// Long enough for a loaded machine; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 15000;

class AerialViewTest : public ::testing::Test {
protected:
    void SetUp() override { viewer_test::resetManager(); }
    void TearDown() override
    {
        viewer_test::resetManager();
        QDir(folder_).removeRecursively();
    }

    // A picture larger than the window, shown at original size.
    std::unique_ptr<ImageShowForm> zoomedForm()
    {
        auto form = shownForm(800, 600);
        form->showImage(addPicture(viewer_test::writePicture(folder_ + "/big.png", QSize(2000, 1200))),
                        false);
        return form;
    }

    QString folder_ = viewer_test::freshFolder("aerial");
};

// Counts how often a widget is shown, however briefly.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++shows;
        }
        return false;
    }
};

// The panel is decided again once the whole picture is in and, a moment after showing, from
// the same geometry and switch: waited for the first and asked once more here, the answer is
// the one the delayed decision gives.
void settle(ImageShowForm& form)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.currentItem()->hasFullResolution(); }, kWaitMs));
    form.slot_aerialView(QString(), false);
}

void drag(QWidget* widget, const QPoint& to)
{
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST_F(AerialViewTest, ShowsOnlyWhileThePictureExceedsTheWindow)
{
    auto form = zoomedForm();
    AerialViewForm* aerial = form->aerialView();
    ASSERT_NE(aerial, nullptr);
    EXPECT_FALSE(aerial->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(aerial->isVisible(), kWaitMs);
    EXPECT_EQ(aerial->ratioText(), "100%");
    EXPECT_EQ(aerial->geometry().bottomRight(), form->rect().bottomRight());

    form->slot_zoom(true);
    EXPECT_EQ(aerial->ratioText(), "108%");

    form->slot_srcSize(true);  // fitted: the whole picture is in view
    QTRY_VERIFY_WITH_TIMEOUT(!aerial->isVisible(), kWaitMs);
    form->slot_srcSize(false);
    QTRY_VERIFY_WITH_TIMEOUT(aerial->isVisible(), kWaitMs);
    form->slot_delete();
    EXPECT_FALSE(aerial->isVisible());
}

TEST_F(AerialViewTest, AFittedPictureNeverShowsIt)
{
    // Fitted, these pictures span the view's whole width or height, and not a pixel more.
    const QSize sizes[] = {{1600, 1000}, {1000, 1600}, {1600, 1200}};
    auto form = shownForm(800, 600);
    ShowCounter panel(form->aerialView());
    for (const QSize& size : sizes) {
        form->showImage(addPicture(viewer_test::writePicture(
                            QString("%1/%2x%3.png").arg(folder_).arg(size.width()).arg(size.height()), size)),
                        true);
        settle(*form);
        EXPECT_FALSE(form->aerialView()->isVisible()) << size.width() << "x" << size.height();
    }
    EXPECT_EQ(panel.shows, 0);
}

TEST_F(AerialViewTest, PreviewIsNoLargerThanThePanelCanShowAndTurnsWithThePicture)
{
    auto form = shownForm(800, 600);
    form->showImage(addPicture(viewer_test::writePicture(folder_ + "/big.jpg", QSize(4000, 3000), "jpg")),
                    false);
    // Made from the whole picture, once its decode on the worker thread is in.
    QTRY_VERIFY(form->currentItem()->hasFullResolution());
    const QSize box = form->aerialView()->previewSize();
    QImage preview = form->thumbnail();
    ASSERT_FALSE(preview.isNull());
    EXPECT_LE(preview.width(), box.width());
    EXPECT_LE(preview.height(), box.height());
    EXPECT_TRUE(preview.width() == box.width() || preview.height() == box.height());
    const QSize upright = preview.size();

    form->slot_rotate(true);
    EXPECT_EQ(form->thumbnail().size(), upright.transposed());
}

TEST_F(AerialViewTest, SwitchedOffItNeverShowsAndClosingSwitchesItOff)
{
    img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();
    manager->setAerialView(false);
    {
        auto form = zoomedForm();
        ShowCounter panel(form->aerialView());
        for (int i = 0; i < 30; ++i) {
            form->slot_zoom(true);
        }
        settle(*form);
        EXPECT_TRUE(form->aerialView()->isSuppressed());
        EXPECT_FALSE(form->aerialView()->isVisible());
        EXPECT_EQ(panel.shows, 0);
    }

    manager->setAerialView(true);
    auto form = zoomedForm();
    AerialViewForm* aerial = form->aerialView();
    QTRY_VERIFY_WITH_TIMEOUT(aerial->isVisible(), kWaitMs);
    QTest::mouseClick(aerial->findChild<QPushButton*>("pushButton_close"), Qt::LeftButton);
    EXPECT_FALSE(aerial->isVisible());
    EXPECT_FALSE(manager->aerialView());
    EXPECT_STREQ(CD->config->get("aerial_view", ""), "0");
    form->slot_zoom(true);
    EXPECT_FALSE(aerial->isVisible());
    // A new page (as after a restart) starts with the panel off.
    EXPECT_TRUE(AerialViewForm(nullptr).isSuppressed());

    // Switched on again in the settings: the manager's announcement brings it back.
    manager->setAerialView(true);
    EXPECT_TRUE(aerial->isVisible());
}

TEST_F(AerialViewTest, RectangleCoversTheVisibleFractionInsideTheThumbnail)
{
    // A 1000 x 500 picture drawn 200 x 100 in a 200 x 150 widget: the thumbnail is at (0, 25).
    const QRectF picture(0, 0, 1000, 500);
    const struct {
        const char* name;
        QRectF visible;
        QRect rectangle;
    } cases[] = {
        {"inside", {250, 125, 500, 250}, {50, 50, 100, 50}},
        {"starting left of the picture", {-200, 0, 500, 250}, {0, 25, 60, 50}},
        {"starting above it", {0, -100, 500, 250}, {0, 25, 100, 30}},
        {"past the right edge", {800, 0, 500, 250}, {160, 25, 40, 50}},
        {"wholly beyond the right edge", {1200, 0, 500, 250}, {200, 25, 0, 50}},
        {"wholly left of it", {-800, 0, 500, 250}, {0, 25, 0, 50}},
        {"wholly above it", {0, -900, 500, 250}, {0, 25, 100, 0}},
        {"larger than the picture", {-100, -100, 1200, 700}, {0, 25, 200, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AerialViewForm::visibleRectangle(picture, c.visible, QSize(400, 200), QSize(200, 150)),
                  c.rectangle)
            << c.name;
    }
}

TEST_F(AerialViewTest, ClicksAndDragsInTheThumbnailMoveThePicture)
{
    auto form = zoomedForm();
    AerialViewForm* aerial = form->aerialView();
    QTRY_VERIFY_WITH_TIMEOUT(aerial->isVisible(), kWaitMs);
    ImageWidget* thumbnail = aerial->imageWidget();
    const QRect thumb = thumbnail->thumbnailRect();
    ASSERT_GT(thumb.width(), 0);
    ImageItem* item = form->currentItem();
    const double pictureWidth = item->sceneBoundingRect().width();

    // The thumbnail's left edge column is not inside it.
    const QPointF before = item->pos();
    QTest::mouseClick(thumbnail, Qt::LeftButton, Qt::NoModifier, QPoint(thumb.left(), thumb.center().y()));
    EXPECT_EQ(item->pos(), before);

    // A click near the left edge brings the picture's left part into view.
    QSignalSpy moved(aerial, &AerialViewForm::sig_moveImage);
    QTest::mouseClick(thumbnail, Qt::LeftButton, Qt::NoModifier, QPoint(thumb.left() + 1, thumb.center().y()));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_NEAR(item->pos().x() - before.x(), moved.first().at(0).toDouble() * pictureWidth, 1e-6);
    EXPECT_GT(item->pos().x(), before.x());

    // Dragged far right, the rectangle stops 2 px short of the thumbnail's right edge.
    const QPoint start = thumbnail->viewRect().center().toPoint();
    QTest::mousePress(thumbnail, Qt::LeftButton, Qt::NoModifier, start);
    drag(thumbnail, start + QPoint(1000, 0));
    EXPECT_EQ(int(thumbnail->viewRect().right()), thumb.left() + thumb.width() - 2);
    const int emitted = moved.count();
    drag(thumbnail, start + QPoint(1200, 0));  // it cannot go further: nothing to report
    EXPECT_EQ(moved.count(), emitted);
    QTest::mouseRelease(thumbnail, Qt::LeftButton, Qt::NoModifier, start + QPoint(1200, 0));
}

TEST_F(AerialViewTest, ANearlyWholeRectangleNeverStartsBeforeTheThumbnail)
{
    ImageWidget widget;
    widget.resize(200, 150);
    QImage picture(400, 200, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    widget.setImage(picture, true);
    // 199 of the thumbnail's 200 pixels are visible.
    widget.setViewRect(0, 25, 199, 100, 0.995, 1.0);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    drag(&widget, QPoint(150, 75));
    EXPECT_GE(widget.viewRect().left(), 0.0);
}

TEST_F(AerialViewTest, RightClickOpensTheItemsOwnMenuWhichGoesWithIt)
{
    auto form = shownForm(800, 600);
    form->setMenuFactory(&MenuBarForm::forItem);
    const QString path = viewer_test::writePicture(folder_ + "/a.png", QSize(400, 300));
    const int id = addPicture(path);
    form->showImage(id, true);
    ImageItem* item = form->currentItem();
    EXPECT_EQ(item->menu(), nullptr);

    QWidget* viewport = form->view()->viewport();
    const QPoint at = form->view()->mapFromScene(item->scenePos()) + QPoint(10, 5);
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
    QPointer<MenuBarForm> menu = qobject_cast<MenuBarForm*>(item->menu());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), viewport->mapToGlobal(at));
    EXPECT_EQ(menu->orderNum(), id);
    menu->hide();
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_EQ(item->menu(), menu.data()) << "made once";
    EXPECT_TRUE(menu->isVisible());

    // Its rows reach the page: "save" asks the page's question.
    menu->show();
    view_test::BoxAnswers boxes({QStringLiteral("取消")});
    QTest::mouseClick(menu->findChild<QWidget*>("widget_save"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList({"保存后直接覆盖原文件，是否确认保存"}));

    form->slot_delete();
    EXPECT_TRUE(menu.isNull());
}

}  // namespace
