// draw/effects/shapes.cpp - pixels, lines, boxes, Bezier curves, polygons
// and inversion on the back buffer through GDI.
//
// Every call is self-contained: it borrows the back buffer's device context,
// makes and selects the pen and brush it draws with (only those), draws,
// selects the previous ones back, deletes its own and gives the context
// back. A failed GetDC is returned as it is, so a call that drew nothing
// never reads as a success. Point lists GDI would refuse or read past are
// refused before the context is taken.
//
// DEPENDENCIES: draw/objects.h (BackBuffer), platform/gdi.h.

#include "draw/draw.h"

#include <algorithm>

namespace ovDraw {

namespace {

// The back buffer's device context for one call; Release gives it back.
struct BackBufferDc {
    HDC dc = nullptr;
    HRESULT result = DDERR_INVALIDOBJECT;  // GetDC's, or why there is none

    BackBufferDc()
    {
        if (BackBuffer == nullptr) return;
        result = BackBuffer->GetDC(&dc);
        if (SUCCEEDED(result) && dc == nullptr) result = DDERR_GENERIC;
        if (FAILED(result)) dc = nullptr;
    }
    bool Ok() const { return dc != nullptr; }
    HRESULT Release() { return BackBuffer->ReleaseDC(dc); }
};

HPEN MakePen(COLORREF colour, int width)
{
    return CreatePen(PS_SOLID, std::min(width, MAX_PEN_WIDTH), colour);
}

// A pen (and a brush, when one is given) selected into dc for the lifetime
// of the selection; the previous objects go back and the new ones are
// deleted, pen first.
class Selection {
public:
    Selection(HDC dc, HPEN pen, HBRUSH brush) : dc_(dc), pen_(pen), brush_(brush)
    {
        if (brush_) previousBrush_ = SelectObject(dc_, brush_);
        if (pen_) previousPen_ = SelectObject(dc_, pen_);
    }
    ~Selection()
    {
        if (pen_) {
            SelectObject(dc_, previousPen_);
            DeleteObject(pen_);
        }
        if (brush_) {
            SelectObject(dc_, previousBrush_);
            DeleteObject(brush_);
        }
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ previousPen_ = nullptr;
    HGDIOBJ previousBrush_ = nullptr;
};

}  // namespace

void GetPixelRgb(int x, int y, int& r, int& g, int& b)
{
    r = g = b = INVALID_PIXEL;
    BackBufferDc target;
    if (!target.Ok()) return;
    const COLORREF colour = GetPixel(target.dc, x, y);
    target.Release();
    if (colour == CLR_INVALID) return;
    r = GetRValue(colour);
    g = GetGValue(colour);
    b = GetBValue(colour);
}

HRESULT SetPixelColor(int x, int y, COLORREF colour)
{
    BackBufferDc target;
    if (!target.Ok()) return target.result;
    SetPixel(target.dc, x, y, colour);
    return target.Release();
}

HRESULT Line(int x1, int y1, int x2, int y2, COLORREF colour, int width)
{
    BackBufferDc target;
    if (!target.Ok()) return target.result;
    {
        Selection selection(target.dc, MakePen(colour, width), nullptr);
        MoveToEx(target.dc, x1, y1, nullptr);
        LineTo(target.dc, x2, y2);
    }
    return target.Release();
}

HRESULT Box(int left, int top, int right, int bottom, COLORREF fill, COLORREF pen, int width)
{
    BackBufferDc target;
    if (!target.Ok()) return target.result;
    {
        const LOGBRUSH solid{BS_SOLID, fill, 0};
        Selection selection(target.dc, MakePen(pen, width), CreateBrushIndirect(&solid));
        Rectangle(target.dc, left, top, right, bottom);
    }
    return target.Release();
}

HRESULT Bezier(const POINT* points, int count, COLORREF colour, int width)
{
    if (points == nullptr || count < 4 || (count - 1) % 3 != 0) return DDERR_INVALIDPARAMS;
    BackBufferDc target;
    if (!target.Ok()) return target.result;
    {
        Selection selection(target.dc, MakePen(colour, width), nullptr);
        PolyBezier(target.dc, points, static_cast<DWORD>(count));
    }
    return target.Release();
}

HRESULT Poly(const POINT* points, int count, COLORREF colour, COLORREF background, int width, int fillMode)
{
    if (points == nullptr || count < 2) return DDERR_INVALIDPARAMS;
    BackBufferDc target;
    if (!target.Ok()) return target.result;
    {
        const LOGBRUSH brush = fillMode == 0 ? LOGBRUSH{BS_HOLLOW, colour, 0}
                                             : LOGBRUSH{BS_HATCHED, colour, static_cast<std::uintptr_t>(HS_DIAGCROSS)};
        Selection selection(target.dc, MakePen(colour, width), CreateBrushIndirect(&brush));
        if (fillMode == 2)
            SetBkMode(target.dc, TRANSPARENT);
        else
            SetBkColor(target.dc, background);
        Polygon(target.dc, points, count);
    }
    return target.Release();
}

HRESULT Invert(int left, int top, int right, int bottom)
{
    BackBufferDc target;
    if (!target.Ok()) return target.result;
    const RECT rect{left, top, right, bottom};
    InvertRect(target.dc, &rect);
    return target.Release();
}

}  // namespace ovDraw
