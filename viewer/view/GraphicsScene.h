#pragma once

#include <QGraphicsScene>
#include <QPointer>

class GraphicsView;

/// The scene of the picture view. It tells its view where the pointer moves, in view
/// pixels, so the view can reveal its arrows and ask for the close button or control bar.
class GraphicsScene : public QGraphicsScene {
    Q_OBJECT

public:
    explicit GraphicsScene(GraphicsView* view, QObject* parent = nullptr);

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPointer<GraphicsView> view_;
};
