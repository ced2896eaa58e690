#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class TransparentGView;

namespace Ui {
class StyleSheetEditor;
}

/// A developer's live style tool: point at a widget of the running program, see its class,
/// name and sheet, try a new sheet on it, and keep what works in a history that survives
/// restarts (stored encoded in the bridge's main configuration).
class StyleSheetEditor : public QDialog {
    Q_OBJECT
public:
    StyleSheetEditor(QWidget* parent, const QString& initialSheetPath);
    ~StyleSheetEditor() override;

    /// Applies the built-in sheet `name` (":/qss/<name>.qss") to the application.
    void loadStyleSheet(const QString& name);
    /// Applies the sheet at `path` to the application and shows it; nothing for an empty
    /// or unreadable path.
    void loadStyleSheetFrom(const QString& path);
    void loadConf();
    /// Stores the non-empty texts (an empty one keeps what was stored) and saves the file.
    void saveConf();
    QWidget* target() const;

public slots:
    void on_styleCombo_activated(const QString& styleName);
    void on_styleSheetCombo_activated(const QString& styleSheetName);
    void on_applyButton_clicked();
    void on_pushButton_chooseFile_clicked();
    void on_pushButton_findWidget_clicked();
    void on_pushButton_applyStyle_clicked();
    void on_pushButton_cacheToHistory_clicked();
    void on_pushButton_export_clicked();
    void slotTextChanged();
    void slotTargetWidget(QWidget* widget, const QString& hierarchy);

protected:
    /// Closing (or hiding) the editor keeps the histories: its destructor never runs.
    void hideEvent(QHideEvent* event) override;

private:
    /// Where a file dialog starts: its last choice, read from the configuration once.
    struct RememberedPath {
        QString path;
        bool read = false;
    };

    void selectCurrentStyle();
    static QString startPath(RememberedPath* remembered);
    static void remember(RememberedPath* remembered, const QString& path);
    void showStyleFile(const QString& path);

    std::unique_ptr<Ui::StyleSheetEditor> ui;
    QPointer<QWidget> target_;
    QPointer<TransparentGView> overlay_;
    RememberedPath choosePath_;
    RememberedPath exportPath_;
};
