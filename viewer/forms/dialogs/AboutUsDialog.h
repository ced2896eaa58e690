#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui {
class AboutUsDialog;
}

/// The framed about window: logo, name, version and the user agreement. Five left clicks on
/// the logo open the folder that holds the configuration, for support.
class AboutUsDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutUsDialog(QWidget* parent = nullptr);
    ~AboutUsDialog() override;

public slots:
    void slot_openUrl(QString url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void countLogoClick();

    std::unique_ptr<Ui::AboutUsDialog> ui;
    int logoClicks_ = 0;
};
