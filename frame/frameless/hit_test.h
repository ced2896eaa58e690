#pragma once

#include <Qt>

namespace vellum {

/// What a point of a framed window is: client area, caption, or one of the eight resize
/// bands. The numbers are the frame's long-standing hit-test codes.
enum HitCode : int {
    HitClient = 1,
    HitCaption = 2,
    HitLeft = 10,
    HitRight = 11,
    HitTop = 12,
    HitTopLeft = 13,
    HitTopRight = 14,
    HitBottom = 15,
    HitBottomLeft = 16,
    HitBottomRight = 17,
};

/// Width of each resize band and the height counted as caption.
struct HitBands {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int titleHeight = 0;
};

/// The code of point (x, y) in a window of `width` x `height`. Edge codes only when
/// `edgesActive`; the caption strip is 0 < y < titleHeight where `isCaption` agrees.
template <typename IsCaption>
int hitTestPoint(int x, int y, int width, int height, const HitBands& bands, bool edgesActive,
                 IsCaption isCaption)
{
    const bool inRight = bands.right != 0 && x >= width - bands.right && x <= width;
    const bool inBottom = bands.bottom != 0 && y >= height - bands.bottom && y <= height;
    if (edgesActive) {
        const bool inLeft = bands.left != 0 && x >= 0 && x <= bands.left;
        const bool inTop = bands.top != 0 && y >= 0 && y <= bands.top;
        if (inTop && inLeft)
            return HitTopLeft;
        if (inBottom && inLeft)
            return HitBottomLeft;
        if (inRight && inTop)
            return HitTopRight;
        if (inRight && inBottom)
            return HitBottomRight;
        if (inLeft)
            return HitLeft;
        if (inTop)
            return HitTop;
        if (inRight)
            return HitRight;
        if (inBottom)
            return HitBottom;
    }
    if (y > 0 && y < bands.titleHeight && isCaption(x, y))
        return HitCaption;
    return HitClient;
}

/// True for the eight resize codes.
bool isResizeCode(int code);
/// The window edges a resize code moves (none for other codes).
Qt::Edges edgesForHitCode(int code);
/// The cursor shown over a resize band (the arrow elsewhere).
Qt::CursorShape cursorForHitCode(int code);

}  // namespace vellum
