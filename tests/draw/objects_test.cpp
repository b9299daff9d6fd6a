// The graphic object table: names, slot search and reuse, colour keys, key
// copies, and the restore of lost surfaces.

#include "draw/texts.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/display_fixture.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace hl = ovPlatform::headless;
using ovtest::ErrorText;

namespace {

// Each test gets a fresh temporary folder set as the executable's folder, so the bare file names
// passed to LoadObject are found there. The display is open before each test body runs.
class ObjectTest : public ovtest::DisplayTest {
protected:
    std::string folder;

    void SetUp() override
    {
        char name[] = "/tmp/ovobjXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        DisplayTest::SetUp();
        hl::SetExecutablePath(folder + "/program");
        // A 4 x 3 picture with a magenta top-left pixel and a green one beside it.
        Write("pict.bmp", RGB(255, 0, 255));
        Write("blue.bmp", RGB(0, 0, 255));
        // Screen returns 1 on success. Slots 0 to 3 are already taken once it has run
        // (RestoreAll's test checks all four), which is why the first object a test loads lands in
        // slot 4.
        ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
    }

    void TearDown() override
    {
        // The display goes first, then the files. std::remove ignores a file that a test renamed
        // away, and rmdir only removes an empty folder, so any other file a test leaves behind
        // keeps the folder.
        DisplayTest::TearDown();
        std::remove((folder + "/pict.bmp").c_str());
        std::remove((folder + "/blue.bmp").c_str());
        rmdir(folder.c_str());
    }

    void Write(const char* name, COLORREF corner)
    {
        // Row-major, 4 x 3 = 12 pixels: index 0 is (0, 0) and index 1 is (1, 0), the green pixel
        // PixelOf reads in the tests.
        ovtest::Picture p{4, 3, std::vector<COLORREF>(12, RGB(255, 255, 255))};
        p.pixels[0] = corner;
        p.pixels[1] = RGB(0, 255, 0);
        ASSERT_TRUE(ovtest::WriteFile(folder + "/" + name, ovtest::WriteBmp(p, ovtest::BmpKind::Rgb24)));
    }

    // Reads the source-blit key as the surface holds it, in the display's pixel layout: magenta on
    // the 16-bit display is 31 << 11 | 31 = 0xF81F. A failed GetColorKey is recorded, and the
    // zeroed key is still returned.
    static DWORD KeyOf(int object)
    {
        DDCOLORKEY key{};
        EXPECT_EQ(ovDraw::Objects[object].surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        return key.dwColorSpaceLowValue;
    }

    // Returns the raw pixel value of the surface's image, so on the 16-bit display green (0, 255,
    // 0) reads as 63 << 5 = 0x07E0.
    static std::uint32_t PixelOf(int object, int x, int y)
    {
        return hl::SurfaceImage(ovDraw::Objects[object].surface).At(x, y);
    }
};

}  // namespace

TEST_F(ObjectTest, NamesUpToThirtyCharactersLoad)
{
    // 26 + ".bmp" = 30 characters, the longest name accepted.
    const std::string thirty = std::string(26, 'a') + ".bmp";
    std::rename((folder + "/pict.bmp").c_str(), (folder + "/" + thirty).c_str());
    const int object = ovDraw::LoadObject(thirty.c_str(), 2);
    EXPECT_EQ(object, 4);
    EXPECT_STREQ(ovDraw::Objects[4].name, thirty.c_str());
    EXPECT_EQ(ovDraw::Objects[4].width, 4);
    EXPECT_EQ(ovDraw::Objects[4].height, 3);
    EXPECT_EQ(PixelOf(4, 1, 0), 0x07E0u);
    std::remove((folder + "/" + thirty).c_str());

    // 31 characters: rejected before any slot is claimed, so slot 5, the next free one, stays
    // blank.
    const std::string thirtyOne = "b" + thirty;
    EXPECT_EQ(ovDraw::LoadObject(thirtyOne.c_str(), 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadObject", ovDraw::texts::kNameTooLong));
    EXPECT_EQ(ovDraw::Objects[5].name[0], '\0');  // no slot was claimed
    EXPECT_EQ(ovDraw::SwapObject(thirtyOne.c_str(), 4, 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::SwapObject", ovDraw::texts::kNameTooLong));
    EXPECT_NE(ovDraw::Objects[4].surface, nullptr);  // the slot is untouched

    // A missing file keeps its claimed slot, without a surface.
    EXPECT_EQ(ovDraw::LoadObject("none.bmp", 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadObject", ovDraw::texts::kBmpUnreadable));
    EXPECT_STREQ(ovDraw::Objects[5].name, "none.bmp");
    EXPECT_EQ(ovDraw::Objects[5].surface, nullptr);
    // Releasing a slot that has no surface leaves its name, so the slot stays claimed.
    ovDraw::ReleaseObject(5);
    EXPECT_STREQ(ovDraw::Objects[5].name, "none.bmp");
    // The file was removed above. This failed load claims slot 6, and it keeps the name.
    EXPECT_EQ(ovDraw::LoadObject("pict.bmp", 2), 0);  // pict.bmp was renamed away
    // 7, because slots 5 and 6 each hold a name without a surface and count as taken.
    EXPECT_EQ(ovDraw::CreateObject(8, 8, 2), 7);
}

TEST_F(ObjectTest, TheTableFillsUpAndReleasedSlotsAreReusedFirst)
{
    for (int i = 4; i <= 9; ++i) ASSERT_EQ(ovDraw::CreateObject(2, 2, 1), i);
    // Release clears both the surface and the name, so the search for the lowest free slot returns
    // 7 before 10.
    ovDraw::ReleaseObject(7);
    EXPECT_EQ(ovDraw::Objects[7].surface, nullptr);
    EXPECT_EQ(ovDraw::Objects[7].name[0], '\0');
    EXPECT_EQ(ovDraw::LoadObject("pict.bmp", 2), 7);

    for (int i = 10; i < ov::MAX_OBJECTS; ++i) ASSERT_EQ(ovDraw::CreateObject(2, 2, 1), i);
    // Filling every slot is not itself reported. Only the call that finds no free slot puts up a
    // box.
    EXPECT_TRUE(hl::Boxes().empty());
    EXPECT_EQ(ovDraw::LoadObject("pict.bmp", 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadObject", ovDraw::texts::kTooManyObjects));
    EXPECT_EQ(ovDraw::CreateObject(2, 2, 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::CreateObject", ovDraw::texts::kTooManyObjects));
    // CreateObject names its blank objects "*".
    EXPECT_STREQ(ovDraw::Objects[1023].name, "*");
    EXPECT_TRUE(ovDraw::Objects[1023].surface != nullptr);
}

TEST_F(ObjectTest, DefaultKeyAndCornerKey)
{
    ovDraw::SetDefaultKey(RGB(255, 0, 255));
    const int magenta = ovDraw::LoadObject("pict.bmp", 2);
    // colorKey keeps the COLORREF asked for, while the surface key is its 5-6-5 form.
    EXPECT_EQ(ovDraw::Objects[magenta].colorKey, static_cast<std::int32_t>(RGB(255, 0, 255)));
    EXPECT_EQ(KeyOf(magenta), 0xF81Fu);
    EXPECT_EQ(PixelOf(magenta, 0, 0), 0xF81Fu);  // matching the colour left the picture as it was

    ovDraw::SetDefaultCornerKey();
    const int corner = ovDraw::LoadObject("blue.bmp", 2);
    // Corner mode stores -1 in colorKey and takes the surface key from the picture's top-left
    // pixel: blue becomes 0x001F.
    EXPECT_EQ(ovDraw::Objects[corner].colorKey, -1);
    EXPECT_EQ(KeyOf(corner), 0x001Fu);

    EXPECT_EQ(ovDraw::SetKey(magenta, 0xFFFFFFFFu), DD_OK);  // -1 is the corner key
    EXPECT_EQ(ovDraw::Objects[magenta].colorKey, -1);
    EXPECT_EQ(KeyOf(magenta), 0xF81Fu);
    EXPECT_EQ(ovDraw::SetKey(corner, RGB(0, 255, 0)), DD_OK);
    EXPECT_EQ(KeyOf(corner), 0x07E0u);
    EXPECT_EQ(ovDraw::SetCornerKey(corner), DD_OK);
    EXPECT_EQ(KeyOf(corner), 0x001Fu);

    // Blank objects take the default key too.
    ovDraw::SetDefaultKey(RGB(0, 0, 255));
    // Placement 1 here, unlike the loads, and the current default key still applies.
    const int blank = ovDraw::CreateObject(3, 3, 1);
    EXPECT_EQ(ovDraw::Objects[blank].colorKey, static_cast<std::int32_t>(RGB(0, 0, 255)));
    EXPECT_EQ(KeyOf(blank), 0x001Fu);
}

TEST_F(ObjectTest, AnImageThatCannotBeCopiedInIsNoLoad)
{
    // With GetDC failing, the BMP cannot be copied into the surface. The load is then reported as
    // unreadable and no surface is kept, and SwapObject behaves the same way.
    hl::FailDisplayStep(ovPlatform::DisplayStep::GetDC);
    EXPECT_EQ(ovDraw::LoadObject("pict.bmp", 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadObject", ovDraw::texts::kBmpUnreadable));
    EXPECT_EQ(ovDraw::Objects[4].surface, nullptr);
    EXPECT_EQ(ovDraw::SwapObject("pict.bmp", 4, 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::SwapObject", ovDraw::texts::kBmpUnreadable));
    EXPECT_EQ(ovDraw::Objects[4].surface, nullptr);
}

TEST_F(ObjectTest, KeysAreTheAskedColourWhenTheSurfaceCannotBeLocked)
{
    const int pict = ovDraw::LoadObject("pict.bmp", 2);
    const int blue = ovDraw::LoadObject("blue.bmp", 2);
    // With Lock failing, SetKey still converts the asked colour, and the corner key still comes
    // out as blue.
    hl::FailDisplayStep(ovPlatform::DisplayStep::Lock);
    EXPECT_EQ(ovDraw::SetKey(pict, RGB(0, 255, 0)), DD_OK);
    EXPECT_EQ(KeyOf(pict), 0x07E0u);
    EXPECT_EQ(ovDraw::SetCornerKey(blue), DD_OK);
    EXPECT_EQ(KeyOf(blue), 0x001Fu);
    ovDraw::SetDefaultKey(RGB(255, 0, 255));
    const int loaded = ovDraw::LoadObject("pict.bmp", 2);
    ASSERT_NE(loaded, 0);
    EXPECT_EQ(KeyOf(loaded), 0xF81Fu);
    EXPECT_EQ(PixelOf(loaded, 0, 0), 0xF81Fu);

    // No way to read the corner: the key stays as it was, and a load fails.
    hl::FailDisplayStep(ovPlatform::DisplayStep::GetDC);
    EXPECT_NE(ovDraw::SetCornerKey(pict), DD_OK);
    EXPECT_EQ(KeyOf(pict), 0x07E0u);
    ovDraw::SetDefaultCornerKey();
    // In corner mode, a blank object whose corner cannot be read is not created at all.
    EXPECT_EQ(ovDraw::CreateObject(4, 4, 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::CreateObject", ovDraw::texts::kCannotCreateObject));
}

TEST_F(ObjectTest, KeysAreTheAskedColourWhenTheSurfaceLendsNoDC)
{
    // The colour cannot be written into the surface, but the surface locks:
    // what the lock reads is the picture's own corner (blue), not the key.
    const int blue = ovDraw::LoadObject("blue.bmp", 2);
    hl::FailDisplayStep(ovPlatform::DisplayStep::GetDC);
    EXPECT_EQ(ovDraw::SetKey(blue, RGB(255, 0, 255)), DD_OK);
    EXPECT_EQ(KeyOf(blue), 0xF81Fu);
    EXPECT_EQ(ovDraw::Objects[blue].colorKey, static_cast<std::int32_t>(RGB(255, 0, 255)));
    EXPECT_EQ(PixelOf(blue, 0, 0), 0x001Fu);
    // The corner key still reads the corner through the lock.
    EXPECT_EQ(ovDraw::SetCornerKey(blue), DD_OK);
    EXPECT_EQ(KeyOf(blue), 0x001Fu);
    ovDraw::SetDefaultKey(RGB(0, 255, 0));
    const int blank = ovDraw::CreateObject(2, 2, 2);
    ASSERT_NE(blank, 0);
    EXPECT_EQ(KeyOf(blank), 0x07E0u);
}

TEST_F(ObjectTest, KeysOnAThirtyTwoBitDisplayKeepEveryBit)
{
    ovSound::Close();  // the display's start-up opens it again
    ovDraw::ReleaseScreen();
    // On a 32-bit desktop the key is 0x00RRGGBB: RGB(1, 2, 3) gives 0x00010203. On 5-6-5 the low
    // bits of each channel would be dropped.
    hl::SetDesktopDepth(32);
    ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
    ovDraw::SetDefaultKey(RGB(255, 0, 255));
    const int pict = ovDraw::LoadObject("pict.bmp", 2);
    ASSERT_NE(pict, 0);
    EXPECT_EQ(KeyOf(pict), 0x00FF00FFu);
    EXPECT_EQ(ovDraw::SetKey(pict, RGB(1, 2, 3)), DD_OK);
    EXPECT_EQ(KeyOf(pict), 0x00010203u);
}

TEST_F(ObjectTest, KeyCallsOnASlotWithoutASurfaceChangeNothing)
{
    const int pict = ovDraw::LoadObject("pict.bmp", 2);
    EXPECT_EQ(ovDraw::LoadObject("none.bmp", 2), 0);  // slot 5: a name, no surface
    // Slot 5 has a name but no surface, and slot 600 was never used. Every key call rejects both,
    // in either position of CopyKey.
    for (int empty : {5, 600}) {
        SCOPED_TRACE(empty);
        EXPECT_EQ(ovDraw::SetKey(empty, RGB(0, 255, 0)), DDERR_INVALIDOBJECT);
        EXPECT_EQ(ovDraw::SetCornerKey(empty), DDERR_INVALIDOBJECT);
        EXPECT_EQ(ovDraw::CopyKey(empty, pict), DDERR_INVALIDOBJECT);
        EXPECT_EQ(ovDraw::CopyKey(pict, empty), DDERR_INVALIDOBJECT);
        EXPECT_EQ(ovDraw::Objects[empty].colorKey, 0);
    }
    // pict still holds the key it got from the untouched default, so no CopyKey wrote to it.
    EXPECT_EQ(KeyOf(pict), 0u);
}

TEST_F(ObjectTest, RestoreAllReloadsFileObjectsWithTheirOwnKeys)
{
    ovDraw::SetDefaultKey(RGB(0, 255, 0));
    const int green = ovDraw::LoadObject("pict.bmp", 2);
    ovDraw::SetDefaultKey(RGB(255, 255, 255));
    const int blank = ovDraw::CreateObject(5, 5, 2);
    const int white = ovDraw::LoadObject("blue.bmp", 2);
    EXPECT_EQ(ovDraw::LoadObject("none.bmp", 2), 0);  // a named slot without a surface
    ovDraw::SetDefaultKey(RGB(255, 0, 0));
    // CopyKey copies only the surface key: green's surface takes white's 0xFFFF, while its
    // colorKey field keeps RGB(0, 255, 0).
    EXPECT_EQ(ovDraw::CopyKey(green, white), DD_OK);
    EXPECT_EQ(KeyOf(green), 0xFFFFu);
    EXPECT_EQ(ovDraw::Objects[green].colorKey, static_cast<std::int32_t>(RGB(0, 255, 0)));

    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    // A non-zero fill, so that restoring the blank object visibly clears it back to 0.
    fx.dwFillColor = 0x1234;
    ovDraw::Objects[blank].surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    IDirectDrawSurface* blankSurface = ovDraw::Objects[blank].surface;

    // The failing blit proves the loss took effect before RestoreAll runs.
    hl::LoseAllSurfaces();
    EXPECT_EQ(ovDraw::BackBuffer->BltFast(0, 0, ovDraw::Objects[green].surface, nullptr, DDBLTFAST_WAIT),
              DDERR_SURFACELOST);
    ovDraw::RestoreAll();
    EXPECT_EQ(ovDraw::PrimarySurface->IsLost(), DD_OK);
    EXPECT_EQ(ovDraw::BackBuffer->IsLost(), DD_OK);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ovDraw::Objects[i].surface->IsLost(), DD_OK);

    // The file objects came back from their files into the same slots, each with its own key.
    EXPECT_STREQ(ovDraw::Objects[green].name, "pict.bmp");
    EXPECT_EQ(PixelOf(green, 1, 0), 0x07E0u);
    // The reload applies the object's own colorKey (green, 0x07E0), not the key it had been
    // copied, nor the red default.
    EXPECT_EQ(KeyOf(green), 0x07E0u);
    EXPECT_EQ(PixelOf(white, 0, 0), 0x001Fu);
    EXPECT_EQ(KeyOf(white), 0xFFFFu);
    // The blank one was restored, not reloaded: same surface, contents cleared.
    EXPECT_EQ(ovDraw::Objects[blank].surface, blankSurface);
    EXPECT_EQ(ovDraw::Objects[blank].surface->IsLost(), DD_OK);
    EXPECT_EQ(PixelOf(blank, 2, 2), 0u);
    // The default key is the last reloaded object's, corner mode off.
    EXPECT_EQ(ovDraw::DefaultKeyColor, RGB(255, 255, 255));
    EXPECT_EQ(ovDraw::CornerKeyMode, 0);
    EXPECT_EQ(ovDraw::BackBuffer->BltFast(0, 0, ovDraw::Objects[green].surface, nullptr, DDBLTFAST_WAIT), DD_OK);
}
