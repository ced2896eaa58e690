// The viewer on dense screens: run at 96 DPI, at 192 DPI (the sheets' lengths doubled) and at
// Qt's scale factor 2 (two device pixels per pixel). Whatever the screen, the bars and sheets
// keep their size on it, pictures in sheets come from their large twins where lengths grew,
// and original size is one picture pixel per device pixel.
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "forms/CenterForm.h"
#include "forms/ImageCtrlForm.h"
#include "forms/ListForm.h"
#include "forms/dialogs/HelpForm.h"
#include "model/ImgBrowserMgr.h"
#include "skin/MessageBoxes.h"
#include "skin/SkinMgr.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"

namespace {

constexpr int kWaitMs = 15000;

double ratio()
{
    return SkinMgr::instance()->ratio();
}

TEST(AtThisScale, TheBarsAndTheHelpSheetKeepTheirSizeOnTheScreen)
{
    ImageCtrlForm bar;
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // 526 wide inside a border of 1 on each side.
    EXPECT_EQ(bar.findChild<QWidget*>("widget")->width(), int(526 * ratio()) + 2 * int(1 * ratio()));
    EXPECT_EQ(bar.findChild<QPushButton*>("pushButton_save")->size(), QSize(46, 46) * ratio());
    // The sheet names the doubled pictures exactly when its lengths grew enough for them.
    EXPECT_EQ(bar.styleSheet().contains("@2x.png"), ratio() >= 1.25);

    HelpForm help;
    EXPECT_EQ(help.size(), QSize(956, 392) * ratio());
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    EXPECT_EQ(help.findChild<QPushButton*>("pushButton_close")->size(), QSize(32, 32) * ratio());
}

TEST(AtThisScale, AMessageBoxSignIsDrawnForTheScreensPixels)
{
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const std::unique_ptr<QMessageBox> box = viewer::questionBox(&owner, "?", "OK");
    const QPixmap sign = box->iconPixmap();
    const qreal dpr = owner.devicePixelRatioF();
    EXPECT_EQ(sign.devicePixelRatio(), dpr);
    EXPECT_EQ(sign.size(), QSize(36, 36) * ratio() * dpr);
}

TEST(AtThisScale, OriginalSizeIsOnePicturePixelPerDevicePixel)
{
    viewer_test::resetManager();
    const QString folder = viewer_test::freshFolder("scale");
    CenterForm center;
    ListForm list;
    QObject::connect(&center, &CenterForm::sig_addImage, &list, &ListForm::slot_addImage);
    QObject::connect(&list, &ListForm::sig_currentImage, &center, &CenterForm::slot_currentImage);
    center.resize(QSize(900, 600) * ratio());
    center.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&center));
    center.slot_showIamge(viewer_test::writePicture(folder + "/photo.png", QSize(400, 300)));
    ImageShowForm* page = center.imageShowForm();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(page->currentItem() != nullptr, kWaitMs); }();
    ASSERT_NE(page->currentItem(), nullptr);
    ASSERT_FALSE(page->currentItem()->fitMode());

    // The picture's extent on the view, in device pixels.
    GraphicsView* view = page->view();
    const QRectF shown = view->viewportTransform().mapRect(page->currentItem()->sceneBoundingRect());
    const qreal dpr = view->devicePixelRatioF();
    EXPECT_NEAR(shown.width() * dpr, 400, 1e-6);
    EXPECT_NEAR(shown.height() * dpr, 300, 1e-6);
    EXPECT_EQ(center.findChild<QPushButton*>("pushButton_scaling")->text(), "100%");

    // The list's rows grow like the sheet that lays them out.
    list.show();
    auto* rows = list.findChild<QListWidget*>("listWidget_image");
    ASSERT_EQ(rows->count(), 1);
    EXPECT_EQ(rows->item(0)->sizeHint(), QSize(125, 125) * ratio());
    viewer_test::resetManager();
}

}  // namespace
