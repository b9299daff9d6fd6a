// The pack tool: builds, lists and extracts graphics and sound packs, and
// names the file and offset of a damaged pack.

#include "platform/gdi.h"
#include "sound/sound.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"

#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The result of one tool run: the exit status (-1 when the child could not be started or reaped,
// or was ended by a signal) and everything it wrote to standard output and standard error.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string, so a
// missing output compares unequal to any non-empty expectation.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test works in `dir`, the temporary folder of the ovtest::TempDirTest base; the helpers
// below run the built tool from OV_BUILD_DIR on paths inside it.
class OvpackTest : public ovtest::TempDirTest {
protected:
    // The tool's run; with fileLimit, every file it writes stops growing at
    // that many bytes (a full disk: the write fails, SIGXFSZ is ignored).
    ToolRun Ovpack(const std::string& args, long fileLimit = 0)
    {
        // The arguments pass through the shell unquoted, so one string carries several words; the
        // redirections put both streams in files in dir, which the parent reads once the child has
        // ended.
        const std::string command = std::string(OV_BUILD_DIR) + "/ovpack " + args + " >" + dir + "/out.txt 2>" + dir +
                                    "/err.txt";
        // A fork instead of std::system, so the file-size limit can be set in the child alone
        // before the shell starts; the shell and the tool inherit it, and the test process itself
        // keeps no limit.
        const pid_t child = fork();
        if (child == 0) {
            if (fileLimit) {
                // Without this, the kernel would kill the tool at the limit with SIGXFSZ; ignored,
                // a write past the limit fails with EFBIG instead, and the tool's own error
                // handling runs.
                signal(SIGXFSZ, SIG_IGN);
                // The soft and hard limits are both fileLimit, so the tool cannot raise it again;
                // the limit also covers the out.txt and err.txt redirections.
                struct rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            // sh -c runs the whole command line, redirections included.
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only when exec fails; _exit leaves without running the test process's atexit
            // handlers or flushing its stdio buffers a second time, and 127 is the shell's usual
            // code for a command that could not run.
            _exit(127);
        }
        int status = 0;
        // A failed fork or wait gives code -1 with empty text, which fails every exit-code
        // expectation.
        if (child < 0 || waitpid(child, &status, 0) != child) return ToolRun{-1, "", ""};
        // Files the test itself reads are moved out of the folder's listing.
        const ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir + "/out.txt"),
                          Slurp(dir + "/err.txt")};
        fs::remove(dir + "/out.txt");
        fs::remove(dir + "/err.txt");
        return run;
    }
    // The tool's run with a terminal for its output: the screen it leaves,
    // one line per row (carriage returns overwrite, trailing blanks dropped).
    std::vector<std::string> OnTerminal(const std::vector<std::string>& args)
    {
        // The parent reads the tool's terminal output from the master end of the pseudo-terminal.
        int master = -1;
        struct winsize size{};
        // A window of 50 rows by 200 columns, so that each of the tool's lines and its progress
        // bar fits on one row without wrapping.
        size.ws_row = 50;
        size.ws_col = 200;
        // forkpty gives the child the pseudo-terminal as its standard input, output and error, so
        // the tool sees a terminal; both output streams arrive interleaved in one byte stream.
        const pid_t child = forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            std::vector<char*> argv;
            const std::string tool = std::string(OV_BUILD_DIR) + "/ovpack";
            // No shell here: each argument goes to execv whole, even with spaces; the const_casts
            // only satisfy execv's char* signature, and the strings live until the exec.
            argv.push_back(const_cast<char*>(tool.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        std::string bytes;
        char buffer[4096];
        // Everything is read before waitpid, so the tool never stalls on a full terminal buffer; a
        // read interrupted by a signal is retried.
        for (;;) {
            const ssize_t n = read(master, buffer, sizeof(buffer));
            if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
            else if (n < 0 && errno == EINTR) continue;
            else break;  // EIO once the tool has ended
        }
        close(master);
        int status = 0;
        waitpid(child, &status, 0);
        // A failed run is reported with its raw bytes, escape sequences included.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << bytes;
        // The screen starts with one empty row; a carriage return moves the column to 0 so later
        // text overwrites the row, as a redrawn progress bar does, and a newline starts a new row.
        // For "[#-] 1/2\r[##] 2/2\n" the row left is "[##] 2/2". A terminal's translation of "\n"
        // into "\r\n" is handled the same way.
        std::vector<std::string> screen(1);
        std::size_t column = 0;
        for (char c : bytes) {
            if (c == '\r') {
                column = 0;
            } else if (c == '\n') {
                screen.emplace_back();
                column = 0;
            } else {
                std::string& line = screen.back();
                // Text written past the end of a row first pads the row with spaces up to that
                // column.
                if (line.size() <= column) line.resize(column + 1, ' ');
                line[column++] = c;
            }
        }
        // Trailing spaces go; for a row of only spaces find_last_not_of gives npos, and npos + 1
        // wraps to 0, so the whole row is erased.
        for (std::string& line : screen) line.erase(line.find_last_not_of(' ') + 1);
        return screen;
    }
    // The file names directly inside dir, sorted so that two listings compare equal whatever order
    // the directory iterator gives.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writes a file under dir, creating the folders of its relative path first.
    void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        fs::create_directories(fs::path(dir + "/" + relative).parent_path());
        ASSERT_TRUE(ovtest::WriteFile(dir + "/" + relative, bytes));
    }
    // The pixels of a BMP file as the engine's bitmap loader reads them (0x00RRGGBB, top row first).
    std::vector<std::uint32_t> Pixels(const std::string& relative)
    {
        // Loading through the engine's own bitmap loader means two BMP files with different
        // layouts compare equal when they decode to the same pixels.
        HBITMAP bitmap = LoadImageA(nullptr, (dir + "/" + relative).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        EXPECT_NE(bitmap, nullptr) << relative;
        if (!bitmap) return {};
        BITMAP info{};
        GetObject(bitmap, sizeof(info), &info);
        const auto* bits = static_cast<const std::uint32_t*>(info.bmBits);
        // Copies width times height words from the bitmap's bits before the handle is deleted.
        std::vector<std::uint32_t> pixels(bits, bits + static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
        // The width goes at the end, so equal runs of pixels in different shapes, such as 2 x 7
        // and 7 x 2, still compare unequal.
        pixels.push_back(static_cast<std::uint32_t>(info.bmWidth));
        DeleteObject(bitmap);
        return pixels;
    }
};

// The line of out that starts with prefix ("" when there is none).
std::string LineOf(const std::string& out, const std::string& prefix)
{
    // Finds the last line that starts, after a newline, with prefix; the next step prefers the
    // very first line whenever out itself starts with prefix.
    std::size_t at = out.rfind("\n" + prefix);
    // For out "a: 1\nb\na: 2" and prefix "a:" the result is "a: 1"; a match after a newline adds 1
    // to skip the newline itself, and no match at all stays npos.
    at = out.compare(0, prefix.size(), prefix) == 0 ? 0 : (at == std::string::npos ? at : at + 1);
    if (at == std::string::npos) return "";
    // For the last line find gives npos, and substr then takes everything to the end.
    return out.substr(at, out.find('\n', at) - at);
}

// A picture whose channels are multiples of 8 (what a pack keeps exactly), with no pure black.
ovtest::Picture Colours(int width, int height, int seed)
{
    // Masking each channel with 0xF8 keeps only what five bits can hold; the seed shifts red and
    // blue, so the pictures of one test differ from each other.
    ovtest::Picture p{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        p.pixels.push_back(RGB((i * 40 + seed * 8) & 0xF8, (i * 24 + 8) & 0xF8, (seed * 56 + 8) & 0xF8));
    return p;
}

}  // namespace

TEST_F(OvpackTest, GraphicsRoundTrip)
{
    // Four inputs: a 24-bit file, a 32-bit file, a single black pixel and a 4-byte file the loader
    // refuses.
    WriteBytes("gfx/title.bmp", ovtest::WriteBmp(Colours(5, 3, 1), ovtest::BmpKind::Rgb24));
    WriteBytes("gfx/Face.bmp", ovtest::WriteBmp(Colours(2, 7, 2), ovtest::BmpKind::Rgb32));
    WriteBytes("gfx/dot.bmp", ovtest::WriteBmp(ovtest::Picture{1, 1, {RGB(0, 0, 0)}}, ovtest::BmpKind::Rgb24));
    WriteBytes("gfx/broken.bmp", {'B', 'M', 0, 0});

    // Each entry: width and height, the name with its NUL, two bytes a pixel.
    const std::size_t bytes = (4 + 8 + 2 * 1) + (4 + 9 + 2 * 14) + (4 + 10 + 2 * 15);
    // The pack's size: TITLE.BMP 4 + 10 + 30, FACE.BMP 4 + 9 + 28 and DOT.BMP 4 + 8 + 2, 99 bytes
    // in all; the names are stored upper-cased.
    ToolRun build = Ovpack("gfx build " + dir + "/all.pak " + dir + "/gfx");
    EXPECT_EQ(build.code, 0) << build.err;
    EXPECT_EQ(LineOf(build.out, dir + "/all.pak:"),
              dir + "/all.pak: 3 images stored, 1 skipped, " + std::to_string(bytes) + " bytes");
    EXPECT_EQ(LineOf(build.out, "skipped BROKEN.BMP"), "skipped BROKEN.BMP");  // the skipped file is named
    // The loader's own message for the unreadable file reaches standard error behind the tool's
    // name.
    EXPECT_EQ(LineOf(build.err, "ovpack:"), "ovpack: ovDraw::LoadObject : BMPファイルを読み込めません");

    ToolRun list = Ovpack("gfx list " + dir + "/all.pak");
    EXPECT_EQ(list.code, 0);
    // Each list line starts with the stored name and a space, and includes the picture's size.
    EXPECT_NE(LineOf(list.out, "DOT.BMP ").find(" 1 x 1 "), std::string::npos) << list.out;
    EXPECT_NE(LineOf(list.out, "FACE.BMP ").find(" 2 x 7 "), std::string::npos);
    EXPECT_NE(LineOf(list.out, "TITLE.BMP ").find(" 5 x 3 "), std::string::npos);
    // Only the summary line starts with the pack's path.
    EXPECT_EQ(LineOf(list.out, dir), dir + "/all.pak: 3 entries, " + std::to_string(bytes) + " bytes");

    for (const char* name : {"title.bmp", "Face.bmp", "dot.bmp"}) {
        SCOPED_TRACE(name);
        // The mixed-case names given here still find the upper-cased entries.
        ToolRun extract = Ovpack(std::string("gfx extract ") + dir + "/all.pak " + name + " " + dir + "/out.bmp");
        EXPECT_EQ(extract.code, 0) << extract.err;
        // Decoded pixels are compared rather than file bytes, since the 32-bit Face.bmp and the
        // extracted file need not share a layout.
        EXPECT_EQ(Pixels("out.bmp"), Pixels(std::string("gfx/") + name));
    }

    // --append adds a second copy of each image; extraction still finds the first.
    EXPECT_EQ(Ovpack("gfx build " + dir + "/all.pak " + dir + "/gfx --append").code, 0);
    // After the append both the entries and the bytes double: 6 entries, 198 bytes.
    EXPECT_EQ(LineOf(Ovpack("gfx list " + dir + "/all.pak").out, dir),
              dir + "/all.pak: 6 entries, " + std::to_string(2 * bytes) + " bytes");
}

TEST_F(OvpackTest, SoundRoundTrip)
{
    // 301 16-bit samples make the 602 bytes of data the listing reports; the stereo sound is 78
    // bytes of 8-bit samples.
    const auto jingle = ovtest::Wave(1, 22050, 16, ovtest::Constant16(301, -1234));
    const auto stereo = ovtest::Wave(2, 11025, 8, std::vector<std::uint8_t>(78, 0x90));
    WriteBytes("snd/jingle.wav", jingle);
    WriteBytes("snd/Stereo.WAV", stereo);
    // Only the four bytes of a RIFF header, so the build skips this file.
    WriteBytes("snd/noise.wav", {'R', 'I', 'F', 'F'});

    ToolRun build = Ovpack("snd build " + dir + "/s.pak " + dir + "/snd");
    EXPECT_EQ(build.code, 0) << build.err;
    EXPECT_NE(build.out.find("s.pak: 2 sounds stored, 1 skipped"), std::string::npos) << build.out;
    ToolRun list = Ovpack("snd list " + dir + "/s.pak");
    EXPECT_EQ(list.code, 0);
    // JINGLE.WAV is listed at offset 0, as the pack's first entry.
    EXPECT_NE(LineOf(list.out, "JINGLE.WAV ").find(" 22050 Hz 16-bit mono, 602 bytes at 0"), std::string::npos)
        << list.out;
    EXPECT_NE(LineOf(list.out, "STEREO.WAV ").find(" 11025 Hz 8-bit stereo, 78 bytes at "), std::string::npos);
    EXPECT_NE(LineOf(list.out, dir).find(": 2 entries"), std::string::npos);

    // Extraction gives back the original WAV file byte for byte, and the name matches regardless
    // of case.
    EXPECT_EQ(Ovpack("snd extract " + dir + "/s.pak Jingle.wav " + dir + "/j.wav").code, 0);
    EXPECT_EQ(Slurp(dir + "/j.wav"), std::string(jingle.begin(), jingle.end()));
    EXPECT_EQ(Ovpack("snd extract " + dir + "/s.pak stereo.wav " + dir + "/t.wav").code, 0);
    EXPECT_EQ(Slurp(dir + "/t.wav"), std::string(stereo.begin(), stereo.end()));
    // A name without its extension matches nothing: exit 1, with the name in the message.
    ToolRun missing = Ovpack("snd extract " + dir + "/s.pak jingle " + dir + "/x.wav");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no entry jingle"), std::string::npos);

    // --append keeps the old entries in front of the new ones; a build without it starts afresh.
    const std::string built = Slurp(dir + "/s.pak");
    // A second folder with one file, so the appended entry can be told apart from the others.
    WriteBytes("more/zz.wav", stereo);
    EXPECT_EQ(Ovpack("snd build " + dir + "/s.pak " + dir + "/more --append").code, 0);
    const std::string appended = Slurp(dir + "/s.pak");
    // The old pack is an unchanged prefix of the new one.
    EXPECT_EQ(appended.substr(0, built.size()), built);
    // The appended entry starts exactly where the old pack ended.
    EXPECT_NE(LineOf(Ovpack("snd list " + dir + "/s.pak").out, "ZZ.WAV ").find(" at " + std::to_string(built.size())),
              std::string::npos);
    EXPECT_EQ(Ovpack("snd build " + dir + "/s.pak " + dir + "/more").code, 0);
    // A build without --append writes only the new folder's entry, and its bytes equal the
    // appended tail, so an entry's bytes do not depend on where it sits in the pack.
    EXPECT_EQ(Slurp(dir + "/s.pak"), appended.substr(built.size()));
}

TEST_F(OvpackTest, DamagedPacksNameTheFileAndTheOffset)
{
    WriteBytes("gfx/a.bmp", ovtest::WriteBmp(Colours(3, 3, 1), ovtest::BmpKind::Rgb24));
    WriteBytes("gfx/b.bmp", ovtest::WriteBmp(Colours(2, 2, 3), ovtest::BmpKind::Rgb24));
    ASSERT_EQ(Ovpack("gfx build " + dir + "/g.pak " + dir + "/gfx").code, 0);
    std::string pack = Slurp(dir + "/g.pak");
    // 28 = 4 header bytes, "A.BMP" with its NUL (6 bytes) and 9 pixels of two bytes each.
    const std::size_t second = 4 + 6 + 18;  // the second entry starts after A.BMP's header, name and 9 pixels
    ASSERT_EQ(pack.substr(second + 4, 6), std::string("B.BMP\0", 6));
    // With one byte cut off the end, the last entry's pixel data is one byte short.
    pack.resize(pack.size() - 1);  // B.BMP's last pixel cut short
    WriteBytes("g.pak", std::vector<std::uint8_t>(pack.begin(), pack.end()));

    // Both reading commands must stop at the damaged entry with the same message.
    for (const std::string& args : {"gfx list " + dir + "/g.pak", "gfx extract " + dir + "/g.pak b.bmp " + dir + "/x.bmp"}) {
        SCOPED_TRACE(args);
        ToolRun run = Ovpack(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(dir + "/g.pak: damaged entry at offset " + std::to_string(second) +
                               ": the pixels run past the end of the file"),
                  std::string::npos)
            << run.err;
    }
    // The failed extraction leaves no partial output file.
    EXPECT_FALSE(fs::exists(dir + "/x.bmp"));
    // The undamaged entry before it still comes out.
    EXPECT_EQ(Ovpack("gfx extract " + dir + "/g.pak a.bmp " + dir + "/a.bmp").code, 0);

    // A pack with a single entry holding 10 bytes of sound.
    auto sound = ovtest::Wave(1, 8000, 8, std::vector<std::uint8_t>(10, 1));
    WriteBytes("snd/a.wav", sound);
    ASSERT_EQ(Ovpack("snd build " + dir + "/s.pak " + dir + "/snd").code, 0);
    std::string spack = Slurp(dir + "/s.pak");
    spack[0] = '\x7F';  // a data size far past the end
    WriteBytes("s.pak", std::vector<std::uint8_t>(spack.begin(), spack.end()));
    // The damaged entry is the only one, so the message names offset 0.
    ToolRun run = Ovpack("snd list " + dir + "/s.pak");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("s.pak: damaged entry at offset 0: the format and data run past the end of the file"),
              std::string::npos)
        << run.err;
}

TEST_F(OvpackTest, RefusesWrongArgumentsAndKeepsTheOldPack)
{
    // Each of these has a word missing, extra or unknown: no arguments, a kind alone, an unknown
    // kind, a build without a folder, a list with one word too many, an extract without its
    // output, an unknown command. Each one exits 2 and prints the usage text.
    for (const char* args : {"", "gfx", "pic build a b", "gfx build onlypack", "gfx list a b", "snd extract p n",
                             "gfx copy a b"}) {
        SCOPED_TRACE(args);
        ToolRun run = Ovpack(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("usage: ovpack"), std::string::npos);
    }
    WriteBytes("g.pak", {1, 2, 3});
    // The folder does not exist, and the existing 3-byte g.pak must survive untouched.
    ToolRun run = Ovpack("gfx build " + dir + "/g.pak " + dir + "/nothing");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("nothing: not a folder"), std::string::npos);
    EXPECT_EQ(Slurp(dir + "/g.pak"), std::string("\x01\x02\x03", 3));
}

TEST_F(OvpackTest, AFullDiskLeavesTheOldPackAsItWas)
{
    // These first packs are built without a limit and stay small.
    WriteBytes("snd/a.wav", ovtest::Wave(1, 8000, 8, std::vector<std::uint8_t>(40, 0x80)));
    WriteBytes("gfx/a.bmp", ovtest::WriteBmp(Colours(2, 2, 1), ovtest::BmpKind::Rgb24));
    ASSERT_EQ(Ovpack("snd build " + dir + "/s.pak " + dir + "/snd").code, 0);
    ASSERT_EQ(Ovpack("gfx build " + dir + "/g.pak " + dir + "/gfx").code, 0);
    const std::string oldSounds = Slurp(dir + "/s.pak");
    const std::string oldImages = Slurp(dir + "/g.pak");
    // Three 3000-byte sounds and a 40 x 40 picture (3200 bytes of pixels) make every new pack
    // larger than the 2500-byte limit used below.
    for (const char* name : {"b.wav", "c.wav", "d.wav"})
        WriteBytes(std::string("snd/") + name, ovtest::Wave(1, 8000, 8, std::vector<std::uint8_t>(3000, 0x90)));
    WriteBytes("gfx/b.bmp", ovtest::WriteBmp(Colours(40, 40, 2), ovtest::BmpKind::Rgb24));
    const std::vector<std::string> before = Names();

    struct Case {
        std::string args;
        std::string pack;
        std::string old;
    };
    // Four ways to meet the full disk: a sound rebuild, an append, an image rebuild, and a pack
    // that did not exist before.
    for (const Case& c : {Case{"snd build " + dir + "/s.pak " + dir + "/snd", "s.pak", oldSounds},
                          Case{"snd build " + dir + "/s.pak " + dir + "/snd --append", "s.pak", oldSounds},
                          Case{"gfx build " + dir + "/g.pak " + dir + "/gfx", "g.pak", oldImages},
                          Case{"snd build " + dir + "/new.pak " + dir + "/snd", "new.pak", ""}}) {
        SCOPED_TRACE(c.args);
        ToolRun run = Ovpack(c.args, 2500);
        EXPECT_EQ(run.code, 1) << run.out;
        // The tool's line about this pack, found by its path.
        const std::string said = LineOf(run.err, "ovpack: " + dir + "/" + c.pack + ":");
        if (c.old.empty()) {
            // No old pack: none is spoken of, and none is left behind.
            EXPECT_EQ(said, "ovpack: " + dir + "/" + c.pack + ": not written") << run.err;
        } else {
            EXPECT_EQ(said, "ovpack: " + dir + "/" + c.pack + ": not written; the old pack is unchanged") << run.err;
            EXPECT_EQ(Slurp(dir + "/" + c.pack), c.old);
        }
        // No summary line is printed for a pack that was not written.
        EXPECT_EQ(run.out.find("stored,"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("\n\n"), std::string::npos) << run.out;  // no blank line without a bar
        // The listing matches the one taken before the runs: no temporary or half-written file
        // remains, and new.pak does not exist.
        EXPECT_EQ(Names(), before);  // nothing left beside the pack
    }
}

TEST_F(OvpackTest, AppendRefusesAPackThatDoesNotReadToItsEnd)
{
    WriteBytes("gfx/a.bmp", ovtest::WriteBmp(Colours(3, 3, 1), ovtest::BmpKind::Rgb24));
    WriteBytes("snd/a.wav", ovtest::Wave(1, 8000, 8, std::vector<std::uint8_t>(10, 1)));
    ASSERT_EQ(Ovpack("gfx build " + dir + "/g.pak " + dir + "/gfx").code, 0);
    ASSERT_EQ(Ovpack("snd build " + dir + "/s.pak " + dir + "/snd").code, 0);
    // Cut by one byte, the pack's only entry no longer reads to its end.
    std::string images = Slurp(dir + "/g.pak");
    images.resize(images.size() - 1);  // A.BMP's last pixel cut short
    WriteBytes("g.pak", std::vector<std::uint8_t>(images.begin(), images.end()));
    std::string sounds = Slurp(dir + "/s.pak") + "\x05";  // a stray byte: an entry cut short after the last
    WriteBytes("s.pak", std::vector<std::uint8_t>(sounds.begin(), sounds.end()));
    fs::create_symlink("loop.pak", dir + "/loop.pak");  // opens to no file

    struct Case {
        std::string kind, pack, why, old;
    };
    // Each case gives the reason the tool must print and the pack's bytes to compare afterwards,
    // with old empty for the link; the stray byte sits at the offset where the pack ended before
    // it was added.
    for (const Case& c :
         {Case{"gfx", "g.pak", "damaged entry at offset 0: the pixels run past the end of the file", images},
          Case{"snd", "s.pak", "damaged entry at offset " + std::to_string(sounds.size() - 1) +
                                   ": the data size is cut short",
               sounds},
          Case{"gfx", "loop.pak", "cannot be read", ""}, Case{"snd", "loop.pak", "cannot be read", ""}}) {
        SCOPED_TRACE(c.kind + " " + c.pack);
        // Every case uses --append, which has to read the whole old pack before adding to it.
        ToolRun run = Ovpack(c.kind + " build " + dir + "/" + c.pack + " " + dir + "/" + c.kind + " --append");
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(LineOf(run.err, "ovpack: " + dir),
                  "ovpack: " + dir + "/" + c.pack + ": " + c.why + "; nothing appended; the old pack is unchanged")
            << run.err;
        // The link has no contents to compare; the check after the loop confirms it is still a
        // link.
        if (!c.old.empty()) {
            EXPECT_EQ(Slurp(dir + "/" + c.pack), c.old);
        }
    }
    // The refused appends did not replace the link with a file.
    EXPECT_TRUE(fs::is_symlink(dir + "/loop.pak"));
    // Without --append the damaged pack is rebuilt from the folder.
    EXPECT_EQ(Ovpack("gfx build " + dir + "/g.pak " + dir + "/gfx").code, 0);
    EXPECT_EQ(Ovpack("gfx list " + dir + "/g.pak").code, 0);
}

TEST_F(OvpackTest, AFolderIsNoPack)
{
    // A folder with a pack's name; every command below must refuse it in the same words.
    fs::create_directories(dir + "/folder.pak");
    WriteBytes("gfx/a.bmp", ovtest::WriteBmp(Colours(1, 1, 1), ovtest::BmpKind::Rgb24));
    WriteBytes("snd/a.wav", ovtest::Wave(1, 8000, 8, std::vector<std::uint8_t>(10, 1)));
    for (const std::string& args :
         {"gfx list " + dir + "/folder.pak", "snd list " + dir + "/folder.pak",
          "gfx extract " + dir + "/folder.pak a.bmp " + dir + "/x.bmp",
          "snd extract " + dir + "/folder.pak a.wav " + dir + "/x.wav", "gfx build " + dir + "/folder.pak " + dir + "/gfx",
          "snd build " + dir + "/folder.pak " + dir + "/snd"}) {
        SCOPED_TRACE(args);
        ToolRun run = Ovpack(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(LineOf(run.err, "ovpack:"), "ovpack: " + dir + "/folder.pak: is a folder, not a pack") << run.err;
    }
    // The refused builds wrote nothing into the folder.
    EXPECT_TRUE(fs::is_empty(dir + "/folder.pak"));
    EXPECT_FALSE(fs::exists(dir + "/x.bmp"));
    EXPECT_FALSE(fs::exists(dir + "/x.wav"));

    // Nothing to build from, and no pack before: none is spoken of as unchanged.
    fs::create_directories(dir + "/none");
    // An empty folder and no pack: success, and no pack file is created.
    ToolRun run = Ovpack("gfx build " + dir + "/g.pak " + dir + "/none");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(LineOf(run.out, dir + "/g.pak: no"), dir + "/g.pak: no BMP files in " + dir + "/none; no pack written");
    // An existing empty pack file and an empty folder: the file is left as it is, and the message
    // says so.
    WriteBytes("s.pak", {});
    run = Ovpack("snd build " + dir + "/s.pak " + dir + "/none");
    EXPECT_EQ(LineOf(run.out, dir + "/s.pak: no"), dir + "/s.pak: no WAV files in " + dir + "/none; the pack is unchanged");
}

TEST_F(OvpackTest, OnATerminalSkippedFilesStayOnTheScreen)
{
    // 21 one-pixel images, F00 to F20, each with its own seed; the broken f10b.bmp makes 22 files.
    for (int i = 0; i < 21; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "gfx/f%02d.bmp", i);
        WriteBytes(name, ovtest::WriteBmp(Colours(1, 1, i), ovtest::BmpKind::Rgb24));
    }
    WriteBytes("gfx/f10b.bmp", {'B', 'M', 0, 0});  // between F10.BMP and F11.BMP
    // Run on a pseudo-terminal, so the tool draws its progress bar.
    const std::vector<std::string> screen = OnTerminal({"gfx", "build", dir + "/g.pak", dir + "/gfx"});
    std::string all;
    for (const std::string& line : screen) all += line + "|\n";
    const auto has = [&](const std::string& line) { return std::find(screen.begin(), screen.end(), line) != screen.end(); };
    // The skipped name stays on a row of its own instead of being overwritten by the bar's next
    // redraw.
    EXPECT_TRUE(has("skipped F10B.BMP")) << all;
    EXPECT_TRUE(has("ovpack: ovDraw::LoadObject : BMPファイルを読み込めません")) << all;
    // 294 bytes: 21 entries, each of 4 header bytes, an 8-byte name such as "F00.BMP" with its
    // NUL, and one 2-byte pixel.
    EXPECT_TRUE(has(dir + "/g.pak: 21 images stored, 1 skipped, " + std::to_string(21 * (4 + 8 + 2)) + " bytes")) << all;
    // The bar ends full, on a line of its own.
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& line) {
        // rfind from position 0 only tests whether a row starts with the full bar; 22/22 counts
        // the skipped file too.
        return line.rfind("[" + std::string(30, '#') + "] 22/22", 0) == 0;
    })) << all;
}
