#pragma once

#include <QMainWindow>

namespace Ui {
class MainWindow;
}

/// The program's window. It is never shown: it holds the viewer path for anyone inspecting the
/// process and ends the program by closing itself a fixed time after construction.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void showViewerPath(const QString& viewerPath);

private:
    Ui::MainWindow* ui;
};
