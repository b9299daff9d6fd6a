// Graphics packs: the converter's pixel rules and file handling, loading and
// reloading entries onto 16-bit displays, lost surfaces, and damaged packs.

#include "draw/pack.h"
#include "draw/texts.h"
#include "platform/core/sjis.h"
#include "platform/text.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/display_fixture.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace hl = ovPlatform::headless;
namespace fs = std::filesystem;
namespace dt = ovDraw::texts;
using ovtest::ErrorText;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One pack entry as the format lays it out.
Bytes Entry(unsigned width, unsigned height, const std::string& name, const std::vector<unsigned>& pixels)
{
    Bytes b;
    ovtest::Append16(b, width);
    ovtest::Append16(b, height);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    for (unsigned v : pixels) ovtest::Append16(b, v);
    return b;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PackTest : public ovtest::DisplayTest {
protected:
    std::string folder;

    void SetUp() override
    {
        char name[] = "/tmp/ovpackXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        DisplayTest::SetUp();
        hl::SetExecutablePath(folder + "/program");
    }

    void TearDown() override
    {
        DisplayTest::TearDown();
        fs::remove_all(folder);
    }

    // The display on a desktop of this depth (Convert needs more than 16 bits, loads 16).
    static void Display(int depth)
    {
        if (ovDraw::DirectDraw) {
            ovSound::Close();  // the display's start-up opens it again
            ovDraw::ReleaseScreen();
        }
        hl::SetDesktopDepth(depth);
        ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
    }

    void WriteBmp(const std::string& relative, const ovtest::Picture& picture)
    {
        fs::create_directories(fs::path(folder + "/" + relative).parent_path());
        ASSERT_TRUE(ovtest::WriteFile(folder + "/" + relative, ovtest::WriteBmp(picture, ovtest::BmpKind::Rgb24)));
    }
    void WriteFileBytes(const std::string& relative, const Bytes& bytes)
    {
        ASSERT_TRUE(ovtest::WriteFile(folder + "/" + relative, bytes));
    }
    Bytes ReadFileBytes(const std::string& relative)
    {
        std::ifstream in(folder + "/" + relative, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> FolderNames()
    {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }

    static std::uint32_t PixelOf(int object, int x, int y)
    {
        return hl::SurfaceImage(ovDraw::Objects[object].surface).At(x, y);
    }
    static ovtest::Picture Solid(int width, int height, COLORREF colour)
    {
        return ovtest::Picture{width, height, std::vector<COLORREF>(static_cast<std::size_t>(width) * height, colour)};
    }
};

}  // namespace

TEST_F(PackTest, ConvertStoresFifteenBitPixelsAndPureBlackAloneAsZero)
{
    Display(32);
    // Pure black, near-black (kept opaque as blue 1), white, red, and the three low bits dropped.
    WriteBmp("pix.bmp", ovtest::Picture{7, 1,
                                        {RGB(4, 4, 4), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0),
                                         RGB(0, 0, 7), RGB(8, 0, 0), RGB(0x5F, 0xA7, 0x13)}});
    EXPECT_EQ(ovDraw::Convert("out.pak", "", 1), 1);
    EXPECT_TRUE(hl::Boxes().empty());
    const unsigned mixed = ((0x5Fu >> 3) << 10) | ((0xA7u >> 3) << 5) | (0x13u >> 3);
    EXPECT_EQ(ReadFileBytes("out.pak"), Entry(7, 1, "PIX.BMP", {0x0001, 0x0000, 0x7FFF, 0x7C00, 0x0001, 0x0400, mixed}));
}

TEST_F(PackTest, ConvertRefusesSixteenBitDesktops)
{
    Display(16);
    WriteBmp("pix.bmp", Solid(1, 1, RGB(1, 2, 3)));
    EXPECT_EQ(ovDraw::Convert("out.pak", "", 1), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::Convert", dt::kNeedFullColour));
    EXPECT_FALSE(fs::exists(folder + "/out.pak"));
}

TEST_F(PackTest, LoadsEntriesInTheBackBufferLayout)
{
    // 0x7C00 red and 0x03E0 green: the 5-bit value goes to the top of each field.
    struct Case {
        int depth;
        std::uint32_t red, green, mixed;
    };
    const unsigned stored = (3u << 10) | (17u << 5) | 30u;
    for (const Case c : {Case{16, 0xF800, 0x07C0, (3u << 11) | (17u << 6) | 30u},
                         Case{15, 0x7C00, 0x03E0, stored}}) {
        SCOPED_TRACE(c.depth);
        Display(c.depth);
        WriteFileBytes("g.pak", Entry(3, 1, "RG.BMP", {0x7C00, 0x03E0, stored}));
        ovDraw::SetPack("g.pak");
        const int object = ovDraw::LoadPack("rg.bmp", 2);  // lower case finds the upper-case entry
        ASSERT_EQ(object, 4);
        EXPECT_EQ(PixelOf(object, 0, 0), c.red);
        EXPECT_EQ(PixelOf(object, 1, 0), c.green);
        EXPECT_EQ(PixelOf(object, 2, 0), c.mixed);
        EXPECT_STREQ(ovDraw::Objects[object].name, "RG.BMP");
        EXPECT_EQ(ovDraw::Objects[object].fromPack, 1);
        EXPECT_EQ(ovDraw::Objects[object].placement, 2);
        EXPECT_EQ(ovDraw::Objects[object].colorKey, 0);
        EXPECT_EQ(ovDraw::Objects[5].name[0], '\0');  // the work object was given back
        ovDraw::ReleaseObject(object);
    }
}

TEST_F(PackTest, FindsAnEntryAfterSteppingOverTheOnesBefore)
{
    Display(16);
    WriteFileBytes("g.pak", Entry(2, 2, "FIRST.BMP", {0x7C00, 0x7C00, 0x7C00, 0x7C00}) +
                                Entry(1, 1, "SECOND.BMP", {0x001F}) + Entry(1, 1, "SECOND.BMP", {0x7FFF}));
    ovDraw::SetPack("g.pak");
    const int object = ovDraw::LoadPack("Second.bmp", 2);
    ASSERT_NE(object, 0);
    EXPECT_EQ(ovDraw::Objects[object].width, 1);
    EXPECT_EQ(ovDraw::Objects[object].height, 1);
    EXPECT_EQ(PixelOf(object, 0, 0), 0x001Fu);  // the first of the two entries of that name

    // A name of 30 bytes is found; 31 never is, and no name is changed in place.
    const std::string thirty = std::string(26, 'l') + ".bmp";
    WriteFileBytes("g.pak", Entry(1, 1, std::string(26, 'L') + ".BMP", {0x7FFF}));
    EXPECT_NE(ovDraw::LoadPack(thirty.c_str(), 2), 0);
    EXPECT_EQ(thirty, std::string(26, 'l') + ".bmp");
    hl::ClearBoxes();
    EXPECT_EQ(ovDraw::LoadPack(("l" + thirty).c_str(), 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadPack", dt::kBmpUnreadable));

    // An entry whose name is longer than any object name (31 bytes, or 255)
    // can never be asked for; it is stepped over like any other.
    WriteFileBytes("g.pak", Entry(1, 1, "L" + std::string(26, 'L') + ".BMP", {0x7C00}) +
                                Entry(2, 1, std::string(251, 'M') + ".BMP", {1, 2}) +
                                Entry(1, 1, std::string(26, 'L') + ".BMP", {0x001F}));
    hl::ClearBoxes();
    const int after = ovDraw::LoadPack(thirty.c_str(), 2);
    ASSERT_NE(after, 0);
    EXPECT_EQ(PixelOf(after, 0, 0), 0x001Fu);
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(PackTest, LoadPackNeedsAPackThatOpens)
{
    Display(16);
    EXPECT_EQ(ovDraw::LoadPack("a.bmp", 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadPack", dt::kNoPackFile));
    EXPECT_EQ(ovDraw::SwapPack("a.bmp", 4, 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::SwapPack", dt::kNoPackFile));

    // A pack name that would not fit leaves no pack set, not a cut-short path that may name another file.
    WriteFileBytes("g.pak", Entry(1, 1, "A.BMP", {0x7FFF}));
    ovDraw::SetPack("g.pak");
    ovDraw::SetPack((std::string(300, 'x') + "g.pak").c_str());
    EXPECT_STREQ(ovDraw::PackPath, "");
    EXPECT_EQ(ovDraw::LoadPack("a.bmp", 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadPack", dt::kNoPackFile));
    for (int i = 4; i < 8; ++i) EXPECT_EQ(ovDraw::Objects[i].name[0], '\0');

    // No name (the program's own folder) and a folder's name are no pack either.
    fs::create_directories(folder + "/gfx");
    for (const char* name : {"", "gfx", "GFX/"}) {
        SCOPED_TRACE(name);
        ovDraw::SetPack(name);
        hl::ClearBoxes();
        EXPECT_EQ(ovDraw::LoadPack("a.bmp", 2), 0);
        EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadPack", dt::kNoPackFile));
        EXPECT_EQ(ovDraw::SwapPack("a.bmp", 4, 2), 0);
        EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::SwapPack", dt::kNoPackFile));
    }
}

TEST_F(PackTest, DamagedPacksFindNothingAndAllocateNothing)
{
    Display(16);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Bytes good = Entry(1, 1, "A.BMP", {0x7FFF});
    Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 'X', '.', 'B', 'M', 'P', 0};
    Bytes pastEnd = Entry(2, 2, "X.BMP", {1, 2, 3, 4});
    pastEnd.resize(pastEnd.size() - 1);
    Bytes longName = {1, 0, 1, 0};
    longName.insert(longName.end(), 256, 'N');
    longName.push_back(0);
    Bytes garbage;
    for (unsigned i = 0; i < 4096; ++i) garbage.push_back(static_cast<std::uint8_t>((i * 2654435761u) >> 13));
    const std::vector<Case> cases = {
        {"empty file", {}},
        {"half a header", {1, 0, 1}},
        {"name cut short", {1, 0, 1, 0, 'X', '.', 'B'}},
        {"65535 x 65535 with no pixels", huge},
        {"pixels one byte short", pastEnd},
        {"name without its zero in 256 bytes", longName + Entry(1, 1, "X.BMP", {1})},
        {"garbage", garbage},
        {"good entry then a cut one", Entry(1, 1, "B.BMP", {1}) + Bytes{1, 0, 1, 0, 'X', 0, 0x34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("bad.pak", c.bytes);
        ovDraw::SetPack("bad.pak");
        hl::ClearBoxes();
        EXPECT_EQ(ovDraw::LoadPack("x.bmp", 2), 0);
        EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadPack", dt::kBmpUnreadable));
        EXPECT_EQ(ovDraw::Objects[4].name[0], '\0');
    }
}

TEST_F(PackTest, SwapPackReloadsIntoTheGivenObject)
{
    Display(16);
    WriteFileBytes("g.pak", Entry(2, 1, "A.BMP", {0x7C00, 0x001F}) + Entry(1, 2, "B.BMP", {0x03E0, 0x7FFF}));
    ovDraw::SetPack("g.pak");
    // Slots 4..11 with gaps, and with none: the work object never takes slot 12.
    for (bool gaps : {true, false}) {
        SCOPED_TRACE(gaps);
        for (int i = 4; i < 12; ++i) ASSERT_EQ(ovDraw::CreateObject(1, 1, 2), i);
        if (gaps) {
            ovDraw::ReleaseObject(5);
            ovDraw::ReleaseObject(9);
        }
        EXPECT_EQ(ovDraw::SwapPack("b.bmp", 12, 2), 12);
        EXPECT_STREQ(ovDraw::Objects[12].name, "B.BMP");
        EXPECT_EQ(ovDraw::Objects[12].fromPack, 1);
        EXPECT_EQ(ovDraw::Objects[12].width, 1);
        EXPECT_EQ(ovDraw::Objects[12].height, 2);
        EXPECT_EQ(PixelOf(12, 0, 0), 0x07C0u);
        EXPECT_EQ(PixelOf(12, 0, 1), 0xFFDFu);
        EXPECT_EQ(ovDraw::Objects[5].name[0] == '\0', gaps);
        EXPECT_EQ(ovDraw::Objects[13].name[0], '\0');
        for (int i = 4; i < 13; ++i) ovDraw::ReleaseObject(i);
    }
    // An object already loaded is replaced under its number.
    const int a = ovDraw::LoadPack("a.bmp", 2);
    ASSERT_EQ(a, 4);
    EXPECT_EQ(ovDraw::SwapPack("b.bmp", a, 2), a);
    EXPECT_EQ(ovDraw::Objects[a].height, 2);
    EXPECT_EQ(PixelOf(a, 0, 0), 0x07C0u);
    // A name not in the pack leaves the object as it was.
    EXPECT_EQ(ovDraw::SwapPack("c.bmp", a, 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::SwapPack", dt::kBmpUnreadable));
    EXPECT_STREQ(ovDraw::Objects[a].name, "B.BMP");
    EXPECT_NE(ovDraw::Objects[a].surface, nullptr);
    // A surface that cannot be made is reported, and the slot keeps its name.
    hl::FailDisplayStep(ovPlatform::DisplayStep::CreateSurface, 0, DDERR_OUTOFMEMORY);
    EXPECT_EQ(ovDraw::SwapPack("a.bmp", a, 2), 0);
    EXPECT_EQ(LastBoxText().rfind(ErrorText("ovDraw::SwapPack", dt::kCannotCreateObject), 0), 0u);
    EXPECT_STREQ(ovDraw::Objects[a].name, "B.BMP");
    EXPECT_EQ(ovDraw::Objects[a].surface, nullptr);
}

TEST_F(PackTest, LostSurfacesBringPackObjectsBackWithTheirPixels)
{
    Display(16);
    WriteFileBytes("g.pak", Entry(2, 1, "A.BMP", {0x7C00, 0x0001}) + Entry(1, 1, "B.BMP", {0x7FFF}));
    ovDraw::SetPack("g.pak");
    const int blank = ovDraw::CreateObject(3, 3, 2);
    const int a = ovDraw::LoadPack("a.bmp", 2);
    ovDraw::SetDefaultKey(RGB(255, 255, 255));
    const int b = ovDraw::LoadPack("B.BMP", 2);
    ASSERT_EQ(a, 5);
    ASSERT_EQ(b, 6);
    hl::LoseAllSurfaces();
    ovDraw::SetDefaultKey(RGB(0, 0, 255));
    ovDraw::RestoreAll();
    EXPECT_TRUE(hl::Boxes().empty());
    EXPECT_STREQ(ovDraw::Objects[a].name, "A.BMP");
    EXPECT_EQ(ovDraw::Objects[a].fromPack, 1);
    EXPECT_EQ(PixelOf(a, 0, 0), 0xF800u);
    EXPECT_EQ(PixelOf(a, 1, 0), 0x0001u);
    EXPECT_EQ(ovDraw::Objects[a].colorKey, 0);
    EXPECT_STREQ(ovDraw::Objects[b].name, "B.BMP");
    EXPECT_EQ(PixelOf(b, 0, 0), 0xFFDFu);
    EXPECT_EQ(ovDraw::Objects[b].colorKey, static_cast<std::int32_t>(RGB(255, 255, 255)));
    DDCOLORKEY key{};
    ovDraw::Objects[b].surface->GetColorKey(DDCKEY_SRCBLT, &key);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0xFFFFu);  // white on 5-6-5
    EXPECT_STREQ(ovDraw::Objects[blank].name, "*");
    for (int i = 7; i < 10; ++i) EXPECT_EQ(ovDraw::Objects[i].name[0], '\0');  // no work object left behind
    EXPECT_EQ(ovDraw::BackBuffer->BltFast(0, 0, ovDraw::Objects[a].surface, nullptr, DDBLTFAST_WAIT), DD_OK);

    // Surfaces lost while a load decodes: the copy fails, RestoreAll blanks the work object, and the
    // pixels are decoded again before the copy is retried. The loss comes at the third lock of the
    // load (the target's key, the work object's key, then the decode).
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0x1234;
    ASSERT_EQ(ovDraw::Objects[blank].surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    hl::LoseAllSurfacesAtStep(ovPlatform::DisplayStep::Lock,
                              hl::DisplayStepCalls(ovPlatform::DisplayStep::Lock) + 3);
    const int again = ovDraw::LoadPack("a.bmp", 2);
    ASSERT_NE(again, 0);
    EXPECT_EQ(PixelOf(blank, 1, 1), 0u);  // the loss happened: the blank object was restored empty
    EXPECT_EQ(PixelOf(again, 0, 0), 0xF800u);
    EXPECT_EQ(PixelOf(again, 1, 0), 0x0001u);
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(PackTest, ASurfaceLostAtTheDecodeIsDecodedAgain)
{
    Display(16);
    WriteFileBytes("g.pak", Entry(2, 1, "A.BMP", {0x7C00, 0x0001}));
    ovDraw::SetPack("g.pak");
    const auto lockAfter = [](int n) { return hl::DisplayStepCalls(ovPlatform::DisplayStep::Lock) + n; };
    const auto expectPixels = [](int object) {
        ASSERT_NE(ovDraw::Objects[object].surface, nullptr);
        EXPECT_EQ(ovDraw::Objects[object].surface->IsLost(), DD_OK);
        EXPECT_EQ(PixelOf(object, 0, 0), 0xF800u);
        EXPECT_EQ(PixelOf(object, 1, 0), 0x0001u);
    };
    // Every surface is lost at the work object's key (the load's second
    // lock), so the decode's own lock is the first to see it.
    hl::LoseAllSurfacesAtStep(ovPlatform::DisplayStep::Lock, lockAfter(2));
    const int a = ovDraw::LoadPack("a.bmp", 2);
    ASSERT_EQ(a, 4);
    expectPixels(a);
    EXPECT_EQ(ovDraw::Objects[a].colorKey, 0);
    // A reload takes the slot's own surface (no key) and the work object's (the first lock).
    hl::LoseAllSurfacesAtStep(ovPlatform::DisplayStep::Lock, lockAfter(1));
    EXPECT_EQ(ovDraw::SwapPack("a.bmp", a, 2), a);
    expectPixels(a);
    // The same loss while RestoreAll reloads the object: it comes back, and a later loss restores it again.
    for (int round = 0; round < 2; ++round) {
        hl::LoseAllSurfaces();
        if (round == 0) hl::LoseAllSurfacesAtStep(ovPlatform::DisplayStep::Lock, lockAfter(1));
        ovDraw::RestoreAll();
        EXPECT_STREQ(ovDraw::Objects[a].name, "A.BMP");
        expectPixels(a);
    }
    EXPECT_TRUE(hl::Boxes().empty());
    for (int i = 5; i < 8; ++i) EXPECT_EQ(ovDraw::Objects[i].name[0], '\0');

    // A surface that is lost at every try is reported after ten, and nothing is left claimed.
    hl::FailDisplayStep(ovPlatform::DisplayStep::Lock, 0, DDERR_SURFACELOST);
    const int lockBefore = hl::DisplayStepCalls(ovPlatform::DisplayStep::Lock);
    EXPECT_EQ(ovDraw::LoadPack("a.bmp", 2), 0);
    EXPECT_EQ(LastBoxText().rfind(ErrorText("ovDraw::LoadPack", dt::kCannotExpand), 0), 0u);
    EXPECT_LE(hl::DisplayStepCalls(ovPlatform::DisplayStep::Lock) - lockBefore, 2 + 10);
    for (int i = 5; i < 8; ++i) EXPECT_EQ(ovDraw::Objects[i].name[0], '\0');
}

TEST_F(PackTest, AnEntryWithNoPixelsClaimsNoSlot)
{
    Display(16);
    WriteFileBytes("g.pak", Entry(0, 0, "EMPTY.BMP", {}) + Entry(0, 3, "THIN.BMP", {}) + Entry(1, 1, "A.BMP", {1}));
    ovDraw::SetPack("g.pak");
    for (const char* name : {"empty.bmp", "thin.bmp"}) {
        SCOPED_TRACE(name);
        hl::ClearBoxes();
        EXPECT_EQ(ovDraw::LoadPack(name, 2), 0);
        EXPECT_FALSE(hl::Boxes().empty());
        EXPECT_EQ(ovDraw::Objects[4].name[0], '\0');
    }
    // A full table: reported by the object calls, and nothing else is touched.
    for (int i = 4; i < ov::MAX_OBJECTS; ++i) ASSERT_EQ(ovDraw::CreateObject(1, 1, 2), i);
    hl::ClearBoxes();
    EXPECT_EQ(ovDraw::LoadPack("a.bmp", 2), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::CreateObject", dt::kTooManyObjects));
    for (int i = 0; i < 4; ++i) EXPECT_NE(ovDraw::Objects[i].surface, nullptr);
    for (int i = 4; i < ov::MAX_OBJECTS; ++i) ovDraw::ReleaseObject(i);

    EXPECT_EQ(ovDraw::LoadPack("a.bmp", 2), 4);
    // A reload of a zero-size entry leaves the object as a failed load does: its name, no surface.
    EXPECT_EQ(ovDraw::SwapPack("empty.bmp", 4, 2), 0);
    EXPECT_EQ(ovDraw::Objects[4].surface, nullptr);
    EXPECT_EQ(ovDraw::Objects[5].name[0], '\0');
}

TEST_F(PackTest, PackObjectsKeepPlacementTwoAndTakeTheKeyAfterTheCopy)
{
    Display(16);
    WriteFileBytes("g.pak", Entry(2, 1, "A.BMP", {0x7C00, 0x001F}) + Entry(1, 1, "B.BMP", {0x03E0}));
    ovDraw::SetPack("g.pak");
    ovDraw::SetDefaultCornerKey();
    const int a = ovDraw::LoadPack("a.bmp", 1);
    ASSERT_NE(a, 0);
    EXPECT_EQ(ovDraw::Objects[a].placement, 2);
    EXPECT_EQ(ovDraw::Objects[a].colorKey, -1);
    DDCOLORKEY key{};
    ASSERT_EQ(ovDraw::Objects[a].surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0xF800u);  // the image's corner, not the blank surface's
    ovDraw::Objects[a].placement = 7;
    EXPECT_EQ(ovDraw::SwapPack("b.bmp", a, 3), a);
    EXPECT_EQ(ovDraw::Objects[a].placement, 2);
    ASSERT_EQ(ovDraw::Objects[a].surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0x07C0u);
}

TEST_F(PackTest, ConvertingTwiceWithoutDeletingStoresEveryImageTwice)
{
    Display(32);
    WriteBmp("gfx/a.bmp", Solid(1, 1, RGB(255, 0, 0)));
    WriteBmp("gfx/b.bmp", Solid(2, 1, RGB(0, 0, 255)));
    WriteBmp("gfx/note.txt", Solid(1, 1, 0));  // not a *.BMP name
    EXPECT_EQ(ovDraw::Convert("g.pak", "gfx", 0), 1);
    WriteBmp("gfx/a.bmp", Solid(1, 1, RGB(0, 255, 0)));
    EXPECT_EQ(ovDraw::Convert("g.pak", "gfx", 0), 1);
    EXPECT_TRUE(hl::Boxes().empty());
    const Bytes first = Entry(1, 1, "A.BMP", {0x7C00}) + Entry(2, 1, "B.BMP", {0x001F, 0x001F});
    EXPECT_EQ(ReadFileBytes("g.pak"), first + Entry(1, 1, "A.BMP", {0x03E0}) + Entry(2, 1, "B.BMP", {0x001F, 0x001F}));
    EXPECT_EQ(FolderNames().size(), 2u);  // the pack and gfx: nothing left beside them

    Display(16);
    ovDraw::SetPack("g.pak");
    const int a = ovDraw::LoadPack("a.bmp", 2);
    ASSERT_NE(a, 0);
    EXPECT_EQ(PixelOf(a, 0, 0), 0xF800u);  // the first copy

    // Delete 1 rebuilds from scratch.
    Display(32);
    EXPECT_EQ(ovDraw::Convert("g.pak", "gfx", 1), 1);
    EXPECT_EQ(ReadFileBytes("g.pak"), Entry(1, 1, "A.BMP", {0x03E0}) + Entry(2, 1, "B.BMP", {0x001F, 0x001F}));
}

TEST_F(PackTest, AFailedConversionLeavesTheOldPackAsItWas)
{
    Display(32);
    const Bytes old = Entry(1, 1, "OLD.BMP", {0x1234});
    WriteFileBytes("g.pak", old);
    WriteBmp("gfx/big.bmp", Solid(16, 16, RGB(9, 9, 9)));

    // A folder with no BMP files (or none at all) converts nothing and deletes nothing.
    EXPECT_EQ(ovDraw::Convert("g.pak", "nowhere", 1), 1);
    EXPECT_EQ(ReadFileBytes("g.pak"), old);

    // The pack cannot be written where it is asked for.
    EXPECT_EQ(ovDraw::Convert("missing/g.pak", "gfx", 1), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::Convert", dt::kPackUnwritable));

    // A write that fails half-way (the file size limit stands in for a full disk).
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 200;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    hl::ClearBoxes();
    const int result = ovDraw::Convert("g.pak", "gfx", 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::Convert", dt::kPackUnwritable));
    EXPECT_EQ(ReadFileBytes("g.pak"), old);
    EXPECT_EQ(FolderNames().size(), 2u);  // the unfinished pack was removed

    // An old pack that cannot be read is not replaced by one without its entries.
    fs::create_symlink("loop.pak", folder + "/loop.pak");
    hl::ClearBoxes();
    EXPECT_EQ(ovDraw::Convert("loop.pak", "gfx", 0), 0);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::Convert", dt::kPackUnwritable));
    EXPECT_TRUE(fs::is_symlink(folder + "/loop.pak"));
    EXPECT_EQ(FolderNames().size(), 3u);
}

TEST_F(PackTest, ConvertIsNotStoppedByFilesLeftFromEarlierBuilds)
{
    Display(32);
    WriteBmp("gfx/a.bmp", Solid(1, 1, RGB(255, 0, 0)));
    // What crashed builds might have left beside the pack.
    for (int n = 0; n < 10; ++n) WriteFileBytes("g.pak~" + std::to_string(n), {9});
    const std::size_t before = FolderNames().size();
    EXPECT_EQ(ovDraw::Convert("g.pak", "gfx", 1), 1);
    EXPECT_TRUE(hl::Boxes().empty());
    EXPECT_EQ(ReadFileBytes("g.pak"), Entry(1, 1, "A.BMP", {0x7C00}));
    EXPECT_EQ(FolderNames().size(), before + 1);  // the pack, and no file of its own left beside it
    EXPECT_EQ(ReadFileBytes("g.pak~3"), Bytes{9});
}

TEST_F(PackTest, ConvertSkipsFilesItCannotRead)
{
    Display(32);
    WriteBmp("a.bmp", Solid(1, 1, RGB(255, 255, 255)));
    WriteFileBytes("broken.bmp", {'B', 'M', 1, 2, 3});
    WriteBmp("c.bmp", Solid(1, 1, RGB(255, 0, 0)));
    EXPECT_EQ(ovDraw::Convert("g.pak", "", 1), 1);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadObject", dt::kBmpUnreadable));
    EXPECT_EQ(ReadFileBytes("g.pak"), Entry(1, 1, "A.BMP", {0x7FFF}) + Entry(1, 1, "C.BMP", {0x7C00}));
    for (int i = 4; i < 8; ++i) EXPECT_EQ(ovDraw::Objects[i].name[0], '\0');  // every object given back

    // A surface whose DC cannot be had is skipped, not stored as white: the
    // load itself refuses an image it cannot copy in.
    hl::FailDisplayStep(ovPlatform::DisplayStep::GetDC, 0, DDERR_GENERIC);
    hl::ClearBoxes();
    EXPECT_EQ(ovDraw::Convert("g.pak", "", 1), 1);
    EXPECT_EQ(LastBoxText(), ErrorText("ovDraw::LoadObject", dt::kBmpUnreadable));
    EXPECT_TRUE(ReadFileBytes("g.pak").empty());
    for (int i = 4; i < 8; ++i) EXPECT_EQ(ovDraw::Objects[i].name[0], '\0');
}

TEST_F(PackTest, ShiftJisNamesKeepTheirTwoByteCharacters)
{
    // テ (83 65) and ト (83 67) end in bytes that look like 'e' and 'g'; 表 (95 5C) ends in '\'.
    const std::string test = ovPlatform::Utf8ToSjis("テスト.bmp");
    const std::string show = ovPlatform::Utf8ToSjis("表示.bmp");
    std::string upper = test;
    EXPECT_EQ(CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size())), upper.size());
    EXPECT_EQ(upper, ovPlatform::Utf8ToSjis("テスト.BMP"));
    std::string cut = "ab\x83";  // a lead byte in the last place: nothing after it is touched
    cut += 'c';
    CharUpperBuffA(cut.data(), 3);
    EXPECT_EQ(cut, std::string("AB\x83") + "c");

    const std::string deep = "GFX\\" + ovPlatform::Utf8ToSjis("表示.BMP");
    EXPECT_STREQ(ovDraw::detail::PackNamePart(deep.c_str()), ovPlatform::Utf8ToSjis("表示.BMP").c_str());

    Display(32);
    WriteBmp("gfx/テスト.bmp", Solid(1, 1, RGB(255, 0, 0)));
    WriteBmp("gfx/表示.bmp", Solid(1, 1, RGB(0, 0, 255)));
    EXPECT_EQ(ovDraw::Convert("g.pak", "gfx", 1), 1);
    EXPECT_TRUE(hl::Boxes().empty());
    EXPECT_EQ(ReadFileBytes("g.pak"), Entry(1, 1, ovPlatform::Utf8ToSjis("テスト.BMP"), {0x7C00}) +
                                          Entry(1, 1, ovPlatform::Utf8ToSjis("表示.BMP"), {0x001F}));
    Display(16);
    ovDraw::SetPack("g.pak");
    const int object = ovDraw::LoadPack(show.c_str(), 2);
    ASSERT_NE(object, 0);
    EXPECT_EQ(PixelOf(object, 0, 0), 0x001Fu);
}
