#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "forms/dialogs/WeChatForm.h"

namespace Ui {
class FloorForm;
}

/// The strip at the bottom of the main window: links to the maker's site and contacts, the
/// WeChat window, and the version, which leads to the product's page.
class FloorForm : public QWidget {
    Q_OBJECT

public:
    explicit FloorForm(QWidget* parent = nullptr);
    ~FloorForm() override;

    /// The footer's own WeChat window, once the button has asked for it.
    WeChatForm* weChatForm() const { return wechat_; }

private slots:
    void on_pushButton_official_clicked();
    void on_pushButton_QQ_clicked();
    void on_pushButton_wechat_clicked();
    void on_pushButton_version_clicked();

private:
    std::unique_ptr<Ui::FloorForm> ui;
    // Owned by the window the footer is in, which it stays over.
    QPointer<WeChatForm> wechat_;
};
