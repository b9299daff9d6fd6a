// tools/effects_gallery.cpp - the effects gallery (docs/EFFECTS.md): one
// picture of every drawing operation, each drawn from the same small scene
// on the headless backend and shown under the call that drew it.
//
//   effects_gallery FOLDER            write FOLDER/*.png and EFFECTS.md beside FOLDER
//   effects_gallery --check FOLDER    draw everything again and compare: exit 1
//                                     when a picture's pixels or the page differ,
//                                     a picture is missing or left over, or an
//                                     operation of draw/draw.h has no picture
//
// The calls are written once, in the table below: the CALL macro makes both
// the code that draws and the text the page shows, so the two cannot drift
// apart. Everything goes through the engine's public interface: an
// application run by ovSystem::RunHeadless on a 16-bit display of
// 160 x 120, its images loaded from BMP files this program writes first.
// Each picture starts from the scene (a background object, `scene`), with the
// clip rectangle whole and FrameDelta one 60 Hz frame; engine state that
// moves (wave phases, noise cursors, random numbers) goes on from picture to
// picture, so a picture changes when one is added before it.
//
// DEPENDENCIES: the engine, tools/png_file (libpng).

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "system/system.h"
#include "tools/png_file.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef OV_SOURCE_DIR
// Without a source path from the build, draw/draw.h is looked for relative to the current
// directory.
#define OV_SOURCE_DIR "."
#endif

namespace fs = std::filesystem;
namespace hl = ovPlatform::headless;

namespace {

// The display and scene size; the calls in the table and the page's text spell out the same 160 x
// 120 as numbers, so those must change along with these.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// The side of the square sprite image, and of the area every Put-style call copies from it.
constexpr int kSprite = 64;

// The objects and texts every call may use (set by the load scene).
int scene = 0;   // the background, 160 x 120
int sprite = 0;  // 64 x 64, black (transparent) around a striped disc
int canvas = 0;  // 160 x 120, a work object for the copies between objects
// Filled once by LoadScene; 256 bytes is the room Utf8ToSjis is given for the converted paragraph.
char text[256];  // the paragraph of the text layouts, Shift-JIS

// A raw 16-bit pixel of the back buffer from 8-bit channels.
int Pixel(int r, int g, int b)
{
    // Each 0..255 channel is scaled down to its field's maximum by integer division and shifted
    // into place; with a 5-6-5 format (red 31 at shift 11, green 63 at 5, blue 31 at 0),
    // Pixel(255, 0, 255) is 0xF81F.
    const ovDraw::PixelFormatInfo& f = ovDraw::PixelFormat;
    return static_cast<int>(((r * f.redMax / 255) << f.redShift) | ((g * f.greenMax / 255) << f.greenShift) |
                            ((b * f.blueMax / 255) << f.blueShift));
}

// One picture of the page: its section heading, the PNG's base name, the statements that draw it
// and the text of those statements.
struct Entry {
    const char* section;
    const char* name;  // the picture's file name, without .png
    std::function<void()> draw;
    const char* call;  // the source text of draw
};

// Expands to two initialisers at once, a capture-less lambda running the statements and the same
// statements turned into a string, which fill draw and call; the variadic form keeps the commas
// inside the calls from splitting the macro argument. Because the lambda captures nothing, the
// statements can use only namespace-scope names such as scene, sprite, canvas and text.
#define CALL(...) [] { __VA_ARGS__; }, #__VA_ARGS__

// clang-format off
const std::vector<Entry>& Entries()
{
    // Built once, on first use; the order here is both the order of drawing and the order on the
    // page, and each name becomes both a PNG file and a heading.
    static const std::vector<Entry> entries = {
    // Copies
    {"Copies", "Put", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64))},
    {"Copies", "PutSolid", CALL(ovDraw::PutSolid(48, 28, sprite, 0, 0, 64, 64))},
    {"Copies", "PutObject", CALL(ovDraw::PutObjectSolid(canvas, 0, 0, scene, 0, 0, 160, 120); ovDraw::PutObject(canvas, 8, 8, sprite, 0, 0, 64, 64);
        ovDraw::PutObject(canvas, 88, 48, sprite, 0, 0, 64, 64); ovDraw::PutSolid(0, 0, canvas, 0, 0, 160, 120))},
    {"Copies", "PutObjectSolid", CALL(ovDraw::PutObjectSolid(canvas, 0, 0, scene, 0, 0, 160, 120);
        ovDraw::PutObjectSolid(canvas, 8, 8, sprite, 0, 0, 64, 64); ovDraw::PutObjectSolid(canvas, 88, 48, sprite, 0, 0, 64, 64);
        ovDraw::PutSolid(0, 0, canvas, 0, 0, 160, 120))},
    {"Copies", "GrabScreen", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64); ovDraw::GrabScreen(canvas, 40, 20, 120, 100);
        ovDraw::Clear(); ovDraw::PutSolid(0, 0, canvas, 0, 0, 80, 80))},
    // Fills
    {"Fills", "Clear", CALL(ovDraw::Clear())},
    {"Fills", "ClearObject", CALL(ovDraw::PutObjectSolid(canvas, 0, 0, scene, 0, 0, 160, 120); ovDraw::ClearObject(canvas);
        ovDraw::PutSolid(40, 30, canvas, 0, 0, 80, 60))},
    {"Fills", "ClearRect", CALL(ovDraw::ClearRect(20, 20, 140, 100))},
    {"Fills", "FrameRect", CALL(ovDraw::FrameRect(20, 20, 140, 100))},
    {"Fills", "White", CALL(ovDraw::White())},
    {"Fills", "WhiteRect", CALL(ovDraw::WhiteRect(20, 20, 140, 100))},
    {"Fills", "FillRect", CALL(ovDraw::FillRect(20, 20, 140, 100, Pixel(255, 0, 255)))},
    // Stretches, mirror and half mix
    {"Stretches, mirror and half mix", "HalfRect", CALL(ovDraw::HalfRect(20, 20, 140, 100, Pixel(255, 255, 255)))},
    {"Stretches, mirror and half mix", "Stretch", CALL(ovDraw::Stretch(16, 4, sprite, 0, 0, 64, 64, 128, 112))},
    {"Stretches, mirror and half mix", "StretchSolid", CALL(ovDraw::StretchSolid(16, 4, sprite, 0, 0, 64, 64, 128, 112))},
    {"Stretches, mirror and half mix", "PutMirror", CALL(ovDraw::PutMirror(8, 28, 1, sprite, 0, 0, 64, 64);
        ovDraw::PutMirror(88, 28, 2, sprite, 0, 0, 64, 64))},
    // Blend effects
    {"Blend effects", "PutHalf", CALL(ovDraw::PutHalf(48, 28, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutAlpha", CALL(ovDraw::PutAlpha(48, 28, 0.35f, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutAlphaRgb", CALL(ovDraw::PutAlphaRgb(48, 28, 1.0f, 0.3f, 0.1f, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutFade", CALL(ovDraw::PutFade(48, 28, 12, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutFadeRgb", CALL(ovDraw::PutFadeRgb(48, 28, 31, 8, 0, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutAdd", CALL(ovDraw::PutAdd(48, 28, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutAddLevel", CALL(ovDraw::PutAddLevel(48, 28, 0.5f, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutSubtract", CALL(ovDraw::PutSubtract(48, 28, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutMask", CALL(ovDraw::PutMask(48, 28, 1, 0, 1, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutBright", CALL(ovDraw::PutBright(48, 28, 1.6f, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutBrightRgb", CALL(ovDraw::PutBrightRgb(48, 28, 0.4f, 1.2f, 1.6f, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutDark", CALL(ovDraw::PutDark(48, 28, 10, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutDarkRgb", CALL(ovDraw::PutDarkRgb(48, 28, 31, 16, 4, sprite, 0, 0, 64, 64))},
    {"Blend effects", "PutGrey", CALL(ovDraw::PutGrey(48, 28, sprite, 0, 0, 64, 64))},
    // Positional blend effects
    {"Positional blend effects", "PutAlphaRamp", CALL(ovDraw::PutAlphaRamp(48, 28, 0.0f, 0.0f, 0.0f, 0, 0, 2, sprite, 0, 0, 64, 64))},
    {"Positional blend effects", "PutFadeRamp", CALL(ovDraw::PutFadeRamp(48, 28, 0, 0, 0, 1, 0, 2, sprite, 0, 0, 64, 64))},
    {"Positional blend effects", "PutSmooth", CALL(ovDraw::PutSmooth(48, 28, sprite, 0, 0, 64, 64))},
    {"Positional blend effects", "PutBlur", CALL(ovDraw::PutBlur(48, 28, 5, sprite, 0, 0, 64, 64))},
    {"Positional blend effects", "PutDisplace", CALL(ovDraw::PutDisplace(48, 50, 1.0f, sprite, 0, 0, 64, 64))},
    {"Positional blend effects", "PutSmear", CALL(ovDraw::PutSmear(48, 28, 0, 32, sprite, 0, 0, 64, 64))},
    {"Positional blend effects", "PutGlow", CALL(ovDraw::PutGlow(48, 28, 1, 1, 1, 0xFF, 1, sprite, 0, 0, 64, 64))},
    // Rotated, scaled and warped drawing
    {"Rotated, scaled and warped drawing", "Rotate", CALL(ovDraw::Rotate(40, 20, 120, 100, 30, sprite, 0, 0, 64, 64))},
    {"Rotated, scaled and warped drawing", "RotateTile", CALL(ovDraw::RotateTile(0, 0, 160, 120, 30, sprite, 0, 0, 64, 64))},
    {"Rotated, scaled and warped drawing", "RotateZoom", CALL(ovDraw::RotateZoom(20, 0, 140, 120, 30, 1.6f, sprite, 0, 0, 64, 64))},
    {"Rotated, scaled and warped drawing", "RotateZoomTile", CALL(ovDraw::RotateZoomTile(0, 0, 160, 120, 30, 0.6f, sprite, 0, 0, 64, 64))},
    {"Rotated, scaled and warped drawing", "RotatePlane", CALL(ovDraw::RotatePlane(0, 0, 160, 120, 20, 0.5f, 0.01f, 0.5f, 0.01f,
        1.0f, 0.8f, 0.6f, sprite, 0, 0, 64, 64))},
    {"Rotated, scaled and warped drawing", "PutRipple", CALL(ovDraw::PutRipple(16, 16, 4, 8, 1, 1.0f, 0.3f, scene, 0, 0, 128, 96))},
    {"Rotated, scaled and warped drawing", "PutWarp", CALL(ovDraw::MakeWarpMap(64, 64, 160, 120, -1, -1, -1, 0, 0, 0);
        ovDraw::PutWarp(0, 0, 0, 0, sprite))},
    {"Rotated, scaled and warped drawing", "PutWarp-metric3", CALL(ovDraw::MakeWarpMap(64, 64, 160, 120, -1, -1, -1, 0, 3, 2);
        ovDraw::PutWarp(0, 0, 16, 8, sprite))},
    // Line effects
    {"Line effects", "PutWave", CALL(ovDraw::PutWave(48, 28, 16, 0, 90.0f, sprite, 0, 0, 64, 64, 0))},
    {"Line effects", "PutWave-alternate", CALL(ovDraw::PutWave(48, 28, 6, 4, 90.0f, sprite, 0, 0, 64, 64, 1))},
    {"Line effects", "PutTiled", CALL(ovDraw::PutTiled(20.0f, 10.0f, sprite, 0, 0, 64, 64))},
    {"Line effects", "PutWaveScroll", CALL(for (int i = 0; i < 40; ++i) {  // 40 frames: the lines have scrolled 20 rows
        // Comments are removed before macros expand, so the note above never reaches the page's
        // text; each of the 40 passes repaints the scene first, so only the last pass's lines
        // remain.
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120); ovDraw::PutWaveScroll(48, 28, 16, 0, 90.0f, 30.0f, sprite, 0, 0, 64, 64); })},
    {"Line effects", "PutWaveTiled", CALL(ovDraw::PutWaveTiled(20, 100, 6, 0, 90.0f, 30.0f, sprite, 0, 0, 64, 64))},
    {"Line effects", "PutLineMosaic", CALL(ovDraw::PutLineMosaic(48, 28, 6, sprite, 0, 0, 64, 64))},
    {"Line effects", "PutScanlines", CALL(ovDraw::PutScanlines(48, 28, 2, sprite, 0, 0, 64, 64))},
    {"Line effects", "PutJitter", CALL(ovDraw::PutJitter(48, 28, 4, sprite, 0, 0, 64, 64))},
    {"Line effects", "PutRoll", CALL(ovDraw::PutRoll(48, 28, 0, 30.0f, sprite, 0, 0, 64, 64))},
    // Back-buffer filters (the sprite is put first, so the filters have edges to work on)
    {"Back-buffer filters", "BlurRise", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64);
        for (int i = 0; i < 12; ++i) ovDraw::BlurRise(40, 20, 80, 80))},
    {"Back-buffer filters", "BlurRiseFade", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64);
        for (int i = 0; i < 12; ++i) ovDraw::BlurRiseFade(1, 1, 0, 40, 20, 80, 80))},
    {"Back-buffer filters", "Blur", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64);
        for (int i = 0; i < 6; ++i) ovDraw::Blur(40, 20, 80, 80))},
    {"Back-buffer filters", "BlurFade", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64);
        for (int i = 0; i < 6; ++i) ovDraw::BlurFade(1, 0, 1, 40, 20, 80, 80))},
    {"Back-buffer filters", "Zoom2", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64); ovDraw::Zoom2(40, 20, 80, 60, 0))},
    {"Back-buffer filters", "Zoom4", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64); ovDraw::Zoom4(60, 40, 40, 30, 1))},
    {"Back-buffer filters", "Mosaic", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64); ovDraw::Mosaic(80, 60, 44, 6))},
    {"Back-buffer filters", "Noise", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64); ovDraw::Noise(1, 40, 20, 80, 80))},
    {"Back-buffer filters", "NoiseRgb", CALL(ovDraw::Put(48, 28, sprite, 0, 0, 64, 64); ovDraw::NoiseRgb(1, 0, 1, 1, 40, 20, 80, 80))},
    // GDI shapes
    {"Shapes", "SetPixelColor", CALL(for (int i = 0; i < 140; i += 2)
        ovDraw::SetPixelColor(10 + i, 60 + static_cast<int>(40 * std::sin(i / 12.0)), RGB(255, 255, 0)))},
    {"Shapes", "Line", CALL(ovDraw::Line(10, 110, 150, 10, RGB(255, 255, 0), 3); ovDraw::Line(10, 10, 150, 110, RGB(255, 64, 64), 1))},
    {"Shapes", "Box", CALL(ovDraw::Box(30, 25, 130, 95, RGB(40, 40, 120), RGB(255, 255, 255), 3))},
    {"Shapes", "Bezier", CALL(const POINT p[] = {{10, 100}, {40, 0}, {120, 0}, {150, 100}, {120, 120}, {40, 120}, {80, 60}};
        ovDraw::Bezier(p, 7, RGB(255, 220, 0), 3))},
    {"Shapes", "Poly", CALL(const POINT p[] = {{80, 8}, {104, 100}, {30, 42}, {130, 42}, {56, 100}};
        ovDraw::Poly(p, 5, RGB(255, 255, 255), RGB(160, 30, 60), 2, 1))},
    {"Shapes", "Invert", CALL(ovDraw::Invert(40, 20, 120, 100))},
    // Transitions and scroller (Flip draws them)
    {"Transitions and the scroller", "FadeOut", CALL(ovDraw::FadeOut(); for (int i = 0; i < 5; ++i) { ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120); ovDraw::Flip(); })},
    {"Transitions and the scroller", "FadeIn", CALL(ovDraw::FadeIn(); for (int i = 0; i < 7; ++i) { ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120); ovDraw::Flip(); })},
    {"Transitions and the scroller", "ToggleScroller", CALL(ovDraw::ToggleScroller(); ovDraw::ScrollPosition = 40;
        for (int i = 0; i < 20; ++i) { ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120); ovDraw::Flip(); })},
    // Curtains: opening, a third of the way
    {"Curtains", "Curtain-1", CALL(ovDraw::Clear(); ovDraw::Curtain(0, 1, 1200.0f, 8); for (int i = 0; i < 2; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    {"Curtains", "Curtain-2", CALL(ovDraw::Clear(); ovDraw::Curtain(0, 2, 1200.0f, 8); for (int i = 0; i < 2; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    {"Curtains", "Curtain-3", CALL(ovDraw::Clear(); ovDraw::Curtain(0, 3, 1200.0f, 8); for (int i = 0; i < 2; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    {"Curtains", "Curtain-4", CALL(ovDraw::Clear(); ovDraw::Curtain(0, 4, 1200.0f, 8); for (int i = 0; i < 2; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    {"Curtains", "Curtain-5", CALL(ovDraw::Clear(); ovDraw::Curtain(0, 5, 1200.0f, 8); for (int i = 0; i < 1; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    {"Curtains", "Curtain-6", CALL(ovDraw::Clear(); ovDraw::Curtain(0, 6, 1200.0f, 8); for (int i = 0; i < 1; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    {"Curtains", "Curtain-7", CALL(ovDraw::Clear(); ovDraw::Curtain(0, 7, 1200.0f, 8); for (int i = 0; i < 1; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    {"Curtains", "Curtain-8", CALL(ovDraw::Clear(); ovDraw::Curtain(0, 8, 1200.0f, 8); for (int i = 0; i < 3; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    {"Curtains", "Curtain-9", CALL(ovDraw::Clear(); ovDraw::Curtain(0, 9, 1200.0f, 8); for (int i = 0; i < 3; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    {"Curtains", "Curtain-7-closing", CALL(ovDraw::Clear(); ovDraw::Curtain(1, 7, 1200.0f, 8); for (int i = 0; i < 2; ++i) ovDraw::CurtainStep();
        ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120))},
    // Text layouts
    {"Text layouts", "FlowText", CALL(ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
        ovDraw::TextColor(RGB(255, 250, 230), RGB(20, 24, 60), 1);
        ovDraw::FlowText(8, 8, 152, 112, text, ovDraw::TEXT_SHADOW | 2); ovDraw::EndText())},
    {"Text layouts", "SmoothText", CALL(ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
        ovDraw::TextColor(RGB(255, 250, 230), RGB(20, 24, 60), 1);
        ovDraw::SmoothText(8, 8, 152, 112, text, ovDraw::TEXT_SHADOW | 4); ovDraw::EndBufferText())},
    };
    return entries;
}
// clang-format on

// Operations of draw/draw.h without a picture of their own, and why.
const std::map<std::string, std::string>& NotPictured()
{
    // A std::map, so the page lists these alphabetically; MissingOperations counts any name here
    // as covered.
    static const std::map<std::string, std::string> names = {
        {"Screen", "brings the display up (every picture is drawn on it)"},
        {"ReleaseScreen", "takes the display down"},
        {"Flip", "presents the back buffer; pictured through the transitions and the scroller"},
        {"LoadTransition", "loads the transition sheet the fades use"},
        {"LoadScroller", "loads the scroller's picture and tile"},
        {"SetVSync", "whether Flip waits for the vertical blank: nothing to see"},
        {"CurtainClose", "empties the clip rectangle at once: nothing is drawn"},
        {"CurtainStep", "one frame of a curtain; every curtain picture calls it"},
        {"GetPixelRgb", "reads a pixel"},
        {"MakeWarpMap", "builds the map PutWarp draws through; pictured with PutWarp"},
    };
    return names;
}

// * * * The images the gallery loads, written as 24-bit BMP files * * *

using Rgb = std::array<std::uint8_t, 3>;

// Writes an uncompressed 24-bit BMP: a 14-byte file header and a 40-byte info header (54 bytes),
// then the rows, with each pixel's colour taken from the callback and y counted from the top.
bool WriteBmp(const fs::path& file, int width, int height, const std::function<Rgb(int, int)>& colour)
{
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes and a stride of 16; the
    // widths used here (160, 64, 640) need no padding.
    const int stride = (width * 3 + 3) & ~3;
    // Zero-filled, so every header field not set below (compression, image size, resolution,
    // palette counts) stays 0, and so do the padding bytes.
    std::vector<std::uint8_t> d(54 + static_cast<std::size_t>(stride) * height, 0);
    // Stores v little-endian, lowest byte first, as BMP fields are stored.
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    d[0] = 'B';
    d[1] = 'M';
    // Offsets 2, 10, 14, 18, 22, 26 and 28 hold the file size, the pixel data offset, the info
    // header size, the width, the height, the planes and the bits per pixel.
    put(2, static_cast<std::uint32_t>(d.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y) {
        // A positive height makes the file bottom-up, so picture row y is stored as file row
        // height - 1 - y.
        std::uint8_t* row = &d[54 + static_cast<std::size_t>(stride) * (height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            // BMP stores each pixel as blue, green, red.
            row[x * 3 + 0] = c[2];
            row[x * 3 + 1] = c[1];
            row[x * 3 + 2] = c[0];
        }
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
    // True when the file opened and the write went through.
    return static_cast<bool>(out);
}

// Clamps to 0..255 and rounds to the nearest whole value: Byte(-3) is 0, Byte(127.5) is 128 and
// Byte(300) is 255.
std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

// The scene: a dusk gradient with a faint grid and three pale stripes.
Rgb SceneColour(int x, int y)
{
    // t runs along the diagonal, from 0 at the top-left corner to 278 / 280 at the bottom-right.
    const double t = (x + y) / static_cast<double>(kWidth + kHeight);
    // At (0, 0) the colour is {40, 110, 150}; toward the bottom-right, red and blue rise and green
    // falls.
    Rgb c{Byte(40 + 150 * t), Byte(110 - 40 * t), Byte(150 + 60 * t)};
    // Every 16th row and column is brightened by 40 per channel, clamped, to draw the grid.
    if (x % 16 == 0 || y % 16 == 0) c = {Byte(c[0] + 40), Byte(c[1] + 40), Byte(c[2] + 40)};
    // Rows 88 to 111 with an odd y / 8, that is rows 88–95 and 104–111, are mixed toward a pale
    // colour.
    if (y >= 88 && y < 112 && (y / 8) % 2 == 1) c = {Byte(c[0] * 0.6 + 90), Byte(c[1] * 0.6 + 90), Byte(c[2] * 0.6 + 60)};
    return c;
}

// The sprite: a disc in six coloured bands with a white bar down its middle
// (so turns show) and a dark rim; black around it.
Rgb SpriteColour(int x, int y)
{
    // From top to bottom: red, orange, yellow, green, blue, purple.
    static const Rgb bands[6] = {{230, 60, 60},  {240, 150, 40}, {240, 220, 60},
                                 {80, 200, 90},  {70, 140, 230}, {150, 80, 210}};
    // Distances run from pixel centres to the image centre, so the disc is symmetric about both
    // axes.
    const double dx = x + 0.5 - kSprite / 2.0, dy = y + 0.5 - kSprite / 2.0, r = std::sqrt(dx * dx + dy * dy);
    // Beyond radius 30 the pixel is black, the transparent colour; from 27.5 to 30 it is the rim.
    if (r > 30) return {0, 0, 0};
    if (r > 27.5) return {30, 20, 40};
    // |dx| < 3 holds for columns 29 to 34, a bar six pixels wide down the middle.
    if (std::fabs(dx) < 3) return {250, 250, 250};
    // y * 6 / 64 maps rows 0–10 to band 0 and rows 54–63 to band 5.
    return bands[std::min(5, y * 6 / kSprite)];
}

// The transition sheet: ten 64 x 48 cells, a dark diamond growing to cover
// the cell (black is transparent).
Rgb WipeColour(int x, int y)
{
    // The sheet is 640 pixels wide, so cell runs from 0 to 9.
    const int cell = x / 64;
    // The vertical distance is scaled by 64/48, so the diamond keeps the cell's proportions.
    const double dx = std::fabs(x % 64 + 0.5 - 32), dy = std::fabs(y + 0.5 - 24) * 64.0 / 48.0;
    // The diamond's reach grows by 6.4 per cell, from 6.4 in cell 0 to 64 in cell 9, where even a
    // corner pixel (31.5 + 23.5 * 64/48 ≈ 62.8) falls inside, so the last cell is dark throughout.
    return dx + dy < (cell + 1) * 6.4 ? Rgb{16, 18, 40} : Rgb{0, 0, 0};
}

// The scroller's picture (160 x 240: bands with transparent gaps) and its tile.
Rgb ScrollColour(int x, int y)
{
    // Black, hence transparent, on the even 12-row bands (rows 0–11, 24–35, …) and in 12-column
    // margins at both sides.
    if ((y / 12) % 2 == 0 || x < 12 || x >= kWidth - 12) return {0, 0, 0};
    // The visible bands change colour with y, from {126, 196, 90} at row 12 to {239, 121, 90} at
    // row 239.
    return {Byte(120 + y / 2), Byte(200 - y / 3), 90};
}
// 8 x 8 checks in two blue-greys.
Rgb TileColour(int x, int y) { return ((x / 8 + y / 8) % 2) ? Rgb{60, 60, 90} : Rgb{100, 100, 140}; }

// * * * The run * * *

struct Shot {
    // The PNG's base name; picture is the back buffer as copied right after drawing.
    std::string name;
    ovTools::Picture picture;
};
// Scene functions take no context, so the pictures go into globals: GalleryScene fills Shots, and
// main writes or compares them after the run.
std::vector<Shot> Shots;
// Set by LoadScene and read by RunGallery once the run is over.
bool LoadFailed = false;

ovTools::Picture BackBufferPicture()
{
    // The headless backend's image of the back buffer gives each 16-bit pixel as a COLORREF, split
    // here into an RGB picture of 8 bits per channel with no alpha.
    const hl::Image image = hl::SurfaceImage(ovDraw::BackBuffer);
    ovTools::Picture p(image.width, image.height, 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const COLORREF c = image.Colour(x, y);
            std::uint8_t* q = p.At(x, y);
            q[0] = GetRValue(c);
            q[1] = GetGValue(c);
            q[2] = GetBValue(c);
        }
    return p;
}

void Startup()
{
    // Opens the display at the gallery's size; scene number 1 makes LoadScene, registered as
    // scenes[1] in RunGallery, the next scene to run.
    ovDraw::Screen(kWidth, kHeight, 1);
    ovSystem::SceneNumber = 1;
}
// Empty handlers for the application structure.
void Activate(int) {}
void KeyHandler(int) {}

void LoadScene()
{
    // The bare file names RunGallery writes into its temporary folder, the same folder it gives as
    // the executable's.
    scene = ovDraw::LoadObject("SCENE.BMP", 2);
    sprite = ovDraw::LoadObject("SPRITE.BMP", 2);
    // canvas is created, not loaded: a work object that the copy entries clear and draw into.
    canvas = ovDraw::CreateObject(kWidth, kHeight, 2);
    const int wipe = ovDraw::LoadTransition("WIPE.BMP");
    // 240 is the height of SCROLL.BMP as RunGallery writes it.
    const int scroller = ovDraw::LoadScroller("SCROLL.BMP", "TILE.BMP", 240);
    // 風鈴の音が夏の夜をわたる。「大吉」の短冊が揺れて、願いごとが静かに空へ流れてゆく。
    ovSystem::Utf8ToSjis(reinterpret_cast<const char*>(
                             u8"風鈴の音が夏の夜をわたる。「大吉」の短冊が揺れて、願いごとが静かに空へ流れてゆく。"),
                         text, sizeof(text));
    // Any zero handle counts as a failure; quitting here leaves scene 2 unset, so GalleryScene
    // never runs and RunGallery reports the run as incomplete.
    LoadFailed = !scene || !sprite || !canvas || !wipe || !scroller;
    if (LoadFailed) {
        ovSystem::Quit();
        return;
    }
    // Flip then does not wait for a vertical blank.
    ovDraw::SetVSync(0);
    // The next frame runs GalleryScene.
    ovSystem::SceneNumber = 2;
}

void GalleryScene()
{
    // The scene itself and the sprite on black, for the page's introduction.
    ovDraw::PutSolid(0, 0, scene, 0, 0, kWidth, kHeight);
    // These first two pictures, scene and sprite, are why RunGallery expects two more pictures
    // than entries.
    Shots.push_back({"scene", BackBufferPicture()});
    // The sprite goes on black, so its transparent surround shows as it is stored.
    ovDraw::Clear();
    ovDraw::PutSolid(48, 28, sprite, 0, 0, kSprite, kSprite);
    Shots.push_back({"sprite", BackBufferPicture()});
    for (const Entry& e : Entries()) {
        // Back to the scene: nothing left running from the picture before.
        for (int i = 0; i < 1000 && ovDraw::CurtainState > 0; ++i) ovDraw::CurtainStep();
        ovDraw::SetClip(0, 0, kWidth, kHeight);
        // The ToggleScroller entry leaves the scroller on; it is switched off here so later
        // pictures are drawn without it.
        if (ovDraw::ScrollerMode) ovDraw::ToggleScroller();
        ovDraw::TransitionStep = 0;
        ovDraw::TransitionDirection = 0;
        // Every picture gets one 60 Hz frame of time, whatever the previous entry changed.
        ovSystem::FrameDelta = 1.0f / 60.0f;
        ovDraw::PutSolid(0, 0, scene, 0, 0, kWidth, kHeight);
        e.draw();
        // Captured right after the entry; for the entries that call Flip, this is the back buffer
        // the last Flip left.
        Shots.push_back({e.name, BackBufferPicture()});
    }
    // All pictures are drawn within this one call of the scene; Quit then ends RunHeadless.
    ovSystem::Quit();
}

bool RunGallery(const fs::path& images)
{
    // Cleared so that the count check below sees only this run's pictures.
    Shots.clear();
    // The && chain stops at the first file that cannot be written.
    const bool written = WriteBmp(images / "SCENE.BMP", kWidth, kHeight, SceneColour) &&
                         WriteBmp(images / "SPRITE.BMP", kSprite, kSprite, SpriteColour) &&
                         WriteBmp(images / "WIPE.BMP", 640, 48, WipeColour) &&
                         WriteBmp(images / "SCROLL.BMP", kWidth, 240, ScrollColour) &&
                         WriteBmp(images / "TILE.BMP", 64, 48, TileColour);
    if (!written) {
        std::fprintf(stderr, "effects_gallery: cannot write the images in %s\n", images.c_str());
        return false;
    }
    if (!ovSystem::StartHeadless()) return false;
    // The page describes a 16-bit display, so the desktop depth is set to match before the run.
    hl::SetDesktopDepth(16);
    // The executable path lies inside the images folder, beside the BMP files LoadScene names.
    hl::SetExecutablePath((images / "effects_gallery").string());
    // Value-initialised, so every field not set below is zero.
    ovSystem::Application app{};
    app.startup = Startup;
    app.activate = Activate;
    app.keyHandler = KeyHandler;
    app.scenes[1] = LoadScene;
    app.scenes[2] = GalleryScene;
    app.title = "effects gallery";
    app.width = kWidth;
    app.height = kHeight;
    // argv must be char**, so the name is kept in a writable array.
    char name[] = "effects_gallery";
    char* argv[] = {name, nullptr};
    hl::SetFrameHook([](unsigned frame) {
        if (frame > 10) hl::CloseBox();  // the gallery quits in frame 2; never hang
    });
    ovSystem::RunHeadless(app, 1, argv);
    // Every message box the engine raised is printed, and any box at all counts as a failure.
    for (const auto& box : hl::Boxes()) std::fprintf(stderr, "effects_gallery: box: %s\n", box.text.c_str());
    const bool boxes = !hl::Boxes().empty();
    // Headless mode is stopped before the results are judged, whatever they are.
    ovSystem::StopHeadless();
    // The entries plus the scene and sprite pictures; fewer means the gallery stopped early.
    if (LoadFailed || boxes || Shots.size() != Entries().size() + 2) {
        std::fprintf(stderr, "effects_gallery: the gallery did not run through (%zu of %zu pictures)\n",
                     Shots.size(), Entries().size() + 2);
        return false;
    }
    return true;
}

// * * * The page * * *

// The call's text as lines: one statement a line, a block's statements
// indented (a brace after a closing parenthesis opens a block; other braces
// are initialisers and stay on their line).
std::string CodeLines(const std::string& call)
{
    // Worked through "for (int i = 0; i < 2; ++i) ovDraw::CurtainStep(); ovDraw::PutSolid(...)":
    // the semicolons inside the for header keep it on one line, the first statement ends its line,
    // and the last gets its semicolon added at the end.
    std::string out;
    // parens is the depth of open parentheses, so semicolons inside a for header do not end a
    // line; blocks is the depth of open block braces, which sets the indent.
    int parens = 0, blocks = 0;
    std::vector<bool> braces;  // for each open brace: a block
    bool lineStart = true;
    char last = 0;  // the last character written other than a space
    auto newline = [&] {
        out += '\n';
        lineStart = true;
    };
    auto emit = [&](char c) {
        // Four spaces of indent per open block, written before the first character of each line.
        if (lineStart) out.append(static_cast<std::size_t>(4 * blocks), ' ');
        lineStart = false;
        out += c;
        if (c != ' ') last = c;
    };
    for (const char c : call) {
        // The space that stringizing leaves after a semicolon is dropped at the start of the next
        // line.
        if (lineStart && c == ' ') continue;
        if (c == '(') ++parens;
        if (c == ')') --parens;
        if (c == '{') {
            // A brace opens a block only at parenthesis depth 0, right after a closing
            // parenthesis, as in "for (int i = 0; i < 40; ++i) {"; after "=" or "," it is an
            // initialiser, as in a POINT array.
            const bool block = parens == 0 && last == ')';
            braces.push_back(block);
            emit(c);
            if (block) {
                ++blocks;
                newline();
            }
            continue;
        }
        // A closing brace with no open one is written as ordinary text.
        if (c == '}' && !braces.empty()) {
            const bool block = braces.back();
            braces.pop_back();
            if (block) {
                // The block's last statement has normally ended its line already; if not, the
                // brace still gets a line of its own.
                if (!lineStart) newline();
                --blocks;
                emit(c);
                newline();
                continue;
            }
        }
        emit(c);
        // A semicolon ends the line only outside parentheses and outside initialiser braces:
        // "ovDraw::FadeOut(); for (int i = 0; i < 5; ++i) {" breaks after the first call only.
        if (c == ';' && parens == 0 && (braces.empty() || braces.back())) newline();
    }
    // The macro's text has no semicolon after its last statement, so one is added:
    // "ovDraw::Clear()" becomes "ovDraw::Clear();" and a newline. Text that ends with a block's
    // closing brace needs none.
    if (!lineStart) {
        out += ';';
        newline();
    }
    return out;
}

std::string Page(const std::string& folder)
{
    // Apart from the folder name in the image links, the page text is fixed; any change to it
    // shows up under --check as an out-of-date page.
    std::ostringstream md;
    // Image links are relative to the page, which sits beside the folder, so folder holds only the
    // folder's last name.
    md << "# Effects gallery\n\n"
          "Every drawing operation of `draw/draw.h`, and the two text layouts of `draw/text/text.h`, drawn once "
          "from the same small scene on the headless backend, with the call that drew the picture above it.\n\n"
          "The pictures and this page are made by `build/effects_gallery docs/effects/` (the tool is "
          "`tools/effects_gallery.cpp`; every call shown is the very code that drew its picture). CI runs "
          "`build/effects_gallery --check docs/effects/`, which draws everything again and fails when a picture "
          "or this page is not current, or when an operation of `draw/draw.h` has no picture; after a change to "
          "the drawing code, run the first command and commit the result.\n\n"
          "The display is 160 x 120 at 16 bits per pixel. Before each picture the back buffer holds the scene "
          "(`ovDraw::PutSolid(0, 0, scene, 0, 0, 160, 120)`), the clip rectangle is the whole display and "
          "`ovSystem::FrameDelta` is one 60 Hz frame. The objects:\n\n"
          "| `scene` (160 x 120) | `sprite` (64 x 64, black is transparent; shown at 48, 28 on black) |\n"
          "|---|---|\n"
          "| ![scene](" << folder << "/scene.png) | ![sprite](" << folder << "/sprite.png) |\n\n"
          "`canvas` is a 160 x 120 work object; `Pixel(r, g, b)` makes a raw 16-bit pixel from 8-bit channels "
          "with `ovDraw::PixelFormat`; `text` is the Shift-JIS paragraph "
          "「風鈴の音が夏の夜をわたる。「大吉」の短冊が揺れて、願いごとが静かに空へ流れてゆく。」. The "
          "transitions use a sheet of ten 64 x 48 cells (a dark diamond growing cell by cell) loaded with "
          "`ovDraw::LoadTransition`, the scroller a striped 160 x 240 picture over a checked tile "
          "(`ovDraw::LoadScroller`). Engine state that moves with time or use (wave phases, noise, random "
          "numbers) carries on from one picture to the next in the order of this page.\n\n";
    // A heading is written whenever the section differs from the previous entry's, so the entries
    // of one section must stay together in the table or their heading repeats.
    std::string section;
    for (const Entry& e : Entries()) {
        if (section != e.section) {
            section = e.section;
            md << "## " << section << "\n\n";
        }
        // Each picture gets a heading, then the call laid out by CodeLines in a C++ code block,
        // then the image.
        md << "### " << e.name << "\n\n```cpp\n" << CodeLines(e.call) << "```\n\n![" << e.name << "](" << folder
           << "/" << e.name << ".png)\n\n";
    }
    md << "## Operations without a picture of their own\n\n";
    // In map order, alphabetical by name.
    for (const auto& [name, why] : NotPictured()) md << "- `ovDraw::" << name << "`: " << why << "\n";
    return md.str();
}

// Every function declared in draw/draw.h is pictured or named as not pictured.
std::vector<std::string> MissingOperations()
{
    // The header is read from the source tree at run time, not taken from the build.
    std::ifstream in(std::string(OV_SOURCE_DIR) + "/draw/draw.h");
    std::vector<std::string> missing;
    if (!in) {
        // When the header cannot be opened, this placeholder is the one missing name, and it
        // counts as one failure.
        missing.push_back("(draw/draw.h not found under " OV_SOURCE_DIR ")");
        return missing;
    }
    // Only a line that starts in column 0 with int, void or HRESULT, then spaces, a name and "("
    // counts, so "void Put(int x," gives "Put"; indented lines and other return types are not
    // checked.
    const std::regex declaration(R"(^(?:int|void|HRESULT)\s+(\w+)\()");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, declaration)) continue;
        const std::string name = m[1];
        // A name is covered when NotPictured has it, or when some entry's text calls "ovDraw::"
        // plus the name plus "(": the parenthesis keeps "ovDraw::PutSolid(" from covering Put.
        bool found = NotPictured().count(name) != 0;
        for (const Entry& e : Entries())
            if (std::string(e.call).find("ovDraw::" + name + "(") != std::string::npos) found = true;
        // A name declared twice and covered by neither is reported twice.
        if (!found) missing.push_back(name);
    }
    return missing;
}

bool WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
    // True only when the open, the write and the flush all succeeded.
    return static_cast<bool>(out.flush());
}

std::string ReadText(const fs::path& file)
{
    // A file that cannot be opened reads as empty, which never equals the page.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    bool check = false;
    std::string folderArg;
    // --check may stand anywhere; the first other argument is the folder, and a second one empties
    // folderArg and ends the loop, so "a b" gets the usage message.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) check = true;
        else if (folderArg.empty()) folderArg = argv[i];
        else folderArg.clear(), i = argc;
    }
    // Also reached with no arguments or with --check alone; usage errors exit with 2.
    if (folderArg.empty()) {
        std::fprintf(stderr, "usage: effects_gallery [--check] FOLDER   (the page is written beside FOLDER)\n");
        return 2;
    }
    fs::path folder = fs::path(folderArg);
    if (!folder.has_filename()) folder = folder.parent_path();  // docs/effects/ is docs/effects
    // For docs/effects the page is docs/EFFECTS.md and the link name is "effects".
    const fs::path page = folder.parent_path() / "EFFECTS.md";
    const std::string link = folder.filename().string();

    // The BMP inputs go into a fresh temporary folder, which is removed again whether or not the
    // run succeeded.
    char tempTemplate[] = "/tmp/effects_gallery_XXXXXX";
    // The comma operator prints the system error and then returns 1.
    if (!mkdtemp(tempTemplate)) return std::perror("effects_gallery: mkdtemp"), 1;
    const fs::path images = tempTemplate;
    const bool ran = RunGallery(images);
    std::error_code ignored;
    fs::remove_all(images, ignored);
    // A failed run writes no PNG and compares nothing.
    if (!ran) return 1;

    int failures = 0;
    // Missing operations count as failures in both modes; in write mode the files are still
    // written, but the exit code is 1.
    for (const std::string& name : MissingOperations()) {
        std::fprintf(stderr, "effects_gallery: ovDraw::%s of draw/draw.h has no picture\n", name.c_str());
        ++failures;
    }
    const std::string text = Page(link);
    if (!check) {
        std::error_code error;
        // An error creating the folder is not reported on its own; each PNG that then cannot be
        // written counts as a failure.
        fs::create_directories(folder, error);
        for (const Shot& s : Shots)
            if (!ovTools::WritePng((folder / (s.name + ".png")).string(), s.picture)) ++failures;
        if (!WriteText(page, text)) {
            std::fprintf(stderr, "effects_gallery: cannot write %s\n", page.c_str());
            ++failures;
        }
        // The success message appears only when everything was written.
        if (!failures) std::printf("effects_gallery: %zu pictures in %s, and %s\n", Shots.size(), folder.c_str(),
                                   page.c_str());
        return failures ? 1 : 0;
    }

    // The names of all current pictures, used afterwards to find leftovers in the folder.
    std::set<std::string> expected;
    for (const Shot& s : Shots) {
        expected.insert(s.name + ".png");
        ovTools::Picture stored;
        const std::string file = (folder / (s.name + ".png")).string();
        if (!ovTools::ReadPng(file, stored)) {
            std::fprintf(stderr, "effects_gallery: %s is missing or not a PNG\n", file.c_str());
            ++failures;
        } else if (stored.width != s.picture.width || stored.height != s.picture.height ||
                   stored.channels != s.picture.channels || stored.pixels != s.picture.pixels) {
            std::fprintf(stderr, "effects_gallery: %s differs from what the engine draws now\n", file.c_str());
            ++failures;
        }
    }
    std::error_code error;
    // Every other entry in the folder, PNG or not, is reported; with the error_code form a missing
    // folder yields no entries instead of throwing, and each missing picture has already been
    // counted above.
    for (const auto& item : fs::directory_iterator(folder, error))
        if (!expected.count(item.path().filename().string())) {
            std::fprintf(stderr, "effects_gallery: %s is not a picture of the gallery\n", item.path().c_str());
            ++failures;
        }
    // The page must match byte for byte.
    if (ReadText(page) != text) {
        std::fprintf(stderr, "effects_gallery: %s is not what the gallery writes\n", page.c_str());
        ++failures;
    }
    if (failures) {
        // The hint names the folder exactly as it was given on the command line.
        std::fprintf(stderr, "effects_gallery: %d problem(s); run build/effects_gallery %s and commit the result\n",
                     failures, folderArg.c_str());
        return 1;
    }
    std::printf("effects_gallery: %zu pictures and %s are current\n", Shots.size(), page.c_str());
    return 0;
}
