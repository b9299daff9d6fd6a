// platform/core/window_scale.cpp - the picture's place in a scaled window,
// the mouse mapped back, the starting factor, and where a box may go.

#include "platform/core/window_scale.h"
#include "platform/platform.h"

#include <algorithm>

namespace ovPlatform {
namespace {

int requestedScale = 0;

}  // namespace

void SetWindowScale(int factor) { requestedScale = factor; }
int WindowScale() { return requestedScale; }

}  // namespace ovPlatform

namespace ovPlatform::detail {

PictureView FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
{
    PictureView view;
    if (pictureWidth <= 0 || pictureHeight <= 0) return view;
    // Largest whole factor at which both sides fit, never below 1: a 1000x700 window and a 320x200
    // picture give min(3, 3) = 3, so the picture is 960x600 at (20, 50); a 200-wide window gives
    // 0, raised to 1.
    view.factor = std::max(1, std::min(windowWidth / pictureWidth, windowHeight / pictureHeight));
    view.width = pictureWidth * view.factor;
    view.height = pictureHeight * view.factor;
    // A picture wider than the window would get a negative offset, so it is pinned to the left
    // edge instead.
    view.x = std::max(0, (windowWidth - view.width) / 2);
    view.y = std::max(0, (windowHeight - view.height) / 2);
    return view;
}

namespace {

// (value - origin) / factor rounded down, then kept inside 0..size-1.
int Back(int value, int origin, int factor, int size)
{
    const int offset = value - origin;
    // Floor division, so offsets left of or above the picture come out negative; the clamp then
    // gives the edge pixel.
    const int pixel = offset >= 0 ? offset / factor : -((-offset + factor - 1) / factor);
    return std::clamp(pixel, 0, std::max(0, size - 1));
}

}  // namespace

void WindowToPicture(const PictureView& view, int pictureWidth, int pictureHeight, int windowX, int windowY,
                     int* pictureX, int* pictureY)
{
    // A zero or negative factor would divide by zero in Back, so it is treated as 1.
    const int factor = view.factor > 0 ? view.factor : 1;
    *pictureX = Back(windowX, view.x, factor, pictureWidth);
    *pictureY = Back(windowY, view.y, factor, pictureHeight);
}

int StartScale(int requested, int clientHeight, int screenHeight)
{
    if (requested >= 2 && requested <= 8) return requested;
    // Only -1 asks for the screen-based factor; a non-positive client height would make every
    // factor pass the test.
    if (requested != -1 || clientHeight <= 0) return 1;
    int factor = 1;
    while (factor < 8 && clientHeight * (factor + 1) * 2 < screenHeight) ++factor;
    return factor;
}

bool BoxFitsOverWindow(int windowX, int windowY, int windowWidth, int windowHeight, int screenX, int screenY,
                       int screenWidth, int screenHeight, int boxWidth, int boxHeight)
{
    // Sums in long long, so large window or screen coordinates cannot overflow int.
    const long long left = windowX + (static_cast<long long>(windowWidth) - boxWidth) / 2;
    const long long top = windowY + (static_cast<long long>(windowHeight) - boxHeight) / 3;  // SDL puts it a third down
    return left >= screenX && top >= screenY && left + boxWidth <= static_cast<long long>(screenX) + screenWidth &&
           top + boxHeight <= static_cast<long long>(screenY) + screenHeight;
}

}  // namespace ovPlatform::detail
