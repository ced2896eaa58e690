// The walked folder's listing kept between steps.
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "ViewerFixture.h"
#include "picture/FolderListing.h"
#include "picture/PictureFormats.h"

namespace {

// Sets a folder's modification time, as an old folder has it (a listing made just after a
// change is not trusted, the file clock being coarse).
void setModified(const QString& folder, std::filesystem::file_time_type when)
{
    std::filesystem::last_write_time(folder.toStdString(), when);
}

TEST(FolderListing, FindsNamesInTheWalksOrderAndListsAgainOnlyAfterTheFolderChanged)
{
    const QString folder = viewer_test::freshFolder("listing");
    for (const char* name : {"b.jpg", "A.png", "a.jpg", "c.webp", "B.PNG"}) {
        viewer_test::writePicture(folder + "/" + name, QSize(4, 4));
    }
    viewer_test::writeFile(folder + "/notes.txt", "not a picture");
    QDir(folder).mkdir("d.jpg");
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    setModified(folder, anHourAgo);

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

    // A change the folder's time does not show is reported by the watcher.
    viewer_test::writePicture(folder + "/c2.png", QSize(4, 4));
    setModified(folder, anHourAgo);
    QTRY_VERIFY(listing.find(folder, "c2.png").found);
    // One the watcher has not reported yet shows in the folder's time.
    viewer_test::writePicture(folder + "/b0.jpg", QSize(4, 4));
    EXPECT_TRUE(listing.find(folder, "b0.jpg").found);
    QFile::remove(folder + "/A.png");
    EXPECT_FALSE(listing.find(folder, "A.png").found);
    EXPECT_EQ(listing.names(folder).first(), "B.PNG");

    // Another folder is listed for itself, and kept as well.
    const QString other = viewer_test::freshFolder("listing-other");
    viewer_test::writePicture(other + "/x.png", QSize(4, 4));
    setModified(other, anHourAgo);
    const int made = listing.listingsMade();
    EXPECT_EQ(listing.names(other), QStringList{"x.png"});
    EXPECT_EQ(listing.names(other), QStringList{"x.png"});
    EXPECT_EQ(listing.listingsMade(), made + 1);
}

}  // namespace
