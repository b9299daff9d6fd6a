// tests/support/image_compare.cpp - whole-image comparison for tests.

#include "tests/support/image_compare.h"

#include "tests/support/bmp_writer.h"

#include <filesystem>
#include <sstream>

namespace hl = ovPlatform::headless;

namespace ovtest {
namespace {

// Converts every pixel with image.Colour into a top-row-first Picture, so WriteBmp can encode it
// whatever the image's layout.
Picture ToPicture(const hl::Image& image)
{
    Picture p{image.width, image.height, {}};
    p.pixels.reserve(image.pixels.size());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) p.pixels.push_back(image.Colour(x, y));
    return p;
}

// Suite.Test, with the characters a file name should not hold replaced.
std::string TestFileName(const std::string& label)
{
    // Outside a running test there is no test info, and the name falls back to "image".
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "image";
    if (!label.empty()) name += "." + label;
    // Anything other than letters, digits, '.', '-' and '_' becomes '_': the label "a b/c" becomes
    // "a_b_c".
    for (char& c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return name;
}

std::string Hex(std::uint32_t v)
{
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
}

}  // namespace

std::string ImageFolder()
{
#ifdef OV_BUILD_DIR
    return std::string(OV_BUILD_DIR) + "/Testing/Temporary";
#else
    return ::testing::TempDir();
#endif
}

hl::Image MakeImage(int width, int height, const ovPlatform::PixelLayout& layout,
                    const std::function<std::uint32_t(int x, int y)>& pixel)
{
    hl::Image image;
    image.width = width;
    image.height = height;
    image.layout = layout;
    image.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(pixel(x, y));
    return image;
}

// Reads with image.At without checking bounds, so the rectangle must lie inside image.
hl::Image Crop(const hl::Image& image, int x, int y, int width, int height)
{
    return MakeImage(width, height, image.layout, [&](int cx, int cy) { return image.At(x + cx, y + cy); });
}

::testing::AssertionResult SameImage(const hl::Image& actual, const hl::Image& expected, const std::string& label)
{
    std::ostringstream why;
    // Images of different sizes are not compared pixel by pixel at all; only the sizes are
    // reported.
    if (actual.width != expected.width || actual.height != expected.height) {
        why << "the image is " << actual.width << " x " << actual.height << ", expected " << expected.width << " x "
            << expected.height;
    } else {
        long differing = 0;
        int fx = -1, fy = -1;
        for (int y = 0; y < actual.height; ++y)
            for (int x = 0; x < actual.width; ++x)
                if (actual.At(x, y) != expected.At(x, y) && differing++ == 0) {
                    fx = x;
                    fy = y;
                }
        if (differing == 0) return ::testing::AssertionSuccess();
        why << "first differing pixel (" << fx << ", " << fy << "): " << Hex(actual.At(fx, fy)) << ", expected "
            << Hex(expected.At(fx, fy)) << "; " << differing << " of " << actual.pixels.size() << " pixels differ";
    }
    // A directory error is ignored here; it shows up instead as the "could not write" message.
    std::error_code ignored;
    std::filesystem::create_directories(ImageFolder(), ignored);
    const std::string base = ImageFolder() + "/" + TestFileName(label);
    // Both images are written as 24-bit BMPs; because of &&, the expected file is not written when
    // the actual one fails.
    const bool written = WriteFile(base + "_actual.bmp", WriteBmp(ToPicture(actual), BmpKind::Rgb24)) &&
                         WriteFile(base + "_expected.bmp", WriteBmp(ToPicture(expected), BmpKind::Rgb24));
    why << (written ? "; written: " : "; could not write ") << base << "_actual.bmp and " << base << "_expected.bmp";
    return ::testing::AssertionFailure() << why.str();
}

}  // namespace ovtest
