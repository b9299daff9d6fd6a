// PNG loading: every colour type, bit depth and interlace decodes to the same
// colours and transparency marks; damaged and hostile files fail cleanly
// with a reason.

#include "platform/core/gdi_internal.h"
#include "platform/gdi.h"
#include "tests/support/png_writer.h"
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <png.h>

#include <string>

// A fixture with no state of its own; each test below loads images only through LoadBytes and
// reads the failure reason right after each load.
class PngTest : public ovtest::HeadlessTest {};

namespace {

using Bytes = std::vector<std::uint8_t>;
// With 9 columns the first Adam7 pass, which takes every 8th column, holds two columns, and a row
// of 1-, 2- or 4-bit samples ends in a part-filled byte (9, 18 or 36 bits).
constexpr int kW = 9;  // odd, and large enough for every Adam7 pass
constexpr int kH = 7;

// Installs a one-entry resource table whose entry points into the caller's vector, loads that
// entry by the lower-case name "picture", then empties the table again, so a later load never
// finds bytes from an earlier call.
HBITMAP LoadBytes(const Bytes& bytes)
{
    const ovPlatform::BitmapResource table[] = {{"PICTURE", bytes.data(), bytes.size()}};
    ovPlatform::SetBitmapResources(table, 1);
    HBITMAP bitmap = LoadImageA(nullptr, "picture", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ovPlatform::SetBitmapResources(nullptr, 0);
    return bitmap;
}

// Alpha of pixel i in the cases with alpha: below half, just below, just at, full.
constexpr std::uint8_t kAlpha[4] = {0, 127, 128, 255};

struct Expected {
    std::vector<COLORREF> colours;  // 0x00RRGGBB as the bitmap holds it
    std::vector<std::uint8_t> transparent;  // empty: no plane
};

// Packs the channels as 0x00RRGGBB; for example Rgb(40, 225, 17) gives 0x0028E111.
std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }

struct Case {
    const char* name;
    ovtest::PngSpec spec;
    Expected expected;
};

// Entries are 2, 4 or 5 (5 for depths 4 and 8), entry k being (40k, 255 - 30k, 17k). At depth 1
// only entry 0 has alpha below 128; otherwise entries 0 and 1 do, and entries past the tRNS list
// count as opaque.
Case Palette(int depth, bool interlaced)
{
    Case c{"palette", {kW, kH, PNG_COLOR_TYPE_PALETTE, depth, interlaced, {}, {}, {}, {}}, {}};
    const int entries = depth == 1 ? 2 : (depth == 2 ? 4 : 5);
    for (int k = 0; k < entries; ++k) c.spec.palette.insert(c.spec.palette.end(), {std::uint8_t(k * 40), std::uint8_t(255 - k * 30), std::uint8_t(k * 17)});
    // Entry 0 clear, entry 1 just below half (or just at half with two entries).
    c.spec.paletteAlpha = depth == 1 ? Bytes{0, 128} : Bytes{0, 127, 128};
    for (int i = 0; i < kW * kH; ++i) {
        // Adding the row number shifts each row's pattern; for example pixel 10 (row 1) gives (70
        // + 1) % 5 = 1.
        const int index = (i * 7 + i / kW) % entries;
        c.spec.samples.push_back(static_cast<std::uint16_t>(index));
        c.expected.colours.push_back(Rgb(index * 40, 255 - index * 30, index * 17));
        c.expected.transparent.push_back(depth == 1 ? index == 0 : index < 2);
    }
    return c;
}

Case Grey(int depth)
{
    Case c{"grey", {kW, kH, PNG_COLOR_TYPE_GRAY, depth, false, {}, {}, {}, {}}, {}};
    // The largest sample is (1 << depth) - 1; at 16 bits the sample is v * 257, so its high byte
    // is v and the expected grey is v itself.
    const unsigned top = depth == 16 ? 255 : (1u << depth) - 1;
    for (int i = 0; i < kW * kH; ++i) {
        const unsigned v = static_cast<unsigned>(i * 5) % (top + 1);
        // Widens the sample to 8 bits; at depth 2 pixel 1 has v = 5 % 4 = 1, so g8 = 85.
        const unsigned g8 = v * 255 / top;
        c.spec.samples.push_back(static_cast<std::uint16_t>(depth == 16 ? v * 257 : v));
        c.expected.colours.push_back(Rgb(g8, g8, g8));
    }
    return c;
}

Case GreyKeyed(int depth)
{
    Case c = Grey(depth);
    c.name = "grey with tRNS";
    // The key is compared against the stored samples. At 8 bits the samples are multiples of 5
    // below 315, so none equals 1: the plane is still expected, but with no pixel marked.
    const unsigned key = depth == 16 ? 5 * 257 : 1;  // sample 1 (or 5 at 16 bits) is transparent
    c.spec.transparentColour = {static_cast<std::uint16_t>(key)};
    for (std::uint16_t s : c.spec.samples) c.expected.transparent.push_back(s == key);
    return c;
}

Case GreyAlpha(int depth)
{
    Case c{"grey and alpha", {kW, kH, PNG_COLOR_TYPE_GRAY_ALPHA, depth, false, {}, {}, {}, {}}, {}};
    const unsigned scale = depth == 16 ? 257 : 1;
    for (int i = 0; i < kW * kH; ++i) {
        const unsigned g = static_cast<unsigned>(i * 4) % 256;
        c.spec.samples.push_back(static_cast<std::uint16_t>(g * scale));
        // Alpha cycles through kAlpha, so pixels with i % 4 of 0 or 1 are marked; at 16 bits both
        // samples are scaled by 257, so their high bytes carry the 8-bit values.
        c.spec.samples.push_back(static_cast<std::uint16_t>(kAlpha[i % 4] * scale));
        c.expected.colours.push_back(Rgb(g, g, g));
        c.expected.transparent.push_back(kAlpha[i % 4] < 128);
    }
    return c;
}

Case Colour(int depth, bool alpha, bool keyed, bool interlaced)
{
    Case c{"rgb", {kW, kH, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, depth, interlaced, {}, {}, {}, {}}, {}};
    const unsigned scale = depth == 16 ? 257 : 1;
    for (int i = 0; i < kW * kH; ++i) {
        // Pixel 3 gives (12, 243, 27), the keyed colour below. Red is 12 only where 4i % 256 is
        // 12, which is i = 3 or 67, so with 63 pixels only pixel 3 matches.
        const unsigned r = static_cast<unsigned>(i * 4) % 256, g = 255 - r, b = static_cast<unsigned>(i * 9) % 256;
        for (unsigned v : {r, g, b}) c.spec.samples.push_back(static_cast<std::uint16_t>(v * scale));
        if (alpha) c.spec.samples.push_back(static_cast<std::uint16_t>(kAlpha[i % 4] * scale));
        c.expected.colours.push_back(Rgb(r, g, b));
        if (alpha) c.expected.transparent.push_back(kAlpha[i % 4] < 128);
        else if (keyed) c.expected.transparent.push_back(i == 3);
    }
    // The key is set only after the samples exist; at 16 bits it is scaled like the samples so
    // that it still matches pixel 3 exactly.
    if (keyed) c.spec.transparentColour = {std::uint16_t(12 * scale), std::uint16_t(243 * scale), std::uint16_t(27 * scale)};
    return c;
}

void ExpectDecoded(HBITMAP bitmap, const Expected& e)
{
    ASSERT_NE(bitmap, nullptr) << ovPlatform::ImageFailureReason();
    BITMAP info{};
    ASSERT_EQ(GetObject(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
    ASSERT_EQ(info.bmWidth, kW);
    ASSERT_EQ(info.bmHeight, kH);
    // Indexing by i = y * kW + x assumes rows with no padding and the top row first, matching the
    // PNG's own order.
    const auto* pixels = static_cast<const std::uint32_t*>(info.bmBits);
    for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(pixels[i], e.colours[static_cast<std::size_t>(i)]) << "pixel " << i;
    const std::uint8_t* marks = ovPlatform::BitmapTransparency(bitmap);
    // An empty expectation means the bitmap must carry no transparency plane at all, not merely
    // one with nothing marked.
    if (e.transparent.empty()) {
        EXPECT_EQ(marks, nullptr);
        return;
    }
    ASSERT_NE(marks, nullptr);
    for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(marks[i], e.transparent[static_cast<std::size_t>(i)]) << "pixel " << i;
}

std::uint32_t Crc(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void Put32BE(Bytes& b, std::size_t at, std::uint32_t v)
{
    // Most significant byte first, as every PNG integer is stored.
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

// IHDR's width and height replaced, its CRC made right again.
Bytes WithSize(Bytes b, std::uint32_t width, std::uint32_t height)
{
    // After the 8-byte signature, IHDR's length and type take bytes 8 to 15, so its width starts
    // at 16 and its height at 20.
    Put32BE(b, 16, width);
    Put32BE(b, 20, height);
    // The CRC covers the type and the 13 data bytes (17 bytes from offset 12) and sits right after
    // them at 29.
    Put32BE(b, 29, Crc(&b[12], 17));
    return b;
}

}  // namespace

TEST_F(PngTest, EveryColourTypeDepthAndInterlaceGivesTheSameColoursAndMarks)
{
    std::vector<Case> cases;
    for (int depth : {1, 2, 4, 8}) cases.push_back(Palette(depth, false));
    cases.push_back(Palette(2, true));
    for (int depth : {1, 2, 4, 8, 16}) cases.push_back(Grey(depth));
    for (int depth : {2, 8, 16}) cases.push_back(GreyKeyed(depth));
    for (int depth : {8, 16}) cases.push_back(GreyAlpha(depth));
    for (int depth : {8, 16}) {
        cases.push_back(Colour(depth, false, false, false));
        cases.push_back(Colour(depth, false, true, false));
        cases.push_back(Colour(depth, true, false, false));
    }
    cases.push_back(Colour(8, true, false, true));
    cases.push_back(Colour(16, false, true, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " depth " + std::to_string(c.spec.bitDepth) +
                     (c.spec.interlaced ? " interlaced" : ""));
        HBITMAP bitmap = LoadBytes(ovtest::WritePng(c.spec));
        ExpectDecoded(bitmap, c.expected);
        // A successful load must leave the reason empty, so any reason left by an earlier failed
        // load must not carry over.
        EXPECT_STREQ(ovPlatform::ImageFailureReason(), "");
        if (bitmap) {
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
}

TEST_F(PngTest, DamagedAndHostileFilesFailWithAReason)
{
    const Bytes rgba = ovtest::WritePng(Colour(8, true, false, true).spec);
    const Bytes palette = ovtest::WritePng(Palette(4, false).spec);
    // Cut anywhere before the end of IEND: no bitmap, and a reason.
    for (const Bytes* base : {&rgba, &palette}) {
        // Needs at least three chunks, so the cuts below fall inside more than one chunk as well
        // as inside the signature.
        ASSERT_GE(ovtest::PngChunks(*base).size(), 3u);
        // Every prefix shorter than the whole file is tried, from the empty one to one missing
        // only IEND's last CRC byte.
        for (std::size_t n = 0; n < base->size(); ++n) {
            Bytes cut(base->begin(), base->begin() + static_cast<long>(n));
            ASSERT_EQ(LoadBytes(cut), nullptr) << "cut at " << n << " of " << base->size();
            ASSERT_STRNE(ovPlatform::ImageFailureReason(), "") << "cut at " << n;
        }
    }
    // A wrong CRC on each critical chunk (upper-case first letter; libpng
    // drops an ancillary chunk with a wrong CRC and reads on).
    for (const ovtest::PngChunk& chunk : ovtest::PngChunks(palette)) {
        SCOPED_TRACE(chunk.type);
        // Lower-case first letters mark ancillary chunks, which are skipped for the reason given
        // above.
        if (chunk.type[0] >= 'a') continue;
        Bytes b = palette;
        // A chunk is a 4-byte length, a 4-byte type, its data, then its CRC, so this flips the low
        // bit of the CRC's first byte.
        b[chunk.offset + 8 + chunk.length] ^= 0x01;
        EXPECT_EQ(LoadBytes(b), nullptr);
        EXPECT_NE(std::string(ovPlatform::ImageFailureReason()).find("CRC"), std::string::npos)
            << ovPlatform::ImageFailureReason();
    }
    // The expected reasons fix the order of the checks: each side against its limit first, then
    // the total size (65535 squared), then whether the compressed data holds enough rows (1 x
    // 60000 and 4000 x 4000 pass the first two).
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"1 x 100000", WithSize(rgba, 1, 100000), "PNG width or height out of range"},
        {"1 x 60000", WithSize(rgba, 1, 60000), "PNG image larger than its data can hold"},
        {"100000 x 1", WithSize(rgba, 100000, 1), "PNG width or height out of range"},
        {"100000 x 100000", WithSize(rgba, 100000, 100000), "PNG width or height out of range"},
        {"65535 x 65535", WithSize(rgba, 65535, 65535), "PNG image too large"},
        {"4000 x 4000", WithSize(rgba, 4000, 4000), "PNG image larger than its data can hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadBytes(c.bytes), nullptr);
        EXPECT_STREQ(ovPlatform::ImageFailureReason(), c.reason);
    }
    // A pixel whose index lies past a two-entry palette.
    ovtest::PngSpec past{kW, kH, PNG_COLOR_TYPE_PALETTE, 8, false, std::vector<std::uint16_t>(kW * kH, 1), {10, 20, 30, 40, 50, 60}, {}, {}};
    HBITMAP inRange = LoadBytes(ovtest::WritePng(past));
    EXPECT_NE(inRange, nullptr);
    DeleteObject(inRange);
    // Index 2 is one past the last entry, in a single pixel mid-image.
    past.samples[40] = 2;
    EXPECT_EQ(LoadBytes(ovtest::WritePng(past)), nullptr);
    EXPECT_STREQ(ovPlatform::ImageFailureReason(), "PNG palette index past the palette");
    // Neither kind: the reason names both; a BMP's own faults keep their words.
    EXPECT_EQ(LoadBytes(Bytes(64, 'x')), nullptr);
    EXPECT_STREQ(ovPlatform::ImageFailureReason(), "not a BMP or PNG file");
}
