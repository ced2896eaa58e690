#pragma once

#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

class ImageListItemForm;
class QListWidgetItem;

namespace Ui {
class ListForm;
}

/// The thumbnail column: one row per picture of the manager, in the manager's order. It never
/// shows a picture itself; it reports the order number of the one to show.
///
/// A row's widget (its thumbnail and name) is made when the row comes into view or is asked
/// for, and dropped again once it is far out of view, so thousands of rows cost what a
/// screenful does. Rows are added in slices between turns of the event loop.
class ListForm : public QWidget {
    Q_OBJECT

public:
    explicit ListForm(QWidget* parent = nullptr);
    ~ListForm() override;

    /// The selected row, or null.
    ImageListItemForm* currentItemForm() const;
    int rowCount() const;
    /// The row widget of `row`, made now when the row has none yet; null without such a row.
    ImageListItemForm* itemForm(int row) const;

signals:
    /// The picture with this order number is to be shown; -1 when the list became empty.
    void sig_currentImage(int orderNum);

public slots:
    void slot_addImage();
    void slot_setCurrent(int orderNum, int first);
    void slot_delete();
    void slot_setVisible(bool visible);
    void slot_saveUpdate();

private slots:
    void on_listWidget_image_itemClicked(QListWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// A selection due once the rows up to `lastAdded` are in.
    struct PendingSelection {
        int rowsBefore = 0;
        int lastAdded = -1;  // the order number last added by that call; -1: it added none
    };

    void appendRow(int orderNum);
    /// The order number row `row` shows, or -1.
    int orderNumOf(int row) const;
    /// Appends the manager's pictures that have no row yet, for one slice of time; the rest
    /// follow in later turns of the event loop. `continuing`: a later slice of an earlier call.
    void appendSlice(bool continuing);
    /// Starts the selection of each call to slot_addImage whose rows are all in.
    void scheduleDueSelections(bool allIn);
    /// Soon: widgets for the rows in view, none for rows far from it.
    void queueViewportFill();
    void fillViewport();
    /// The row that shows `orderNum`, or -1.
    int rowOf(int orderNum) const;
    void selectRow(int row);
    bool makeCurrent(int row);
    void selectAfterAdding(int rowsBefore, int lastAppended);
    void showWhenSeveral();

    std::unique_ptr<Ui::ListForm> ui;
    QPointer<ImageListItemForm> current_;
    std::vector<PendingSelection> pendingSelections_;
    bool sliceQueued_ = false;
    bool fillQueued_ = false;
    // The row widgets made so far, to drop those far out of view (made on demand by itemForm).
    mutable std::vector<QPointer<ImageListItemForm>> madeForms_;
};
