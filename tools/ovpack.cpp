// tools/ovpack.cpp - build, list and unpack the engine's graphics and sound
// packs from the command line, with the engine's own converters and readers.
//
//   ovpack gfx build PACK FOLDER [--append]   every *.BMP of FOLDER into PACK
//   ovpack gfx list PACK                      name, size and offset of each entry
//   ovpack gfx extract PACK NAME OUT.bmp      one entry as a 24-bit BMP
//   ovpack snd build PACK FOLDER [--append]   every *.WAV of FOLDER into PACK
//   ovpack snd list PACK                      name, format, size and offset of each entry
//   ovpack snd extract PACK NAME OUT.wav      one entry as a WAVE file
//
// A build replaces PACK (or adds to it with --append) only once every entry
// is written, and --append refuses a pack that does not read cleanly to its
// end (entries after a damaged one could never be found). On a terminal a
// progress bar follows builds of many files, with a line of its own for each
// skipped file; otherwise one line per file is printed. Every build ends with a one-line
// summary. The engine's message boxes are printed on standard error as
// UTF-8. Exit codes: 0 done, 1 failed (a damaged pack is named with the
// offset of the entry at fault), 2 wrong arguments.
//
// Graphics are converted by ovDraw::Convert on the headless backend with a
// 32-bit desktop; extracted pixels are the stored 5-bit components shifted
// up by three bits (so an image whose channels are multiples of 8 comes back
// exactly). Sounds are appended by ovSound::AppendWave.
//
// DEPENDENCIES: the engine, the headless backend.

#include "draw/draw.h"
#include "draw/pack.h"
#include "draw/text/text.h"
#include "platform/core/sjis.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "system/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace hl = ovPlatform::headless;

namespace {

int Usage(const char* why)
{
    if (why) std::fprintf(stderr, "ovpack: %s\n", why);
    std::fprintf(stderr,
                 "usage: ovpack gfx build PACK FOLDER [--append]\n"
                 "       ovpack gfx list PACK\n"
                 "       ovpack gfx extract PACK NAME OUT.bmp\n"
                 "       ovpack snd build PACK FOLDER [--append]\n"
                 "       ovpack snd list PACK\n"
                 "       ovpack snd extract PACK NAME OUT.wav\n");
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "ovpack: %s\n", message.c_str());
    return 1;
}

// * * * Progress of a build * * *

struct Progress {
    int total = 0;
    int done = 0;
    int stored = 0;
    int skipped = 0;
    bool bar = false;  // a bar on a terminal; else one line per file

    void Start(int files)
    {
        total = files;
        bar = isatty(STDOUT_FILENO) && files >= 20;
    }
    void Step(const char* name, bool wasStored)
    {
        ++done;
        (wasStored ? stored : skipped)++;
        const std::string shown = ovPlatform::SjisToUtf8(name);
        if (!bar) {
            std::printf("%s %s\n", wasStored ? "stored " : "skipped", shown.c_str());
            return;
        }
        // A skipped file gets a line of its own over the bar, so that its
        // name stays on the screen when the bar moves on.
        if (!wasStored) std::printf("\r%-*s\n", barWidth, ("skipped " + shown).c_str());
        constexpr int kWidth = 30;
        const int filled = total ? done * kWidth / total : kWidth;
        const int width =
            std::printf("\r[%s%s] %d/%d %-32.32s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                        std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), done, total,
                        shown.c_str());
        barWidth = width > 1 ? width - 1 : 0;
        if (done == total) std::printf("\n");
        std::fflush(stdout);
    }
    int barWidth = 0;  // columns the bar's line takes, to be blanked by a line over it
};

Progress progress;

void OnConverted(const char* relative, bool stored) { progress.Step(relative, stored); }

// * * * The engine on the headless backend * * *

// Starts the platform with the executable's directory at folder, so that
// engine names relative to it are the folder's files. Boxes go to stderr.
void StartEngine(const fs::path& folder)
{
    ovPlatform::Start("headless");
    hl::SetExecutablePath((folder / "ovpack").string());
    hl::SetBoxHook([](const hl::BoxRecord& box) {
        if (progress.bar && progress.done > 0 && progress.done < progress.total) std::printf("\n");
        std::fprintf(stderr, "ovpack: %s\n", ovPlatform::SjisToUtf8(box.text.c_str()).c_str());
    });
}

bool StartDisplay()
{
    hl::SetDesktopDepth(32);  // the converter refuses 16-bit desktops
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OVPACK";
    RegisterClassA(&wc);
    ovSystem::WindowHandle =
        CreateWindowExA(0, "OVPACK", "ovpack", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    if (!ovSystem::WindowHandle) return false;
    ShowWindow(ovSystem::WindowHandle, SW_SHOW);
    ovDraw::FullScreen = 0;
    return ovDraw::Screen(64, 64, 2) == 1;
}

void StopEngine()
{
    ovDraw::detail::ReleaseFontDescription();
    ovSound::Close();
    ovDraw::ReleaseScreen();
    ovPlatform::Stop();
}

// The files of folder matching pattern, as the engine's search sees them.
int CountFiles(const fs::path& folder, const char* pattern)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder / pattern).string().c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return n;
}

std::uintmax_t SizeOf(const fs::path& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// PACK relative to FOLDER (the engine's base path), or empty when it cannot be.
std::string RelativeTo(const fs::path& pack, const fs::path& folder)
{
    std::error_code error;
    const fs::path relative = fs::relative(pack, folder, error);
    return error ? std::string() : relative.string();
}

// What stands at a pack's path before a build.
enum class PackState { Missing, File, Folder, Unreadable };

PackState StateOf(const fs::path& pack)
{
    std::error_code error;
    const fs::file_status status = fs::status(pack, error);
    if (status.type() == fs::file_type::not_found) return PackState::Missing;
    if (error) return PackState::Unreadable;  // a link that loops, a folder that cannot be searched
    return status.type() == fs::file_type::directory ? PackState::Folder : PackState::File;
}

// The refusal of a build that wrote nothing; "the old pack is unchanged" only when there is one.
int NotWritten(const fs::path& pack, PackState before, const char* why = "not written")
{
    const bool old = before == PackState::File || before == PackState::Unreadable;
    return Fail(pack.string() + ": " + why + (old ? "; the old pack is unchanged" : ""));
}

// Nothing to build from: the message, and the summary of what stands there.
void NothingToBuild(const fs::path& pack, const fs::path& folder, const char* kind, PackState before)
{
    std::printf("%s: no %s files in %s; %s\n", pack.string().c_str(), kind, folder.string().c_str(),
                before == PackState::Missing ? "no pack written" : "the pack is unchanged");
}

int Summary(const char* kind, const fs::path& pack)
{
    std::printf("%s: %d %s stored, %d skipped, %ju bytes\n", pack.string().c_str(), progress.stored, kind,
                progress.skipped, SizeOf(pack));
    return 0;
}

// * * * Graphics * * *

std::string GfxDamage(const fs::path& path);

int GfxBuild(const fs::path& pack, const fs::path& folder, bool append)
{
    if (!fs::is_directory(folder)) return Fail(folder.string() + ": not a folder");
    const PackState before = StateOf(pack);
    if (before == PackState::Folder) return Fail(pack.string() + ": is a folder, not a pack");
    // New entries after a damaged one could never be found: append only to a pack that reads to its end.
    if (append && before != PackState::Missing) {
        const std::string damage = GfxDamage(pack);
        if (!damage.empty()) return NotWritten(pack, before, (damage + "; nothing appended").c_str());
    }
    const std::string relative = RelativeTo(pack, folder);
    if (relative.empty()) return Fail(pack.string() + ": cannot be named from " + folder.string());
    StartEngine(folder);
    if (!StartDisplay()) {
        StopEngine();
        return Fail("the headless display did not start");
    }
    progress.Start(CountFiles(folder, "*.BMP"));
    ovDraw::detail::ConvertProgress = OnConverted;
    const int converted = ovDraw::Convert(relative.c_str(), "", append ? 0 : 1);
    ovDraw::detail::ConvertProgress = nullptr;
    StopEngine();
    if (!converted) {
        if (progress.bar && progress.done < progress.total) std::printf("\n");  // off the bar's line
        return NotWritten(pack, before);
    }
    if (progress.total == 0) NothingToBuild(pack, folder, "BMP", before);
    return Summary("images", pack);
}

struct GfxPack {
    std::FILE* file = nullptr;
    long length = 0;
    ~GfxPack()
    {
        if (file) std::fclose(file);
    }
};

bool OpenGfx(const fs::path& path, GfxPack* pack)
{
    pack->file = std::fopen(path.c_str(), "rb");
    if (!pack->file) return false;
    pack->length = ovDraw::detail::PackLength(pack->file);
    return pack->length >= 0;
}

std::string Damaged(const fs::path& path, long offset, const char* why)
{
    return path.string() + ": damaged entry at offset " + std::to_string(offset) + ": " + why;
}

// Empty when the pack reads cleanly to its end; else what is wrong and where.
std::string GfxDamage(const fs::path& path)
{
    GfxPack pack;
    if (!OpenGfx(path, &pack)) return "cannot be read";
    for (;;) {
        ovDraw::detail::PackEntry entry{};
        long damage = 0;
        const char* why = "";
        const auto read = ovDraw::detail::ReadPackEntry(pack.file, pack.length, &entry, &damage, &why);
        if (read == ovDraw::detail::PackRead::End) return {};
        if (read == ovDraw::detail::PackRead::Damaged)
            return "damaged entry at offset " + std::to_string(damage) + ": " + why;
        if (std::fseek(pack.file, entry.pixels + static_cast<long>(entry.width) * entry.height * 2, SEEK_SET) != 0)
            return "cannot be read";
    }
}

// A pack path that names a folder is refused by name (reading it would fail
// with nothing to say why).
bool IsFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

int GfxList(const fs::path& path)
{
    if (IsFolder(path)) return Fail(path.string() + ": is a folder, not a pack");
    GfxPack pack;
    if (!OpenGfx(path, &pack)) return Fail(path.string() + ": cannot be read");
    int count = 0;
    for (;;) {
        ovDraw::detail::PackEntry entry{};
        long damage = 0;
        const char* why = "";
        const auto read = ovDraw::detail::ReadPackEntry(pack.file, pack.length, &entry, &damage, &why);
        if (read == ovDraw::detail::PackRead::End) break;
        if (read == ovDraw::detail::PackRead::Damaged) return Fail(Damaged(path, damage, why));
        std::printf("%-32s %5u x %-5u at %ld\n", ovPlatform::SjisToUtf8(entry.name).c_str(), entry.width,
                    entry.height, entry.offset);
        ++count;
        std::fseek(pack.file, entry.pixels + static_cast<long>(entry.width) * entry.height * 2, SEEK_SET);
    }
    std::printf("%s: %d entries, %ld bytes\n", path.string().c_str(), count, pack.length);
    return 0;
}

bool WriteBmp24(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& bgrTopDown)
{
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> b(54, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54 + imageBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    put32(34, imageBytes);
    put32(38, 2835);
    put32(42, 2835);
    for (int y = height - 1; y >= 0; --y) {  // bottom-up
        const auto* row = bgrTopDown.data() + static_cast<std::size_t>(y) * width * 3;
        b.insert(b.end(), row, row + static_cast<std::size_t>(width) * 3);
        b.resize(b.size() + (rowBytes - static_cast<std::uint32_t>(width) * 3), 0);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

int GfxExtract(const fs::path& path, const std::string& name, const fs::path& out)
{
    char wanted[ovDraw::detail::PACK_NAME_BYTES];
    const std::string sjisName = ovPlatform::Utf8ToSjis(name);
    if (!ovDraw::detail::PackEntryName(sjisName.c_str(), wanted))
        return Fail(path.string() + ": no entry " + name + " (names are at most 30 bytes)");
    if (IsFolder(path)) return Fail(path.string() + ": is a folder, not a pack");
    GfxPack pack;
    if (!OpenGfx(path, &pack)) return Fail(path.string() + ": cannot be read");
    ovDraw::detail::PackEntry entry{};
    for (;;) {
        long damage = 0;
        const char* why = "";
        const auto read = ovDraw::detail::ReadPackEntry(pack.file, pack.length, &entry, &damage, &why);
        if (read == ovDraw::detail::PackRead::End) return Fail(path.string() + ": no entry " + name);
        if (read == ovDraw::detail::PackRead::Damaged) return Fail(Damaged(path, damage, why));
        if (std::strcmp(entry.name, wanted) == 0) break;
        std::fseek(pack.file, entry.pixels + static_cast<long>(entry.width) * entry.height * 2, SEEK_SET);
    }
    const std::size_t count = static_cast<std::size_t>(entry.width) * entry.height;
    std::vector<std::uint8_t> stored(count * 2);
    if (count && std::fread(stored.data(), 1, stored.size(), pack.file) != stored.size())
        return Fail(Damaged(path, entry.offset, "the pixels cannot be read"));
    std::vector<std::uint8_t> bgr(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned v = stored[2 * i] | (stored[2 * i + 1] << 8);
        bgr[3 * i] = static_cast<std::uint8_t>((v & 31) << 3);
        bgr[3 * i + 1] = static_cast<std::uint8_t>(((v >> 5) & 31) << 3);
        bgr[3 * i + 2] = static_cast<std::uint8_t>(((v >> 10) & 31) << 3);
    }
    if (entry.width == 0 || entry.height == 0) return Fail(path.string() + ": " + name + " has no pixels");
    if (!WriteBmp24(out, entry.width, entry.height, bgr)) return Fail(out.string() + ": cannot be written");
    std::printf("%s: %u x %u from %s\n", out.string().c_str(), entry.width, entry.height, path.string().c_str());
    return 0;
}

// * * * Sounds * * *

std::string SndDamage(const fs::path& path);

// Every *.WAV of folder into pack: the old pack's bytes (with --append) and
// the new entries go into a file of their own beside it, renamed over the
// pack only when every step succeeded; on any failure it is removed and the
// old pack stays as it was.
int SndBuild(const fs::path& pack, const fs::path& folder, bool append)
{
    if (!fs::is_directory(folder)) return Fail(folder.string() + ": not a folder");
    const PackState before = StateOf(pack);
    if (before == PackState::Folder) return Fail(pack.string() + ": is a folder, not a pack");
    const bool keepOld = append && before != PackState::Missing;
    if (keepOld) {
        const std::string damage = SndDamage(pack);
        if (!damage.empty()) return NotWritten(pack, before, (damage + "; nothing appended").c_str());
    }
    StartEngine(folder);
    progress.Start(CountFiles(folder, "*.WAV"));
    if (progress.total == 0) {
        StopEngine();
        NothingToBuild(pack, folder, "WAV", before);
        return Summary("sounds", pack);
    }
    char temp[4096];
    std::FILE* out = ovPlatform::CreateFileBeside(pack.c_str(), temp, sizeof(temp));
    bool ok = out != nullptr;
    if (ok && keepOld) {
        std::FILE* old = std::fopen(pack.c_str(), "rb");
        ok = old != nullptr;
        char buffer[16384];
        std::size_t n;
        while (ok && (n = std::fread(buffer, 1, sizeof(buffer), old)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
        if (old && std::ferror(old)) ok = false;
        if (old) std::fclose(old);
    }
    WIN32_FIND_DATAA found;
    HANDLE search = ok ? FindFirstFileA((folder / "*.WAV").string().c_str(), &found) : INVALID_HANDLE_VALUE;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            char upper[ov::TEXT_BUFFER];
            ovSound::detail::UpperName(upper, sizeof(upper), found.cFileName);
            const auto appended = ovSound::detail::AppendWaveTo(out, upper);
            if (appended == ovSound::detail::WaveAppend::WriteFailed) {
                ok = false;
                break;
            }
            progress.Step(upper, appended == ovSound::detail::WaveAppend::Stored);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    StopEngine();
    if (out && std::fclose(out) != 0) ok = false;
    std::error_code error;
    if (ok) fs::rename(temp, pack, error);
    if (!ok || error) {
        if (out) fs::remove(temp, error);
        if (progress.bar && progress.done < progress.total) std::printf("\n");
        return NotWritten(pack, before);
    }
    return Summary("sounds", pack);
}

struct SndEntry {
    std::string name;
    DWORD formatSize = 0, dataSize = 0;
    long offset = 0;
    WAVEFORMATEX format{};
};

// Walks the sound pack's entries with the loader's checks: a size field or
// a name cut short, a format shorter than its record or longer than any, or
// sizes past the end of the file. Returns an empty text, or what is wrong
// with the entry at *bad.
std::string ScanSounds(std::FILE* f, std::vector<SndEntry>* entries, long* bad)
{
    std::fseek(f, 0, SEEK_END);
    const long length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    auto read32 = [&](DWORD* v) {
        unsigned char b[4];
        if (std::fread(b, 1, 4, f) != 4) return false;
        *v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24);
        return true;
    };
    for (;;) {
        SndEntry e;
        e.offset = std::ftell(f);
        *bad = e.offset;
        if (e.offset == length) return {};
        if (!read32(&e.dataSize)) return "the data size is cut short";
        int c;
        while ((c = std::fgetc(f)) != EOF && c != 0) {
            if (e.name.size() >= 255) return "the name has no terminating zero within 256 bytes";
            e.name.push_back(static_cast<char>(c));
        }
        if (c == EOF) return "the name runs past the end of the file";
        if (!read32(&e.formatSize)) return "the format size is cut short";
        const long here = std::ftell(f);
        if (e.formatSize < 16 || e.formatSize > 18 + 0xFFFF) return "the format size is not a format's";
        if (static_cast<unsigned long long>(e.formatSize) + e.dataSize > static_cast<unsigned long long>(length - here))
            return "the format and data run past the end of the file";
        std::fread(&e.format, 1, e.formatSize < sizeof(e.format) ? e.formatSize : sizeof(e.format), f);
        std::fseek(f, here + static_cast<long>(e.formatSize) + static_cast<long>(e.dataSize), SEEK_SET);
        entries->push_back(e);
    }
}

// Empty when the pack reads cleanly to its end; else what is wrong and where.
std::string SndDamage(const fs::path& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot be read";
    std::vector<SndEntry> entries;
    long bad = 0;
    const std::string why = ScanSounds(f, &entries, &bad);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return "cannot be read";
    return why.empty() ? why : "damaged entry at offset " + std::to_string(bad) + ": " + why;
}

int SndList(const fs::path& path)
{
    if (IsFolder(path)) return Fail(path.string() + ": is a folder, not a pack");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(path.string() + ": cannot be read");
    std::vector<SndEntry> entries;
    long bad = 0;
    const std::string why = ScanSounds(f, &entries, &bad);
    std::fclose(f);
    for (const SndEntry& e : entries)
        std::printf("%-32s %u Hz %u-bit %s, %u bytes at %ld\n", ovPlatform::SjisToUtf8(e.name.c_str()).c_str(),
                    e.format.nSamplesPerSec, e.format.wBitsPerSample, e.format.nChannels == 2 ? "stereo" : "mono",
                    e.dataSize, e.offset);
    if (!why.empty()) return Fail(Damaged(path, bad, why.c_str()));
    std::printf("%s: %zu entries, %ju bytes\n", path.string().c_str(), entries.size(), SizeOf(path));
    return 0;
}

int SndExtract(const fs::path& path, const std::string& name, const fs::path& out)
{
    if (IsFolder(path)) return Fail(path.string() + ": is a folder, not a pack");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(path.string() + ": cannot be read");
    char upper[ov::TEXT_BUFFER];
    ovSound::detail::UpperName(upper, sizeof(upper), ovPlatform::Utf8ToSjis(name).c_str());
    DWORD dataSize = 0, formatSize = 0;
    if (!ovSound::detail::FindPackEntry(f, upper, &dataSize, &formatSize)) {
        std::vector<SndEntry> entries;
        long bad = 0;
        const std::string why = ScanSounds(f, &entries, &bad);
        std::fclose(f);
        if (!why.empty()) return Fail(Damaged(path, bad, why.c_str()));
        return Fail(path.string() + ": no entry " + name);
    }
    std::vector<std::uint8_t> format(formatSize), data(dataSize);
    const bool read = std::fread(format.data(), 1, formatSize, f) == formatSize &&
                      (dataSize == 0 || std::fread(data.data(), 1, dataSize, f) == dataSize);
    std::fclose(f);
    if (!read) return Fail(path.string() + ": " + name + " cannot be read");
    // A plain PCM record is written as the 16 bytes a WAVE file usually holds.
    WAVEFORMATEX record{};
    std::memcpy(&record, format.data(), formatSize < sizeof(record) ? formatSize : sizeof(record));
    if (record.wFormatTag == 1 && formatSize == sizeof(record) && record.cbSize == 0) format.resize(16);
    std::vector<std::uint8_t> b;
    auto put = [&](const void* p, std::size_t n) {
        const auto* bytes = static_cast<const std::uint8_t*>(p);
        b.insert(b.end(), bytes, bytes + n);
    };
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t fmtBytes = static_cast<std::uint32_t>(format.size());
    put("RIFF", 4);
    put32(4 + 8 + fmtBytes + (fmtBytes & 1) + 8 + dataSize + (dataSize & 1));
    put("WAVE", 4);
    put("fmt ", 4);
    put32(fmtBytes);
    put(format.data(), format.size());
    if (fmtBytes & 1) b.push_back(0);
    put("data", 4);
    put32(dataSize);
    put(data.data(), data.size());
    if (dataSize & 1) b.push_back(0);
    std::FILE* o = std::fopen(out.c_str(), "wb");
    if (!o) return Fail(out.string() + ": cannot be written");
    const bool ok = std::fwrite(b.data(), 1, b.size(), o) == b.size();
    if (std::fclose(o) != 0 || !ok) return Fail(out.string() + ": cannot be written");
    std::printf("%s: %u data bytes from %s\n", out.string().c_str(), dataSize, path.string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool append = false;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--append") {
            append = true;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (args.size() < 3) return Usage(args.empty() ? nullptr : "missing arguments");
    const std::string& kind = args[0];
    const std::string& command = args[1];
    if (kind != "gfx" && kind != "snd") return Usage("the first word is gfx or snd");
    const bool gfx = kind == "gfx";
    std::error_code error;
    const fs::path pack = fs::absolute(args[2], error);
    if (error) return Fail(args[2] + ": not a path");
    if (command == "build") {
        if (args.size() != 4) return Usage("build takes PACK and FOLDER");
        const fs::path folder = fs::absolute(args[3], error);
        if (error) return Fail(args[3] + ": not a path");
        return gfx ? GfxBuild(pack, folder, append) : SndBuild(pack, folder, append);
    }
    if (append) return Usage("--append is for build");
    if (command == "list") {
        if (args.size() != 3) return Usage("list takes PACK");
        return gfx ? GfxList(pack) : SndList(pack);
    }
    if (command == "extract") {
        if (args.size() != 5) return Usage("extract takes PACK, NAME and an output file");
        return gfx ? GfxExtract(pack, args[3], args[4]) : SndExtract(pack, args[3], args[4]);
    }
    return Usage("the command is build, list or extract");
}
