#pragma once

#include <memory>

#include <QPixmap>
#include <QWidget>

namespace Ui {
class HelpForm;
}

/// A dark, see-through overlay with the sheet of keys and mouse gestures on it.
class HelpForm : public QWidget {
    Q_OBJECT

public:
    explicit HelpForm(QWidget* parent = nullptr);
    ~HelpForm() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::HelpForm> ui;
    QPixmap sheet_;  // the help picture; null when the theme has none
};
