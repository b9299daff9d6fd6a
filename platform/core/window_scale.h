// platform/core/window_scale.h - placing the engine's picture in a desktop
// window of another size, and the mouse back: pure arithmetic, shared by the
// SDL backend and its tests.
//
// The picture is shown at the largest whole factor (at least 1) at which it
// fits the window, every pixel a factor x factor block (nearest pixel), and
// centred; the rest of the window is black. A window smaller than the
// picture shows it at factor 1 from its top-left corner, cut.
#pragma once

namespace ovPlatform::detail {

struct PictureView {
    int factor = 1;
    int x = 0;        // the picture's top-left corner in the window
    int y = 0;
    int width = 0;    // its size on the window: picture size x factor
    int height = 0;
};

PictureView FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
// A window point as the picture pixel under it; a point on the black border
// gives the nearest pixel of the picture's edge.
void WindowToPicture(const PictureView& view, int pictureWidth, int pictureHeight, int windowX, int windowY,
                     int* pictureX, int* pictureY);
// The factor a window starts at (SetWindowScale's rule): requested 2..8 as
// asked, -1 the largest that keeps clientHeight x factor under half of
// screenHeight (at least 1), anything else 1.
int StartScale(int requested, int clientHeight, int screenHeight);
// Whether a box of boxWidth x boxHeight centred on the window lies wholly on
// the screen; a box that would not is centred on the screen instead.
bool BoxFitsOverWindow(int windowX, int windowY, int windowWidth, int windowHeight, int screenX, int screenY,
                       int screenWidth, int screenHeight, int boxWidth, int boxHeight);

}  // namespace ovPlatform::detail
