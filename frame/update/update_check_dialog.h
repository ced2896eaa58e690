#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class UpdateCheckDialog;
}

/// Offers the newer version that the last update check found: its details, a button that
/// opens the download address in the browser, and "不再提示", which keeps the dialog from
/// showing by itself. A forced update ends the application when the dialog is dismissed.
class UpdateCheckDialog : public QDialog {
    Q_OBJECT
public:
    /// Builds the form at its fixed size, has Vellum frame it through the bridge and applies
    /// its skin.
    explicit UpdateCheckDialog(QWidget* parent = nullptr);
    ~UpdateCheckDialog() override;

    /// Fills the details from the answer on the data bus and shows the dialog. Hides
    /// QWidget::show on purpose: the dialog is never shown without fresh details.
    void show();
    /// Whether "不再提示" is checked.
    bool ignoreUpdate() const;
    /// Checks "不再提示" exactly when the stored preference is "1".
    void readCfg();
    /// Opens `url` in the browser when it is a web address; otherwise, or when no browser
    /// starts, shows the address in a box the person can copy it from.
    void gotoOrvane(const QString& url);

    /// The download address of the offer on show.
    QString downloadUrl() const;
    /// Whether dismissing the dialog ends the application.
    bool isForced() const;

    /// Every way of dismissing the dialog (its close button, the window's close, Escape)
    /// ends here.
    void done(int result) override;

private slots:
    void on_pb_update_clicked();
    void on_toolButton_updateclose_clicked();
    void on_checkBox_updateIgnore_clicked(bool checked);

private:
    void frameThroughBridge();
    QString detailsText() const;

    std::unique_ptr<Ui::UpdateCheckDialog> ui;
    QString downloadUrl_;
    bool forced_ = false;
};
