// tools/text_demo.cpp - draw one paragraph four ways, at 12 and at 16
// pixels, on a dark and on a light background, on the headless backend, and
// write the back buffer as a PNG: ovDraw::FlowText with the engine's rules,
// FlowText with the rules of Japanese typesetting, ovDraw::SmoothText
// reduced 2:1 (the default) and SmoothText's sharp mode (typeset too).
//
//   text_demo FILE.png [--scale N]     (N: whole-pixel enlargement, default 2)
//
// DEPENDENCIES: the headless backend (its PNG writer).

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "system/sjis_text.h"
#include "system/system.h"


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace hl = ovPlatform::headless;

namespace {

// The paragraph (UTF-8, converted at run time): brackets, 、。, small kana,
// a Latin word and numbers.
constexpr char kParagraph[] =
    "風鈴が鳴るたび、短冊の願いは夏の空へ流れてゆく。今日の運勢は「大吉」（2026年の七番）。"
    "ちょっと Lucky な一日、ゆっくり進めば吉。";

constexpr int kPanel = 180;   // each panel's width, the toy's display width
constexpr int kWays = 4;      // columns
constexpr int kRows = 4;      // 12 dark, 12 light, 16 dark, 16 light
constexpr int kRowHeights[kRows] = {100, 100, 150, 150};
constexpr int kTop = 20;      // below the panel's label
constexpr int kMargin = 6;

bool WritePng(const std::string& file, const hl::Image& image, int scale)
{
    if (hl::SavePng(image, file.c_str(), scale)) return true;
    std::fprintf(stderr, "text_demo: cannot write %s\n", file.c_str());
    return false;
}

// A panel's background, dark or light.
int RowTop(int row)
{
    int top = 0;
    for (int k = 0; k < row; ++k) top += kRowHeights[k];
    return top;
}

void PaintPanel(int column, int row, bool light)
{
    RECT rect{column * kPanel, RowTop(row), (column + 1) * kPanel, RowTop(row + 1)};
    const COLORREF c = light ? RGB(246, 242, 230) : RGB(28, 34, 64);
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = ((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3);  // 5-6-5
    ovDraw::BackBuffer->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

void Label(int column, int row, const char* text)
{
    ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
    ovDraw::TextColor(RGB(200, 120, 40), 0, 1);
    ovDraw::PutText(column * kPanel + 4, RowTop(row) + 3, text);
    ovDraw::EndText();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string file;
    int scale = 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) scale = std::atoi(argv[++i]);
        else file = argv[i];
    }
    if (file.empty() || scale < 1 || scale > 8) {
        std::fprintf(stderr, "usage: text_demo FILE.png [--scale N]\n");
        return 2;
    }

    if (!ovPlatform::Start("headless")) return 1;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TEXTDEMO";
    RegisterClassA(&wc);
    const int width = kPanel * kWays, height = RowTop(kRows);
    ovSystem::WindowHandle =
        CreateWindowExA(0, "TEXTDEMO", "text", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(ovSystem::WindowHandle, SW_SHOW);
    ovDraw::FullScreen = 0;
    hl::SetDesktopDepth(16);
    if (ovDraw::Screen(width, height, 1) != 1) {
        std::fprintf(stderr, "text_demo: no display\n");
        return 1;
    }
    char paragraph[ov::TEXT_BUFFER];
    ovSystem::Utf8ToSjis(kParagraph, paragraph, sizeof(paragraph));

    struct Way {
        const char* label;
        bool smooth;
        int rules, mode;
    } ways[kWays] = {
        {"FlowText", false, ovDraw::TEXT_RULES_ENGINE, ovDraw::SMOOTH_REDUCED},
        {"FlowText typeset", false, ovDraw::TEXT_RULES_JAPANESE, ovDraw::SMOOTH_REDUCED},
        {"SmoothText", true, ovDraw::TEXT_RULES_ENGINE, ovDraw::SMOOTH_REDUCED},
        {"SmoothText sharp typeset", true, ovDraw::TEXT_RULES_JAPANESE, ovDraw::SMOOTH_SHARP},
    };
    for (int row = 0; row < kRows; ++row) {
        const int size = row < 2 ? 12 : 16;
        const bool light = row % 2 == 1;
        const COLORREF ink = light ? RGB(30, 30, 40) : RGB(250, 246, 232);
        for (int column = 0; column < kWays; ++column) {
            const Way& way = ways[column];
            PaintPanel(column, row, light);
            char label[64];
            std::snprintf(label, sizeof(label), "%s %dpx", way.label, size);
            Label(column, row, label);
            ovDraw::SetTextRules(way.rules);
            ovDraw::SetSmoothMode(way.mode);
            const int left = column * kPanel + kMargin, top = RowTop(row) + kTop;
            const int right = left + kPanel - 2 * kMargin, bottom = RowTop(row + 1) - 4;
            if (way.smooth) {
                ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, size);
                ovDraw::TextColor(ink, 0, 1);
                ovDraw::SmoothText(left, top, right, bottom, paragraph, 2 * (size / 4));
                ovDraw::EndBufferText();
            } else {
                ovDraw::BeginText(ovDraw::FACE_GOTHIC, size, 0, 0, 0, 0);
                ovDraw::TextColor(ink, 0, 1);
                ovDraw::FlowText(left, top, right, bottom, paragraph, size / 4);
                ovDraw::EndText();
            }
        }
    }
    ovDraw::SetTextRules(ovDraw::TEXT_RULES_ENGINE);
    ovDraw::SetSmoothMode(ovDraw::SMOOTH_REDUCED);

    const bool ok = WritePng(file, hl::SurfaceImage(ovDraw::BackBuffer), scale);
    ovDraw::detail::ReleaseFontDescription();
    ovSound::Close();
    ovDraw::ReleaseScreen();
    ovPlatform::Stop();
    return ok ? 0 : 1;
}
