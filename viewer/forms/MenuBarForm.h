#pragma once

#include <memory>

#include <QList>
#include <QPointer>
#include <QWidget>

class ImageItem;
class QGraphicsView;
class SettingForm;

namespace img {
class ImageRecord;
}

namespace Ui {
class MenuBarForm;
}

/// The context menu of one picture: a small pop-up of rows. Most rows emit a signal that the
/// picture item passes on; "open path", "save as" and "settings" act here. Five rows show the
/// current shortcut of their action, read from the settings form.
class MenuBarForm : public QWidget {
    Q_OBJECT

public:
    /// The menu of picture `orderNum`, shown over `view` (not owned).
    MenuBarForm(int orderNum, QGraphicsView* view, QWidget* parent = nullptr);
    ~MenuBarForm() override;

    /// The menu of `item`, a child of `view`, its rows reaching the item's signals: the
    /// picture items' menu factory.
    static QWidget* forItem(ImageItem& item, QGraphicsView* view);

    /// Copies the shortcut texts of the settings form into the rows' hints; done at every
    /// showing.
    void refreshHints();

    int orderNum() const { return orderNum_; }
    /// The view of the picture this menu belongs to; null once that view is gone.
    QGraphicsView* view() const;
    /// The menu's own settings form (a window of its own, deleted with the menu), or null
    /// before the first refresh.
    SettingForm* settingForm() const { return settingForm_.get(); }

signals:
    void sig_full();
    void sig_setTop();
    void sig_add();
    void sig_share();
    void sig_saveImage();
    void sig_saveAsImage(QString path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<QWidget*> rows() const;
    void ensureSettingForm();
    void pressRow(QWidget* row, const img::ImageRecord& record);
    void saveAs(const QString& name);
    void openSettings();

    std::unique_ptr<Ui::MenuBarForm> ui;
    int orderNum_;
    QPointer<QGraphicsView> view_;
    std::unique_ptr<SettingForm> settingForm_;
};
