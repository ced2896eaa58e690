#pragma once

#include <memory>

#include <QList>
#include <QWidget>

class QCheckBox;
class QPushButton;
class TextEdit;

namespace Ui {
class SettingForm;
}

/// The settings window: viewing options, the picture types the open dialog offers, and the
/// nine shortcuts. It keeps nothing itself: it shows the manager's values and hands them back.
/// Shortcuts and the aerial view are stored as they change; the rest when the window closes.
class SettingForm : public QWidget {
    Q_OBJECT

public:
    explicit SettingForm(QWidget* parent = nullptr);
    ~SettingForm() override;

    /// Shows the manager's current values; callers run it before showing the form.
    void loadFromManager();

    /// The shortcut texts as the boxes show them ("Ctrl + S"), for the context menu's hints.
    QString openText() const;
    QString saveText() const;
    QString saveAsText() const;
    QString fullText() const;
    QString settingText() const;

private slots:
    void on_pushButton_convention_clicked();
    void on_pushButton_format_clicked();
    void on_pushButton_shortcut_clicked();
    void on_radioButton_all_clicked(bool checked);
    void on_checkBox_aerialview_clicked(bool checked);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ShortcutBox {
        TextEdit* box;
        int index;
    };

    void showPage(QPushButton* button, QWidget* page);
    /// The eight format boxes, in the order their patterns are stored.
    QList<QCheckBox*> formatBoxes() const;
    QList<ShortcutBox> shortcutBoxes() const;
    void checkFormats(const QStringList& patterns);
    QStringList checkedFormats() const;

    std::unique_ptr<Ui::SettingForm> ui;
};
