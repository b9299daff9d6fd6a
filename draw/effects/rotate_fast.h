// draw/effects/rotate_fast.h - the fast walk of the rotating operations
// (Rotate, RotateTile, RotateZoom, RotateZoomTile, RotatePlane): the same
// frame, formulas and pixels as the plain walk in rotate.cpp, which chooses
// between them once per call.
#pragma once

#include <cstdint>

namespace ovDraw::warp {

enum class RotateKind { Plain, Tile, Zoom, ZoomTile, Plane };

// One call's arguments: the destination rectangle, angle, object and source
// rectangle (sw, sh its size), the zoom of RotateZoom and RotateZoomTile,
// and the plane's zooms, steps and tint.
struct RotateSpec {
    RotateKind kind;
    std::int64_t left, top, right, bottom;
    int angle;
    int object;
    std::int64_t srcLeft, srcTop, sw, sh;
    float zoom = 1.0f;
    float zoomX = 1.0f, zoomXStep = 0.0f, zoomY = 1.0f, zoomYStep = 0.0f;
    float tint[3] = {1.0f, 1.0f, 1.0f};
    bool drawsNothing = false;  // a zoom or step that is not a finite number: nothing is drawn
};

// Draws the call; returns what the operation returns.
// The part of the rectangle (left, top)-(right, bottom) inside the clip
// rectangle, in positions from the rectangle's corner: columns
// [xStart, xEnd) and rows [yStart, yEnd). Empty() when nothing is left.
struct RotateWindow {
    std::int64_t xStart, xEnd, yStart, yEnd;
    bool Empty() const { return xEnd < xStart || yEnd < yStart; }
};
RotateWindow ClipRotateWindow(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);

int RotateFast(const RotateSpec& call);

}  // namespace ovDraw::warp
