// BMP loading: every depth and compression decodes to the same picture, damaged
// files fail cleanly, files are found by name in any case, resources by name.

#include "platform/core/gdi_internal.h"
#include "platform/gdi.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using ovtest::BmpKind;
// Adds nothing to ovtest::HeadlessTest; every test below calls the GDI functions under whatever
// setup that fixture gives.
class BmpTest : public ovtest::HeadlessTest {};
using ovtest::Picture;

namespace {

// Each channel is 0 or 255, so even the 5-5-5 and 5-6-5 depths hold these colours exactly, and
// ExpectPicture can compare pixel words with no tolerance.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// 7 x 5 (odd width: rows need padding), colours exact in every depth.
Picture FourColours()
{
    // Pixels are pushed row by row, top row first. colours[(x / 2 + y) % 4] gives each colour two
    // columns and shifts the pattern one colour per row, so row 0 is red red white white blue blue
    // black and row 1 starts white. Pixel (0, 0) is red, which the selection check further down
    // reads back.
    Picture p{7, 5, {}};
    const COLORREF colours[4] = {kRed, kWhite, kBlue, kBlack};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.pixels.push_back(colours[(x / 2 + y) % 4]);
    return p;
}

// This picture has only two colours because the 1 bpp palette holds two. A pixel is blue where x +
// 2 * y is a multiple of 3, so row 0 is blue at x = 0, 3, 6 and row 1 at x = 1, 4.
Picture TwoColours()
{
    Picture p{7, 5, {}};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.pixels.push_back((x + 2 * y) % 3 ? kWhite : kBlue);
    return p;
}

// Serves the bytes as the only bitmap resource and loads them by a name that differs in case from
// the table entry, so the load succeeds only if resource names are compared without case. The
// table is cleared before returning because its entry points into bytes and into a local array,
// and both stop existing when this function ends.
HBITMAP LoadBytes(const std::vector<std::uint8_t>& bytes)
{
    const ovPlatform::BitmapResource table[] = {{"PICTURE", bytes.data(), bytes.size()}};
    ovPlatform::SetBitmapResources(table, 1);
    HBITMAP bitmap = LoadImageA(nullptr, "picture", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ovPlatform::SetBitmapResources(nullptr, 0);
    return bitmap;
}

// The index y * p.width + x reads one 32-bit word per pixel, first row first, with no row padding.
// So the decoder expands every depth to 0x00RRGGBB words (kBlue becomes 0x000000FF), while
// bmBitsPixel still reports the file's own depth, which the bits argument checks.
void ExpectPicture(HBITMAP bitmap, const Picture& p, int bits)
{
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObject(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, p.width);
    EXPECT_EQ(info.bmHeight, p.height);
    EXPECT_EQ(info.bmBitsPixel, bits);
    const auto* pixels = static_cast<const std::uint32_t*>(info.bmBits);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const COLORREF c = p.At(x, y);
            const std::uint32_t expected = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            ASSERT_EQ(pixels[y * p.width + x], expected) << "at " << x << "," << y;
        }
}

}  // namespace

TEST_F(BmpTest, EveryBmpFormatDecodesToTheSamePicture)
{
    struct Case {
        const char* name;
        BmpKind kind;
        bool topDown;
        int bits;
    } cases[] = {
        {"1 bpp", BmpKind::Pal1, false, 1},          {"1 bpp top-down", BmpKind::Pal1, true, 1},
        {"4 bpp", BmpKind::Pal4, false, 4},          {"8 bpp", BmpKind::Pal8, false, 8},
        {"8 bpp top-down", BmpKind::Pal8, true, 8},  {"8 bpp core header", BmpKind::Core8, false, 8},
        {"RLE4", BmpKind::Rle4, false, 4},           {"RLE8", BmpKind::Rle8, false, 8},
        {"16 bpp 5-5-5", BmpKind::Rgb555, false, 16}, {"16 bpp bit fields 5-6-5", BmpKind::Bitfields565, false, 16},
        {"24 bpp", BmpKind::Rgb24, false, 24},       {"24 bpp top-down", BmpKind::Rgb24, true, 24},
        {"32 bpp", BmpKind::Rgb32, false, 32},       {"32 bpp bit fields", BmpKind::Bitfields32, false, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1 bpp files get the two-colour picture and every other kind gets the four-colour one.
        // The same picture must come back whatever the depth, compression or row order.
        const Picture p = c.kind == BmpKind::Pal1 ? TwoColours() : FourColours();
        HBITMAP bitmap = LoadBytes(ovtest::WriteBmp(p, c.kind, c.topDown));
        ExpectPicture(bitmap, p, c.bits);
        // This bitmap was never selected into a DC, so deletion must succeed; a selected one is
        // refused, as the file-loading test shows.
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST_F(BmpTest, DamagedBmpFilesFailWithoutReadingOutside)
{
    const Picture p = FourColours();
    // Each base is a valid 7 x 5 file, and every case edits a fresh copy of one, so edits never
    // add up across cases.
    const auto pal8 = ovtest::WriteBmp(p, BmpKind::Pal8);
    const auto rgb24 = ovtest::WriteBmp(p, BmpKind::Rgb24);
    const auto rle8 = ovtest::WriteBmp(p, BmpKind::Rle8);
    const auto rle4 = ovtest::WriteBmp(p, BmpKind::Rle4);
    const auto fields = ovtest::WriteBmp(p, BmpKind::Bitfields565);
    using Bytes = std::vector<std::uint8_t>;
    using Edit = std::function<void(Bytes&)>;
    // Offsets: 10 pixel offset, 14 header size, 18 width, 22 height, 26 planes,
    // 28 bpp, 30 compression, 46 colours used, 54 first mask or palette entry.
    struct Case {
        const char* name;
        const char* reason;  // what the decoder says
        // The expected reason must be the first check the decoder fails, so an edit that trips two
        // checks also pins down their order.
        const Bytes* base;
        Edit edit;
    } cases[] = {
        {"not BM", "not a BMP file", &rgb24, [](Bytes& b) { b[0] = 'X'; }},
        {"width 0", "width or height out of range", &rgb24, [](Bytes& b) { ovtest::Put32(b, 18, 0); }},
        {"height 0", "width or height out of range", &rgb24, [](Bytes& b) { ovtest::Put32(b, 22, 0); }},
        {"negative width", "width or height out of range", &rgb24, [](Bytes& b) { ovtest::Put32(b, 18, static_cast<std::uint32_t>(-7)); }},
        {"width 65536", "width or height out of range", &rgb24, [](Bytes& b) { ovtest::Put32(b, 18, 65536); }},
        {"height 65536", "width or height out of range", &rgb24, [](Bytes& b) { ovtest::Put32(b, 22, 65536); }},
        {"height -65536", "width or height out of range", &rgb24, [](Bytes& b) { ovtest::Put32(b, 22, static_cast<std::uint32_t>(-65536)); }},
        {"huge picture, few rows present", "pixel rows cut short", &rgb24, [](Bytes& b) { ovtest::Put32(b, 18, 60000); ovtest::Put32(b, 22, 60000); }},
        {"height beyond the rows present", "pixel rows cut short", &rgb24, [](Bytes& b) { ovtest::Put32(b, 22, 6); }},
        {"planes 2", "planes not 1", &rgb24, [](Bytes& b) { ovtest::Put16(b, 26, 2); }},
        {"7 bits per pixel", "unsupported bits per pixel", &rgb24, [](Bytes& b) { ovtest::Put16(b, 28, 7); }},
        {"unknown compression", "unknown compression", &rgb24, [](Bytes& b) { ovtest::Put32(b, 30, 4); }},
        {"RLE8 on 24 bits", "compression does not fit the depth", &rgb24, [](Bytes& b) { ovtest::Put32(b, 30, 1); }},
        {"header size 39", "unknown header size", &rgb24, [](Bytes& b) { ovtest::Put32(b, 14, 39); }},
        {"header size past the end", "header past the end", &rgb24, [](Bytes& b) { ovtest::Put32(b, 14, 4000); }},
        {"pixel offset past the end", "pixel offset past the end", &rgb24, [](Bytes& b) { ovtest::Put32(b, 10, 100000); }},
        {"pixel offset inside the header", "pixel offset inside the header", &rgb24, [](Bytes& b) { ovtest::Put32(b, 10, 20); }},
        {"pixel offset near the end", "pixel rows cut short", &rgb24, [](Bytes& b) { ovtest::Put32(b, 10, static_cast<std::uint32_t>(b.size() - 3)); }},
        {"palette of 257", "palette too large", &pal8, [](Bytes& b) { ovtest::Put32(b, 46, 257); }},
        {"palette over the pixels", "palette overlaps the pixels", &pal8, [](Bytes& b) { ovtest::Put32(b, 46, 200); }},
        {"palette of 17 at 4 bits", "palette too large", &rle4, [](Bytes& b) { ovtest::Put32(b, 46, 17); }},
        {"overlapping masks", "masks overlap", &fields, [](Bytes& b) { ovtest::Put32(b, 54, 0xFC00); }},
        {"split mask", "mask not one run within the pixel", &fields, [](Bytes& b) { ovtest::Put32(b, 54, 0xA800); }},
        {"mask beyond 16 bits", "mask not one run within the pixel", &fields, [](Bytes& b) { ovtest::Put32(b, 54, 0x1F0000); }},
        {"masks missing", "pixel offset past the end", &fields, [](Bytes& b) { b.resize(60); }},  // that check comes first
        {"top-down RLE", "RLE image stored top-down", &rle8, [](Bytes& b) { ovtest::Put32(b, 22, static_cast<std::uint32_t>(-5)); }},
        {"RLE8 run past the row", "RLE run past the row", &rle8, [](Bytes& b) { b.insert(b.begin() + static_cast<long>(ovtest::U32At(b, 10)), {8, 1}); }},
        {"RLE8 absolute run past the row", "RLE run past the row", &rle8, [](Bytes& b) { b[ovtest::U32At(b, 10) + 1] = 9; }},
        {"RLE8 delta past the image", "RLE delta past the image", &rle8, [](Bytes& b) { b.insert(b.begin() + static_cast<long>(ovtest::U32At(b, 10)), {0, 2, 1, 9}); }},
        {"RLE8 delta cut short", "RLE data cut short", &rle8, [](Bytes& b) { b.resize(ovtest::U32At(b, 10) + 0); b.insert(b.end(), {0, 2, 1}); }},
        {"RLE8 absolute run cut short", "RLE data cut short", &rle8, [](Bytes& b) { b.resize(ovtest::U32At(b, 10) + 5); }},
        {"RLE4 run past the row", "RLE run past the row", &rle4, [](Bytes& b) { b.insert(b.begin() + static_cast<long>(ovtest::U32At(b, 10)), {8, 0x11}); }},
        {"RLE without an end, 4096 x 4096", "RLE image larger than its data can describe", &rle8, [](Bytes& b) {
             // With its pixel data cut to a lone end-of-bitmap code, the file holds 2 bytes of
             // pixel data. At 512 pixels a byte, that describes 1024 pixels, far short of 4096 x
             // 4096 = 16,777,216.
             ovtest::Put32(b, 18, 4096); ovtest::Put32(b, 22, 4096);
             b.resize(ovtest::U32At(b, 10)); b.insert(b.end(), {0, 1}); }},
        {"RLE without an end, 65535 x 65535", "bitmap too large", &rle8, [](Bytes& b) {
             // The same file claiming 65535 x 65535 is refused for its size instead, so the
             // largest-bitmap bound is checked before the data ratio.
             ovtest::Put32(b, 18, 65535); ovtest::Put32(b, 22, 65535);
             b.resize(ovtest::U32At(b, 10)); b.insert(b.end(), {0, 1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = *c.base;
        c.edit(bytes);
        EXPECT_EQ(LoadBytes(bytes), nullptr);
        // The reason is compared exactly, so a failed load must record why it failed even though
        // it returns nothing.
        EXPECT_STREQ(ovPlatform::detail::BmpFailureReason(), c.reason);
    }
    // Every cut of a file short of its end fails (an RLE image is complete once
    // its last end-of-line is read, so its final 2 bytes may go).
    for (const Bytes* base : {&pal8, &rgb24, &rle8, &rle4, &fields}) {
        // RLE files may lose their last 2 bytes and still decode, so for them the loop stops two
        // bytes earlier. A file of N bytes is cut to every length from 0 to N - 3; other kinds are
        // cut up to N - 1.
        const std::size_t keep = base == &rle8 || base == &rle4 ? 2 : 0;
        for (std::size_t n = 0; n + keep < base->size(); ++n) {
            Bytes cut(base->begin(), base->begin() + static_cast<long>(n));
            // ASSERT ends the test at the first cut that loads, instead of reporting every
            // following length.
            ASSERT_EQ(LoadBytes(cut), nullptr) << "cut at " << n << " of " << base->size();
            ASSERT_STRNE(ovPlatform::detail::BmpFailureReason(), "") << "cut at " << n;
        }
    }
}

TEST_F(BmpTest, BitmapFilesAreFoundInAnyCaseAndResourcesNeedTheirTable)
{
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, and folder
    // then holds the real name.
    char folder[] = "/tmp/ovbmpXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/Strip.BMP";
    const Picture p = FourColours();
    ASSERT_TRUE(ovtest::WriteFile(path, ovtest::WriteBmp(p, BmpKind::Rgb24)));

    // Loaded by its exact name; this bitmap is kept until the selection check at the end.
    HBITMAP exact = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ExpectPicture(exact, p, 24);
    // Bitmap files are found as every other file is (platform/files.h).
    const struct {
        const char* onDisk;  // UTF-8, under the folder
        const char* asked;   // as the engine names it, after the folder
    } names[] = {
        {"Strip.BMP", "\\STRIP.bmp"},
        {"Sub/strip.bmp", "\\SUB\\STRIP.BMP"},
        {"\xE8\xA1\xA8.bmp", "/\x95\x5C.bmp"},  // 表: its second Shift-JIS byte is a backslash
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.asked);
        // create_directories makes the Sub folder for the second name and does nothing for the
        // others, whose parent is the folder itself.
        std::filesystem::create_directories(std::filesystem::path(std::string(folder) + "/" + n.onDisk).parent_path());
        ASSERT_TRUE(ovtest::WriteFile(std::string(folder) + "/" + n.onDisk, ovtest::WriteBmp(p, BmpKind::Rgb24)));
        HBITMAP found = LoadImageA(nullptr, (std::string(folder) + n.asked).c_str(), IMAGE_BITMAP, 0, 0,
                                   LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        ExpectPicture(found, p, 24);
        EXPECT_TRUE(DeleteObject(found));
    }
    // A missing file gives a null handle and a reason string, the same route as damaged data.
    EXPECT_EQ(LoadImageA(nullptr, (std::string(folder) + "/none.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_STREQ(ovPlatform::detail::BmpFailureReason(), "cannot open the file");
    // Without LR_LOADFROMFILE the name is a resource: the empty table has none.
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);

    // A selected bitmap is not deleted; after deselection it is.
    HDC dc = CreateCompatibleDC(nullptr);
    // SelectObject returns the DC's prior bitmap, which is kept so it can be put back; while exact
    // is selected, it must survive DeleteObject.
    HGDIOBJ previous = SelectObject(dc, exact);
    ASSERT_NE(previous, nullptr);
    EXPECT_FALSE(DeleteObject(exact));
    // Pixel (0, 0) of the four-colour picture is red, read back through the DC.
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    // Putting the prior bitmap back returns exact, after which deletion succeeds.
    EXPECT_EQ(SelectObject(dc, previous), exact);
    EXPECT_TRUE(DeleteObject(exact));
    EXPECT_TRUE(DeleteDC(dc));
    std::filesystem::remove_all(folder);
}

namespace {

// Peak resident memory of this process, in kB.
long PeakKb()
{
    // ru_maxrss is a peak that never falls, so the difference of two readings shows only growth
    // beyond the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An RLE8 file declaring width x height with pixelBytes of end-of-line codes.
std::vector<std::uint8_t> Rle8Claim(std::uint32_t width, std::uint32_t height, std::size_t pixelBytes)
{
    // The fixed part is 14 bytes of file header, a 40-byte info header and two 4-byte palette
    // entries: 62 bytes before any pixel data.
    std::vector<std::uint8_t> f(14 + 40 + 4 * 2, 0);
    // Writes v little-endian, lowest byte first, as BMP fields are stored.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(10, static_cast<std::uint32_t>(f.size()));  // pixels after a two-colour palette
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    f[26] = 1;   // planes
    f[28] = 8;   // bits
    put32(30, 1);  // RLE8
    put32(46, 2);  // colours used
    f.resize(f.size() + pixelBytes, 0);  // 00 00: end of line, over and over
    return f;
}

}  // namespace

// An RLE file may claim 512 pixels for each byte it holds, but never more
// than the largest bitmap: a claim past that is refused before the decoder
// makes its index buffer (65535 x 2048 would be 128 MiB of indices).
TEST_F(BmpTest, RleClaimsBeyondTheLargestBitmapAreRefusedBeforeDecoding)
{
    const long before = PeakKb();
    // 65535 x 2048 = 134,215,680 pixels, while 300000 bytes at 512 pixels each allow 153,600,000,
    // so only the largest-bitmap bound can refuse this claim. An index buffer for it would grow
    // the peak by 128 MiB, twice the 64 MiB (64 * 1024 kB) allowed.
    EXPECT_EQ(LoadBytes(Rle8Claim(65535, 2048, 300000)), nullptr);
    EXPECT_LT(PeakKb() - before, 64 * 1024) << "the refused claim was allocated";

    // Within both bounds the same kind of file decodes (all rows end at once: index 0).
    HBITMAP small = LoadBytes(Rle8Claim(300, 200, 1000));
    ASSERT_NE(small, nullptr);
    DeleteObject(small);
}
