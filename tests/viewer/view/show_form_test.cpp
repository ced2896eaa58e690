// The picture page: showing through the item cache, rotation, previous/next through the
// table and the folder, save and save as with their questions, and the pictures that must
// never be written over a file.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ViewerFixture.h"
#include "model/ImgBrowserMgr.h"
#include "view/GraphicsScene.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"

using view_test::addPicture;
using view_test::BoxAnswers;
using view_test::fileBytes;
using view_test::quarteredPicture;
using view_test::shownForm;

namespace {

const char* const kQuestion = "保存后直接覆盖原文件，是否确认保存";
const char* const kReplace = "当前文件存在,是否替换?";
const char* const kSaved = "保存成功！";
const char* const kFailed = "保存失败！请确认是否拥有该路径权限";
const char* const kNoTemporaryFile = "保存失败！此文件夹不允许新建临时文件，原文件未改动，请使用另存为";
const char* const kOnlyOne = "当前列表中只有一张图片";

class ShowFormTest : public ::testing::Test {
protected:
    // Resetting the image manager both before and after each test keeps records added by one test
    // from being found by ids in the next.
    void SetUp() override { viewer_test::resetManager(); }
    void TearDown() override
    {
        viewer_test::resetManager();
        // This deletes every picture the test wrote. AFailedSaveChangesNothing must give its
        // locked folder back removable permissions first.
        QDir(folder_).removeRecursively();
    }

    // This writes a four-coloured test picture under the test's folder in the given format and
    // returns its path. A failed write stops the whole run through qFatal, so no test goes on with
    // a missing file.
    QString picture(const QString& name, const QSize& size, const char* format = "png")
    {
        const QString path = folder_ + "/" + name;
        if (!quarteredPicture(size.width(), size.height()).save(path, format)) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    // A new folder inside the test's own one.
    QString subfolder(const QString& name)
    {
        // mkpath also creates any missing parents and succeeds if the folder already exists, so
        // asking twice for one name is harmless.
        QDir(folder_).mkpath(name);
        return folder_ + "/" + name;
    }

    // Each test object gets a fresh folder, so file names like "a.png" can repeat across tests
    // without clashing.
    QString folder_ = viewer_test::freshFolder("showform");
};

bool isJpeg(const QByteArray& bytes)
{
    // Only the opening two bytes are compared, so this tells the format the file was written in,
    // not whether the rest of it decodes.
    return bytes.startsWith("\xff\xd8");
}

// The picture as programs that honour its EXIF orientation show it.
QImage upright(const QString& path)
{
    QImageReader reader(path);
    // With auto-transform on, the reader applies the file's stored orientation. A rotated save is
    // then checked the way viewers display it, whether the pixels were turned or only tagged.
    reader.setAutoTransform(true);
    return reader.read();
}

// The colour at the middle of each quarter of `image`: top-left, top-right, bottom-left,
// bottom-right.
QList<QRgb> quarterColours(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    // For a 60 x 40 image these are the pixels (15,10), (45,10), (15,30) and (45,30), one from
    // well inside each coloured quarter.
    return {image.pixel(w / 4, h / 4), image.pixel(3 * w / 4, h / 4), image.pixel(w / 4, 3 * h / 4),
            image.pixel(3 * w / 4, 3 * h / 4)};
}

TEST_F(ShowFormTest, ShowsThroughTheCacheUprightAndAsAsked)
{
    auto form = shownForm(800, 600);
    const int small = addPicture(picture("small.png", QSize(200, 100)));
    const int big = addPicture(picture("big.png", QSize(1600, 600)));

    form->showImage(small, false);
    ImageItem* smallItem = form->currentItem();
    EXPECT_DOUBLE_EQ(smallItem->scale(), 1.0);
    EXPECT_EQ(form->currentId(), small);

    form->showImage(big, true);
    // 1600 x 600 shown fitted in the 800 x 600 form gives min(800/1600, 600/600) = 0.5.
    EXPECT_DOUBLE_EQ(form->currentItem()->scale(), 0.5);
    // The small picture's item stays in the cache but leaves the scene, so only the current item
    // is ever in it.
    EXPECT_EQ(form->scene()->items().size(), 1);
    form->slot_rotate(false);
    EXPECT_EQ(form->rotation(), 90);

    // Back to a shown picture: the same item, not decoded again.
    const qint64 smallPixels = smallItem->pixmap().cacheKey();
    form->showImage(small, false);
    EXPECT_EQ(form->currentItem(), smallItem);
    EXPECT_EQ(smallItem->pixmap().cacheKey(), smallPixels);

    // The picture turned before is upright again and placed as such: it fits the window.
    form->showImage(big, true);
    EXPECT_EQ(form->rotation(), 0);
    EXPECT_DOUBLE_EQ(form->currentItem()->rotation(), 0.0);
    EXPECT_DOUBLE_EQ(form->currentItem()->scale(), 0.5);
    const QRectF shown = form->currentItem()->sceneBoundingRect();
    EXPECT_LE(shown.width(), 800.0);
    EXPECT_LE(shown.height(), 600.0);
}

TEST_F(ShowFormTest, RotatesByQuarterTurnsAndAlwaysFits)
{
    auto form = shownForm(800, 600);
    form->showImage(addPicture(picture("a.png", QSize(400, 200))), false);
    QSignalSpy scaling(form.get(), &ImageShowForm::sig_scaling);

    const struct {
        QList<bool> turns;  // true = left
        int angle;
    } cases[] = {
        {{true}, 270},
        {{true, true}, 180},
        {{false}, 90},
        {{false, false, false, false}, 0},
        {{true, false}, 0},
    };
    for (const auto& c : cases) {
        // Showing the picture again resets its rotation to 0, so each row's turns start from
        // upright and the rows do not add up.
        form->showImage(form->currentId(), false);
        for (bool left : c.turns) {
            form->slot_rotate(left);
        }
        EXPECT_EQ(form->rotation(), c.angle);
        EXPECT_DOUBLE_EQ(form->currentItem()->rotation(), c.angle);
        EXPECT_TRUE(form->currentItem()->fitMode());
    }
    ASSERT_FALSE(scaling.isEmpty());
    EXPECT_EQ(scaling.first(), QVariantList({true, "100%"}));

    // Turned a quarter, the picture fits with its sides swapped.
    form->slot_rotate(false);
    // The 400 x 200 picture turned a quarter is 200 x 400. Scaled by 1.5 it is 600 high, exactly
    // the window's height.
    EXPECT_DOUBLE_EQ(form->currentItem()->scale(), 1.5);  // min(800/200, 600/400)
    EXPECT_NEAR(form->currentItem()->sceneBoundingRect().height(), 600.0, 1e-9);
}

TEST_F(ShowFormTest, AnimationsAreNeitherTurnedSavedNorShared)
{
    auto form = shownForm();
    const QString gif = folder_ + "/moving.gif";
    QFile::copy(QStringLiteral(VIEW_TEST_DATA "/two_frames.gif"), gif);
    form->showImage(addPicture(gif), true);
    ASSERT_TRUE(form->currentItem()->isAnimated());
    QSignalSpy notices(form.get(), &ImageShowForm::sig_endOrBegin);
    QSignalSpy shared(form.get(), &ImageShowForm::sig_share);
    BoxAnswers boxes({QStringLiteral("保存"), QStringLiteral("替换")});

    form->slot_rotate(true);
    EXPECT_EQ(form->rotation(), 0);
    form->slot_save();
    // Even though nothing is written, save with true still reports success, so quitting is not
    // held up by an animation.
    EXPECT_TRUE(form->slot_save(true));
    form->slot_saveAs(folder_ + "/copy.png");
    form->slot_share();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(notices.count(), 4);  // rotate, save, save as, share; quitting says nothing
    EXPECT_EQ(shared.count(), 0);
    EXPECT_FALSE(QFile::exists(folder_ + "/copy.png"));
    // The byte-for-byte comparison with the data file proves neither save touched the GIF.
    EXPECT_EQ(fileBytes(gif), fileBytes(QStringLiteral(VIEW_TEST_DATA "/two_frames.gif")));
}

TEST_F(ShowFormTest, PreviousAndNextThroughTheTableMarkTheWrap)
{
    auto form = shownForm();
    const int first = addPicture(picture("1.png", QSize(20, 20)));
    const int second = addPicture(picture("2.png", QSize(20, 20)));
    const int third = addPicture(picture("3.png", QSize(20, 20)));
    // mark is -1 when previous wraps from the first row to the last, 1 when next wraps from the
    // last to the first, and 0 for a step inside the table.
    const struct {
        int shown;
        bool next;
        int id;
        int mark;
    } cases[] = {
        {first, false, third, -1},
        {first, true, second, 0},
        {second, false, first, 0},
        {second, true, third, 0},
        {third, true, first, 1},
    };
    for (const auto& c : cases) {
        form->showImage(c.shown, true);
        // The spy is created after showImage, so it counts only the walk made by this row.
        QSignalSpy walked(form.get(), &ImageShowForm::sig_proOrNext);
        c.next ? form->slot_rightNext() : form->slot_leftPro();
        ASSERT_EQ(walked.count(), 1);
        EXPECT_EQ(walked.first(), QVariantList({c.id, c.mark})) << c.shown << " " << c.next;
    }
}

TEST_F(ShowFormTest, FolderWalkGoesByNameAndWrapsAround)
{
    auto form = shownForm();
    const QString a = picture("a.jpg", QSize(30, 20), "jpg");
    const QString b = picture("b.PNG", QSize(40, 20));
    const QString c = picture("c.webp", QSize(50, 20), "webp");
    // Its last extension is .txt, so the walk must skip it even though the file holds a valid PNG.
    picture("d.gif.png.txt", QSize(10, 10), "png");  // not a walked type by name
    // e.gif sorts after c.webp, yet the rows expect c's next to be a, so the walk passes over this
    // file.
    QFile::copy(QStringLiteral(VIEW_TEST_DATA "/two_frames.gif"), folder_ + "/e.gif");
    const QString alone = subfolder("alone") + "/only.png";
    // This is the only picture in its subfolder, so walking from it has no neighbour and gives the
    // single "only one" notice.
    viewer_test::writePicture(alone, QSize(10, 10));

    QSignalSpy notices(form.get(), &ImageShowForm::sig_endOrBegin);
    const struct {
        QString from;
        bool next;
        QString to;
    } cases[] = {
        {a, true, b},
        {b, true, c},
        {c, true, a},
        {a, false, c},
        {b, false, a},
        {folder_ + "/b1-gone.png", true, c},  // from where a file that went stood
        {folder_ + "/b1-gone.png", false, b},
        {QString(a).replace('/', '\\'), true, QString()},
        {"a.jpg", true, QString()},
        {alone, true, QString()},
    };
    for (const auto& walk : cases) {
        EXPECT_EQ(form->adjacentImage(walk.from, walk.next), walk.to) << qPrintable(walk.from);
    }
    // Ten walks raise exactly one notice. The empty results for the backslash path and the bare
    // name are therefore silent.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().at(0).toString(), kOnlyOne);

    // A neighbour removed before the folder's change is reported is passed over all the same.
    QFile::remove(b);
    // The walk reads the folder as it is now, so the deleted b.PNG is skipped at once.
    EXPECT_EQ(form->adjacentImage(a, true), c);
    EXPECT_EQ(form->adjacentImage(c, false), a);

    // With one picture open, "next" moves its record and its item to the neighbour.
    const int id = addPicture(c);
    form->showImage(id, true);
    form->slot_rotate(true);
    // The record was c.webp; next wraps to a.jpg. The same id and item then carry a's path, its 30
    // x 20 pixels and an upright rotation.
    form->slot_rightNext();
    const img::ImageRecord* record = img::ImgBrowserMgr::instance()->record(id);
    EXPECT_EQ(record->path(), a);
    EXPECT_EQ(record->name(), "a.jpg");
    EXPECT_EQ(form->currentItem()->pixmap().size(), QSize(30, 20));
    EXPECT_EQ(form->rotation(), 0);
    EXPECT_DOUBLE_EQ(form->currentItem()->rotation(), 0.0);
}

TEST_F(ShowFormTest, SavingATurnedJpegKeepsItAJpegOfTheTurnedSize)
{
    auto form = shownForm();
    const QString path = picture("photo.jpg", QSize(60, 40), "jpg");
    const QByteArray original = fileBytes(path);
    form->showImage(addPicture(path), true);
    form->slot_rotate(false);
    QSignalSpy refreshed(form.get(), &ImageShowForm::sig_saveUpdate);

    {
        // Cancelling the question must leave both the file and the pending 90-degree turn
        // untouched, as checked after the block.
        BoxAnswers boxes({QStringLiteral("取消")});
        form->slot_save();
        EXPECT_EQ(boxes.texts(), QStringList({kQuestion}));
        EXPECT_EQ(boxes.titles(), QStringList({"提示"}));
    }
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_EQ(form->rotation(), 90);

    BoxAnswers boxes({QStringLiteral("保存")});
    form->slot_save();
    // After the question is answered, a second box reports success. The texts list records both in
    // order.
    EXPECT_EQ(boxes.texts(), QStringList({kQuestion, kSaved}));
    EXPECT_TRUE(isJpeg(fileBytes(path)));
    const QImage saved = upright(path);
    EXPECT_EQ(saved.size(), QSize(40, 60));
    // Turned clockwise: the top-left quarter (red) is now top-right.
    const QList<QRgb> colours = quarterColours(saved);
    // colours[1] is the top-right quarter. After a clockwise turn it must hold the red that
    // started top-left.
    EXPECT_GT(qRed(colours[1]), 200);
    EXPECT_LT(qGreen(colours[1]), 60);
    EXPECT_EQ(refreshed.count(), 1);
    // The page now shows the saved picture, upright as saved.
    EXPECT_EQ(form->rotation(), 0);
    // Saving over the shown file reloads it, so the page shows 40 x 60 at rotation 0 instead of 60
    // x 40 turned by 90.
    EXPECT_EQ(form->currentItem()->pixmap().size(), QSize(40, 60));
}

TEST_F(ShowFormTest, SaveAsAsksBeforeReplacingAnotherFile)
{
    auto form = shownForm();
    const QString path = picture("a.png", QSize(60, 40));
    // The file's content is not an image at all. A refusal can then be confirmed byte for byte.
    const QString other = viewer_test::writeFile(folder_ + "/other.png", "keep me");
    form->showImage(addPicture(path), true);
    form->slot_rotate(true);
    QSignalSpy refreshed(form.get(), &ImageShowForm::sig_saveUpdate);

    {
        BoxAnswers boxes({QStringLiteral("取消")});
        form->slot_saveAs(other);
        EXPECT_EQ(boxes.texts(), QStringList({kReplace}));
    }
    EXPECT_EQ(fileBytes(other), "keep me");
    {
        BoxAnswers boxes({QStringLiteral("替换")});
        form->slot_saveAs(other);
        EXPECT_EQ(boxes.texts(), QStringList({kReplace, kSaved}));
    }
    EXPECT_EQ(upright(other).size(), QSize(40, 60));
    // Writing to a different file never refreshes the list, and the source file keeps its 60 x 40
    // size.
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_EQ(upright(path).size(), QSize(60, 40));

    // A new file, and the picture's own path however spelt, are written without a question;
    // only the own path refreshes the list.
    const struct {
        QString target;
        int refreshes;
        QSize size;  // each save over the own file turns what is shown next
    } quiet[] = {{folder_ + "/new.jpg", 0, {40, 60}},
                 {QDir(folder_).filePath("./a.png"), 1, {40, 60}},
                 {path, 2, {60, 40}}};
    for (const auto& c : quiet) {
        form->slot_rotate(true);
        BoxAnswers boxes;
        form->slot_saveAs(c.target);
        EXPECT_EQ(boxes.texts(), QStringList({kSaved})) << qPrintable(c.target);
        EXPECT_EQ(refreshed.count(), c.refreshes) << qPrintable(c.target);
        EXPECT_EQ(upright(c.target).size(), c.size) << qPrintable(c.target);
    }
}

TEST_F(ShowFormTest, AFailedSaveChangesNothing)
{
    auto form = shownForm();
    const QString writableFolder = subfolder("writable");
    const QString lockedFolder = subfolder("locked");
    const QString readOnlyFile = writableFolder + "/read-only.png";
    quarteredPicture(60, 40).save(readOnlyFile);
    const QString writableInLocked = lockedFolder + "/writable.png";
    quarteredPicture(60, 40).save(writableInLocked);
    // Setting only read flags removes every write permission from the file while its folder stays
    // writable.
    QFile::setPermissions(readOnlyFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(writableInLocked, QFileDevice::Permissions(0x6666));
    // Anyone may create files in the writable folder, so only the file's own mode forbids.
    QFile::setPermissions(writableFolder, QFileDevice::Permissions(0x7777));
    QFile::setPermissions(lockedFolder, QFileDevice::Permissions(0x5555));

    const struct {
        const char* name;
        QString shown;
        QString target;  // empty: save over the shown file
        bool written;
        const char* message;
    } cases[] = {
        {"over a read-only file", readOnlyFile, QString(), false, kFailed},
        {"a new file in a read-only folder", readOnlyFile, lockedFolder + "/new.png", false, kFailed},
        // The replacement is written beside the file first, which the folder refuses.
        {"over a writable file in a read-only folder", writableInLocked, QString(), false, kNoTemporaryFile},
    };
    for (const auto& c : cases) {
        form->showImage(addPicture(c.shown), true);
        form->slot_rotate(false);
        const QByteArray before = fileBytes(c.shown);
        BoxAnswers boxes;
        bool saved = false;
        {
            // The save runs inside this object's scope, so whatever it changes ends with the block
            // before the checks below run.
            view_test::Unprivileged asUser;
            if (c.target.isEmpty()) {
                saved = form->slot_save(true);
            } else {
                form->slot_saveAs(c.target);
            }
        }
        EXPECT_EQ(boxes.texts(), QStringList({c.written ? kSaved : c.message})) << c.name;
        if (c.target.isEmpty()) {
            EXPECT_EQ(saved, c.written) << c.name;
        }
        if (c.written) {
            EXPECT_EQ(upright(c.shown).size(), QSize(40, 60)) << c.name;
            continue;
        }
        EXPECT_EQ(fileBytes(c.shown), before) << c.name;
        // For saves over the shown file the target is empty, so there is nothing to check and the
        // expectation is trivially false.
        EXPECT_FALSE(c.target.isEmpty() ? false : QFileInfo::exists(c.target)) << c.name;
        // The folder listings prove no temporary or partial file was left behind beside either
        // picture.
        EXPECT_EQ(QDir(lockedFolder).entryList(QDir::Files), QStringList({"writable.png"}))
            << c.name;
        EXPECT_EQ(QDir(writableFolder).entryList(QDir::Files), QStringList({"read-only.png"}))
            << c.name;
        // A refused save keeps the pending turn, so the user can still try save as.
        EXPECT_EQ(form->rotation(), 90) << c.name;
    }
    // This gives the locked folder back permissions its entries can be removed under. Without it,
    // TearDown's removeRecursively could not empty it.
    QFile::setPermissions(lockedFolder, QFileDevice::Permissions(0x7755));
}

TEST_F(ShowFormTest, QuittingSavesOnlyWhatChanged)
{
    auto form = shownForm();
    const QString path = picture("a.jpg", QSize(60, 40), "jpg");
    const QByteArray original = fileBytes(path);
    form->showImage(addPicture(path), true);
    BoxAnswers boxes;
    // With no change pending, quitting reports success and writes nothing: the bytes compared next
    // are the original ones.
    EXPECT_TRUE(form->slot_save(true));
    EXPECT_EQ(fileBytes(path), original);

    form->slot_rotate(true);
    EXPECT_TRUE(form->slot_save(true));
    // When saving on quit, the overwrite question is skipped and only the success box appears.
    EXPECT_EQ(boxes.texts(), QStringList({kSaved}));  // no question when quitting
    EXPECT_EQ(upright(path).size(), QSize(40, 60));
}

TEST_F(ShowFormTest, UnreadablePicturesAreNeverWrittenOrShared)
{
    auto form = shownForm();
    const QString broken = viewer_test::writeFile(folder_ + "/broken.jpg", "not a picture at all");
    const QString target = folder_ + "/copy.png";
    QApplication::clipboard()->setText("before");
    const struct {
        const char* name;
        QString path;
        ImageItem::Content content;
    } cases[] = {
        {"undecodable", broken, ImageItem::Content::ErrorPicture},
        {"missing when added", folder_ + "/gone.png", ImageItem::Content::Placeholder},
    };
    for (const auto& c : cases) {
        QSignalSpy bad(form.get(), &ImageShowForm::sig_badImage);
        form->showImage(addPicture(c.path), true);
        ASSERT_EQ(form->currentItem()->content(), c.content) << c.name;
        EXPECT_EQ(bad.count(), 1) << c.name;
        form->slot_rotate(false);
        // The spy starts after the turn, so its four notices come only from the saves and the
        // share.
        QSignalSpy notices(form.get(), &ImageShowForm::sig_endOrBegin);
        BoxAnswers boxes({QStringLiteral("保存"), QStringLiteral("替换")});
        form->slot_save();
        EXPECT_TRUE(form->slot_save(true)) << c.name;
        form->slot_saveAs(target);
        // Even asking to save over the broken file itself must leave its text intact.
        form->slot_saveAs(broken);
        form->slot_share();
        EXPECT_TRUE(boxes.texts().isEmpty()) << c.name;
        EXPECT_EQ(notices.count(), 4) << c.name;
        EXPECT_EQ(fileBytes(broken), "not a picture at all") << c.name;
        EXPECT_FALSE(QFileInfo::exists(target)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(folder_ + "/gone.png")) << c.name;
        // The clipboard still holds the text set before the loop, so share copied nothing.
        EXPECT_EQ(QApplication::clipboard()->text(), "before") << c.name;
    }
}

TEST_F(ShowFormTest, ShareCopiesTheTurnedPictureAtFullSize)
{
    auto form = shownForm();
    form->showImage(addPicture(picture("a.png", QSize(600, 400))), true);
    form->slot_rotate(true);
    QSignalSpy shared(form.get(), &ImageShowForm::sig_share);
    form->slot_share();
    EXPECT_EQ(shared.count(), 1);
    EXPECT_EQ(shared.first().at(0).toBool(), true);
    const QImage copied = QApplication::clipboard()->image();
    // The copy is the 600 x 400 source turned to 400 x 600 at full resolution, whatever scale the
    // view shows.
    EXPECT_EQ(copied.size(), QSize(400, 600));
    // Turned anticlockwise: the top-right quarter (green) is now top-left.
    EXPECT_GT(qGreen(quarterColours(copied)[0]), 200);
}

TEST_F(ShowFormTest, RemovingLeavesTheFileAndForgetsTheItem)
{
    auto form = shownForm();
    const QString path = picture("a.png", QSize(60, 40));
    const QByteArray original = fileBytes(path);
    const int id = addPicture(path);
    form->showImage(id, true);
    // Removing drops the item from the scene and the cache but leaves the file on disk byte for
    // byte.
    form->slot_delete();
    EXPECT_EQ(form->currentItem(), nullptr);
    EXPECT_TRUE(form->scene()->items().isEmpty());
    EXPECT_EQ(form->itemCache().find(id), nullptr);
    EXPECT_EQ(fileBytes(path), original);

    // Without a picture every operation is quiet.
    QSignalSpy notices(form.get(), &ImageShowForm::sig_endOrBegin);
    QSignalSpy walked(form.get(), &ImageShowForm::sig_proOrNext);
    BoxAnswers boxes;
    form->slot_rotate(true);
    form->slot_zoom(true);
    form->slot_save();
    EXPECT_TRUE(form->slot_save(true));
    form->slot_saveAs(folder_ + "/x.png");
    form->slot_share();
    form->slot_rightNext();
    form->slot_delete();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(notices.count() + walked.count(), 0);
    // The zoom request with nothing shown leaves the view's scale factor at 1.0.
    EXPECT_DOUBLE_EQ(form->view()->scaleFactor(), 1.0);
}

TEST_F(ShowFormTest, OpenLocationAsksTheFileManagerForTheShownFile)
{
    // A stand-in file manager client on PATH records what it is asked.
    const QString record = folder_ + "/asked.txt";
    const QString fake = viewer_test::writeFile(
        subfolder("bin") + "/dbus-send",
        QString("#!/bin/sh\necho \"$@\" > '%1.part' && mv '%1.part' '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(fake, QFileDevice::Permissions(0x7755));
    const QByteArray oldPath = qgetenv("PATH");
    // The test's bin folder is put first on PATH, so the form's launch finds this script before
    // any real dbus-send.
    qputenv("PATH", (folder_ + "/bin:").toUtf8() + oldPath);

    auto form = shownForm();
    const QString first = picture("first.png", QSize(20, 20));
    const QString shown = picture("shown picture.png", QSize(20, 20));
    addPicture(first);
    form->showImage(addPicture(shown), true);
    form->slot_openUrl();
    qputenv("PATH", oldPath);

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 15000);
    const QString asked = QString::fromUtf8(view_test::fileBytes(record));
    // The space in "shown picture.png" checks that the file is passed as an encoded file URL, not
    // as a raw path.
    EXPECT_TRUE(asked.contains(QUrl::fromLocalFile(shown).toEncoded())) << qPrintable(asked);
    // first.png was added but not shown. Its absence proves the request names only the current
    // picture.
    EXPECT_FALSE(asked.contains("first.png")) << qPrintable(asked);
}

TEST_F(ShowFormTest, TheCacheKeepsDecodedPicturesWithinItsBudget)
{
    auto form = shownForm();
    // 100 x 100 at 32 bits is 40,000 bytes: room for two pictures.
    form->itemCache().setBudget(100000);
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        // Three 40,000-byte pictures total 120,000, more than the 100,000 budget. Showing the
        // third pushes out the first, leaving 80,000 held.
        ids << addPicture(picture(QString("%1.png").arg(i), QSize(100, 100)));
        form->showImage(ids.last(), true);
    }
    ImageItem* first = form->itemCache().find(ids[0]);
    EXPECT_FALSE(first->holdsPicture());
    EXPECT_TRUE(form->itemCache().find(ids[1])->holdsPicture());
    EXPECT_LE(form->itemCache().heldBytes(), 100000);

    // Shown again, the first is decoded again and the least recently shown gives way.
    form->showImage(ids[0], true);
    EXPECT_EQ(form->currentItem(), first);
    EXPECT_EQ(first->pixmap().size(), QSize(100, 100));
    EXPECT_EQ(form->currentItem()->sceneBoundingRect().size(), QSizeF(600, 600));
    EXPECT_FALSE(form->itemCache().find(ids[1])->holdsPicture());
    EXPECT_TRUE(form->itemCache().find(ids[2])->holdsPicture());
}

TEST_F(ShowFormTest, PhonePortraitsStandUprightAndSaveAsShown)
{
    // Stored landscape, red on the left; the EXIF orientation 6 stands it up with red on top.
    QImage stored(60, 40, QImage::Format_RGB32);
    stored.fill(QColor(0, 0, 255));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 30; ++x) {
            // The left half, 30 columns of the 60, is painted red over the blue fill.
            stored.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    const QString path = folder_ + "/portrait.jpg";
    ASSERT_TRUE(stored.save(path, "jpg", 95));
    // The orientation is written as the raw tag value 6, and the pixels stay as stored. A return
    // code other than 0 means exiftool is missing or failed.
    const int tagged = QProcess::execute("exiftool", {"-q", "-overwrite_original", "-Orientation#=6", path});
    ASSERT_EQ(tagged, 0) << "exiftool is needed (scripts/install-deps)";

    auto form = shownForm();
    form->showImage(addPicture(path), true);
    const QImage shown = form->currentItem()->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(40, 60));
    // The shown item is already stood up: 40 x 60, with red near the top row and blue near the
    // bottom.
    EXPECT_GT(qRed(shown.pixel(20, 5)), 200);
    EXPECT_GT(qBlue(shown.pixel(20, 55)), 200);

    form->slot_rotate(false);
    BoxAnswers boxes({QStringLiteral("保存")});
    form->slot_save();
    const QImage saved = upright(path);
    // The saved file, read upright, is the portrait turned clockwise: 60 x 40 again, now with red
    // on the right.
    EXPECT_EQ(saved.size(), QSize(60, 40));
    // Upright, then turned clockwise: red on the right.
    EXPECT_GT(qRed(saved.pixel(55, 20)), 200);
    EXPECT_GT(qBlue(saved.pixel(5, 20)), 200);
}

}  // namespace
