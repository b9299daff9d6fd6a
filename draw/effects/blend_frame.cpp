// draw/effects/blend_frame.cpp - the blend frame: clipping, locking and
// unlocking around the 16-bit software effects (see blend_frame.h).
//
// DEPENDENCIES: draw/effects/blend_frame.h.

#include "draw/effects/blend_frame.h"

#include <algorithm>
#include <cstdint>

namespace ovDraw::detail {

// While false, both constructors return at once with the result still 1, so nothing is locked or
// drawn.
bool EffectTablesReady = false;

namespace {

bool LockWhole(IDirectDrawSurface* surface, DDSURFACEDESC& desc)
{
    // The description is zeroed and its dwSize filled before Lock, as DirectDraw requires; the
    // null rectangle locks the whole surface, and DDLOCK_WAIT waits while the surface is busy.
    desc = DDSURFACEDESC{};
    desc.dwSize = sizeof(desc);
    return surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) == DD_OK;
}

bool Is16Bit(const DDSURFACEDESC& desc) { return desc.ddpfPixelFormat.dwRGBBitCount == 16; }

// Cuts one axis of the pair (destination start, source start, length) to
// both surfaces' extents, moving both starts together. Returns how far the
// starts moved.
std::int64_t CutToSurfaces(std::int64_t& dst, std::int64_t& src, std::int64_t& length, std::int64_t dstExtent,
                           std::int64_t srcExtent)
{
    // Example: dst -3, src 2, length 10, extents 8 and 20 give move 3, so dst 0, src 5, length 7,
    // then min(7, 8 - 0, 20 - 5) leaves 7. The length can end at zero or below, which the caller
    // checks.
    const std::int64_t move = std::max<std::int64_t>({0, -dst, -src});
    dst += move;
    src += move;
    length -= move;
    length = std::min({length, dstExtent - dst, srcExtent - src});
    return move;
}

}  // namespace

BlendFrame::BlendFrame(int xArg, int yArg, int object, int leftArg, int topArg, int right, int bottom)
{
    if (BackBuffer == nullptr) {  // no display
        result_ = 0;
        return;
    }
    if (!EffectTablesReady) return;  // not a 16-bit display: result 1, nothing drawn

    // Clip against the clip rectangle, in the order the copies use.
    std::int64_t x = xArg, y = yArg, left = leftArg, top = topArg;
    // 64-bit arithmetic keeps right - left and the clip offsets from overflowing for any int
    // arguments.
    std::int64_t width = static_cast<std::int64_t>(right) - left;
    std::int64_t height = static_cast<std::int64_t>(bottom) - top;
    // Right and bottom are cut from the unmoved x and y before left and top move, matching the
    // order the copies use.
    if (x + width > Clip.right) width = Clip.right - x;
    if (y + height > Clip.bottom) height = Clip.bottom - y;
    if (x < Clip.left) {
        left += Clip.left - x;
        width -= Clip.left - x;
        x = Clip.left;
    }
    if (y < Clip.top) {
        top += Clip.top - y;
        height -= Clip.top - y;
        y = Clip.top;
    }
    // A width or height of exactly 0 still locks and unlocks both surfaces; the check after
    // CutToSurfaces then keeps the body from running.
    if (width < 0 || height < 0) return;  // wholly outside: 1, nothing locked

    DDSURFACEDESC src, dst;
    // Lock has already set the result to 0 on failure, and whatever it locked is unlocked by the
    // destructor.
    if (!Lock(object, src, dst)) return;

    // Stay inside both locked surfaces.
    const std::int64_t column0 = CutToSurfaces(x, left, width, dst.dwWidth, src.dwWidth);
    // column0 and row0 count the pixels the surface extents cut off beyond the clip, so
    // position-based effects keep their pattern aligned.
    const std::int64_t row0 = CutToSurfaces(y, top, height, dst.dwHeight, src.dwHeight);
    if (width <= 0 || height <= 0) return;

    // The pitches were set by Lock, already in pixels.
    area_.dst = static_cast<std::uint16_t*>(dst.lpSurface) + y * area_.dstPitch + x;
    area_.src = static_cast<const std::uint16_t*>(src.lpSurface) + top * area_.srcPitch + left;
    area_.width = static_cast<int>(width);
    area_.height = static_cast<int>(height);
    area_.column0 = static_cast<int>(column0);
    area_.row0 = static_cast<int>(row0);
    place_.dstX = static_cast<int>(x);
    place_.dstY = static_cast<int>(y);
    place_.srcX = static_cast<int>(left);
    place_.srcY = static_cast<int>(top);
    visible_ = true;
}

bool BlendFrame::Lock(int object, DDSURFACEDESC& src, DDSURFACEDESC& dst)
{
    // Out-of-range object numbers give no surface instead of indexing Objects.
    IDirectDrawSurface* source = (object >= 0 && object < ov::MAX_OBJECTS) ? Objects[object].surface : nullptr;
    if (source == nullptr) {
        result_ = 0;
        return false;
    }
    if (!LockWhole(source, src)) {
        result_ = 0;
        return false;
    }
    // Recorded as soon as the lock succeeds, so the destructor unlocks it even if a later step
    // fails.
    source_ = source;
    sourceBits_ = src.lpSurface;
    if (!LockWhole(BackBuffer, dst)) {
        result_ = 0;
        return false;  // the destructor unlocks the source
    }
    target_ = BackBuffer;
    targetBits_ = dst.lpSurface;
    // Both surfaces are locked by now, so a wrong depth leaves them to the destructor.
    if (!Is16Bit(src) || !Is16Bit(dst)) {
        result_ = 0;
        return false;
    }
    place_.dstBase = static_cast<std::uint16_t*>(dst.lpSurface);
    place_.dstWidth = static_cast<int>(dst.dwWidth);
    place_.dstHeight = static_cast<int>(dst.dwHeight);
    place_.srcBase = static_cast<const std::uint16_t*>(src.lpSurface);
    place_.srcWidth = static_cast<int>(src.dwWidth);
    place_.srcHeight = static_cast<int>(src.dwHeight);
    // lPitch is in bytes; halving gives the stride in 16-bit pixels.
    area_.dstPitch = dst.lPitch / 2;
    area_.srcPitch = src.lPitch / 2;
    return true;
}

BlendFrame::BlendFrame(int object)
{
    if (BackBuffer == nullptr) {
        result_ = 0;
        return;
    }
    if (!EffectTablesReady) return;
    DDSURFACEDESC src, dst;
    // This constructor does no clipping, so Area() holds only the pitches and Visible() stays
    // false.
    locked_ = Lock(object, src, dst);
}

BlendFrame::~BlendFrame()
{
    // The source is unlocked before the back buffer.
    if (source_ != nullptr) source_->Unlock(sourceBits_);
    if (target_ != nullptr) target_->Unlock(targetBits_);
}

PixelTerms PixelTerms::Current()
{
    const PixelFormatInfo& f = PixelFormat;
    PixelTerms t{};
    t.shift[0] = f.redShift;
    t.shift[1] = f.greenShift;
    t.shift[2] = f.blueShift;
    t.max[0] = f.redMax;
    t.max[1] = f.greenMax;
    t.max[2] = f.blueMax;
    t.shift5[0] = f.redShift5;
    t.shift5[1] = f.greenShift5;
    t.shift5[2] = f.blueShift5;
    t.mask[0] = f.redMask;
    t.mask[1] = f.greenMask;
    t.mask[2] = f.blueMask;
    t.halfMask = static_cast<std::uint16_t>(f.halfMask);
    // Only these exact masks select a fast layout; any other combination falls back to Other and
    // the reference kernels.
    if (f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F) t.layout = Layout::Rgb565;
    else if (f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F) t.layout = Layout::Rgb555;
    else t.layout = Layout::Other;
    return t;
}

}  // namespace ovDraw::detail
