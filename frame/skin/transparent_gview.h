#pragma once

#include <QRect>
#include <QWidget>

/// A translucent full-screen overlay for picking a widget of the running program: a click
/// finds the deepest visible widget under the mouse in the root window, outlines it and
/// reports it with its object-name hierarchy. The root window is the one published on the
/// data bus ("DKey_SkinWin", else "DKey_MainWin").
class TransparentGView : public QWidget {
    Q_OBJECT
public:
    explicit TransparentGView(QWidget* parent = nullptr);

    /// The deepest widget under `globalPos`, or null (no root window, or nothing there).
    QWidget* indexWidget(const QPoint& globalPos);
    void clearHighlight();
    QRect highlight() const;

signals:
    void signalTargetWidget(QWidget* widget, const QString& hierarchy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static QWidget* rootWindow();

    QRect highlight_;
};
