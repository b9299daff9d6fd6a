// tests/support/image_compare.h - comparing whole images, with the evidence
// left behind on a mismatch.
//
// SameImage compares two images pixel for pixel (raw values, at the same
// size). On a mismatch it writes both as 24-bit BMP files beside the test
// log (build/Testing/Temporary, named after the test) and its message names
// the first differing pixel, both raw values and how many pixels differ.
#pragma once

#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace ovtest {

// An image of the given size and layout whose raw pixel (x, y) is pixel(x, y).
ovPlatform::headless::Image MakeImage(int width, int height, const ovPlatform::PixelLayout& layout,
                                      const std::function<std::uint32_t(int x, int y)>& pixel);

// The width x height part of image whose top-left is (x, y); it must lie inside.
ovPlatform::headless::Image Crop(const ovPlatform::headless::Image& image, int x, int y, int width, int height);

// Success when both images have the same size and raw pixels. label tells
// the files of several comparisons in one test apart.
::testing::AssertionResult SameImage(const ovPlatform::headless::Image& actual,
                                     const ovPlatform::headless::Image& expected, const std::string& label = "");

// The folder the files of a mismatch go to.
std::string ImageFolder();

}  // namespace ovtest
