#pragma once

#include <memory>

#include <QWidget>

namespace Ui {
class ImageCtrlForm;
}

/// The control bar floating over the picture: fit or original size, zoom, quarter turns,
/// remove, full screen and save. It only reports what was pressed.
class ImageCtrlForm : public QWidget {
    Q_OBJECT

public:
    explicit ImageCtrlForm(QWidget* parent = nullptr);
    ~ImageCtrlForm() override;

    /// Sets the fit toggle without reporting it (the view already shows that size).
    void setFitChecked(bool checked);
    /// Whether the next picture is to be shown fitted to the window.
    bool isFitChecked() const;

signals:
    void sig_full();
    void sig_srcSize(bool fit);
    void sig_zoom(bool amplification);
    void sig_rotate(bool left);
    void sig_delete();
    void sig_save();

private slots:
    void on_pushButton_full_clicked();
    void on_pushButton_src_size_clicked(bool checked);
    void on_pushButton_amplification_clicked();
    void on_pushButton_shrink_clicked();
    void on_pushButton_anticlockwise_clicked();
    void on_pushButton_clockwise_clicked();
    void on_pushButton_delete_clicked();
    void on_pushButton_save_clicked();

private:
    void showFitToolTip();

    std::unique_ptr<Ui::ImageCtrlForm> ui;
};
