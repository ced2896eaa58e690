// The centre form as a person meets it: the empty page, the open dialog, dropped files, the
// control bar, the percentage and the button that leaves full screen, wired to the list as
// the main window wires them.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "DialogCatchers.h"
#include "ViewerFixture.h"
#include "forms/CenterForm.h"
#include "forms/ImageCtrlForm.h"
#include "forms/ImageListItemForm.h"
#include "forms/ListForm.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"

namespace {

// Waits for what must come are long: a loaded machine can stall the event loop for seconds,
// and a wait ends as soon as its condition holds.
constexpr int kWaitMs = 15000;
// The overlays hide on the third one-second tick after the last interaction; the first tick
// may come early, so never before two seconds (a coarse timer may fire 5 % early).
constexpr int kShownAtLeastMs = 1800;

class CenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer_test::resetManager();
        CD->config->erase("last_path");
        folder_ = viewer_test::freshFolder("center");
        connect(center_, list_);
        center_.resize(900, 600);
        center_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&center_));
    }
    void TearDown() override { viewer_test::resetManager(); }

    static void connect(CenterForm& center, ListForm& list)
    {
        QObject::connect(&center, &CenterForm::sig_addImage, &list, &ListForm::slot_addImage);
        QObject::connect(&center, &CenterForm::sig_setCurrent, &list, &ListForm::slot_setCurrent);
        QObject::connect(&center, &CenterForm::sig_delete, &list, &ListForm::slot_delete);
        QObject::connect(&center, &CenterForm::sig_saveUpdate, &list, &ListForm::slot_saveUpdate);
        QObject::connect(&list, &ListForm::sig_currentImage, &center, &CenterForm::slot_currentImage);
    }

    QString picture(const QString& name, const QSize& size = QSize(1600, 1200))
    {
        return viewer_test::writePicture(folder_ + "/" + name, size);
    }

    // Adds pictures the way the command line does and waits until the list shows the last.
    int open(const QString& path)
    {
        center_.slot_showIamge(path);
        const int id = img::ImgBrowserMgr::instance()->records().rbegin()->first;
        [&] { QTRY_COMPARE_WITH_TIMEOUT(shownId(), id, kWaitMs); }();
        return id;
    }

    int shownId() const
    {
        return center_.isEmptyPageShown() ? -1 : center_.imageShowForm()->currentId();
    }
    template <typename T = QWidget>
    T* overlay(const char* name) const
    {
        return center_.findChild<T*>(name);
    }
    QPushButton* ctrlButton(const char* name) const
    {
        return center_.ctrlForm()->findChild<QPushButton*>(name);
    }

    QString folder_;
    ListForm list_;
    CenterForm center_;
};

// The first picture reaches the screen before the list's delayed selection; that selection
// then changes nothing: a turn made in between stays, and the row is already the current one.
TEST_F(CenterTest, TheFirstPictureIsShownBeforeTheListSelectsItAndKeepsWhatWasDoneMeanwhile)
{
    // Each selection is seen just before the centre form takes it: what was shown then, and
    // (the first time) a turn made in between.
    QObject::disconnect(&list_, &ListForm::sig_currentImage, &center_, &CenterForm::slot_currentImage);
    QList<int> shownAtSelection;
    int turned = 0;
    QObject::connect(&list_, &ListForm::sig_currentImage, &center_, [&](int orderNum) {
        shownAtSelection << shownId();
        if (shownAtSelection.size() == 1 && shownId() != -1) {
            center_.imageShowForm()->slot_rotate(false);
            turned = center_.imageShowForm()->rotation();
        }
        center_.slot_currentImage(orderNum);
    });

    center_.slot_showIamge(picture("first.png"));
    const int id = img::ImgBrowserMgr::instance()->records().rbegin()->first;
    ASSERT_NE(list_.currentItemForm(), nullptr);
    EXPECT_EQ(list_.currentItemForm()->orderNum(), id);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(shownAtSelection.size(), 1, kWaitMs); }();
    ASSERT_EQ(shownAtSelection, QList<int>({id})) << "shown ahead of the selection";
    EXPECT_NE(turned, 0);
    EXPECT_EQ(shownId(), id);
    EXPECT_EQ(center_.imageShowForm()->rotation(), turned);

    // A second picture waits for the selection as ever: when the selection comes, the first
    // is still the one shown.
    center_.slot_showIamge(picture("second.png"));
    const int second = img::ImgBrowserMgr::instance()->records().rbegin()->first;
    [&] { QTRY_COMPARE_WITH_TIMEOUT(shownId(), second, kWaitMs); }();
    EXPECT_EQ(shownId(), second);
    EXPECT_EQ(shownAtSelection, QList<int>({id, id}));
}

TEST_F(CenterTest, StartsOnTheEmptyPageWithEveryOverlayMadeAndHidden)
{
    EXPECT_TRUE(center_.isEmptyPageShown());
    EXPECT_EQ(overlay<QLabel>("label_empty_text")->text(), "点击添加图片或者拖动图片到此处");
    for (const char* name : {"widget_ctrl", "pushButton_scaling", "pushButton_outFullImage",
                             "label_share", "label_wraing"}) {
        ASSERT_NE(overlay(name), nullptr) << name;
        EXPECT_TRUE(overlay(name)->isHidden()) << name;
    }
    // Placing them before any was asked for is safe.
    center_.resize(500, 400);
    center_.showCtrl(true);
    EXPECT_TRUE(overlay("widget_ctrl")->isHidden());
}

// The fit toggle remembers the person's choice between pictures.
TEST_F(CenterTest, OriginalSizeUntilAZoomThenFitted)
{
    const int first = open(picture("first.png"));
    EXPECT_FALSE(center_.ctrlForm()->isFitChecked());
    EXPECT_FALSE(center_.imageShowForm()->currentItem()->fitMode());
    EXPECT_FALSE(overlay("pushButton_scaling")->isHidden());

    QTest::mouseClick(ctrlButton("pushButton_amplification"), Qt::LeftButton);
    EXPECT_TRUE(center_.ctrlForm()->isFitChecked());
    EXPECT_EQ(ctrlButton("pushButton_src_size")->toolTip(), "恢复原图大小");
    EXPECT_EQ(overlay<QPushButton>("pushButton_scaling")->text(), "108%");

    const int second = open(picture("second.png"));
    EXPECT_NE(second, first);
    EXPECT_TRUE(center_.imageShowForm()->currentItem()->fitMode());
}

TEST_F(CenterTest, RemovingTheLastPictureShowsTheEmptyPage)
{
    open(picture("only.png"));
    center_.showCtrl(true);
    EXPECT_FALSE(overlay("widget_ctrl")->isHidden());

    {
        viewer_test::BoxAnswers declined({"取消"});
        center_.slot_delete();
        EXPECT_EQ(declined.titles(), QStringList({"提示"}));
        EXPECT_EQ(declined.texts(), QStringList({"确定从列表中移除该图片吗？（不会删除文件）"}));
        EXPECT_EQ(declined.buttons(), QList<QStringList>({{"移除", "取消"}}));
    }
    EXPECT_FALSE(center_.isEmptyPageShown());
    EXPECT_EQ(img::ImgBrowserMgr::instance()->count(), 1);

    const QString file = img::ImgBrowserMgr::instance()->records().begin()->second->path();
    viewer_test::BoxAnswers accepted({"移除"});
    QTest::mouseClick(ctrlButton("pushButton_delete"), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_TRUE(center_.isEmptyPageShown());
    EXPECT_TRUE(overlay("widget_ctrl")->isHidden());
    EXPECT_TRUE(img::ImgBrowserMgr::instance()->isEmpty());
    EXPECT_TRUE(QFile::exists(file));  // removed from the view, never from the disk

    // Nothing is left to remove: no question. The question is modal, asked and answered
    // before slot_delete returns.
    viewer_test::BoxAnswers none;
    center_.slot_delete();
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CenterTest, ThePercentageHidesAboutThreeSecondsAfterTheLastInteraction)
{
    open(picture("p.png"));
    auto* scaling = overlay<QPushButton>("pushButton_scaling");
    center_.slot_scaling(true, "150%");
    EXPECT_FALSE(scaling->isHidden());
    EXPECT_EQ(scaling->size(), QSize(78, 32));
    EXPECT_EQ(scaling->pos(), QPoint((center_.width() - 78) / 2,
                                     center_.height() - 32 - overlay("widget_ctrl")->height() - 30));
    // Timed from the interaction to the hiding: a stalled event loop only makes this longer.
    QElapsedTimer sinceShown;
    sinceShown.start();
    QTRY_VERIFY_WITH_TIMEOUT(scaling->isHidden(), kWaitMs);
    EXPECT_GE(sinceShown.elapsed(), kShownAtLeastMs);

    // Hovered, it offers the way back to 100% and stays.
    center_.slot_scaling(false, "80%");
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(scaling, &enter);
    EXPECT_EQ(scaling->text(), "返回100%");
    // Only the count-down hides it, and the pointer stopped that.
    EXPECT_FALSE(center_.isScalingCountingDown());
    center_.slot_scaling(false, "90%");
    EXPECT_FALSE(center_.isScalingCountingDown());
    EXPECT_FALSE(scaling->isHidden());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(scaling, &leave);
    EXPECT_EQ(scaling->text(), "90%");
    EXPECT_TRUE(center_.isScalingCountingDown());
    QTRY_VERIFY_WITH_TIMEOUT(scaling->isHidden(), kWaitMs);

    QTest::mouseClick(scaling, Qt::LeftButton);
    EXPECT_EQ(scaling->text(), "100%");
    EXPECT_FALSE(scaling->isHidden());
}

// The view's pointer regions ask for the button that leaves full screen and for the bar.
TEST_F(CenterTest, LeavingFullScreenIsOfferedOnlyInFullScreenAtTheTopRight)
{
    open(picture("p.png"));
    GraphicsView* view = center_.imageShowForm()->view();
    auto* outFull = overlay<QPushButton>("pushButton_outFullImage");
    const QPoint topRight(view->width() - 5, 5);
    const QPoint middle(view->width() / 2, view->height() / 2);
    const QPoint bottom(view->width() / 2, view->height() - 5);

    view->pointerMovedTo(topRight);
    EXPECT_TRUE(outFull->isHidden());

    center_.slot_isFullScreen(true);
    EXPECT_EQ(outFull->geometry(), QRect(center_.width() - 142, 0, 142, 50));
    view->pointerMovedTo(middle);
    EXPECT_TRUE(outFull->isHidden());
    view->pointerMovedTo(topRight);
    EXPECT_FALSE(outFull->isHidden());
    EXPECT_TRUE(overlay("widget_ctrl")->isHidden());

    view->pointerMovedTo(bottom);
    EXPECT_TRUE(outFull->isHidden());
    QWidget* bar = overlay("widget_ctrl");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->y(), center_.height() - 70);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), kWaitMs);

    QSignalSpy full(&center_, &CenterForm::sig_full);
    view->pointerMovedTo(topRight);
    QTest::mouseClick(outFull, Qt::LeftButton);
    EXPECT_EQ(full.size(), 1);
    center_.slot_isFullScreen(false);
    view->pointerMovedTo(topRight);
    EXPECT_TRUE(outFull->isHidden());
}

TEST_F(CenterTest, TheOpenDialogOffersTheFormatsFromTheLastFolder)
{
    const QString first = picture("a.png", QSize(64, 48));
    QSignalSpy added(&center_, &CenterForm::sig_addImage);
    {
        viewer_test::FileDialogCatcher dialog(first);
        QTest::mouseClick(overlay("widget_add"), Qt::LeftButton);
        EXPECT_EQ(dialog.caught(), 1);
        EXPECT_EQ(dialog.caption(), "选择图片");
        EXPECT_EQ(dialog.nameFilters().join(";;").simplified(),
                  "*.PNG *.SVG *.BMP *.JPG *.TIFF *.JFIF *.ICO *.WEBP");
    }
    EXPECT_STREQ(CD->config->get("last_path", ""), first.toUtf8().constData());
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(img::ImgBrowserMgr::instance()->count(), 1);

    // The next dialog opens where the last choice was; a cancelled one changes nothing.
    {
        viewer_test::FileDialogCatcher dialog{QString()};
        center_.slot_addImage();
        EXPECT_EQ(dialog.folder(), folder_);
    }
    EXPECT_STREQ(CD->config->get("last_path", ""), first.toUtf8().constData());
    EXPECT_EQ(added.size(), 1);

    // A chosen file that is no picture is remembered but not added.
    const QString notes = viewer_test::writeFile(folder_ + "/notes.txt", "text");
    {
        viewer_test::FileDialogCatcher dialog(notes);
        center_.slot_addImage();
    }
    EXPECT_STREQ(CD->config->get("last_path", ""), notes.toUtf8().constData());
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(img::ImgBrowserMgr::instance()->count(), 1);
}

// A folder name with a line break would write extra lines into the configuration.
TEST_F(CenterTest, AFolderTheConfigurationCannotHoldIsNotRemembered)
{
    const QString odd = folder_ + "/two\nlines";
    QDir().mkpath(odd);
    const QString inside = viewer_test::writePicture(odd + "/x.png", QSize(20, 20));
    ASSERT_TRUE(CD->config->set("last_path", "/pictures/kept.png"));
    viewer_test::FileDialogCatcher dialog(inside);
    center_.slot_addImage();
    ASSERT_EQ(dialog.caught(), 1);
    EXPECT_STREQ(CD->config->get("last_path", ""), "/pictures/kept.png");
    EXPECT_EQ(img::ImgBrowserMgr::instance()->count(), 1);
}

TEST_F(CenterTest, DropsAddOnlyPictures)
{
    QSignalSpy added(&center_, &CenterForm::sig_addImage);
    const QString photo = picture("drop.png", QSize(30, 30));
    const QString notes = viewer_test::writeFile(folder_ + "/notes.txt", "text");
    const auto drop = [this](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&center_, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&center_, &dropped);
    };
    drop({QUrl::fromLocalFile(notes)});
    EXPECT_TRUE(added.isEmpty());
    drop({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(photo)});
    EXPECT_EQ(added.size(), 1);
    ASSERT_EQ(img::ImgBrowserMgr::instance()->count(), 1);
    EXPECT_EQ(img::ImgBrowserMgr::instance()->records().begin()->second->path(), photo);
}

TEST_F(CenterTest, NoticesShowInTheMiddleAndGo)
{
    center_.slot_endOrBegin("当前列表中只有一张图片");
    auto* notice = overlay<QLabel>("label_wraing");
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), "当前列表中只有一张图片");
    EXPECT_EQ(notice->geometry().center(), center_.rect().center());
    center_.slot_share(true);
    auto* share = overlay<QLabel>("label_share");
    EXPECT_EQ(share->text(), "已复制到粘贴板");
    EXPECT_FALSE(share->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(notice->isHidden() && share->isHidden(), kWaitMs);
}

TEST(ImageCtrlForm, ButtonsReportWhatWasPressed)
{
    ImageCtrlForm bar;
    QList<QString> heard;
    QObject::connect(&bar, &ImageCtrlForm::sig_full, [&] { heard << "full"; });
    QObject::connect(&bar, &ImageCtrlForm::sig_srcSize, [&](bool fit) { heard << QString("fit %1").arg(fit); });
    QObject::connect(&bar, &ImageCtrlForm::sig_zoom, [&](bool in) { heard << QString("zoom %1").arg(in); });
    QObject::connect(&bar, &ImageCtrlForm::sig_rotate, [&](bool left) { heard << QString("rotate %1").arg(left); });
    QObject::connect(&bar, &ImageCtrlForm::sig_delete, [&] { heard << "delete"; });
    QObject::connect(&bar, &ImageCtrlForm::sig_save, [&] { heard << "save"; });
    const std::pair<const char*, const char*> buttons[] = {
        {"pushButton_full", "full"},           {"pushButton_src_size", "fit 1"},
        {"pushButton_amplification", "zoom 1"}, {"pushButton_shrink", "zoom 0"},
        {"pushButton_anticlockwise", "rotate 1"}, {"pushButton_clockwise", "rotate 0"},
        {"pushButton_delete", "delete"},       {"pushButton_save", "save"},
        {"pushButton_src_size", "fit 0"},
    };
    QStringList expected;
    for (const auto& [name, report] : buttons) {
        auto* button = bar.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        expected << report;
    }
    EXPECT_EQ(heard, expected);

    auto* fit = bar.findChild<QPushButton*>("pushButton_src_size");
    EXPECT_EQ(fit->toolTip(), "适应窗口大小显示");
    bar.setFitChecked(true);
    EXPECT_TRUE(fit->isChecked());
    EXPECT_EQ(fit->toolTip(), "恢复原图大小");
    EXPECT_EQ(heard.size(), expected.size());  // setting it reports nothing
    EXPECT_EQ(bar.findChild<QPushButton*>("pushButton_delete")->toolTip(), "移除图片");
}

}  // namespace
