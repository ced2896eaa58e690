#include "MainWindow.h"

#include "ui_MainWindow.h"

#include <QTimer>

namespace {
// The program's whole lifetime: long enough for the caller to see it run, short enough to
// vanish by itself since it has no visible window to close.
constexpr int kLifetimeMs = 3000;
}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    QTimer::singleShot(kLifetimeMs, Qt::CoarseTimer, this, &QWidget::close);
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::showViewerPath(const QString& viewerPath)
{
    ui->textEdit->setPlainText(viewerPath);
}
