#pragma once

#include <memory>

#include <QWidget>

class QListWidgetItem;

namespace img {
class ImageRecord;
}

namespace Ui {
class ImageListItemForm;
}

/// One row of the thumbnail column: the picture's thumbnail and its name, highlighted while
/// selected or under the pointer.
class ImageListItemForm : public QWidget {
    Q_OBJECT

public:
    /// A row for `record`; the row remembers the record's order number and finds the record
    /// through the manager whenever it needs it.
    ImageListItemForm(const img::ImageRecord* record, QWidget* parent = nullptr);
    ~ImageListItemForm() override;

    /// The record's order number; 0 when the row was made without a record.
    int orderNum() const { return orderNum_; }

    QListWidgetItem* listItem() const { return listItem_; }
    void setListItem(QListWidgetItem* item) { listItem_ = item; }

    bool isSelected() const { return selected_; }
    /// Stores the selection flag and shows the highlighted or the normal look.
    void setSelected(bool selected, bool highlight);

    /// Reads the record again: its thumbnail, and its name, which a folder walk may change.
    void reloadThumbnail();
    /// Shows `name`, cut with an ellipsis to the row's width, the whole name as tool tip.
    void setNameText(const QString& name);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const img::ImageRecord* record() const;
    void showHighlight(bool highlight);
    void elideName();

    std::unique_ptr<Ui::ImageListItemForm> ui;
    int orderNum_ = 0;
    bool hasRecord_ = false;  // without one, order number 0 names no picture
    QListWidgetItem* listItem_ = nullptr;
    bool selected_ = false;
    QString name_;
};
