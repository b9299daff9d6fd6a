// Engine files are named from the executable's folder only: when that folder
// cannot be named (its path is too long), no loader falls back to a file of
// the same name in the working directory.

#include "system/paths.h"

#include "draw/texts.h"
#include "sound/texts.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/display_fixture.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace hl = ovPlatform::headless;
namespace fs = std::filesystem;

namespace {

class EnginePathTest : public ovtest::DisplayTest {
protected:
    std::string folder;
    fs::path previousDirectory;

    void SetUp() override
    {
        char name[] = "/tmp/ovpathsXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        DisplayTest::SetUp();
        ASSERT_EQ(ovDraw::Screen(180, 360, 2), 1);
        ASSERT_EQ(ovSound::SoundAvailable, 1);  // the display start-up opened it
        // The same files in the program's folder and in the working directory.
        fs::create_directories(folder + "/program");
        fs::create_directories(folder + "/work");
        for (const char* at : {"/program/", "/work/"}) {
            ovtest::Picture p{2, 2, std::vector<COLORREF>(4, RGB(0, 0, 255))};
            ASSERT_TRUE(ovtest::WriteFile(folder + at + "A.BMP", ovtest::WriteBmp(p, ovtest::BmpKind::Rgb24)));
            ASSERT_TRUE(ovtest::WriteFile(folder + at + "A.WAV",
                                          ovtest::Wave(1, 1000, 8, std::vector<std::uint8_t>(6000, 0x90))));
        }
        hl::SetExecutablePath(folder + "/work/program");
        ovSound::Convert("MUSIC.PAK", "", 1);  // MUSIC.PAK in the working directory
        ASSERT_TRUE(fs::exists(folder + "/work/MUSIC.PAK"));
        previousDirectory = fs::current_path();
        fs::current_path(folder + "/work");
        // A program whose path does not fit in the 256-byte base path.
        hl::SetExecutablePath(folder + "/program/" + std::string(250, 'd') + "/program");
    }
    void TearDown() override
    {
        fs::current_path(previousDirectory);
        DisplayTest::TearDown();
        fs::remove_all(folder);
    }
};

}  // namespace

TEST_F(EnginePathTest, JoiningRefusesAnEmptyBase)
{
    char out[256] = "stale";
    EXPECT_FALSE(ovSystem::detail::JoinBasePath(out, sizeof(out), 0, "A.BMP"));
    EXPECT_STREQ(out, "");
    hl::SetExecutablePath(folder + "/program/program");
    EXPECT_TRUE(ovSystem::detail::JoinBasePath(out, sizeof(out), 0, "A.BMP"));
    EXPECT_EQ(std::string(out), folder + "/program/A.BMP");
}

TEST_F(EnginePathTest, LoadersDoNotReadTheWorkingDirectoryWithoutABasePath)
{
    EXPECT_EQ(ovDraw::LoadObject("A.BMP", 2), 0);
    EXPECT_EQ(LastBoxText(), ovtest::ErrorText("ovDraw::LoadObject", ovDraw::texts::kBmpUnreadable));

    EXPECT_EQ(ovSound::LoadObject("A.WAV", 1), -1);
    EXPECT_EQ(LastBoxText(), ovtest::ErrorText("ovSound::LoadObject", ovSound::texts::kWaveResourceMissing));

    ovSound::SetPack("MUSIC.PAK");
    EXPECT_STREQ(ovSound::SoundPackPath, "");
    EXPECT_EQ(ovSound::LoadPack("A.WAV", 1), -1);
    EXPECT_EQ(LastBoxText(), ovtest::ErrorText("ovSound::LoadPack", ovSound::texts::kNoPackFile));
    EXPECT_EQ(ovSound::LoadStream("A.WAV", 0), -1);
    EXPECT_EQ(LastBoxText(), ovtest::ErrorText("ovSound::LoadStream", ovSound::texts::kNoPackFile));

    // The converter neither reads nor writes the working directory's files.
    const auto packSize = fs::file_size(folder + "/work/MUSIC.PAK");
    ovSound::AppendWave("MUSIC.PAK", "A.WAV");
    ovSound::Convert("MUSIC.PAK", "", 1);
    EXPECT_EQ(fs::file_size(folder + "/work/MUSIC.PAK"), packSize);
}
