// The added picture formats (AVIF, HEIF, JPEG XL, PSD, camera RAW): they open and are walked
// in their folder, are never saved over, and save as writes a new file. PostScript, whose
// plug-in starts an outside program, is never decoded from a dropped or walked file.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ViewerFixture.h"
#include "model/ImgBrowserMgr.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"
#include "view/ImageWidget.h"

using view_test::addPicture;
using view_test::BoxAnswers;
using view_test::fileBytes;
using view_test::shownForm;

namespace {

const char* const kCannotSaveOver = "此格式不能覆盖保存，请使用另存为";
const char* const kSaved = "保存成功！";
const QSize kSize(64, 48);
const QColor kColour(200, 60, 30);

class FormatsTest : public ::testing::Test {
protected:
    void SetUp() override { viewer_test::resetManager(); }
    void TearDown() override
    {
        viewer_test::resetManager();
        QDir(folder_).removeRecursively();
    }

    QString folder_ = viewer_test::freshFolder("formats");
};

bool run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// A kSize picture of kColour in a format written through its Qt plug-in.
bool writeThroughQt(const QString& path, const char* format)
{
    QImage picture(kSize, QImage::Format_RGB32);
    picture.fill(kColour);
    QImageWriter writer(path, format);
    return writer.write(picture);
}

QString colourArgument()
{
    return QString("xc:rgb(%1,%2,%3)").arg(kColour.red()).arg(kColour.green()).arg(kColour.blue());
}

QString sizeArgument()
{
    return QString("%1x%2").arg(kSize.width()).arg(kSize.height());
}

// The plug-ins read layered documents but write none; ImageMagick does.
bool writePsd(const QString& path)
{
    return run("convert", {"-size", sizeArgument(), colourArgument(), path});
}

// A digital negative: a linear 16-bit RGB TIFF with the tags that make it one. The raw
// decoder wants at least 22 pixels a side.
bool writeDng(const QString& path)
{
    return run("convert", {"-size", sizeArgument(), colourArgument(), "-depth", "16", "-compress",
                           "none", "tiff:" + path})
           && run("exiftool", {"-q", "-overwrite_original", "-DNGVersion=1.4.0.0",
                               "-PhotometricInterpretation#=34892", "-UniqueCameraModel=Test",
                               "-Make=Test", "-Model=Test", path});
}

struct Sample {
    const char* name;
    bool exactColour;  // false: the decoder develops it (camera RAW), only its size is known
};

const Sample kSamples[] = {
    {"photo.avif", true}, {"photo.heic", true}, {"photo.jxl", true},
    {"layers.psd", true}, {"negative.dng", false},
};

// Writes the sample `name` into `folder`; empty when it cannot be made here.
QString makeSample(const QString& folder, const QString& name)
{
    const QString path = folder + "/" + name;
    const QString suffix = QFileInfo(name).suffix();
    bool written = false;
    if (suffix == "psd") {
        written = writePsd(path);
    } else if (suffix == "dng") {
        written = writeDng(path);
    } else {
        written = writeThroughQt(path, suffix.toLatin1().constData());
    }
    return written ? path : QString();
}

bool near(QRgb actual, const QColor& expected)
{
    constexpr int kLossy = 16;
    return std::abs(qRed(actual) - expected.red()) <= kLossy
           && std::abs(qGreen(actual) - expected.green()) <= kLossy
           && std::abs(qBlue(actual) - expected.blue()) <= kLossy;
}

TEST_F(FormatsTest, AddedFormatsOpenAndAreWalkedWithTheOthers)
{
    const QString png = viewer_test::writePicture(folder_ + "/plain.png", kSize);
    QStringList all{png};
    auto form = shownForm();
    for (const Sample& sample : kSamples) {
        const QString path = makeSample(folder_, sample.name);
        ASSERT_FALSE(path.isEmpty()) << sample.name << " could not be made";
        all << path;
        form->showImage(addPicture(path), true);
        const ImageItem* item = form->currentItem();
        ASSERT_EQ(item->content(), ImageItem::Content::Picture) << sample.name;
        const QImage shown = item->pixmap().toImage();
        EXPECT_EQ(shown.size(), kSize) << sample.name;
        if (sample.exactColour) {
            const QRgb centre = shown.pixel(kSize.width() / 2, kSize.height() / 2);
            EXPECT_TRUE(near(centre, kColour)) << sample.name << " " << std::hex << centre;
        }
    }

    // Walked by name, every one of them comes round once.
    QStringList walked{png};
    for (QString at = form->adjacentImage(png, true); at != png && walked.size() <= all.size();
         at = form->adjacentImage(at, true)) {
        walked << at;
    }
    all.sort();
    walked.sort();
    EXPECT_EQ(walked, all);
}

TEST_F(FormatsTest, OriginalsAreNeverSavedOverButSaveAsWritesANewFile)
{
    auto form = shownForm();
    for (const Sample& sample : kSamples) {
        const QString path = makeSample(folder_, sample.name);
        ASSERT_FALSE(path.isEmpty()) << sample.name << " could not be made";
        const QByteArray original = fileBytes(path);
        form->showImage(addPicture(path), true);
        form->slot_rotate(false);
        QSignalSpy notices(form.get(), &ImageShowForm::sig_endOrBegin);
        {
            BoxAnswers boxes({QStringLiteral("保存"), QStringLiteral("替换")});
            form->slot_save();
            EXPECT_FALSE(form->slot_save(true)) << sample.name;
            form->slot_saveAs(path);
            form->slot_saveAs(QDir(folder_).filePath("./" + QString(sample.name)));
            EXPECT_TRUE(boxes.texts().isEmpty()) << sample.name;
        }
        ASSERT_EQ(notices.count(), 4) << sample.name;
        for (const QList<QVariant>& notice : notices) {
            EXPECT_EQ(notice.at(0).toString(), kCannotSaveOver) << sample.name;
        }
        EXPECT_EQ(fileBytes(path), original) << sample.name;

        const QString copy = path + ".png";
        BoxAnswers boxes;
        form->slot_saveAs(copy);
        EXPECT_EQ(boxes.texts(), QStringList({kSaved})) << sample.name;
        EXPECT_EQ(QImage(copy).size(), kSize.transposed()) << sample.name;
        EXPECT_EQ(fileBytes(path), original) << sample.name;
    }
}

// A stand-in Ghostscript first on PATH that records being started.
class FakeGhostscript {
public:
    explicit FakeGhostscript(const QString& folder)
        : record_(folder + "/gs-ran"), oldPath_(qgetenv("PATH"))
    {
        QDir(folder).mkpath("bin");
        const QString gs = viewer_test::writeFile(
            folder + "/bin/gs", QString("#!/bin/sh\necho \"$@\" >> '%1'\nexit 1\n").arg(record_).toUtf8());
        QFile::setPermissions(gs, QFileDevice::Permissions(0x7755));
        qputenv("PATH", (folder + "/bin:").toUtf8() + oldPath_);
    }
    ~FakeGhostscript() { qputenv("PATH", oldPath_); }

    bool ran() const { return QFile::exists(record_); }
    void forget() const { QFile::remove(record_); }

private:
    QString record_;
    QByteArray oldPath_;
};

const char* const kEps =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 0 0 32 32\n"
    "newpath 0 0 moveto 32 0 lineto 32 32 lineto closepath fill\n"
    "showpage\n"
    "%%EOF\n";

TEST_F(FormatsTest, PostScriptIsNeverHandedToGhostscript)
{
    const QString eps = viewer_test::writeFile(folder_ + "/drawing.eps", kEps);
    const QString disguised = viewer_test::writeFile(folder_ + "/drawing-too.png", kEps);
    const QString first = viewer_test::writePicture(folder_ + "/a.png", kSize);
    const QString last = viewer_test::writePicture(folder_ + "/z.png", kSize);
    FakeGhostscript gs(folder_);
    {
        // Read as Qt would read it, the file goes straight to Ghostscript.
        QImageReader(eps).read();
        ASSERT_TRUE(gs.ran()) << "the stand-in would not notice being started";
        gs.forget();
    }

    auto form = shownForm();
    // Walked through its folder: the one named as a PNG is tried and refused, the other is
    // passed by.
    form->showImage(addPicture(first), true);
    form->slot_rightNext();
    EXPECT_EQ(form->currentItem()->sourcePath(), disguised);
    EXPECT_EQ(form->currentItem()->content(), ImageItem::Content::ErrorPicture);
    form->slot_rightNext();
    EXPECT_EQ(form->currentItem()->sourcePath(), last);

    for (const QString& path : {eps, disguised}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->view()->viewport(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        const int before = img::ImgBrowserMgr::instance()->count();
        QCoreApplication::sendEvent(form->view()->viewport(), &drop);
        ASSERT_EQ(img::ImgBrowserMgr::instance()->count(), before + 1) << qPrintable(path);
        form->showImage(img::ImgBrowserMgr::instance()->records().rbegin()->first, true);
        EXPECT_EQ(form->currentItem()->content(), ImageItem::Content::ErrorPicture) << qPrintable(path);

        // Its thumbnail in the list, decoded on the thumbnail thread.
        ImageWidget thumbnail;
        thumbnail.resize(100, 100);
        QSignalSpy loaded(&thumbnail, &ImageWidget::sig_loaded);
        thumbnail.setImagePath(path, false, ImageWidget::Decoding::InBackground);
        thumbnail.show();
        ASSERT_TRUE(loaded.wait(15000)) << qPrintable(path);
        EXPECT_EQ(thumbnail.status(), viewer::PictureStatus::Undecodable) << qPrintable(path);
    }
    EXPECT_FALSE(gs.ran());
}

}  // namespace
