#pragma once

#include <functional>

class ImageItem;
class QGraphicsView;
class QWidget;

/// Makes the context menu of `item`, a widget shown over `view` whose actions reach the item's
/// signals; the item owns what it returns. The forms hand one down, so the engine never needs
/// to know them.
using ItemMenuFactory = std::function<QWidget*(ImageItem& item, QGraphicsView* view)>;
