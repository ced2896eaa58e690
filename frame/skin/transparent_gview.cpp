/*
 * Implements the widget picker. The overlay paints a grey veil over its whole area, and each mouse
 * press walks down from the root window, child by child, to the deepest widget under the point.
 * That widget's global rectangle is kept in highlight_ and outlined in red on repaint, and the
 * widget is sent through signalTargetWidget with one object-name line per level. A press that
 * finds nothing, or Space or Escape, closes the overlay.
 */
#include "skin/transparent_gview.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "module/bridge_access.h"
#include "tessel/datas.h"

namespace {

constexpr const char* kSkinWindowKey = "DKey_SkinWin";
constexpr const char* kMainWindowKey = "DKey_MainWin";
constexpr int kVeilGray = 130;
constexpr int kVeilAlpha = 60;
constexpr int kHighlightPen = 2;
constexpr int kIndentPerLevel = 4;

// A pointer published on the bus, if it still names a live widget: a window closed since it
// was published must not be followed.
QWidget* liveWidgetUnder(const char* key)
{
    bg::Abstract_Datas* bus = vellum::sharedBus();
    if (bus == nullptr)
        return nullptr;
    const bg::Value value = bus->get(key, bg::Value(nullptr));
    // A value of another type, or a null pointer, means no window of that kind was published.
    if (value.type != bg::TYPE_PTR || value.data.v == nullptr)
        return nullptr;
    // The pointer is only compared here and is returned only once it is found among the live
    // widgets.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget == value.data.v)
            return widget;
    }
    return nullptr;
}

// The topmost visible child of `parent` that takes the mouse at `pos` (parent coordinates).
QWidget* childTakingMouseAt(QWidget* parent, const QPoint& pos)
{
    const QObjectList& children = parent->children();
    // Searched from the last child to the first, because later children are stacked above earlier
    // ones; the first child that qualifies is the topmost.
    for (int i = children.size() - 1; i >= 0; --i) {
        auto* child = qobject_cast<QWidget*>(children[i]);
        if (child == nullptr || child->isWindow() || !child->isVisible()
            || child->testAttribute(Qt::WA_TransparentForMouseEvents) || !child->geometry().contains(pos))
            continue;
        const QPoint inside = pos - child->pos();
        // An empty mask means the whole rectangle counts; otherwise the point, in the child's own
        // coordinates, must fall inside the mask.
        if (!child->mask().isEmpty() && !child->mask().contains(inside))
            continue;
        return child;
    }
    return nullptr;
}

QString levelLine(const QWidget* widget, int depth)
{
    // Each level adds four spaces, so depth 2 puts eight spaces between "==" and "name(...)".
    return QStringLiteral("== %1name(%2)\n")
        .arg(QString(depth * kIndentPerLevel, QLatin1Char(' ')), widget->objectName());
}

}  // namespace

TransparentGView::TransparentGView(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Translucent, so the alpha of the veil lets the program beneath show through.
    setAttribute(Qt::WA_TranslucentBackground);
}

QWidget* TransparentGView::rootWindow()
{
    QWidget* root = liveWidgetUnder(kSkinWindowKey);
    return root != nullptr ? root : liveWidgetUnder(kMainWindowKey);
}

QWidget* TransparentGView::indexWidget(const QPoint& globalPos)
{
    QWidget* root = rootWindow();
    if (root == nullptr) {
        qDebug() << "No root window";
        return nullptr;
    }
    const QPoint rootPos = root->mapFromGlobal(globalPos);
    QWidget* found = nullptr;
    QString hierarchy;
    // A root without children is itself the pick, with an empty hierarchy.
    if (root->children().isEmpty()) {
        found = root;
    } else {
        QPoint pos = rootPos;
        int depth = 0;
        for (QWidget* child = childTakingMouseAt(root, pos); child != nullptr;
             child = childTakingMouseAt(child, pos)) {
            // pos is moved into each child's coordinates before the next level is searched; depth
            // 0 is the root's direct children.
            pos -= child->pos();
            hierarchy += levelLine(child, depth++);
            found = child;
        }
    }
    // When the root has children but the point misses all of them, the click counts as empty
    // instead of picking the root.
    if (found == nullptr) {
        qDebug() << "Empty click, globalPt=" << globalPos << ", rootPt=" << rootPos;
        return nullptr;
    }
    // Kept in global coordinates, so paintEvent can map it back wherever the overlay lies.
    highlight_ = QRect(found->mapToGlobal(QPoint(0, 0)), found->size());
    update();
    emit signalTargetWidget(found, hierarchy);
    return found;
}

void TransparentGView::clearHighlight()
{
    highlight_ = QRect();
    update();
}

QRect TransparentGView::highlight() const
{
    return highlight_;
}

void TransparentGView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kVeilGray, kVeilGray, kVeilGray, kVeilAlpha));
    if (highlight_.isEmpty())
        return;
    painter.setPen(QPen(Qt::red, kHighlightPen));
    painter.drawRect(QRect(mapFromGlobal(highlight_.topLeft()), highlight_.size()));
}

void TransparentGView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TransparentGView::mousePressEvent(QMouseEvent* event)
{
    // A press on nothing closes the overlay; a hit keeps it open for another pick.
    if (indexWidget(event->globalPos()) == nullptr)
        close();
}
