// The file layer: case-insensitive names, both separators, drive letters,
// Shift-JIS names over UTF-8 files, folder searches, deletion, and the
// system queries' mapping of drives and record sizes.

#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/sysinfo.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace headless = ovPlatform::headless;

// Each test works inside the fixture's temporary folder dir. The helpers write and list files with
// std::filesystem directly, so what the file layer does can be checked against the real disk.
class FileLayer : public ovtest::TempDirTest {
protected:
    void Write(const std::string& relative, const std::string& bytes)
    {
        fs::path p = fs::path(dir) / relative;
        fs::create_directories(p.parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the layer under test opens it.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Reads f to its end and closes it, so the caller gives up the stream; f must not be null.
    std::string Read(std::FILE* f)
    {
        std::string out;
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.append(buffer, n);
        std::fclose(f);
        return out;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // Sorted in plain byte order, in which upper case comes first, so SCORE.TXT lists before
        // score.txt.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Search(const std::string& pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        // A search that finds nothing, or whose folder is missing, gives an empty list. Otherwise
        // the loop ends only when FindNextFileA fails, and the error must then be
        // ERROR_NO_MORE_FILES.
        HANDLE h = FindFirstFileA(pattern.c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) return names;
        do names.push_back(data.cFileName);
        while (FindNextFileA(h, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    }
};

TEST_F(FileLayer, OpensNamesThatDifferInCaseAndSeparators)
{
    Write("fuurin.BMP", "strip");
    Write("Data/Sub/Wave.wav", "wave");
    // Drive letters stand for the root, so the temporary folder can be named from C:.
    std::string winDir = dir;
    // Turning every slash into a backslash gives winDir in DOS form. Prefixed with C:, it names
    // the same folder, because dir starts with a slash.
    for (char& c : winDir) c = c == '/' ? '\\' : c;
    // The cases mix case, both separators, doubled slashes, "." parts and drive letters of either
    // case, which stand for the root. The last three must fail: a shorter extension, the right
    // name in the wrong folder, and a missing folder.
    struct Case {
        std::string path;
        const char* expected;  // null: must not open
    } cases[] = {
        {dir + "/fuurin.BMP", "strip"},
        {dir + "/FUURIN.bmp", "strip"},
        {dir + "\\Fuurin.Bmp", "strip"},
        {dir + "/data\\SUB\\wave.WAV", "wave"},
        {dir + "/DATA//sub/./WAVE.wav", "wave"},
        {"C:" + winDir + "\\DATA\\SUB\\WAVE.WAV", "wave"},
        {"d:/" + dir.substr(1) + "/fuurin.bmp", "strip"},
        {dir + "/fuurin.bm", nullptr},
        {dir + "/Data/Wave.wav", nullptr},
        {dir + "/nothing/fuurin.bmp", nullptr},
    };
    for (const Case& c : cases) {
        std::FILE* f = ovPlatform::OpenFile(c.path.c_str(), "rb");
        if (!c.expected) {
            EXPECT_EQ(f, nullptr) << c.path;
            // A file opened against expectation is still closed, so later cases are unaffected.
            if (f) std::fclose(f);
            continue;
        }
        ASSERT_NE(f, nullptr) << c.path;
        EXPECT_EQ(Read(f), c.expected) << c.path;
    }
}

TEST_F(FileLayer, PrefersTheExactNameAndWritesIntoAnExistingFileOfAnotherCase)
{
    Write("score.txt", "lower");
    Write("SCORE.TXT", "upper");
    Write("Other.Txt", "old");
    ASSERT_NE(ovPlatform::OpenFile((dir + "/SCORE.TXT").c_str(), "rt"), nullptr);
    EXPECT_EQ(Read(ovPlatform::OpenFile((dir + "/SCORE.TXT").c_str(), "rt")), "upper");
    EXPECT_EQ(Read(ovPlatform::OpenFile((dir + "/score.txt").c_str(), "rt")), "lower");
    // Neither exact: the first in upper-cased byte order, the same every time.
    EXPECT_EQ(Read(ovPlatform::OpenFile((dir + "/Score.txt").c_str(), "rt")), "upper");

    // "wt" on a name that matches Other.Txt only without case rewrites that file instead of
    // creating OTHER.TXT, as the listing below confirms.
    std::FILE* f = ovPlatform::OpenFile((dir + "/OTHER.TXT").c_str(), "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    // With no file of any case to match, "ab" creates Fresh.Txt spelled as given.
    f = ovPlatform::OpenFile((dir + "/Fresh.Txt").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Fresh.Txt", "Other.Txt", "SCORE.TXT", "score.txt"}));
    EXPECT_EQ(Read(ovPlatform::OpenFile((dir + "/other.txt").c_str(), "rb")), "new");
}

TEST_F(FileLayer, ShiftJisNamesMeetUtf8Files)
{
    Write("\xE9\xA2\xA8\xE9\x88\xB4.bmp", "bell");  // 風鈴.bmp on disk
    Write("\xE8\xA1\xA8/a.txt", "table");           // 表/a.txt: 表 ends in the byte 0x5C in Shift-JIS
    EXPECT_EQ(Read(ovPlatform::OpenFile((dir + "/\x95\x97\x97\xE9.BMP").c_str(), "rb")), "bell");
    EXPECT_EQ(Read(ovPlatform::OpenFile((dir + "\\\x95\x5C\\A.TXT").c_str(), "rb")), "table");

    // A file created under a Shift-JIS name gets the UTF-8 spelling, and a
    // search gives the Shift-JIS name back.
    std::FILE* f = ovPlatform::OpenFile((dir + "/\x83\x5C.txt").c_str(), "wb");  // ソ.txt
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(fs::path(dir) / "\xE3\x82\xBD.txt"));
    // The pattern's extension is upper case and the file's is lower case; the name comes back in
    // Shift-JIS with the disk's lower-case extension.
    EXPECT_EQ(Search(dir + "/*.BMP"), std::vector<std::string>{"\x95\x97\x97\xE9.bmp"});
    EXPECT_EQ(Search(dir + "\\\x95\x5C\\*"), std::vector<std::string>{"a.txt"});
}

TEST_F(FileLayer, SearchesMatchWildcardsWithoutCaseInAFixedOrder)
{
    for (const char* name : {"b.bmp", "a.BMP", "C.Bmp", "d.wav", "e.bmpx", "noext", "ab.bmp"}) Write(name, "12345");
    Write("Pics/x.BMP", "1");
    Write("Pics/Y.bmp", "22");
    // A folder that matches a pattern is listed like a file, as the *.BMP case shows.
    fs::create_directory(fs::path(dir) / "folder.bmp");
    using V = std::vector<std::string>;
    // Results come in name order without regard to case: C.Bmp follows b.bmp, and Pics follows
    // noext.
    struct Case {
        std::string pattern;
        V expected;
    } cases[] = {
        {"*.BMP", {"a.BMP", "ab.bmp", "b.bmp", "C.Bmp", "folder.bmp"}},
        {"?.bmp", {"a.BMP", "b.bmp", "C.Bmp"}},
        {"A*", {"a.BMP", "ab.bmp"}},
        {"*.*", {"a.BMP", "ab.bmp", "b.bmp", "C.Bmp", "d.wav", "e.bmpx", "folder.bmp", "noext", "Pics"}},
        {"*X*", {"e.bmpx", "noext"}},
        {"NOEXT", {"noext"}},
        {"pics\\*.bmp", {"x.BMP", "Y.bmp"}},
        {"PICS/?.BMP", {"x.BMP", "Y.bmp"}},
        {"*.mid", {}},
        {"missing\\*.bmp", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Search(dir + "/" + c.pattern), c.expected) << c.pattern;

    WIN32_FIND_DATAA data;
    // F* matches only folder.bmp, whose attributes must mark it as a directory.
    HANDLE h = FindFirstFileA((dir + "/F*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    // An exact name in another case finds the one file; its size is 2 because Y.bmp holds "22",
    // and there is no second match.
    h = FindFirstFileA((dir + "/pics/y.BMP").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 2u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_FALSE(FindNextFileA(h, &data));
    EXPECT_TRUE(FindClose(h));
    // A handle closes once; the second call fails.
    EXPECT_FALSE(FindClose(h));  // already closed
    // With no match, FindFirstFileA itself returns INVALID_HANDLE_VALUE and sets
    // ERROR_FILE_NOT_FOUND, unlike the ERROR_NO_MORE_FILES that ends a search with results.
    EXPECT_EQ(FindFirstFileA((dir + "/*.mid").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileLayer, PatternsCountShiftJisCharactersAsOne)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"?.wav", "\x95\x5C.wav", true},   // 表 is one character
        {"??.wav", "\x95\x5C.wav", false},
        {"*\x5C*", "\x95\x5C.wav", false},  // its second byte is not a backslash to match
        {"a?c", "ABC", true},
        {"*.b*p", "x.BMP", true},
        {"*.*", "noext", true},
        {"*.", "noext", false},
        {"", "", true},
    };
    // "*.*" matches a name with no dot at all while "*." does not, and the empty pattern matches
    // the empty name.
    for (const Case& c : cases) EXPECT_EQ(ovPlatform::MatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FileLayer, DeletesFilesOnlyAndResolvesWithinItsBuffer)
{
    Write("Old.Pak", "x");
    fs::create_directory(fs::path(dir) / "sub");
    // The name differs from Old.Pak in case and separator, yet the delete reaches it.
    EXPECT_TRUE(DeleteFileA((dir + "\\OLD.PAK").c_str()));
    EXPECT_FALSE(fs::exists(fs::path(dir) / "Old.Pak"));
    // Once gone, the file cannot be deleted again, and DeleteFileA refuses the folder, so sub
    // remains.
    EXPECT_FALSE(DeleteFileA((dir + "\\OLD.PAK").c_str()));
    EXPECT_FALSE(DeleteFileA((dir + "/SUB").c_str()));
    EXPECT_TRUE(fs::exists(fs::path(dir) / "sub"));

    char native[64];
    std::string longName = dir + "/" + std::string(80, 'n');
    // The resolved name cannot fit in 64 bytes, so the call fails and leaves native holding an
    // empty string instead of a cut path.
    EXPECT_FALSE(ovPlatform::ResolvePath(longName.c_str(), native, sizeof(native)));
    EXPECT_STREQ(native, "");
    // A name not yet on disk resolves too: the folder takes its on-disk spelling sub, and the last
    // part is kept as written.
    EXPECT_TRUE(ovPlatform::ResolvePath((dir + "\\SUB\\new.txt").c_str(), native, sizeof(native)));
    EXPECT_EQ(std::string(native), dir + "/sub/new.txt");
}

TEST_F(FileLayer, FoldersAreNoFilesAndNewFilesBesideOneGetNamesOfTheirOwn)
{
    fs::create_directory(fs::path(dir) / "Sub");
    for (const char* mode : {"rb", "rt", "r+b"}) {
        SCOPED_TRACE(mode);
        errno = 0;
        // Opening a folder fails in reading and update modes alike, with errno set to EISDIR.
        EXPECT_EQ(ovPlatform::OpenFile((dir + "\\SUB").c_str(), mode), nullptr);
        EXPECT_EQ(errno, EISDIR);
    }
    // A trailing separator names the folder itself, which cannot be opened either.
    EXPECT_EQ(ovPlatform::OpenFile((dir + "/").c_str(), "rb"), nullptr);

    Write("G.PAK", "old");
    char first[512], second[512];
    // Two calls for the same pack must give two different fresh files.
    std::FILE* a = ovPlatform::CreateFileBeside((dir + "\\g.pak").c_str(), first, sizeof(first));
    std::FILE* b = ovPlatform::CreateFileBeside((dir + "\\g.pak").c_str(), second, sizeof(second));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::fclose(a);
    std::fclose(b);
    EXPECT_NE(std::string(first), std::string(second));
    // The name starts with dir + "/G.PAK~", the pack's own on-disk spelling, not the g.pak that
    // was asked for.
    EXPECT_EQ(std::string(first).rfind(dir + "/G.PAK~", 0), 0u);  // beside the pack, in its spelling
    EXPECT_TRUE(fs::is_regular_file(first));
    EXPECT_EQ(fs::file_size(first), 0u);
    // The names run on from the last one: the next few already taken (left
    // by an earlier run) are stepped over.
    const std::string last = second;
    const std::size_t dot = last.rfind('.');
    ASSERT_NE(dot, std::string::npos);
    // The text after the last dot is read as a hexadecimal counter; nameOf builds the name for any
    // counter value n.
    unsigned next = static_cast<unsigned>(std::stoul(last.substr(dot + 1), nullptr, 16)) + 1;
    const auto nameOf = [&](unsigned n) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "%x", n);
        return last.substr(0, dot + 1) + hex;
    };
    // Pre-makes the next three names, so the layer has to step past them to next + 3.
    for (unsigned n = next; n < next + 3; ++n) std::ofstream(nameOf(n)) << "left";
    std::FILE* c = ovPlatform::CreateFileBeside((dir + "/g.pak").c_str(), first, sizeof(first));
    ASSERT_NE(c, nullptr);
    std::fclose(c);
    EXPECT_EQ(std::string(first), nameOf(next + 3));
    // The taken file was not overwritten: its "left" content survives.
    EXPECT_EQ(Read(std::fopen(nameOf(next).c_str(), "rb")), "left");
    // Moves past the three taken names and the one just made.
    next += 4;

    // A name that needs every byte of the buffer does not fit (its NUL would
    // not); one byte more, and nothing is written past it.
    std::vector<char> buffer(1024, 'Z');
    // A buffer of exactly the name's length leaves no room for the NUL, so the call fails and
    // buffer[0] becomes NUL.
    EXPECT_EQ(ovPlatform::CreateFileBeside((dir + "/g.pak").c_str(), buffer.data(), nameOf(next).size()), nullptr);
    EXPECT_STREQ(buffer.data(), "");
    // The refused call still used up a number, so the next name is one further on.
    ++next;
    const std::size_t fits = nameOf(next).size() + 1;
    buffer.assign(buffer.size(), 'Z');
    c = ovPlatform::CreateFileBeside((dir + "/g.pak").c_str(), buffer.data(), fits);
    ASSERT_NE(c, nullptr);
    std::fclose(c);
    EXPECT_EQ(std::string(buffer.data()), nameOf(next));
    // Only fits bytes were allowed, so the byte just after them keeps its Z.
    EXPECT_EQ(buffer[fits], 'Z');
    EXPECT_EQ(Names().size(), 9u);  // G.PAK, Sub, three left and four made above

    // A missing folder fails without creating anything, so the count stays at 9.
    EXPECT_EQ(ovPlatform::CreateFileBeside((dir + "/missing/g.pak").c_str(), first, sizeof(first)), nullptr);
    EXPECT_STREQ(first, "");
    EXPECT_EQ(Names().size(), 9u);
}

TEST_F(FileLayer, WindowsDirectoryIsTheSystemDirectoryWithoutItsSeparator)
{
    char buffer[256];
    // The trailing slash is dropped, so the result is dir + "/win", which is dir.size() + 4
    // characters.
    headless::SetSystemDirectory(dir + "/win/");
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof(buffer)), dir.size() + 4);
    EXPECT_EQ(std::string(buffer), dir + "/win");
    // The root alone keeps its slash, giving length 1.
    headless::SetSystemDirectory("/");
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof(buffer)), 1u);
    EXPECT_STREQ(buffer, "/");
    // Too small: the size needed, nothing copied.
    headless::SetSystemDirectory("/abcdef");
    buffer[0] = 'z';
    // "/abcdef" is 7 characters, so 8 bytes are needed with the NUL; a 4-byte buffer gets nothing,
    // and 8 is returned.
    EXPECT_EQ(GetWindowsDirectoryA(buffer, 4), 8u);
    EXPECT_EQ(buffer[0], 'z');
}

TEST_F(FileLayer, DiskQueriesMapEveryDriveToTheRoot)
{
    DWORD spc, bps, freeC, totalC;
    struct Case {
        const char* root;
        bool ok;
        const char* folder;  // what the backend was asked about
    } cases[] = {
        {"C:\\", true, "/"}, {"c:", true, "/"}, {"Z:/", true, "/"}, {"/home", true, "/home"},
        {"1:\\", false, ""}, {"CC:\\", false, ""}, {"C:\\WINDOWS", false, ""},
    };
    for (const Case& c : cases) {
        headless::SetDiskSpace(8, 512, 100, 200);
        // This successful call first fills every output, so a failing case below must clear the
        // outputs itself to pass the zero check.
        EXPECT_EQ(GetDiskFreeSpaceA("Q:\\", &spc, &bps, &freeC, &totalC), TRUE);
        BOOL ok = GetDiskFreeSpaceA(c.root, &spc, &bps, &freeC, &totalC);
        EXPECT_EQ(ok != FALSE, c.ok) << c.root;
        if (c.ok) {
            // Drive roots map to "/", while a plain path goes to the backend unchanged.
            EXPECT_EQ(headless::LastDiskSpaceFolder(), c.folder) << c.root;
            // 8 sectors per cluster x 512 bytes x 100 free clusters = 409,600 bytes.
            EXPECT_EQ(spc * bps * freeC, 409600u);
            EXPECT_EQ(totalC, 200u);
        } else {
            EXPECT_EQ(spc | bps | freeC | totalC, 0u) << c.root;
        }
    }
    // The fifth argument, false, makes the backend's own query fail; that failure must be reported
    // and leave freeC zero.
    headless::SetDiskSpace(8, 512, 100, 200, false);
    EXPECT_FALSE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeC, &totalC));
    EXPECT_EQ(freeC, 0u);
}

TEST_F(FileLayer, VersionAndMemoryRecordsKeepTheirSizes)
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = 156;  // a larger record the layer does not know
    EXPECT_FALSE(GetVersionExA(&info));
    // A refused record is left untouched.
    EXPECT_EQ(info.dwPlatformId, 0u);
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);

    MEMORYSTATUS status{};
    // The stored record has dwLength 0, yet the copy handed back carries 32, the size the layer
    // writes; dwAvailPhys is the fourth field, 900.
    headless::SetMemoryStatus(MEMORYSTATUS{0, 10, 1000, 900, 0, 0, 0, 0});
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, 32u);
    EXPECT_EQ(status.dwAvailPhys, 900u);
}

}  // namespace
