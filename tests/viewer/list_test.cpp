// The thumbnail column as the centre form and a person drive it.
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "forms/ImageListItemForm.h"
#include "forms/ListForm.h"
#include "model/ImgBrowserMgr.h"

namespace {

// The selection follows 100 ms after adding; the wait is long for a loaded machine and ends
// as soon as the selection comes.
constexpr int kSelectionWaitMs = 15000;

// What a person reads in the tool tip of `widget`: Qt shows a tip that looks like markup as
// rich text, any other as it is.
QString toolTipText(const QWidget* widget)
{
    const QString tip = widget->toolTip();
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer_test::resetManager();
        folder_ = viewer_test::freshFolder("list");
    }
    void TearDown() override { viewer_test::resetManager(); }

    // Adds `count` new pictures to the manager and tells the list; returns their ids.
    QList<int> add(int count, const QString& stem = "picture")
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << viewer_test::writePicture(
                QString("%1/%2-%3.png").arg(folder_, stem).arg(next_++), QSize(40, 30));
        }
        manager()->addImages(paths);
        list_.slot_addImage();
        QList<int> ids;
        for (auto it = manager()->records().rbegin(); ids.size() < count; ++it) {
            ids.prepend(it->first);
        }
        return ids;
    }

    // Waits for the delayed selection: the last emitted order number.
    int selectedAfterAdding(QSignalSpy& shown)
    {
        const int before = shown.size();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(shown.size(), before + 1, kSelectionWaitMs); }();
        return shown.last()[0].toInt();
    }

    int selected() const { return list_.currentItemForm() ? list_.currentItemForm()->orderNum() : -1; }
    QList<int> rows() const
    {
        QList<int> ids;
        for (int row = 0; row < list_.rowCount(); ++row) {
            ids << list_.itemForm(row)->orderNum();
        }
        return ids;
    }
    QListWidget* widget() const { return list_.findChild<QListWidget*>("listWidget_image"); }
    static img::ImgBrowserMgr* manager() { return img::ImgBrowserMgr::instance(); }

    QString folder_;
    int next_ = 0;
    ListForm list_;
};

TEST_F(ListTest, TheFirstPictureIsSelectedWithTheColumnHidden)
{
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    const QList<int> ids = add(1);
    EXPECT_TRUE(list_.isHidden());
    EXPECT_TRUE(shown.isEmpty());  // not at once: the column lays the row out first
    EXPECT_EQ(selectedAfterAdding(shown), ids[0]);
    EXPECT_EQ(widget()->currentRow(), 0);
    EXPECT_TRUE(list_.isHidden());
}

TEST_F(ListTest, AddingAppendsOnlyNewRowsAndSelectsTheLastNewOne)
{
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    const QList<int> first = add(3);
    EXPECT_EQ(selectedAfterAdding(shown), first[0]);
    EXPECT_FALSE(list_.isHidden());

    const QList<int> more = add(2);
    EXPECT_EQ(rows(), first + more);
    EXPECT_EQ(selectedAfterAdding(shown), more[1]);
    EXPECT_EQ(widget()->currentRow(), 4);
    EXPECT_TRUE(list_.itemForm(4)->isSelected());
    EXPECT_FALSE(list_.itemForm(0)->isSelected());
}

TEST_F(ListTest, DeletingLeavesOneRowHiddenThenReportsEmpty)
{
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    const QList<int> ids = add(2);
    selectedAfterAdding(shown);

    list_.slot_delete();
    EXPECT_EQ(rows(), QList<int>{ids[1]});
    EXPECT_EQ(manager()->record(ids[0]), nullptr);
    EXPECT_TRUE(list_.isHidden());
    EXPECT_EQ(shown.last()[0].toInt(), ids[1]);
    EXPECT_EQ(selected(), ids[1]);

    list_.slot_delete();
    EXPECT_EQ(list_.rowCount(), 0);
    EXPECT_TRUE(manager()->isEmpty());
    EXPECT_EQ(shown.last()[0].toInt(), -1);
}

// After a removal the first row is selected; "next" must move on from it, not show it again.
TEST_F(ListTest, NextAfterARemovalMovesOn)
{
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    const QList<int> ids = add(3);
    selectedAfterAdding(shown);
    QTest::mouseClick(widget()->viewport(), Qt::LeftButton, {},
                      widget()->visualItemRect(widget()->item(1)).center());
    ASSERT_EQ(selected(), ids[1]);

    list_.slot_delete();
    ASSERT_EQ(selected(), ids[0]);
    list_.slot_setCurrent(ids[2], 0);
    EXPECT_EQ(selected(), ids[2]);
    EXPECT_EQ(shown.last()[0].toInt(), ids[2]);
}

TEST_F(ListTest, StepsFollowTheCentreForm)
{
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    list_.slot_setCurrent(5, 1);  // nothing selected yet: nothing happens
    EXPECT_TRUE(shown.isEmpty());
    const QList<int> ids = add(3);
    selectedAfterAdding(shown);

    struct Step {
        int orderNum;
        int first;
        int expected;  // order number selected afterwards
    };
    const Step steps[] = {
        {ids[0] - 1, 0, ids[0]},  // previous on the first row: stays
        {ids[2] + 7, 0, ids[1]},  // next: one row down, whatever the number's size
        {ids[0], 0, ids[0]},      // previous
        {0, -1, ids[2]},          // to the last row
        {ids[2] + 1, 0, ids[2]},  // next on the last row: stays
        {ids[2], 0, ids[2]},      // the same number: nothing
        {0, 1, ids[0]},           // to the first row
        {ids[2], 5, ids[0]},      // an unknown direction: nothing
    };
    for (const Step& step : steps) {
        list_.slot_setCurrent(step.orderNum, step.first);
        EXPECT_EQ(selected(), step.expected) << step.orderNum << "," << step.first;
        EXPECT_EQ(widget()->currentRow(), ids.indexOf(step.expected));
    }
}

// The delayed selection must cope with its row being gone when it fires.
TEST_F(ListTest, ARowRemovedBeforeItsSelectionIsSkipped)
{
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    const QList<int> first = add(1);
    selectedAfterAdding(shown);
    const QList<int> later = add(1);
    QTest::mouseClick(widget()->viewport(), Qt::LeftButton, {},
                      widget()->visualItemRect(widget()->item(1)).center());
    list_.slot_delete();  // removes the new row before its selection fires
    const int reports = shown.size();
    EXPECT_EQ(rows(), first);
    EXPECT_EQ(selected(), first[0]);
    EXPECT_EQ(manager()->record(later[0]), nullptr);
    // Selections wait equally long and fire in the order of adding: once the next row's has
    // come, the removed row's has fired too, and reported nothing.
    const QList<int> next = add(1);
    EXPECT_EQ(selectedAfterAdding(shown), next[0]);
    EXPECT_EQ(shown.size(), reports + 1);
    EXPECT_EQ(rows(), first + next);
}

// With one picture the centre form walks its folder and points the record at another file.
TEST_F(ListTest, TheOnlyRowFollowsItsRecord)
{
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    const QList<int> ids = add(1);
    selectedAfterAdding(shown);
    const QString walked = viewer_test::writePicture(folder_ + "/walked.png", QSize(30, 40));
    manager()->record(ids[0])->setPath(walked);
    manager()->record(ids[0])->setName("walked.png");

    list_.slot_addImage();
    auto* name = list_.itemForm(0)->findChild<QLabel*>("label_image_name");
    EXPECT_EQ(name->text(), "walked.png");
    EXPECT_EQ(toolTipText(name), "walked.png");
}

// File names are only text: markup, entities and picture tags in them are shown as written,
// and nothing they name is loaded.
TEST_F(ListTest, NamesShowAsWrittenInRowsAndToolTips)
{
    const QStringList names = {
        "a&lt;b.png",
        "<b>bold.png",
        "<font color=red>red.png",
        "x<img src=\"y.png\" width=900>.png",
        "<!DOCTYPE html><p>page.png",
        "a & b  c.png",
        "tab\there.png",
    };
    // The picture a hostile name points at: it must never be read for the row.
    viewer_test::writePicture(folder_ + "/y.png", QSize(900, 900));
    QStringList paths;
    for (const QString& name : names) {
        paths << viewer_test::writePicture(folder_ + "/" + name, QSize(20, 20));
    }
    manager()->addImages(paths);
    list_.slot_addImage();
    list_.resize(600, 400);
    list_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
    ASSERT_EQ(list_.rowCount(), names.size());
    for (int row = 0; row < names.size(); ++row) {
        auto* label = list_.itemForm(row)->findChild<QLabel*>("label_image_name");
        const std::string name = names[row].toStdString();
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
        EXPECT_EQ(label->text().toStdString(), name);
        EXPECT_EQ(toolTipText(label).toStdString(), name);
        // An <img> read as markup would ask for a label 900 pixels wide.
        EXPECT_LT(label->sizeHint().width(), 400) << name;
    }
}

TEST_F(ListTest, LongNamesAreCutWithTheWholeNameAsToolTip)
{
    const QString longName = "a-very-long-picture-name-from-a-camera-0001";
    add(2, longName);
    list_.resize(128, 400);
    list_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
    auto* name = list_.itemForm(0)->findChild<QLabel*>("label_image_name");
    const QString narrow = name->text();
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
    EXPECT_EQ(toolTipText(name), longName + "-0.png");
    EXPECT_LE(name->fontMetrics().horizontalAdvance(narrow), name->width());

    list_.resize(400, 400);
    QTRY_VERIFY(name->text().size() > narrow.size());
}

TEST_F(ListTest, HoverHighlightsAndSelectionStays)
{
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    add(2);
    selectedAfterAdding(shown);
    const auto look = [this](int row) {
        return list_.itemForm(row)->findChild<QWidget*>("widget_item")->styleSheet();
    };
    const QString highlighted = look(0);
    EXPECT_TRUE(highlighted.contains("#1D93FF"));

    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(list_.itemForm(1), &enter);
    EXPECT_EQ(look(1), highlighted);
    QCoreApplication::sendEvent(list_.itemForm(1), &leave);
    EXPECT_TRUE(look(1).contains("transparent"));
    QCoreApplication::sendEvent(list_.itemForm(0), &enter);
    QCoreApplication::sendEvent(list_.itemForm(0), &leave);
    EXPECT_EQ(look(0), highlighted);
}

TEST_F(ListTest, DropsAddOnlyPictures)
{
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    const QString picture = viewer_test::writePicture(folder_ + "/dropped.jpg", QSize(20, 20), "jpg");
    const QString text = viewer_test::writeFile(folder_ + "/notes.png.txt", "not a picture");
    const auto drop = [this](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&list_, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&list_, &event);
    };

    drop({QUrl::fromLocalFile(text), QUrl("https://pictavo.example.org/x.png")});
    EXPECT_TRUE(manager()->isEmpty());
    EXPECT_EQ(list_.rowCount(), 0);

    drop({QUrl::fromLocalFile(text), QUrl::fromLocalFile(picture)});
    ASSERT_EQ(manager()->count(), 1);
    EXPECT_EQ(manager()->records().begin()->second->path(), picture);
    EXPECT_EQ(selectedAfterAdding(shown), manager()->records().begin()->first);
}

// Hundreds of files: sorted and added over several turns of the event loop, in their order,
// the selection (of the first, the list having been empty) after all are in; only rows in or
// near view, and the selected one, have a widget.
TEST_F(ListTest, ALargeDropArrivesInOrderAndKeepsWidgetsOnlyNearTheView)
{
    constexpr int kDropped = 400;
    list_.resize(130, 500);
    list_.show();
    QSignalSpy shown(&list_, &ListForm::sig_currentImage);
    const QString picture = viewer_test::writePicture(folder_ + "/source.png", QSize(40, 30), "png");
    const QString text = viewer_test::writeFile(folder_ + "/notes.txt", "not a picture");
    QList<QUrl> urls;
    QStringList expected;
    for (int i = 0; i < kDropped; ++i) {
        const QString path = QString("%1/photo-%2.png").arg(folder_).arg(i, 3, 10, QChar('0'));
        QFile::link(picture, path);
        urls << QUrl::fromLocalFile(path);
        expected << path;
        if (i % 100 == 0) {
            urls << QUrl::fromLocalFile(text);
        }
    }
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&list_, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&list_, &event);
    EXPECT_LT(list_.rowCount(), kDropped);  // the rest follow in later turns
    QTRY_COMPARE_WITH_TIMEOUT(list_.rowCount(), kDropped, kSelectionWaitMs);

    EXPECT_EQ(selectedAfterAdding(shown), manager()->records().begin()->first);
    ASSERT_EQ(list_.rowCount(), kDropped);
    QStringList added;
    for (const auto& record : manager()->records()) {
        added << record.second->path();
    }
    EXPECT_EQ(added, expected);

    const auto madeWidgets = [this] {
        int made = 0;
        for (int row = 0; row < list_.rowCount(); ++row) {
            made += widget()->itemWidget(widget()->item(row)) ? 1 : 0;
        }
        return made;
    };
    EXPECT_GT(madeWidgets(), 0);
    EXPECT_LT(madeWidgets(), 40);
    widget()->scrollToBottom();
    // The first screen's widgets go, but the selected row's.
    QTRY_COMPARE(widget()->itemWidget(widget()->item(1)), nullptr);
    EXPECT_NE(widget()->itemWidget(widget()->item(0)), nullptr);
    EXPECT_NE(widget()->itemWidget(widget()->item(kDropped - 1)), nullptr);
    EXPECT_LT(madeWidgets(), 40);
    // Asked for, a row's widget is made again, for the right picture.
    EXPECT_EQ(list_.itemForm(1)->orderNum(), std::next(manager()->records().begin())->first);
}

TEST_F(ListTest, TheColumnShowsOnlyWithSeveralRows)
{
    add(1);
    list_.slot_setVisible(true);
    EXPECT_TRUE(list_.isHidden());
    add(1);
    list_.slot_setVisible(false);
    EXPECT_TRUE(list_.isHidden());
    list_.slot_setVisible(true);
    EXPECT_FALSE(list_.isHidden());
}

}  // namespace
