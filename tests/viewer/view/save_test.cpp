// A saved photo stays the photo it was: its own format and metadata, turned as shown; a save
// that cannot be completed leaves the file's bytes as they were and says why; pictures decoded
// earlier never stand in for a file that changed since.
#include <csignal>

#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ViewerFixture.h"
#include "model/ImgBrowserMgr.h"
#include "picture/PictureShelf.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"

using view_test::addPicture;
using view_test::BoxAnswers;
using view_test::fileBytes;
using view_test::quarteredPicture;
using view_test::shownForm;

namespace {

const char* const kSaved = "保存成功！";
const char* const kNoSpace = "保存失败！磁盘空间不足，原文件未改动";
const char* const kNameTooLong = "保存失败！文件名过长";
const char* const kNewerFile = "文件已被其他程序修改，是否用当前显示的图片替换较新的文件?";
const char* const kFileGone = "原文件已被删除或移走，是否用当前显示的图片重新保存?";
const char* const kCannotShare = "图片无法读取，不能分享";

// Large enough to be decoded ahead in the background.
const QSize kLarge(1800, 1200);

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(program) << " " << qPrintable(arguments.join(' ')) << ": "
                      << process.readAllStandardError().constData();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What exiftool reads from the file, by plain tag name, numbers as numbers.
QJsonObject metadataOf(const QString& path)
{
    const QJsonArray all = QJsonDocument::fromJson(run("exiftool", {"-j", "-n", path}).toUtf8()).array();
    return all.isEmpty() ? QJsonObject() : all.first().toObject();
}

QImage decoded(const QString& path, bool autoTransform)
{
    QImageReader reader(path);
    reader.setAutoTransform(autoTransform);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

QImage turnedRight(const QImage& picture)
{
    return picture.transformed(QTransform().rotate(90));
}

// A photo-like picture: four coloured quarters under a soft gradient, so JPEG has work to do.
QImage photo(const QSize& size)
{
    QImage picture = quarteredPicture(size.width(), size.height()).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int shade = (x * 3 + y * 5) % 64;
            line[x] = qRgb(qMin(255, qRed(line[x]) + shade), qGreen(line[x]) ^ shade, qBlue(line[x]));
        }
    }
    return picture;
}

const QStringList kCameraTags{"-Make=Pictavo Camera", "-Model=PX-1", "-DateTimeOriginal=2024:06:01 10:20:30",
                              "-Artist=A. Person", "-Copyright=Kept by the person",
                              "-GPSLatitude=48.8583", "-GPSLatitudeRef=N", "-GPSLongitude=2.2945",
                              "-GPSLongitudeRef=E"};

struct FormatCase {
    const char* name;
    const char* file;
    const char* qtFormat;
    QSize size;
    QStringList extraTags;       // written with exiftool besides the camera's and the profile
    bool profile;                // an Adobe RGB colour profile goes in
    QStringList checkedTags;     // must read the same after the save
    const char* magic;           // the file's first bytes after the save
    int orientationAfter;        // 0: no orientation tag is expected
    const char* jpegtranRotate;  // the independent turn of the stored pixels, for JPEG
    double smallest;             // size after / size before
    double largest;
};

const QStringList kCameraChecked{"Make", "Model", "DateTimeOriginal", "Artist", "Copyright",
                                 "GPSLatitude", "GPSLongitude"};

const FormatCase kFormats[] = {
    {"jpeg of whole blocks", "photo.jpg", "jpg", {320, 240}, kCameraTags + QStringList{"-XMP-dc:Subject=harbour", "-Comment=first light"}, true,
     kCameraChecked + QStringList{"ProfileDescription", "Subject", "Comment"}, "\xff\xd8", 1, "90", 0.9, 1.03},
    {"jpeg of an odd size", "odd.jpg", "jpg", {321, 241}, kCameraTags, true,
     kCameraChecked + QStringList{"ProfileDescription"}, "\xff\xd8", 6, nullptr, 0.98, 1.02},
    {"progressive jpeg", "progressive.jpg", "jpg", {320, 240}, kCameraTags, false,
     kCameraChecked + QStringList{"EncodingProcess"}, "\xff\xd8", 1, "90", 0.9, 1.03},
    {"jpeg of an odd size without EXIF", "bare.jpg", "jpg", {321, 241}, {}, false, {}, "\xff\xd8", 6, nullptr, 0.98, 1.05},
    {"jpeg shown turned by its tag", "portrait.jpg", "jpg", {320, 240}, kCameraTags + QStringList{"-Orientation=6"}, true,
     kCameraChecked + QStringList{"ProfileDescription"}, "\xff\xd8", 1, "180", 0.9, 1.03},
    {"png", "drawing.png", "png", {320, 240}, {"-PNG:Title=a drawing", "-PNG:Author=A. Person"}, true,
     {"Title", "Author", "ProfileDescription"}, "\x89PNG", 0, nullptr, 0.5, 2.0},
    {"webp", "picture.webp", "webp", {320, 240}, kCameraTags + QStringList{"-XMP-dc:Subject=harbour"}, true,
     kCameraChecked + QStringList{"ProfileDescription", "Subject"}, "RIFF", 0, nullptr, 0.5, 2.0},
    {"tiff", "scan.tif", "tiff", {320, 240}, kCameraTags, true, kCameraChecked + QStringList{"ProfileDescription"},
     "II*", 6, nullptr, 0.98, 1.1},
    {"bmp", "plain.bmp", "bmp", {320, 240}, {}, false, {}, "BM", 0, nullptr, 0.9, 1.1},
};

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override { viewer_test::resetManager(); }
    void TearDown() override
    {
        viewer_test::resetManager();
        QDir(folder_).removeRecursively();
    }

    QString saved(const QImage& picture, const QString& name, const char* format = nullptr, int quality = -1)
    {
        const QString path = folder_ + "/" + name;
        if (!picture.save(path, format, quality)) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    // `name` written with the case's metadata.
    QString sample(const FormatCase& c)
    {
        const QByteArray format(c.qtFormat);
        const int quality = format == "webp" ? 100 : format == "jpg" ? 90 : -1;
        const QString path = folder_ + "/" + c.file;
        QImageWriter writer(path, c.qtFormat);
        writer.setQuality(quality);
        writer.setProgressiveScanWrite(QByteArray(c.file).startsWith("progressive"));
        if (!writer.write(photo(c.size))) {
            qFatal("cannot write %s", qPrintable(path));
        }
        QStringList arguments{"-overwrite_original", "-n"};
        arguments += c.extraTags;
        if (c.profile) {
            const QString icc = viewer_test::writeFile(folder_ + "/adobe.icc",
                                                       QColorSpace(QColorSpace::AdobeRgb).iccProfile());
            arguments << "-ICC_Profile<=" + icc;
        }
        if (arguments.size() > 2) {
            run("exiftool", arguments << path);
        }
        return path;
    }

    // The item shown by `form` holds its whole picture.
    static bool whole(ImageShowForm& form) { return form.currentItem() && !form.currentItem()->isLoading(); }

    QString folder_ = viewer_test::freshFolder("save");
};

TEST_F(SaveTest, ATurnedPictureKeepsItsFormatMetadataAndLook)
{
    auto form = shownForm();
    for (const FormatCase& c : kFormats) {
        const QString path = sample(c);
        const QByteArray before = fileBytes(path);
        const QJsonObject tagsBefore = metadataOf(path);
        for (const QString& tag : c.checkedTags) {
            ASSERT_TRUE(tagsBefore.contains(tag)) << c.name << ": the sample lacks " << qPrintable(tag);
        }
        const QString reference = folder_ + "/reference.jpg";
        if (c.jpegtranRotate) {
            run("sh", {"-c", QString("jpegtran -perfect -copy all -rotate %1 '%2' > '%3'")
                                 .arg(c.jpegtranRotate, path, reference)});
        }
        const QImage expected = c.jpegtranRotate ? decoded(reference, false) : turnedRight(decoded(path, true));

        form->showImage(addPicture(path), true);
        form->slot_rotate(false);
        BoxAnswers boxes;
        EXPECT_TRUE(form->slot_save(true)) << c.name;
        EXPECT_EQ(boxes.texts(), QStringList({kSaved})) << c.name;

        const QByteArray after = fileBytes(path);
        EXPECT_TRUE(after.startsWith(c.magic)) << c.name;
        const double ratio = double(after.size()) / before.size();
        EXPECT_GE(ratio, c.smallest) << c.name;
        EXPECT_LE(ratio, c.largest) << c.name;
        const QJsonObject tagsAfter = metadataOf(path);
        for (const QString& tag : c.checkedTags) {
            EXPECT_EQ(tagsAfter.value(tag), tagsBefore.value(tag)) << c.name << ": " << qPrintable(tag);
        }
        if (c.orientationAfter) {
            EXPECT_EQ(tagsAfter.value("Orientation").toInt(1), c.orientationAfter) << c.name;
        }
        // Pixel for pixel the independent turn: no format here loses anything by turning.
        const QImage turned = decoded(path, !c.jpegtranRotate);
        EXPECT_EQ(turned.size(), expected.size()) << c.name;
        EXPECT_TRUE(turned == expected) << c.name;
        // The page shows the file as now saved, upright.
        EXPECT_EQ(form->currentItem()->pictureSize(), decoded(path, true).size()) << c.name;
        QFile::remove(reference);
    }
}

// The largest difference of any channel of any pixel; the sizes must match.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

TEST_F(SaveTest, EveryOrientationOfAJpegIsTurnedAsShown)
{
    auto form = shownForm();
    BoxAnswers boxes;
    // Where the blocks allow, the pixels are turned (decoded again, the rounding may differ a
    // step); elsewhere the turn goes into the tag. Either way it shows what was shown, turned.
    for (const QSize size : {QSize(64, 32), QSize(63, 31)}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const QString path = saved(photo(size), QString("o%1-%2.jpg").arg(orientation).arg(size.width()), "jpg", 90);
            run("exiftool", {"-q", "-overwrite_original", "-n", QString("-Orientation=%1").arg(orientation), path});
            const QImage expected = turnedRight(decoded(path, true));
            form->showImage(addPicture(path), true);
            form->slot_rotate(false);
            ASSERT_TRUE(form->slot_save(true));
            const QImage turned = decoded(path, true);
            ASSERT_EQ(turned.size(), expected.size()) << orientation;
            EXPECT_LE(largestDifference(turned, expected), 4)
                << "orientation " << orientation << " at " << size.width() << " x " << size.height();
        }
    }
}

TEST_F(SaveTest, AFailedSaveLeavesTheFileAndNamesTheCause)
{
    auto form = shownForm();
    const QString longName = QString(251, 'n') + ".png";  // 255 bytes, the most a name may hold
    const QString longPath = saved(quarteredPicture(60, 40), longName);
    const QString small = saved(photo(QSize(200, 100)), "small.png");
    std::signal(SIGXFSZ, SIG_IGN);  // a file over the size limit is an error, not the end

    // A file whose name takes all 255 bytes is saved all the same: the file written first
    // has a short name of its own.
    form->showImage(addPicture(longPath), true);
    form->slot_rotate(false);
    {
        BoxAnswers boxes;
        EXPECT_TRUE(form->slot_save(true));
        EXPECT_EQ(boxes.texts(), QStringList({kSaved}));
        EXPECT_EQ(decoded(longPath, true).size(), QSize(40, 60));
    }

    const struct {
        const char* name;
        QString target;  // empty: over the shown file
        rlim_t fileSizeLimit;
        const char* message;
    } cases[] = {
        {"no room for the new file", QString(), 1024, kNoSpace},
        {"a name longer than a folder allows", folder_ + "/" + QString(256, 'm') + ".png", RLIM_INFINITY, kNameTooLong},
    };
    for (const auto& c : cases) {
        form->showImage(addPicture(small), true);
        form->slot_rotate(false);
        const QByteArray before = fileBytes(small);
        const QStringList entries = QDir(folder_).entryList(QDir::Files | QDir::Hidden);
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        limited.rlim_cur = c.fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limited);
        BoxAnswers boxes;
        if (c.target.isEmpty()) {
            EXPECT_FALSE(form->slot_save(true)) << c.name;
        } else {
            form->slot_saveAs(c.target);
        }
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(boxes.texts(), QStringList({c.message})) << c.name;
        EXPECT_EQ(fileBytes(small), before) << c.name;
        EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden), entries) << c.name;
        EXPECT_EQ(form->rotation(), 90) << c.name;
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

TEST_F(SaveTest, PicturesOfAFileChangedSinceAreNeverShownOrSaved)
{
    auto form = shownForm();
    viewer::PictureShelf* shelf = viewer::PictureShelf::instance();
    const QImage first = photo(kLarge);
    const QImage third = quarteredPicture(1700, 1300);
    const QString a = saved(first, "a.png");
    const QString b = saved(first.mirrored(true, false), "b.png");
    QSignalSpy arrivals(shelf, &viewer::PictureShelf::arrived);
    const auto arrived = [&arrivals](const QString& path) {
        return std::any_of(arrivals.begin(), arrivals.end(),
                           [&](const QList<QVariant>& arrival) { return arrival.at(0).toString() == path; });
    };

    // Decoded ahead, then replaced by a save as of the turned a: Right shows the new b.
    form->showImage(addPicture(a), true);
    QTRY_VERIFY_WITH_TIMEOUT(arrived(b), 20000);
    form->slot_rotate(false);
    {
        BoxAnswers boxes({QStringLiteral("替换"), QString()});
        form->slot_saveAs(b);
    }
    form->slot_rightNext();
    QTRY_VERIFY_WITH_TIMEOUT(whole(*form), 20000);
    EXPECT_EQ(form->currentItem()->sourcePath(), b);
    EXPECT_EQ(form->currentItem()->pictureSize(), kLarge.transposed());

    // Edited by another program after it was decoded ahead.
    form->slot_leftPro();
    QTRY_VERIFY_WITH_TIMEOUT(whole(*form) && shelf->heldBytes() > 0, 20000);
    ASSERT_TRUE(third.save(b));
    form->slot_rightNext();
    QTRY_VERIFY_WITH_TIMEOUT(whole(*form), 20000);
    EXPECT_EQ(form->currentItem()->pictureSize(), third.size());

    // Half copied when it was decoded ahead, complete before it is walked to.
    const QByteArray complete = fileBytes(b);
    viewer_test::writeFile(b, complete.left(complete.size() / 2));
    arrivals.clear();
    form->slot_leftPro();
    QTRY_VERIFY_WITH_TIMEOUT(arrived(b), 20000);
    viewer_test::writeFile(b, complete);
    form->slot_rightNext();
    QTRY_VERIFY_WITH_TIMEOUT(whole(*form), 20000);
    EXPECT_EQ(form->currentItem()->content(), ImageItem::Content::Picture);
    EXPECT_EQ(form->currentItem()->pictureSize(), third.size());
}

TEST_F(SaveTest, AnItemKeptForAPictureOfTheListFollowsItsFile)
{
    auto form = shownForm();
    const int a = addPicture(saved(quarteredPicture(60, 40), "a.png"));
    const QString bPath = saved(quarteredPicture(50, 40), "b.png");
    const int b = addPicture(bPath);
    form->showImage(b, true);
    form->showImage(a, true);
    ASSERT_TRUE(quarteredPicture(30, 40).save(bPath));
    form->showImage(b, true);
    EXPECT_EQ(form->currentItem()->pictureSize(), QSize(30, 40));
}

TEST_F(SaveTest, TheShownFileChangedByAnotherProgram)
{
    auto form = shownForm();
    const QString path = saved(photo(QSize(300, 200)), "shown.png");
    form->showImage(addPicture(path), true);

    // Unturned, the page follows the file.
    ASSERT_TRUE(photo(QSize(240, 200)).save(path));
    QTRY_COMPARE_WITH_TIMEOUT(form->currentItem()->pictureSize(), QSize(240, 200), 10000);

    // Turned, it asks before its older pixels go over the newer file.
    form->slot_rotate(false);
    const QImage shown = turnedRight(decoded(path, true));
    const QImage newer = quarteredPicture(100, 50);
    ASSERT_TRUE(newer.save(path));
    const QByteArray newerBytes = fileBytes(path);
    {
        BoxAnswers boxes({QStringLiteral("取消")});
        EXPECT_FALSE(form->slot_save(true));
        EXPECT_EQ(boxes.texts(), QStringList({kNewerFile}));
    }
    EXPECT_EQ(fileBytes(path), newerBytes);
    {
        BoxAnswers boxes({QString()});  // closed without an answer
        EXPECT_FALSE(form->slot_save(true));
    }
    EXPECT_EQ(fileBytes(path), newerBytes);
    {
        BoxAnswers boxes({QStringLiteral("替换"), QString()});
        EXPECT_TRUE(form->slot_save(true));
        EXPECT_EQ(boxes.texts(), QStringList({kNewerFile, kSaved}));
    }
    EXPECT_TRUE(decoded(path, true) == shown);

    // Gone, it is written again only when the person says so.
    ASSERT_TRUE(QFile::remove(path));
    form->slot_rotate(false);
    {
        BoxAnswers boxes({QStringLiteral("保存"), QString()});
        EXPECT_TRUE(form->slot_save(true));
        EXPECT_EQ(boxes.texts(), QStringList({kFileGone, kSaved}));
    }
    EXPECT_EQ(decoded(path, true).size(), shown.size().transposed());
}

TEST_F(SaveTest, ShareWithoutAPictureLeavesTheClipboard)
{
    auto form = shownForm();
    // A header that reads, pixels that do not: found out only when the whole picture is decoded.
    QByteArray broken = fileBytes(saved(photo(kLarge), "broken.png"));
    broken.replace(broken.size() / 2, 4096, QByteArray(4096, '\x55'));
    const QString path = viewer_test::writeFile(folder_ + "/broken.png", broken);
    QApplication::clipboard()->setText("what the person copied");
    QSignalSpy shared(form.get(), &ImageShowForm::sig_share);
    QSignalSpy notices(form.get(), &ImageShowForm::sig_endOrBegin);

    form->showImage(addPicture(path), true);
    form->slot_share();
    EXPECT_EQ(shared.count(), 0);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), kCannotShare);
    EXPECT_EQ(QApplication::clipboard()->text(), "what the person copied");
}

TEST_F(SaveTest, WalkingGoesOnFromAShownFileThatWasDeleted)
{
    auto form = shownForm();
    const QString a = saved(quarteredPicture(30, 20), "a.png");
    const QString b = saved(quarteredPicture(40, 20), "b.png");
    const QString c = saved(quarteredPicture(50, 20), "c.png");
    form->showImage(addPicture(b), true);
    ASSERT_TRUE(QFile::remove(b));
    form->slot_rightNext();
    EXPECT_EQ(form->currentItem()->sourcePath(), c);
    ASSERT_TRUE(QFile::remove(c));
    form->slot_leftPro();
    EXPECT_EQ(form->currentItem()->sourcePath(), a);
}

}  // namespace
