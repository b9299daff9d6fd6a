// PNG files as graphic objects: transparency in the file becomes the
// object's colour key, an opaque pixel on the key stays visible, the kind
// is told by the signature, and a damaged file fails with the loader's box.

#include "draw/texts.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/display_fixture.h"
#include "tests/support/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace hl = ovPlatform::headless;
using ovtest::ErrorText;

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// A 3 x 2 RGBA picture: a clear red, opaque black, opaque white; a blue
// just under half opaque, a green just at half, and the last pixel.
std::vector<std::uint8_t> Sprite(Rgba last)
{
    const Rgba pixels[6] = {{255, 0, 0, 0}, {0, 0, 0, 255}, {255, 255, 255, 255},
                            {0, 0, 255, 127}, {0, 255, 0, 128}, last};
    ovtest::PngSpec spec{3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}, {}};
    for (const Rgba& p : pixels) spec.samples.insert(spec.samples.end(), {p.r, p.g, p.b, p.a});
    return ovtest::WritePng(spec);
}

class PngObjectTest : public ovtest::DisplayTest {
protected:
    std::string folder;

    void SetUp() override
    {
        char name[] = "/tmp/ovpngXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        DisplayTest::SetUp();
        hl::SetExecutablePath(folder + "/program");
    }

    void TearDown() override
    {
        DisplayTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    void Write(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_TRUE(ovtest::WriteFile(folder + "/" + name, bytes));
    }

    static DWORD KeyOf(int object)
    {
        DDCOLORKEY key{};
        EXPECT_EQ(ovDraw::Objects[object].surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        return key.dwColorSpaceLowValue;
    }

    static std::vector<std::uint32_t> PixelsOf(int object)
    {
        return hl::SurfaceImage(ovDraw::Objects[object].surface).pixels;
    }
};

}  // namespace

TEST_F(PngObjectTest, OnSixteenBitsClearPixelsBecomeZeroAndOpaqueBlackStaysVisible)
{
    Write("SPRITE.PNG", Sprite({255, 0, 0, 255}));
    ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
    // The effects skip 0 on 16-bit surfaces, so the key is black whatever the default.
    for (COLORREF defaultKey : {RGB(0, 0, 0), RGB(255, 0, 255)}) {
        SCOPED_TRACE(defaultKey);
        ovDraw::SetDefaultKey(defaultKey);
        const int object = ovDraw::LoadObject("sprite.png", 2);
        ASSERT_NE(object, 0);
        EXPECT_EQ(ovDraw::Objects[object].colorKey, 0);
        EXPECT_EQ(KeyOf(object), 0u);
        EXPECT_EQ(PixelsOf(object), (std::vector<std::uint32_t>{0, 0x0001, 0xFFFF, 0, 0x07E0, 0xF800}));

        ovDraw::FillRect(0, 0, 180, 360, 0x1234);
        ovDraw::Put(10, 20, object, 0, 0, 3, 2);
        const hl::Image shot = hl::SurfaceImage(ovDraw::BackBuffer);
        const std::uint32_t seen[6] = {shot.At(10, 20), shot.At(11, 20), shot.At(12, 20),
                                       shot.At(10, 21), shot.At(11, 21), shot.At(12, 21)};
        EXPECT_EQ(std::vector<std::uint32_t>(seen, seen + 6),
                  (std::vector<std::uint32_t>{0x1234, 0x0001, 0xFFFF, 0x1234, 0x07E0, 0xF800}));
        ovDraw::ReleaseObject(object);
    }
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(PngObjectTest, OnThirtyTwoBitsClearPixelsTakeTheDefaultKeyAndAnOpaqueKeyColourMovesOneStep)
{
    hl::SetDesktopDepth(32);
    Write("SPRITE.PNG", Sprite({255, 0, 255, 255}));  // an opaque magenta last
    ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
    ovDraw::SetDefaultKey(RGB(255, 0, 255));
    const int object = ovDraw::LoadObject("SPRITE.PNG", 2);
    ASSERT_NE(object, 0);
    EXPECT_EQ(ovDraw::Objects[object].colorKey, static_cast<std::int32_t>(RGB(255, 0, 255)));
    EXPECT_EQ(KeyOf(object), 0xFF00FFu);
    EXPECT_EQ(PixelsOf(object), (std::vector<std::uint32_t>{0xFF00FF, 0x000000, 0xFFFFFF, 0xFF00FF, 0x00FF00, 0xFF00FE}));
}

TEST_F(PngObjectTest, TheKindIsToldBySignatureAndAFileWithoutAlphaKeysLikeABmp)
{
    // An RGB PNG (no alpha, no tRNS) named .bmp, and a BMP named .png.
    ovtest::PngSpec plain{2, 1, PNG_COLOR_TYPE_RGB, 8, false, {0, 0, 0, 0, 255, 0}, {}, {}, {}};
    Write("plain.bmp", ovtest::WritePng(plain));
    ovtest::Picture picture{2, 1, {RGB(0, 0, 255), RGB(255, 255, 255)}};
    Write("real.png", ovtest::WriteBmp(picture, ovtest::BmpKind::Rgb24));
    ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);

    const int plainObject = ovDraw::LoadObject("plain.bmp", 2);
    ASSERT_NE(plainObject, 0);
    EXPECT_EQ(PixelsOf(plainObject), (std::vector<std::uint32_t>{0x0000, 0x07E0}));  // black stays 0: keyed
    ovDraw::SetDefaultCornerKey();
    EXPECT_EQ(ovDraw::SwapObject("plain.bmp", plainObject, 2), 1);
    EXPECT_EQ(ovDraw::Objects[plainObject].colorKey, -1);

    const int bmpObject = ovDraw::LoadObject("real.png", 2);
    ASSERT_NE(bmpObject, 0);
    EXPECT_EQ(PixelsOf(bmpObject), (std::vector<std::uint32_t>{0x001F, 0xFFFF}));
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(PngObjectTest, ADamagedFileFailsWithTheLoadersBox)
{
    std::vector<std::uint8_t> cut = Sprite({255, 0, 0, 255});
    cut.resize(cut.size() - 20);  // into IDAT
    Write("cut.png", cut);
    ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
    EXPECT_EQ(ovDraw::LoadObject("cut.png", 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadObject", ovDraw::texts::kBmpUnreadable));
    EXPECT_EQ(ovDraw::Objects[4].surface, nullptr);
}
