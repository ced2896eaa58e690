#pragma once

#include <memory>

#include <QWidget>

class QSvgRenderer;

namespace Ui {
class HelpForm;
}

/// A dark, see-through overlay with the sheet of keys and mouse gestures on it, as large on
/// the screen at any DPI.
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
    QSvgRenderer* sheet_;  // the help sheet, drawn at the screen's own resolution
};
