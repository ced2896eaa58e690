#pragma once

#include <memory>

#include <QWidget>

namespace Ui {
class QuitForm;
}

/// Asks, when the viewer closes with a changed picture, whether to save it first. Closing the
/// prompt (Escape included) only hides it: it is asked again next time.
class QuitForm : public QWidget {
    Q_OBJECT

public:
    explicit QuitForm(QWidget* parent = nullptr);
    ~QuitForm() override;

    /// Without `ask`, answers "quit without saving" at once. Otherwise sets the question and
    /// centres the prompt in the rectangle (left, top)-(right, bottom); the caller shows it.
    void prepare(int left, int top, int right, int bottom, bool ask);

signals:
    /// true: save, then quit; false: quit without saving.
    void sig_quit(bool save);
    /// The prompt was closed without an answer.
    void sig_show();

private slots:
    void on_pushButton_save_clicked();
    void on_pushButton_no_save_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::QuitForm> ui;
};
