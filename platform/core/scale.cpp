// platform/core/scale.cpp - scaled copies: the device's nearest-pixel blit and
// GDI's stretch, each with its plain per-pixel reference twin.
//
// The fast versions do all the dividing before the pixel loops: the source
// column of every destination column goes into a table once per call (an
// exact integer step, no division per pixel), and the source row advances by
// the same step. The row loop is chosen once by pixel size (1, 2, 3 or 4
// bytes) and is a plain table lookup per pixel. A destination row whose
// source row (GDI: span of rows) is the one of the row before is a copy of
// that row; keyed blits scale each source row once into a scratch row and
// lay it over every destination row it covers with the keyed row kernel.
//
// LIMITATIONS: conversions between layouts run a pixel at a time (through a
// one-entry cache of the last conversion).
// DEPENDENCIES: platform/core/gdi_internal.h (pixels at a layout),
// platform/core/ddraw_internal.h (the keyed row kernel).

#include "platform/core/scale_internal.h"

#include "platform/core/ddraw_internal.h"
#include "platform/core/gdi_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace ovPlatform::detail {
namespace {

bool SameLayout(const PixelLayout& a, const PixelLayout& b)
{
    return a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask;
}

struct Pixel24 {
    std::uint8_t bytes[3];
};
static_assert(sizeof(Pixel24) == 3);

// floor((start + k) * num / den) for k = 0, 1, 2, ... without dividing per step.
class Stepper {
public:
    Stepper(long long start, long long num, long long den)
        : q_(start * num / den), r_(start * num % den), whole_(num / den), part_(num % den), den_(den)
    {
    }
    long long Value() const { return q_; }
    void Next()
    {
        q_ += whole_;
        r_ += part_;
        if (r_ >= den_) {
            r_ -= den_;
            ++q_;
        }
    }

private:
    long long q_, r_, whole_, part_, den_;
};

template <typename P>
void MapRow(std::uint8_t* to, const std::uint8_t* from, const int* columns, int count)
{
    P* d = reinterpret_cast<P*>(to);
    const P* s = reinterpret_cast<const P*>(from);
    for (int i = 0; i < count; ++i) d[i] = s[columns[i]];
}

using MapRowFn = void (*)(std::uint8_t*, const std::uint8_t*, const int*, int);

MapRowFn MapRowFor(int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1: return MapRow<std::uint8_t>;
    case 2: return MapRow<std::uint16_t>;
    case 3: return MapRow<Pixel24>;
    default: return MapRow<std::uint32_t>;
    }
}

// PackColour(to, UnpackColour(from, v)), remembering the last answer.
class Converter {
public:
    Converter(const PixelLayout& from, const PixelLayout& to) : from_(from), to_(to) {}
    std::uint32_t operator()(std::uint32_t v)
    {
        if (!has_ || v != last_) {
            last_ = v;
            converted_ = PackColour(to_, UnpackColour(from_, v));
            has_ = true;
        }
        return converted_;
    }

private:
    PixelLayout from_, to_;
    bool has_ = false;
    std::uint32_t last_ = 0, converted_ = 0;
};

// Scratch rows kept between calls (one per thread).
template <typename T>
T* Scratch(std::vector<T>& buffer, std::size_t size)
{
    if (buffer.size() < size) buffer.resize(size);
    return buffer.data();
}

thread_local std::vector<int> columnTable;
thread_local std::vector<std::uint8_t> scratchRow;
thread_local std::vector<std::uint32_t> rawRow;
thread_local std::vector<std::uint32_t> convertedRow;
thread_local std::vector<std::pair<int, int>> spanTable;

}  // namespace

// * * * Device blit * * *

void ScaleBltReference(const ScaleJob& job)
{
    const RECT& d = job.to;
    const RECT& s = job.from;
    const RECT& c = job.clip;
    const int dw = d.right - d.left;
    const int dh = d.bottom - d.top;
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    const int bpp = BytesPerPixel(job.destLayout);
    const int sbpp = BytesPerPixel(job.srcLayout);
    const bool same = SameLayout(job.destLayout, job.srcLayout);
    for (int y = c.top; y < c.bottom; ++y) {
        const int sy = s.top + static_cast<int>(static_cast<long long>(y - d.top) * sh / dh);
        const std::uint8_t* from = job.src + static_cast<std::ptrdiff_t>(sy) * job.srcPitch;
        std::uint8_t* to = job.dest + static_cast<std::ptrdiff_t>(y) * job.destPitch;
        for (int x = c.left; x < c.right; ++x) {
            const int sx = s.left + static_cast<int>(static_cast<long long>(x - d.left) * sw / dw);
            const std::uint32_t v = ReadRaw(from, sx, sbpp);
            if (job.keyed && v == job.key) continue;
            WriteRaw(to, x, bpp, same ? v : PackColour(job.destLayout, UnpackColour(job.srcLayout, v)));
        }
    }
}

void ScaleBltFast(const ScaleJob& job)
{
    const RECT& d = job.to;
    const RECT& s = job.from;
    const RECT& c = job.clip;
    const int count = c.right - c.left;
    if (count <= 0 || c.bottom <= c.top) return;
    const int bpp = BytesPerPixel(job.destLayout);
    const int sbpp = BytesPerPixel(job.srcLayout);
    const bool same = SameLayout(job.destLayout, job.srcLayout);
    const std::size_t rowBytes = static_cast<std::size_t>(count) * bpp;

    int* columns = Scratch(columnTable, static_cast<std::size_t>(count));
    Stepper across(c.left - d.left, s.right - s.left, d.right - d.left);
    for (int i = 0; i < count; ++i, across.Next()) columns[i] = s.left + static_cast<int>(across.Value());

    Stepper down(c.top - d.top, s.bottom - s.top, d.bottom - d.top);
    int lastSy = -1;
    const std::uint8_t* lastTo = nullptr;
    if (same) {
        const MapRowFn map = MapRowFor(bpp);
        std::uint8_t* scratch = job.keyed ? Scratch(scratchRow, rowBytes) : nullptr;
        for (int y = c.top; y < c.bottom; ++y, down.Next()) {
            const int sy = s.top + static_cast<int>(down.Value());
            std::uint8_t* to = job.dest + static_cast<std::ptrdiff_t>(y) * job.destPitch + c.left * bpp;
            const std::uint8_t* from = job.src + static_cast<std::ptrdiff_t>(sy) * job.srcPitch;
            if (job.keyed) {
                if (sy != lastSy) map(scratch, from, columns, count);
                KeyedRowFast(to, scratch, count, bpp, job.key);
            } else if (sy == lastSy) {
                std::memcpy(to, lastTo, rowBytes);
            } else {
                map(to, from, columns, count);
            }
            lastSy = sy;
            lastTo = to;
        }
        return;
    }

    // Between layouts: each source row's pixels are read and converted once.
    std::uint32_t* raw = Scratch(rawRow, static_cast<std::size_t>(count));
    std::uint32_t* converted = Scratch(convertedRow, static_cast<std::size_t>(count));
    Converter convert(job.srcLayout, job.destLayout);
    for (int y = c.top; y < c.bottom; ++y, down.Next()) {
        const int sy = s.top + static_cast<int>(down.Value());
        std::uint8_t* to = job.dest + static_cast<std::ptrdiff_t>(y) * job.destPitch + c.left * bpp;
        if (sy == lastSy && !job.keyed) {
            std::memcpy(to, lastTo, rowBytes);
            lastTo = to;
            continue;
        }
        if (sy != lastSy) {
            const std::uint8_t* from = job.src + static_cast<std::ptrdiff_t>(sy) * job.srcPitch;
            for (int i = 0; i < count; ++i) {
                raw[i] = ReadRaw(from, columns[i], sbpp);
                converted[i] = convert(raw[i]);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (job.keyed && raw[i] == job.key) continue;
            WriteRaw(to, i, bpp, converted[i]);
        }
        lastSy = sy;
        lastTo = to;
    }
}

// * * * GDI stretch * * *

namespace {

// Source span [first, last) of destination index i of count, cut to [0, limit).
std::pair<int, int> Span(long long i, long long count, long long srcStart, long long srcCount, int limit,
                         bool mirror)
{
    const long long j = mirror ? count - 1 - i : i;
    long long first = j * srcCount / count;
    long long last = (j + 1) * srcCount / count;
    if (last <= first) last = first + 1;
    first = std::clamp(srcStart + first, 0LL, static_cast<long long>(limit));
    last = std::clamp(srcStart + last, 0LL, static_cast<long long>(limit));
    return {static_cast<int>(first), static_cast<int>(last)};
}

struct Clipped {
    int x0, x1, y0, y1;
};

Clipped ClipStretch(const StretchJob& job)
{
    const auto x0 = std::max(0LL, job.x);
    const auto x1 = std::min(static_cast<long long>(job.destWidth), job.x + job.width);
    const auto y0 = std::max(0LL, job.y);
    const auto y1 = std::min(static_cast<long long>(job.destHeight), job.y + job.height);
    if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
    return {static_cast<int>(x0), static_cast<int>(x1), static_cast<int>(y0), static_cast<int>(y1)};
}

}  // namespace

void StretchBltReference(const StretchJob& job)
{
    const Clipped c = ClipStretch(job);
    const int sbpp = BytesPerPixel(job.srcLayout);
    const int dbpp = BytesPerPixel(job.destLayout);
    const bool same = SameLayout(job.srcLayout, job.destLayout);
    for (int dy = c.y0; dy < c.y1; ++dy) {
        const auto [rowFirst, rowLast] = Span(dy - job.y, job.height, job.srcY, job.srcRows, job.srcHeight, job.mirrorY);
        if (rowFirst >= rowLast) continue;
        std::uint8_t* to = job.dest + static_cast<std::ptrdiff_t>(dy) * job.destPitch;
        for (int dx = c.x0; dx < c.x1; ++dx) {
            const auto [colFirst, colLast] =
                Span(dx - job.x, job.width, job.srcX, job.srcCount, job.srcWidth, job.mirrorX);
            if (colFirst >= colLast) continue;
            std::uint32_t v = 0xFFFFFFFFu;
            for (int sy = rowFirst; sy < rowLast; ++sy) {
                const std::uint8_t* from = job.src + static_cast<std::ptrdiff_t>(sy) * job.srcPitch;
                for (int sx = colFirst; sx < colLast; ++sx) v &= ReadRaw(from, sx, sbpp);
            }
            WriteRaw(to, dx, dbpp, same ? v : PackColour(job.destLayout, UnpackColour(job.srcLayout, v)));
        }
    }
}

void StretchBltFast(const StretchJob& job)
{
    const Clipped c = ClipStretch(job);
    const int count = c.x1 - c.x0;
    if (count <= 0) return;
    // A DC copying within its own pixels: the reference's order decides.
    const std::uint8_t* srcEnd = job.src + static_cast<std::ptrdiff_t>(job.srcHeight) * job.srcPitch;
    const std::uint8_t* destEnd = job.dest + static_cast<std::ptrdiff_t>(job.destHeight) * job.destPitch;
    if (job.src < destEnd && job.dest < srcEnd) {
        StretchBltReference(job);
        return;
    }

    const int sbpp = BytesPerPixel(job.srcLayout);
    const int dbpp = BytesPerPixel(job.destLayout);
    const bool same = SameLayout(job.srcLayout, job.destLayout);
    const std::size_t rowBytes = static_cast<std::size_t>(count) * dbpp;

    // Column spans once; whether every column is one source pixel wide, and
    // the source columns any span touches.
    auto* spans = Scratch(spanTable, static_cast<std::size_t>(count));
    int* firsts = Scratch(columnTable, static_cast<std::size_t>(count));
    int colMin = INT_MAX, colMax = INT_MIN;
    bool single = true, noneEmpty = true;
    for (int i = 0; i < count; ++i) {
        spans[i] = Span(c.x0 + i - job.x, job.width, job.srcX, job.srcCount, job.srcWidth, job.mirrorX);
        const auto [first, last] = spans[i];
        firsts[i] = first;
        if (first >= last) {
            noneEmpty = false;
            single = false;
            continue;
        }
        single = single && last - first == 1;
        colMin = std::min(colMin, first);
        colMax = std::max(colMax, last);
    }
    if (colMin >= colMax) return;  // every column's span is outside the source

    std::uint32_t* acc = Scratch(rawRow, static_cast<std::size_t>(colMax - colMin));
    const MapRowFn map = MapRowFor(dbpp);
    Converter convert(job.srcLayout, job.destLayout);
    int lastFirst = -1, lastLast = -1;
    const std::uint8_t* lastTo = nullptr;
    for (int dy = c.y0; dy < c.y1; ++dy) {
        const auto [rowFirst, rowLast] = Span(dy - job.y, job.height, job.srcY, job.srcRows, job.srcHeight, job.mirrorY);
        if (rowFirst >= rowLast) continue;
        std::uint8_t* to = job.dest + static_cast<std::ptrdiff_t>(dy) * job.destPitch + c.x0 * dbpp;
        if (noneEmpty && lastTo && rowFirst == lastFirst && rowLast == lastLast) {
            std::memcpy(to, lastTo, rowBytes);
        } else if (same && single && rowLast - rowFirst == 1) {
            map(to, job.src + static_cast<std::ptrdiff_t>(rowFirst) * job.srcPitch, firsts, count);
        } else {
            // The AND of the span's rows over the columns used, then of each column span.
            for (int k = colMin; k < colMax; ++k) acc[k - colMin] = 0xFFFFFFFFu;
            for (int sy = rowFirst; sy < rowLast; ++sy) {
                const std::uint8_t* from = job.src + static_cast<std::ptrdiff_t>(sy) * job.srcPitch;
                for (int k = colMin; k < colMax; ++k) acc[k - colMin] &= ReadRaw(from, k, sbpp);
            }
            for (int i = 0; i < count; ++i) {
                const auto [first, last] = spans[i];
                if (first >= last) continue;
                std::uint32_t v = 0xFFFFFFFFu;
                for (int k = first; k < last; ++k) v &= acc[k - colMin];
                WriteRaw(to, i, dbpp, same ? v : convert(v));
            }
        }
        lastFirst = rowFirst;
        lastLast = rowLast;
        lastTo = to;
    }
}

}  // namespace ovPlatform::detail
