#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

class ImageListItemForm;
class QListWidgetItem;

namespace Ui {
class ListForm;
}

/// The thumbnail column: one row per picture of the manager, in the manager's order. It never
/// shows a picture itself; it reports the order number of the one to show.
class ListForm : public QWidget {
    Q_OBJECT

public:
    explicit ListForm(QWidget* parent = nullptr);
    ~ListForm() override;

    /// The selected row, or null.
    ImageListItemForm* currentItemForm() const;
    int rowCount() const;
    /// The row widget of `row`, or null.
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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void appendRow(int orderNum);
    /// The row that shows `orderNum`, or -1.
    int rowOf(int orderNum) const;
    void selectRow(int row);
    bool makeCurrent(int row);
    void selectAfterAdding(int rowsBefore, int lastAppended);
    void showWhenSeveral();

    std::unique_ptr<Ui::ListForm> ui;
    QPointer<ImageListItemForm> current_;
};
