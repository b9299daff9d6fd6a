// The icon tool: one face of a strip, scaled by area averaging into the
// middle half of each transparent square icon.

#include "tests/support/bmp_writer.h"
#include "tools/png_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class FuurinIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ovicons-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    int Run(const std::string& args)
    {
        const std::string command = std::string(OV_BUILD_DIR) + "/fuurin_icons " + args + " 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ovTools::Picture Icon(int size)
    {
        ovTools::Picture p;
        const std::string n = std::to_string(size);
        EXPECT_TRUE(ovTools::ReadPng(dir + "/icons/hicolor/" + n + "x" + n + "/apps/fuurin.png", p)) << size;
        return p;
    }
    std::string dir;
};

// Faces of 18 x 36 (eleven, or more: a wider strip); face 3's left 9
// columns red, right 9 blue, its top row yellow and its bottom row green;
// every other face grey.
ovtest::Picture Strip(int faces = 11)
{
    const int width = faces * 18;
    ovtest::Picture p{width, 36, std::vector<COLORREF>(static_cast<std::size_t>(width) * 36, RGB(128, 128, 128))};
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 18; ++x)
            p.pixels[static_cast<std::size_t>(y) * width + 3 * 18 + x] =
                y == 0 ? RGB(255, 255, 0) : y == 35 ? RGB(0, 255, 0) : x < 9 ? RGB(255, 0, 0) : RGB(0, 0, 255);
    return p;
}

TEST_F(FuurinIcons, EachSizeIsTheChosenFaceAveragedIntoTheMiddleHalf)
{
    ASSERT_TRUE(ovtest::WriteFile(dir + "/strip.bmp", ovtest::WriteBmp(Strip(), ovtest::BmpKind::Rgb24)));
    ASSERT_EQ(Run(dir + "/strip.bmp " + dir + "/icons 3"), 0);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const ovTools::Picture icon = Icon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.channels, 4);
        const int left = size / 4, right = left + size / 2;
        for (int x : {0, left - 1, right, size - 1}) EXPECT_EQ(icon.At(x, size / 2)[3], 0) << "column " << x;
        const std::uint8_t* red = icon.At(left, size / 2);
        const std::uint8_t* blue = icon.At(right - 1, size / 2);
        EXPECT_EQ((std::vector<int>{red[0], red[1], red[2], red[3]}), (std::vector<int>{255, 0, 0, 255}));
        EXPECT_EQ((std::vector<int>{blue[0], blue[1], blue[2], blue[3]}), (std::vector<int>{0, 0, 255, 255}));
        // The bottom row: the green source row weighted by how much of it the icon row covers.
        const int share = 255 * size / 36 > 255 ? 255 : 255 * size / 36;
        EXPECT_NEAR(icon.At(left, size - 1)[1], share, 1);
        if (size >= 64) {  // an icon row within the face's top row: its yellow
            EXPECT_EQ(icon.At(left, 0)[0], 255);
            EXPECT_EQ(icon.At(left, 0)[1], 255);
        }
    }
    // 16 pixels: 18 columns into 8, each 2.25 wide; the middle two mix red and blue evenly.
    const ovTools::Picture small = Icon(16);
    EXPECT_EQ(small.At(4 + 3, 8)[0], 255);  // columns 6.75..9: red only
    EXPECT_EQ(small.At(4 + 4, 8)[2], 255);  // 9..11.25: blue only
}

// A top-down file, and a strip of 22 faces (its width above 255: both bytes
// of the size count) give the same icons.
TEST_F(FuurinIcons, ReadsTopDownAndWideStrips)
{
    ASSERT_TRUE(ovtest::WriteFile(dir + "/down.bmp", ovtest::WriteBmp(Strip(), ovtest::BmpKind::Rgb24, true)));
    ASSERT_TRUE(ovtest::WriteFile(dir + "/wide.bmp", ovtest::WriteBmp(Strip(22), ovtest::BmpKind::Rgb24)));
    ASSERT_TRUE(ovtest::WriteFile(dir + "/strip.bmp", ovtest::WriteBmp(Strip(), ovtest::BmpKind::Rgb24)));
    ASSERT_EQ(Run(dir + "/strip.bmp " + dir + "/icons 3"), 0);
    const ovTools::Picture expected = Icon(64);
    for (const char* file : {"down.bmp", "wide.bmp"}) {
        SCOPED_TRACE(file);
        std::filesystem::remove_all(dir + "/icons");
        ASSERT_EQ(Run(dir + "/" + file + " " + dir + "/icons 3"), 0);
        EXPECT_EQ(Icon(64).pixels, expected.pixels);
    }
}

TEST_F(FuurinIcons, RefusesWhatIsNotTheStrip)
{
    ovtest::Picture narrow{100, 36, std::vector<COLORREF>(100 * 36, RGB(1, 2, 3))};
    ASSERT_TRUE(ovtest::WriteFile(dir + "/narrow.bmp", ovtest::WriteBmp(narrow, ovtest::BmpKind::Rgb24)));
    ovtest::Picture strip = Strip();
    ASSERT_TRUE(ovtest::WriteFile(dir + "/strip16.bmp", ovtest::WriteBmp(strip, ovtest::BmpKind::Bitfields565)));
    EXPECT_EQ(Run(dir + "/narrow.bmp " + dir + "/icons"), 1);
    EXPECT_EQ(Run(dir + "/strip16.bmp " + dir + "/icons"), 1);
    EXPECT_EQ(Run(dir + "/missing.bmp " + dir + "/icons"), 1);
    std::vector<std::uint8_t> cut = ovtest::WriteBmp(strip, ovtest::BmpKind::Rgb24);
    cut.resize(cut.size() - 1);  // one byte short of the last row
    ASSERT_TRUE(ovtest::WriteFile(dir + "/cut.bmp", cut));
    EXPECT_EQ(Run(dir + "/cut.bmp " + dir + "/icons"), 1);
    ASSERT_TRUE(ovtest::WriteFile(dir + "/strip.bmp", ovtest::WriteBmp(strip, ovtest::BmpKind::Rgb24)));
    ASSERT_TRUE(ovtest::WriteFile(dir + "/file", {1}));
    EXPECT_EQ(Run(dir + "/strip.bmp " + dir + "/file"), 1);  // the folder is a file: nothing can be written
    EXPECT_EQ(Run(dir + "/narrow.bmp " + dir + "/icons 11"), 2);
    EXPECT_EQ(Run(dir + "/narrow.bmp"), 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "/icons/hicolor"));
}

}  // namespace
