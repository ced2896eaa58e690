#pragma once

#include <memory>

#include <QWidget>

namespace Ui {
class WeChatForm;
}

/// A framed window with the QR code that leads to the product's WeChat account.
class WeChatForm : public QWidget {
    Q_OBJECT

public:
    explicit WeChatForm(QWidget* parent = nullptr);
    ~WeChatForm() override;

private:
    std::unique_ptr<Ui::WeChatForm> ui;
};
