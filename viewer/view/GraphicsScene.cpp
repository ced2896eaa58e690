#include "view/GraphicsScene.h"

#include <QGraphicsSceneMouseEvent>

#include "view/GraphicsView.h"

namespace {

// Replaced by the image show form as soon as it sets the scene up.
const QRectF kInitialRect(0, 0, 700, 550);

}  // namespace

GraphicsScene::GraphicsScene(GraphicsView* view, QObject* parent)
    : QGraphicsScene(kInitialRect, parent), view_(view)
{
}

void GraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (view_) {
        view_->pointerMovedTo(view_->mapFromScene(event->scenePos()));
    }
    QGraphicsScene::mouseMoveEvent(event);
}
