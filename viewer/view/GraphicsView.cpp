#include "view/GraphicsView.h"

#include <cstdlib>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include "model/ImgBrowserMgr.h"
#include "skin/SkinMgr.h"
#include "picture/PictureFiles.h"

namespace {

const QSize kInitialSize(1122, 628);
constexpr double kZoomInStep = 1.08;
constexpr double kZoomOutStep = 0.92;
constexpr double kMinFactor = 0.1;
constexpr double kMaxFactor = 30.0;
// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;
// Shrinking and growing back by these makes the view re-apply its anchor.
constexpr double kReanchorShrink = 0.8;
constexpr double kReanchorGrow = 1.25;
constexpr int kPercentDelayMs = 100;

}  // namespace

GraphicsView::GraphicsView(QWidget* parent)
    : QGraphicsView(parent),
      previousButton_(new QPushButton(this)),
      nextButton_(new QPushButton(this))
{
    resize(kInitialSize);
    setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SkinMgr::applyStyle(SkinMgr::kGraphicsView, this);

    previousButton_->setObjectName(QStringLiteral("pushButton_pro"));
    nextButton_->setObjectName(QStringLiteral("pushButton_next"));
    // The keys belong to the main window: a clicked arrow must not keep the focus.
    previousButton_->setFocusPolicy(Qt::NoFocus);
    nextButton_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(previousButton_);
    layout->addStretch();
    layout->addWidget(nextButton_);
    setArrowsVisible(false);

    connect(nextButton_, &QPushButton::clicked, this, &GraphicsView::sig_rightNext);
    connect(previousButton_, &QPushButton::clicked, this, &GraphicsView::sig_leftPro);
}

QString GraphicsView::percentText(double factor)
{
    // Rounded to whole percents the way a person reads them: 1.1664 is 117%.
    const double rounded = QString::number(factor, 'f', 2).toDouble();
    return tr("%1%").arg(QString::number(rounded * 100));
}

void GraphicsView::slot_zoom(int delta, QPoint prev_viewPos)
{
    setTransformationAnchor(prev_viewPos.isNull() ? AnchorViewCenter : AnchorUnderMouse);
    const bool zoomIn = delta >= 1;
    if ((zoomIn && scaleFactor_ >= kMaxFactor) || (!zoomIn && scaleFactor_ <= kMinFactor)) {
        return;
    }
    const double wanted = scaleFactor_ * (zoomIn ? kZoomInStep : kZoomOutStep);
    const double next = qBound(kMinFactor, wanted, kMaxFactor);
    // The transform takes the clamped step, so the percentage shown is the real zoom.
    const double step = next / scaleFactor_;
    scale(step, step);
    scaleFactor_ = next;
    emit sig_scaling(true, percentText(scaleFactor_));
}

void GraphicsView::slot_zoom(int delta)
{
    slot_zoom(delta, QPoint(0, 0));
}

void GraphicsView::slot_src()
{
    setTransformationAnchor(AnchorViewCenter);
    const QTransform old = transform();
    setTransform(QTransform(1.0, old.m12(), old.m13(), old.m21(), 1.0, old.m23(), old.m31(),
                            old.m32(), old.m33()));
    scaleFactor_ = 1.0;
    if (scene() && !scene()->items().isEmpty()) {
        QGraphicsItem* topmost = scene()->items().first();
        reanchor(AnchorViewCenter);
        topmost->setPos(0, 0);
    }
    QTimer::singleShot(kPercentDelayMs, this,
                       [this] { emit sig_scaling(false, percentText(scaleFactor_)); });
}

void GraphicsView::reanchor(ViewportAnchor anchor)
{
    setTransformationAnchor(anchor);
    scale(kReanchorShrink, kReanchorShrink);
    scale(kReanchorGrow, kReanchorGrow);
}

void GraphicsView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Horizontal turns and the scroll-phase events of touchpads carry no vertical delta.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        return;
    }
    if ((delta > 0) != (wheelRemainder_ > 0)) {
        wheelRemainder_ = 0;
    }
    wheelRemainder_ += delta;
    const QPoint at = event->position().toPoint();
    while (std::abs(wheelRemainder_) >= kWheelNotch) {
        const int direction = wheelRemainder_ > 0 ? 1 : -1;
        wheelRemainder_ -= direction * kWheelNotch;
        wheelStep(direction, at);
    }
}

void GraphicsView::wheelStep(int direction, const QPoint& at)
{
    if (img::ImgBrowserMgr::instance()->wheelIsZoom()) {
        slot_zoom(direction * kWheelNotch, at);
    } else if (direction > 0) {
        emit sig_leftPro();  // away from the user: the previous picture
    } else {
        emit sig_rightNext();
    }
}

void GraphicsView::resizeEvent(QResizeEvent* event)
{
    if (scene() && !scene()->items().isEmpty()) {
        reanchor(AnchorUnderMouse);
    }
    QGraphicsView::resizeEvent(event);
}

void GraphicsView::pointerMovedTo(const QPoint& viewPos)
{
    const int w = width();
    const int h = height();
    const int x = viewPos.x();
    const int y = viewPos.y();
    const bool inBottomQuarter = y > 3 * h / 4;
    if (x < w / 5 || x > 4 * w / 5) {
        setArrowsVisible(true);
        if (y < h / 4 && x > 4 * w / 5) {
            emit sig_showQuit(true, false);
            return;
        }
        emit sig_showQuit(false, inBottomQuarter);
        return;
    }
    setArrowsVisible(false);
    emit sig_showQuit(false, inBottomQuarter);
}

void GraphicsView::setArrowsVisible(bool visible)
{
    previousButton_->setVisible(visible);
    nextButton_->setVisible(visible);
}

void GraphicsView::leaveEvent(QEvent* event)
{
    setArrowsVisible(false);
    QGraphicsView::leaveEvent(event);
}

// Shortcuts belong to the main window: keys pass up instead of scrolling the view.
void GraphicsView::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void GraphicsView::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void GraphicsView::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void GraphicsView::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void GraphicsView::dropEvent(QDropEvent* event)
{
    const QStringList files = viewer::localFiles(event->mimeData()->urls());
    // A few files are sorted at once, and the drop is taken when they hold a picture; more are
    // sorted later, and the drop is taken for them.
    const bool sortedAtOnce = files.size() <= viewer::kPathsSortedAtOnce;
    if (!sortedAtOnce) {
        event->acceptProposedAction();
    }
    viewer::sortOutPictures(files, this, [this, event, sortedAtOnce](const QStringList& pictures) {
        if (!pictures.isEmpty()) {
            if (sortedAtOnce) {
                event->acceptProposedAction();
            }
            img::ImgBrowserMgr::instance()->addImages(pictures);
            emit sig_addImage();
        }
    });
}
