// The headless PNG writer: what it writes reads back as the image's colours,
// enlarged by whole pixels, and a write that cannot be made leaves no file.

#include "platform/display_driver.h"
#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace hl = ovPlatform::headless;

class SavePngTest : public ovtest::HeadlessTest {};

TEST_F(SavePngTest, WhatIsWrittenReadsBackAsTheImagesColours)
{
    hl::Image image;
    image.width = 3;
    image.height = 2;
    image.layout = ovPlatform::kLayout565;
    image.pixels = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
    char folder[] = "/tmp/ovsavepngXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        const std::string path = std::string(folder) + "/shot.png";
        ASSERT_TRUE(hl::SavePng(image, path.c_str(), scale));
        HBITMAP bitmap = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        ASSERT_NE(bitmap, nullptr) << ovPlatform::ImageFailureReason();
        BITMAP info{};
        GetObject(bitmap, sizeof(info), &info);
        ASSERT_EQ(info.bmWidth, 3 * scale);
        ASSERT_EQ(info.bmHeight, 2 * scale);
        const auto* pixels = static_cast<const std::uint32_t*>(info.bmBits);
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x) {
                const COLORREF c = image.Colour(x / scale, y / scale);
                const std::uint32_t rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                EXPECT_EQ(pixels[y * info.bmWidth + x], rgb) << x << ", " << y;
            }
        EXPECT_EQ(ovPlatform::BitmapTransparency(bitmap), nullptr);  // RGB: no alpha
        DeleteObject(bitmap);
    }
    // Refused: nothing to write, a scale out of range, a folder that is not there.
    const std::string path = std::string(folder) + "/no.png";
    EXPECT_FALSE(hl::SavePng(hl::Image{}, path.c_str()));
    EXPECT_FALSE(hl::SavePng(image, path.c_str(), 0));
    EXPECT_FALSE(hl::SavePng(image, path.c_str(), 17));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(hl::SavePng(image, (std::string(folder) + "/none/x.png").c_str()));
    std::filesystem::remove_all(folder);
}
