/*
 * Turns hit-test codes into the window edges a resize moves and the cursor shown over each band;
 * codes that are not resize codes give no edges and the arrow cursor.
 */
#include "frameless/hit_test.h"

namespace vellum {

bool isResizeCode(int code)
{
    // The eight resize codes are numbered 10 to 17 without gaps, so this one range test covers
    // them all.
    return code >= HitLeft && code <= HitBottomRight;
}

Qt::Edges edgesForHitCode(int code)
{
    switch (code) {
    case HitLeft:
        return Qt::LeftEdge;
    case HitRight:
        return Qt::RightEdge;
    case HitTop:
        return Qt::TopEdge;
    case HitBottom:
        return Qt::BottomEdge;
    case HitTopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case HitTopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case HitBottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HitBottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return Qt::Edges();
    }
}

Qt::CursorShape cursorForHitCode(int code)
{
    switch (code) {
    case HitLeft:
    case HitRight:
        return Qt::SizeHorCursor;
    case HitTop:
    case HitBottom:
        return Qt::SizeVerCursor;
    case HitTopLeft:
    case HitBottomRight:
        // Top-left and bottom-right corners share the falling-diagonal cursor.
        return Qt::SizeFDiagCursor;
    case HitTopRight:
    case HitBottomLeft:
        // Top-right and bottom-left corners share the rising-diagonal cursor.
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

}  // namespace vellum
