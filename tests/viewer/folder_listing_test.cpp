// The walked folder's listing kept between steps.
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "picture/FolderListing.h"
#include "picture/PictureFormats.h"

namespace {

TEST(FolderListing, FindsNamesInTheWalksOrderAndListsAgainOnlyAfterTheFolderChanged)
{
    const QString folder = viewer_test::freshFolder("listing");
    for (const char* name : {"b.jpg", "A.png", "a.jpg", "c.webp", "B.PNG"}) {
        viewer_test::writePicture(folder + "/" + name, QSize(4, 4));
    }
    viewer_test::writeFile(folder + "/notes.txt", "not a picture");
    QDir(folder).mkdir("d.jpg");

    viewer::FolderListing listing(viewer::walkedPatterns());
    const QStringList walked =
        QDir(folder).entryList(viewer::walkedPatterns(), QDir::Files | QDir::Readable, QDir::Name);
    ASSERT_EQ(listing.names(folder), walked);
    ASSERT_EQ(walked, (QStringList{"A.png", "B.PNG", "a.jpg", "b.jpg", "c.webp"}));

    const struct {
        const char* name;
        int index;
        bool found;
    } cases[] = {
        {"A.png", 0, true}, {"a.jpg", 2, true},   {"c.webp", 4, true},
        {"0.jpg", 0, false}, {"b0.jpg", 4, false}, {"z.jpg", 5, false},
    };
    for (const auto& c : cases) {
        const viewer::FolderListing::Place place = listing.find(folder, c.name);
        EXPECT_EQ(place.index, c.index) << c.name;
        EXPECT_EQ(place.found, c.found) << c.name;
    }
    EXPECT_EQ(listing.listingsMade(), 1);

    viewer_test::writePicture(folder + "/b0.jpg", QSize(4, 4));
    QTRY_VERIFY(listing.find(folder, "b0.jpg").found);
    EXPECT_EQ(listing.listingsMade(), 2);
    QFile::remove(folder + "/A.png");
    QTRY_VERIFY(!listing.find(folder, "A.png").found);
    EXPECT_EQ(listing.names(folder).first(), "B.PNG");

    // Another folder is listed for itself, and kept as well.
    const QString other = viewer_test::freshFolder("listing-other");
    viewer_test::writePicture(other + "/x.png", QSize(4, 4));
    const int made = listing.listingsMade();
    EXPECT_EQ(listing.names(other), QStringList{"x.png"});
    EXPECT_EQ(listing.names(other), QStringList{"x.png"});
    EXPECT_EQ(listing.listingsMade(), made + 1);
}

}  // namespace
