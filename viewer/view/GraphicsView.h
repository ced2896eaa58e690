#pragma once

#include <QGraphicsView>
#include <QPoint>
#include <QString>

class QPushButton;

/// The view that shows the picture: zoom steps about the cursor or the centre, the wheel
/// (zoom or page), the previous/next arrows near the side edges, the regions that ask for
/// the close button and the control bar, and dropped picture files.
class GraphicsView : public QGraphicsView {
    Q_OBJECT

public:
    explicit GraphicsView(QWidget* parent = nullptr);

    /// The zoom factor relative to the fitted picture, the number shown as a percentage.
    double scaleFactor() const { return scaleFactor_; }
    /// The view's factor back to 1 without touching the transform (the caller resets that).
    void resetScaleFactor() { scaleFactor_ = 1.0; }

    /// The percentage text of `factor`: 1.1664 reads "117%", 0.92 reads "92%".
    static QString percentText(double factor);

    /// What the pointer at `viewPos` (view pixels) reveals: the arrows in the side fifths,
    /// the close button in the top-right corner, the control bar in the bottom quarter.
    void pointerMovedTo(const QPoint& viewPos);

    QPushButton* previousButton() const { return previousButton_; }
    QPushButton* nextButton() const { return nextButton_; }

signals:
    void sig_leftPro();
    void sig_rightNext();
    void sig_scaling(bool isScaling, QString scaling);
    void sig_addImage();
    void sig_showQuit(bool showQuit, bool showCtrl);

public slots:
    /// One zoom step: in for `delta` >= 1, out otherwise; about `prev_viewPos`, or about the
    /// view centre when that is (0, 0).
    void slot_zoom(int delta, QPoint prev_viewPos);
    void slot_zoom(int delta);
    /// Back to factor 1 (the item's own fit or original size is left alone).
    void slot_src();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void wheelStep(int direction, const QPoint& at);
    void setArrowsVisible(bool visible);
    void reanchor(ViewportAnchor anchor);

    QPushButton* previousButton_;
    QPushButton* nextButton_;
    double scaleFactor_ = 1.0;
    // Touchpads send small deltas; they add up to whole notches before anything happens.
    int wheelRemainder_ = 0;
};
