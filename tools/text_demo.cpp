// tools/text_demo.cpp - draw one paragraph four ways on the headless backend
// and write the back buffer as a PNG: ovDraw::Print (plain GDI text, one
// line per call), ovDraw::FlowText with shadow (the engine's wrapping, with
// punctuation hanging at the right limit), ovDraw::SmoothText (each line at
// double size, reduced 2:1 with coverage) and a frame halfway through
// ovDraw::RevealText of the same smooth text.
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

// 風が鳴るたびに短冊が揺れ、小さな願いごとが夏の空へ静かに流れてゆく。今日の運勢は大吉。友人と仲良く、「ゆっくり」進めば吉。
constexpr char kParagraph[] = "\x95\x97\x82\xAA\x96\xC2\x82\xE9\x82\xBD\x82\xD1\x82\xC9\x92Z\x8D\xFB\x82\xAA\x97h\x82\xEA\x81" "A\x8F\xAC\x82\xB3\x82\xC8\x8A\xE8\x82\xA2\x82\xB2\x82\xC6\x82\xAA\x89\xC4\x82\xCC\x8B\xF3\x82\xD6\x90\xC3\x82\xA9\x82\xC9\x97\xAC\x82\xEA\x82\xC4\x82\xE4\x82\xAD\x81" "B\x8D\xA1\x93\xFA\x82\xCC\x89^\x90\xA8\x82\xCD\x91\xE5\x8Bg\x81" "B\x97" "F\x90l\x82\xC6\x92\x87\x97\xC7\x82\xAD\x81" "A\x81u\x82\xE4\x82\xC1\x82\xAD\x82\xE8\x81v\x90i\x82\xDF\x82\xCE\x8Bg\x81" "B";

constexpr int kPanel = 180;   // each panel's width, the toy's display width
constexpr int kPanels = 4;
constexpr int kHeight = 116;
constexpr int kTop = 22;      // below the panel's label
constexpr int kMargin = 6;

bool WritePng(const std::string& file, const hl::Image& image, int scale)
{
    if (hl::SavePng(image, file.c_str(), scale)) return true;
    std::fprintf(stderr, "text_demo: cannot write %s\n", file.c_str());
    return false;
}

// The paragraph cut into lines of at most count characters, for Print,
// which draws one line per call.
std::vector<std::string> Lines(const char* text, int count)
{
    std::vector<std::string> out;
    std::string line;
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        const int length = (ov::IsLeadByte(*p) && p[1]) ? 2 : 1;
        line.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        p += length;
        if (++n == count) {
            out.push_back(line);
            line.clear();
            n = 0;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// A panel's background: a vertical ramp, so smooth edges show what they mix with.
void PaintPanel(int panel)
{
    const int left = panel * kPanel;
    for (int y = 0; y < kHeight; ++y) {
        const int v = 70 + y * 70 / kHeight;
        const COLORREF c = RGB(v / 2 + 20, v / 2 + 40 + 6 * panel, v + 60);
        RECT rect{left, y, left + kPanel, y + 1};
        DDBLTFX fx{};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);  // the 32-bit desktop's layout
        ovDraw::BackBuffer->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
}

void Label(int panel, const char* text) { ovDraw::Print(panel * kPanel + 4, 4, "%s", text); }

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
    const int width = kPanel * kPanels;
    ovSystem::WindowHandle =
        CreateWindowExA(0, "TEXTDEMO", "text", WS_POPUP, 0, 0, width, kHeight, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(ovSystem::WindowHandle, SW_SHOW);
    ovDraw::FullScreen = 0;
    hl::SetDesktopDepth(32);
    if (ovDraw::Screen(width, kHeight, 1) != 1) {
        std::fprintf(stderr, "text_demo: no display\n");
        return 1;
    }
    for (int panel = 0; panel < kPanels; ++panel) PaintPanel(panel);

    const COLORREF ink = RGB(250, 246, 232);
    const COLORREF shade = RGB(20, 24, 60);
    const int bottom = kHeight - kMargin;

    // 1. Print: GDI text, no wrapping of its own; white on navy boxes.
    int y = kTop;
    for (const std::string& line : Lines(kParagraph, 13)) {
        ovDraw::Print(kMargin, y, "%s", line.c_str());
        y += 16;
    }
    Label(0, "ovDraw::Print");

    // 2. FlowText: wrapped, punctuation hangs, a shadow down and right.
    int left = kPanel + kMargin;
    ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
    ovDraw::TextColor(ink, shade, 1);
    ovDraw::FlowText(left, kTop, left + kPanel - 2 * kMargin, bottom, kParagraph, ovDraw::TEXT_SHADOW | 4);
    ovDraw::EndText();
    Label(1, "FlowText + shadow");

    // 3. SmoothText: anti-aliased by the 2:1 reduction.
    left = 2 * kPanel + kMargin;
    ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
    ovDraw::TextColor(ink, shade, 1);
    ovDraw::SmoothText(left, kTop, left + kPanel - 2 * kMargin, bottom, kParagraph, 8);
    ovDraw::EndBufferText();
    Label(2, "SmoothText");

    // 4. The same, composed and revealed halfway.
    left = 3 * kPanel + kMargin;
    ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
    ovDraw::TextColor(ink, shade, 1);
    ovDraw::ComposeSmoothText(left, kTop, left + kPanel - 2 * kMargin, bottom, kParagraph, ovDraw::TEXT_SHADOW | 8);
    ovDraw::EndBufferText();
    ovSystem::FrameDelta = 1.0f / 60.0f;
    const int frames = ovDraw::CharacterCount;  // two frames a character: about half of them shown
    for (int frame = 0; frame < frames; ++frame) ovDraw::RevealText(2.0f / 60.0f);
    Label(3, "RevealText, halfway");

    const bool ok = WritePng(file, hl::SurfaceImage(ovDraw::BackBuffer), scale);
    ovDraw::detail::ReleaseFontDescription();
    ovSound::Close();
    ovDraw::ReleaseScreen();
    ovPlatform::Stop();
    return ok ? 0 : 1;
}
