// The pack tool: builds, lists and extracts graphics and sound packs, and
// names the file and offset of a damaged pack.

#include "platform/gdi.h"
#include "sound/sound.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

#include <sys/wait.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OvpackTest : public ovtest::TempDirTest {
protected:
    ToolRun Ovpack(const std::string& args)
    {
        const std::string command = std::string(OV_BUILD_DIR) + "/ovpack " + args + " >" + dir + "/out.txt 2>" + dir +
                                    "/err.txt";
        const int status = std::system(command.c_str());
        return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir + "/out.txt"), Slurp(dir + "/err.txt")};
    }
    void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        fs::create_directories(fs::path(dir + "/" + relative).parent_path());
        ASSERT_TRUE(ovtest::WriteFile(dir + "/" + relative, bytes));
    }
    // The pixels of a BMP file as the engine's bitmap loader reads them (0x00RRGGBB, top row first).
    std::vector<std::uint32_t> Pixels(const std::string& relative)
    {
        HBITMAP bitmap = LoadImageA(nullptr, (dir + "/" + relative).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        EXPECT_NE(bitmap, nullptr) << relative;
        if (!bitmap) return {};
        BITMAP info{};
        GetObject(bitmap, sizeof(info), &info);
        const auto* bits = static_cast<const std::uint32_t*>(info.bmBits);
        std::vector<std::uint32_t> pixels(bits, bits + static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
        pixels.push_back(static_cast<std::uint32_t>(info.bmWidth));
        DeleteObject(bitmap);
        return pixels;
    }
};

// The line of out that starts with prefix ("" when there is none).
std::string LineOf(const std::string& out, const std::string& prefix)
{
    std::size_t at = out.rfind("\n" + prefix);
    at = out.compare(0, prefix.size(), prefix) == 0 ? 0 : (at == std::string::npos ? at : at + 1);
    if (at == std::string::npos) return "";
    return out.substr(at, out.find('\n', at) - at);
}

// A picture whose channels are multiples of 8 (what a pack keeps exactly), with no pure black.
ovtest::Picture Colours(int width, int height, int seed)
{
    ovtest::Picture p{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        p.pixels.push_back(RGB((i * 40 + seed * 8) & 0xF8, (i * 24 + 8) & 0xF8, (seed * 56 + 8) & 0xF8));
    return p;
}

}  // namespace

TEST_F(OvpackTest, GraphicsRoundTrip)
{
    WriteBytes("gfx/title.bmp", ovtest::WriteBmp(Colours(5, 3, 1), ovtest::BmpKind::Rgb24));
    WriteBytes("gfx/Face.bmp", ovtest::WriteBmp(Colours(2, 7, 2), ovtest::BmpKind::Rgb32));
    WriteBytes("gfx/dot.bmp", ovtest::WriteBmp(ovtest::Picture{1, 1, {RGB(0, 0, 0)}}, ovtest::BmpKind::Rgb24));
    WriteBytes("gfx/broken.bmp", {'B', 'M', 0, 0});

    // Each entry: width and height, the name with its NUL, two bytes a pixel.
    const std::size_t bytes = (4 + 8 + 2 * 1) + (4 + 9 + 2 * 14) + (4 + 10 + 2 * 15);
    ToolRun build = Ovpack("gfx build " + dir + "/all.pak " + dir + "/gfx");
    EXPECT_EQ(build.code, 0) << build.err;
    EXPECT_EQ(LineOf(build.out, dir + "/all.pak:"),
              dir + "/all.pak: 3 images stored, 1 skipped, " + std::to_string(bytes) + " bytes");
    EXPECT_EQ(LineOf(build.out, "skipped BROKEN.BMP"), "skipped BROKEN.BMP");  // the skipped file is named
    EXPECT_EQ(LineOf(build.err, "ovpack:"), "ovpack: ovDraw::LoadObject : BMPファイルを読み込めません");

    ToolRun list = Ovpack("gfx list " + dir + "/all.pak");
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(LineOf(list.out, "DOT.BMP ").find(" 1 x 1 "), std::string::npos) << list.out;
    EXPECT_NE(LineOf(list.out, "FACE.BMP ").find(" 2 x 7 "), std::string::npos);
    EXPECT_NE(LineOf(list.out, "TITLE.BMP ").find(" 5 x 3 "), std::string::npos);
    EXPECT_EQ(LineOf(list.out, dir), dir + "/all.pak: 3 entries, " + std::to_string(bytes) + " bytes");

    for (const char* name : {"title.bmp", "Face.bmp", "dot.bmp"}) {
        SCOPED_TRACE(name);
        ToolRun extract = Ovpack(std::string("gfx extract ") + dir + "/all.pak " + name + " " + dir + "/out.bmp");
        EXPECT_EQ(extract.code, 0) << extract.err;
        EXPECT_EQ(Pixels("out.bmp"), Pixels(std::string("gfx/") + name));
    }

    // --append adds a second copy of each image; extraction still finds the first.
    EXPECT_EQ(Ovpack("gfx build " + dir + "/all.pak " + dir + "/gfx --append").code, 0);
    EXPECT_EQ(LineOf(Ovpack("gfx list " + dir + "/all.pak").out, dir),
              dir + "/all.pak: 6 entries, " + std::to_string(2 * bytes) + " bytes");
}

TEST_F(OvpackTest, PngFilesJoinThePackWithClearPixelsStoredAsTheKey)
{
    // 2 x 2: clear red, opaque black, two opaque colours.
    ovtest::PngSpec spec{2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
                         {255, 0, 0, 0, 0, 0, 0, 255, 248, 128, 8, 255, 16, 32, 64, 200}, {}, {}, {}};
    WriteBytes("gfx/sprite.png", ovtest::WritePng(spec));
    WriteBytes("gfx/a.bmp", ovtest::WriteBmp(Colours(1, 1, 1), ovtest::BmpKind::Rgb24));
    ToolRun build = Ovpack("gfx build " + dir + "/p.pak " + dir + "/gfx");
    EXPECT_EQ(build.code, 0) << build.err;
    EXPECT_NE(build.out.find("p.pak: 2 images stored, 0 skipped"), std::string::npos) << build.out;
    const std::string pack = Slurp(dir + "/p.pak");
    const std::size_t at = pack.find(std::string("SPRITE.PNG\0", 11));
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(pack.size(), at + 11 + 8);
    // The clear pixel is the key (0); opaque black is kept visible (blue 1).
    const std::uint16_t expected[4] = {0, 1, (31 << 10) | (16 << 5) | 1, (2 << 10) | (4 << 5) | 8};
    for (int i = 0; i < 4; ++i) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::uint8_t>(pack[at + 11 + 2 * i]) |
                                                  (static_cast<std::uint8_t>(pack[at + 12 + 2 * i]) << 8));
        EXPECT_EQ(v, expected[i]) << "pixel " << i;
    }
}

TEST_F(OvpackTest, SoundRoundTrip)
{
    const auto jingle = ovtest::Wave(1, 22050, 16, ovtest::Constant16(301, -1234));
    const auto stereo = ovtest::Wave(2, 11025, 8, std::vector<std::uint8_t>(78, 0x90));
    WriteBytes("snd/jingle.wav", jingle);
    WriteBytes("snd/Stereo.WAV", stereo);
    WriteBytes("snd/noise.wav", {'R', 'I', 'F', 'F'});

    ToolRun build = Ovpack("snd build " + dir + "/s.pak " + dir + "/snd");
    EXPECT_EQ(build.code, 0) << build.err;
    EXPECT_NE(build.out.find("s.pak: 2 sounds stored, 1 skipped"), std::string::npos) << build.out;
    ToolRun list = Ovpack("snd list " + dir + "/s.pak");
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(LineOf(list.out, "JINGLE.WAV ").find(" 22050 Hz 16-bit mono, 602 bytes at 0"), std::string::npos)
        << list.out;
    EXPECT_NE(LineOf(list.out, "STEREO.WAV ").find(" 11025 Hz 8-bit stereo, 78 bytes at "), std::string::npos);
    EXPECT_NE(LineOf(list.out, dir).find(": 2 entries"), std::string::npos);

    EXPECT_EQ(Ovpack("snd extract " + dir + "/s.pak Jingle.wav " + dir + "/j.wav").code, 0);
    EXPECT_EQ(Slurp(dir + "/j.wav"), std::string(jingle.begin(), jingle.end()));
    EXPECT_EQ(Ovpack("snd extract " + dir + "/s.pak stereo.wav " + dir + "/t.wav").code, 0);
    EXPECT_EQ(Slurp(dir + "/t.wav"), std::string(stereo.begin(), stereo.end()));
    ToolRun missing = Ovpack("snd extract " + dir + "/s.pak jingle " + dir + "/x.wav");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no entry jingle"), std::string::npos);
}

TEST_F(OvpackTest, DamagedPacksNameTheFileAndTheOffset)
{
    WriteBytes("gfx/a.bmp", ovtest::WriteBmp(Colours(3, 3, 1), ovtest::BmpKind::Rgb24));
    WriteBytes("gfx/b.bmp", ovtest::WriteBmp(Colours(2, 2, 3), ovtest::BmpKind::Rgb24));
    ASSERT_EQ(Ovpack("gfx build " + dir + "/g.pak " + dir + "/gfx").code, 0);
    std::string pack = Slurp(dir + "/g.pak");
    const std::size_t second = 4 + 6 + 18;  // the second entry starts after A.BMP's header, name and 9 pixels
    ASSERT_EQ(pack.substr(second + 4, 6), std::string("B.BMP\0", 6));
    pack.resize(pack.size() - 1);  // B.BMP's last pixel cut short
    WriteBytes("g.pak", std::vector<std::uint8_t>(pack.begin(), pack.end()));

    for (const std::string& args : {"gfx list " + dir + "/g.pak", "gfx extract " + dir + "/g.pak b.bmp " + dir + "/x.bmp"}) {
        SCOPED_TRACE(args);
        ToolRun run = Ovpack(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(dir + "/g.pak: damaged entry at offset " + std::to_string(second) +
                               ": the pixels run past the end of the file"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_FALSE(fs::exists(dir + "/x.bmp"));
    // The undamaged entry before it still comes out.
    EXPECT_EQ(Ovpack("gfx extract " + dir + "/g.pak a.bmp " + dir + "/a.bmp").code, 0);

    auto sound = ovtest::Wave(1, 8000, 8, std::vector<std::uint8_t>(10, 1));
    WriteBytes("snd/a.wav", sound);
    ASSERT_EQ(Ovpack("snd build " + dir + "/s.pak " + dir + "/snd").code, 0);
    std::string spack = Slurp(dir + "/s.pak");
    spack[0] = '\x7F';  // a data size far past the end
    WriteBytes("s.pak", std::vector<std::uint8_t>(spack.begin(), spack.end()));
    ToolRun run = Ovpack("snd list " + dir + "/s.pak");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("s.pak: damaged entry at offset 0: the format and data run past the end of the file"),
              std::string::npos)
        << run.err;
}

TEST_F(OvpackTest, RefusesWrongArgumentsAndKeepsTheOldPack)
{
    for (const char* args : {"", "gfx", "pic build a b", "gfx build onlypack", "gfx list a b", "snd extract p n",
                             "gfx copy a b"}) {
        SCOPED_TRACE(args);
        ToolRun run = Ovpack(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("usage: ovpack"), std::string::npos);
    }
    WriteBytes("g.pak", {1, 2, 3});
    ToolRun run = Ovpack("gfx build " + dir + "/g.pak " + dir + "/nothing");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("nothing: not a folder"), std::string::npos);
    EXPECT_EQ(Slurp(dir + "/g.pak"), std::string("\x01\x02\x03", 3));
}
