#pragma once

#include <QWidget>

/// The one-pixel border around a framed window's title bar and content; borderless in full
/// screen.
class FrameBackWidget : public QWidget {
    Q_OBJECT
public:
    explicit FrameBackWidget(QWidget* parent);

    /// Layout margins 0 in full screen, 1 otherwise (room for the border).
    void setFullScreen(bool full);
    bool isFullScreen() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool fullScreen_ = false;
};
