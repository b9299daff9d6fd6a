// draw/pack.cpp - graphics packs: choosing the pack, loading an entry into a
// new object or into a given one (also the reload of a lost pack object),
// and the converter that builds a pack from a folder of BMP files.
//
// Reading never trusts the file: a name is read up to its NUL but never past
// 256 bytes or the file's end (a name longer than an object's is stepped
// over: no request can match it), an entry's pixels must lie inside the file
// before anything is made for it, and a short read fails the load. Pixels
// are decoded straight from the file into a locked work object, so a decode
// or a copy that finds a surface lost decodes them again (after RestoreAll)
// before it is retried. A failed pack load leaves no slot claimed.
//
// The converter writes a new pack beside the old one, under a name no other
// file has, and renames it over the old one only when every entry was
// written: a wrong folder, a full disk, an old pack that cannot be read or a
// pack that cannot be written leaves the old pack as it was, and the new file
// is removed.
//
// LIMITATIONS: packs load onto 16-bit surfaces only (another depth counts as
// a lock failure); names are at most 30 bytes (the converter writes no
// longer one, and a longer stored one is never found).
// DEPENDENCIES: platform/files.h (OpenFile, CreateFileBeside, searches, MoveFileExA,
// DeleteFileA), platform/text.h (CharUpperBuffA); the object table
// (draw/objects.cpp); ovSystem (Error, the bounded path joiner).

#include "draw/pack.h"

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/texts.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/text.h"
#include "system/paths.h"
#include "system/sjis_text.h"
#include "system/system.h"

#include <cerrno>
#include <cstring>

namespace ovDraw {

char PackPath[ov::TEXT_BUFFER] = "";

namespace detail {

void (*ConvertProgress)(const char* relative, bool stored) = nullptr;

long PackLength(std::FILE* pack)
{
    const long here = std::ftell(pack);
    if (here < 0 || std::fseek(pack, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(pack);
    if (std::fseek(pack, here, SEEK_SET) != 0) return -1;
    return size;
}

PackRead ReadPackEntry(std::FILE* pack, long length, PackEntry* entry, long* damage, const char** why)
{
    const char* unused = nullptr;
    if (!why) why = &unused;
    const long start = std::ftell(pack);
    *damage = start < 0 ? 0 : start;
    *why = "the position cannot be read";
    if (start < 0) return PackRead::Damaged;
    unsigned char size[4];
    const std::size_t got = std::fread(size, 1, sizeof(size), pack);
    if (got == 0 && std::feof(pack)) return PackRead::End;
    *why = "the width and height are cut short";
    if (got != sizeof(size)) return PackRead::Damaged;
    entry->width = static_cast<std::uint16_t>(size[0] | (size[1] << 8));
    entry->height = static_cast<std::uint16_t>(size[2] | (size[3] << 8));
    std::size_t n = 0;
    for (;;) {
        const int c = std::fgetc(pack);
        *why = "the name runs past the end of the file";
        if (c == EOF) return PackRead::Damaged;
        if (c == '\0') break;
        *why = "the name has no terminating zero within 256 bytes";
        if (n + 1 == sizeof(entry->name)) return PackRead::Damaged;
        entry->name[n++] = static_cast<char>(c);
    }
    entry->name[n] = '\0';
    const long here = std::ftell(pack);
    const std::uint64_t bytes = static_cast<std::uint64_t>(entry->width) * entry->height * 2u;
    *why = "the pixels run past the end of the file";
    if (here < 0 || here > length || bytes > static_cast<std::uint64_t>(length - here)) return PackRead::Damaged;
    entry->offset = start;
    entry->pixels = here;
    return PackRead::Entry;
}

bool FindPackEntry(std::FILE* pack, const char* upperName, PackEntry* entry)
{
    const long length = PackLength(pack);
    if (length < 0 || std::fseek(pack, 0, SEEK_SET) != 0) return false;
    for (;;) {
        long damage = 0;
        if (ReadPackEntry(pack, length, entry, &damage) != PackRead::Entry) return false;
        if (std::strcmp(entry->name, upperName) == 0) return true;
        const long next = entry->pixels + static_cast<long>(entry->width) * entry->height * 2;
        if (std::fseek(pack, next, SEEK_SET) != 0) return false;
    }
}

bool PackEntryName(const char* name, char (&out)[PACK_NAME_BYTES])
{
    out[0] = '\0';
    if (!name) return false;
    const std::size_t length = std::strlen(name);
    if (length > static_cast<std::size_t>(MAX_OBJECT_NAME)) return false;
    std::memcpy(out, name, length + 1);
    CharUpperBuffA(out, static_cast<DWORD>(length));
    return true;
}

const char* PackNamePart(const char* relative)
{
    const char* part = relative;
    for (std::size_t i = 0; relative[i]; ++i)
        if (ovSystem::detail::IsSeparatorAt(relative, i)) part = relative + i + 1;
    return part;
}

}  // namespace detail

namespace {

using detail::PackEntry;

constexpr const char* kLoadPack = "ovDraw::LoadPack";
constexpr const char* kSwapPack = "ovDraw::SwapPack";
constexpr const char* kConvert = "ovDraw::Convert";
constexpr int kCopyTries = 10;

enum class Decode { Done, Lost, LockFailed, ReadFailed };

// The first free slot from 4 up (the one CreateObject and LoadObject take), or 0.
int NextFreeSlot()
{
    for (int i = ov::FIRST_USER_OBJECT; i < ov::MAX_OBJECTS; ++i)
        if (!Objects[i].name[0]) return i;
    return 0;
}

// CreateObject for a pack load. A failed one (a zero-size entry, a surface
// that cannot be made) gives back the slot it claimed: the pack calls leave
// no nameless claim behind.
int CreatePackObject(int width, int height, int placement)
{
    const int claimed = NextFreeSlot();
    const int object = CreateObject(width, height, placement);  // reports its own failures
    if (!object && claimed && !Objects[claimed].surface && std::strcmp(Objects[claimed].name, texts::kBlankName) == 0)
        detail::ClearSlot(Objects[claimed]);
    return object;
}

// The entry's pixels, read from the file again, into the work surface in the
// back buffer's layout. Lost: the lock found the surface lost.
Decode DecodeEntry(IDirectDrawSurface* work, std::FILE* pack, const PackEntry& entry)
{
    if (std::fseek(pack, entry.pixels, SEEK_SET) != 0) return Decode::ReadFailed;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    const HRESULT locked = work->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (locked == DDERR_SURFACELOST) return Decode::Lost;
    if (FAILED(locked)) return Decode::LockFailed;
    const long rowBytes = static_cast<long>(entry.width) * 2;
    if (desc.ddpfPixelFormat.dwRGBBitCount != 16 || desc.lPitch < rowBytes || desc.dwWidth < entry.width ||
        desc.dwHeight < entry.height) {
        work->Unlock(nullptr);
        return Decode::LockFailed;
    }
    unsigned char chunk[512];
    constexpr int kChunkPixels = sizeof(chunk) / 2;
    for (int y = 0; y < entry.height; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(static_cast<unsigned char*>(desc.lpSurface) +
                                                     static_cast<std::ptrdiff_t>(y) * desc.lPitch);
        for (int x = 0; x < entry.width; x += kChunkPixels) {
            const int count = entry.width - x < kChunkPixels ? entry.width - x : kChunkPixels;
            if (std::fread(chunk, 2, static_cast<std::size_t>(count), pack) != static_cast<std::size_t>(count)) {
                work->Unlock(nullptr);
                return Decode::ReadFailed;
            }
            for (int i = 0; i < count; ++i)
                row[x + i] = detail::UnpackPixel(static_cast<std::uint16_t>(chunk[2 * i] | (chunk[2 * i + 1] << 8)));
        }
    }
    work->Unlock(nullptr);
    return Decode::Done;
}

// Decodes the entry into a work object and copies it into the target's
// surface. A decode or a copy that finds a surface lost is tried again after
// RestoreAll (which leaves the work object blank: it is decoded again), up to
// ten tries in all. 1, or 0 (after an error box unless a lock failed for
// another reason). The work object is always released.
int FillFromPack(const char* context, std::FILE* pack, const PackEntry& entry, int target)
{
    const int work = CreatePackObject(entry.width, entry.height, 2);
    if (!work) return 0;
    HRESULT hr = E_FAIL;
    for (int attempt = 0; attempt < kCopyTries; ++attempt) {
        const Decode decoded = DecodeEntry(Objects[work].surface, pack, entry);
        if (decoded == Decode::Lost) {
            hr = DDERR_SURFACELOST;
            RestoreAll();
            continue;
        }
        if (decoded != Decode::Done) {
            ReleaseObject(work);
            return decoded == Decode::ReadFailed ? ovSystem::Error(context, texts::kBmpUnreadable, 0) : 0;
        }
        RECT rect{0, 0, entry.width, entry.height};
        RECT source = rect;
        hr = Objects[target].surface->Blt(&rect, Objects[work].surface, &source, DDBLT_WAIT, nullptr);
        if (SUCCEEDED(hr)) break;
        if (hr == DDERR_SURFACELOST) RestoreAll();
    }
    ReleaseObject(work);
    if (FAILED(hr)) return ovSystem::Error(context, texts::kCannotExpand, hr);
    return 1;
}

void MarkFromPack(ObjectSlot& slot, const char* upperName, const PackEntry& entry)
{
    ov::CopyText(slot.name, sizeof(slot.name), upperName);
    slot.fromPack = 1;
    slot.placement = 2;
    slot.width = entry.width;
    slot.height = entry.height;
}

// Opens the pack and finds the entry: the file at its first pixel, or null
// after an error box.
std::FILE* OpenEntry(const char* context, const char (&upper)[detail::PACK_NAME_BYTES], bool named, PackEntry* entry)
{
    std::FILE* pack = PackPath[0] ? ovPlatform::OpenFile(PackPath, "rb") : nullptr;
    if (!pack) {
        ovSystem::Error(context, texts::kNoPackFile, 0);
        return nullptr;
    }
    if (!named || !detail::FindPackEntry(pack, upper, entry)) {
        std::fclose(pack);
        ovSystem::Error(context, texts::kBmpUnreadable, 0);
        return nullptr;
    }
    return pack;
}

}  // namespace

void SetPack(const char* name)
{
    // A path that does not fit leaves no pack set rather than a cut-short one.
    if (!ovSystem::detail::JoinBasePath(PackPath, sizeof(PackPath), 0, name)) PackPath[0] = '\0';
}

int LoadPack(const char* name, int placement)
{
    char upper[detail::PACK_NAME_BYTES];
    const bool named = detail::PackEntryName(name, upper);
    PackEntry entry{};
    std::FILE* pack = OpenEntry(kLoadPack, upper, named, &entry);
    if (!pack) return 0;
    const int target = CreatePackObject(entry.width, entry.height, placement);
    if (!target) {
        std::fclose(pack);
        return 0;
    }
    const int filled = FillFromPack(kLoadPack, pack, entry, target);
    std::fclose(pack);
    if (!filled) {
        ReleaseObject(target);
        return 0;
    }
    ObjectSlot& slot = Objects[target];
    detail::ApplyDefaultKey(slot);
    MarkFromPack(slot, upper, entry);
    return target;
}

int SwapPack(const char* name, int object, int placement)
{
    if (object < ov::FIRST_USER_OBJECT || object >= ov::MAX_OBJECTS)
        return ovSystem::Error(kSwapPack, texts::kCannotCreateObject, 0);
    // The name may be the slot's own (a reload from RestoreAll): copy it before the slot changes.
    char upper[detail::PACK_NAME_BYTES];
    const bool named = detail::PackEntryName(name, upper);
    PackEntry entry{};
    std::FILE* pack = OpenEntry(kSwapPack, upper, named, &entry);
    if (!pack) return 0;

    ObjectSlot& slot = Objects[object];
    char kept[sizeof(slot.name)];
    ov::CopyText(kept, sizeof(kept), slot.name);
    if (slot.surface) {
        slot.surface->Release();
        slot.surface = nullptr;
    }
    // Claimed as a blank object while it is rebuilt: the work object cannot
    // take this slot, and a RestoreAll on the way does not reload it.
    ov::CopyText(slot.name, sizeof(slot.name), texts::kBlankName);
    const HRESULT hr = detail::CreateSurface(entry.width, entry.height, placement, &slot.surface);
    if (FAILED(hr)) {
        std::fclose(pack);
        ov::CopyText(slot.name, sizeof(slot.name), kept);
        return ovSystem::Error(kSwapPack, texts::kCannotCreateObject, hr);
    }
    const int filled = FillFromPack(kSwapPack, pack, entry, object);
    std::fclose(pack);
    MarkFromPack(slot, upper, entry);
    if (!filled) {
        // As after a failed load: the slot stays claimed under its name, without a surface.
        slot.surface->Release();
        slot.surface = nullptr;
        return 0;
    }
    detail::ApplyDefaultKey(slot);
    return object;
}

namespace {

bool Write16(std::FILE* f, unsigned value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return std::fwrite(b, 1, 2, f) == 2;
}

enum class Append { Stored, Skipped, WriteFailed };

// One BMP (relative to the executable's directory, upper case) as an entry
// at the end of out. A file that cannot be loaded or read is skipped with
// nothing written; the object and its DC are given back on every path.
Append AppendBitmap(std::FILE* out, const char* relative)
{
    const int claimed = NextFreeSlot();  // the slot LoadObject takes
    const int object = LoadObject(relative, 1);  // reports its own failures
    if (!object) {
        // A refused file leaves its slot claimed; a folder of them must not use up the table.
        if (claimed && !Objects[claimed].surface && std::strcmp(Objects[claimed].name, relative) == 0)
            detail::ClearSlot(Objects[claimed]);
        return Append::Skipped;
    }
    ObjectSlot& slot = Objects[object];
    HDC dc = nullptr;
    const HRESULT hr = slot.surface->GetDC(&dc);
    if (FAILED(hr)) {
        ReleaseObject(object);
        ovSystem::Error(kConvert, texts::kBmpUnreadable, hr);
        return Append::Skipped;
    }
    const char* name = detail::PackNamePart(relative);
    bool ok = Write16(out, slot.width) && Write16(out, slot.height) &&
              std::fwrite(name, 1, std::strlen(name) + 1, out) == std::strlen(name) + 1;
    unsigned char chunk[512];
    std::size_t used = 0;
    for (int y = 0; ok && y < slot.height; ++y) {
        for (int x = 0; ok && x < slot.width; ++x) {
            const std::uint16_t v = detail::PackPixel(GetPixel(dc, x, y));
            chunk[used++] = static_cast<unsigned char>(v);
            chunk[used++] = static_cast<unsigned char>(v >> 8);
            if (used == sizeof(chunk)) {
                ok = std::fwrite(chunk, 1, used, out) == used;
                used = 0;
            }
        }
    }
    if (ok && used) ok = std::fwrite(chunk, 1, used, out) == used;
    slot.surface->ReleaseDC(dc);
    ReleaseObject(object);
    return ok ? Append::Stored : Append::WriteFailed;
}

// The pack's present entries at the start of out; a missing pack has none.
bool CopyOldPack(const char* packPath, std::FILE* out)
{
    errno = 0;
    std::FILE* old = ovPlatform::OpenFile(packPath, "rb");
    if (!old) return errno == ENOENT;
    unsigned char buffer[16384];
    bool ok = true;
    std::size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof(buffer), old)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
    if (std::ferror(old)) ok = false;
    std::fclose(old);
    return ok;
}

}  // namespace

int Convert(const char* pack, const char* folder, int deleteFirst)
{
    if (DesktopDepth() <= 16) return ovSystem::Error(kConvert, texts::kNeedFullColour, 0);
    if (!folder) folder = "";
    char packPath[ov::TEXT_BUFFER];
    if (!ovSystem::detail::JoinBasePath(packPath, sizeof(packPath), 0, pack))
        return ovSystem::Error(kConvert, texts::kPackUnwritable, 0);

    // The search: folder\*.BMP, or *.BMP in the executable's directory.
    char relativePattern[ov::TEXT_BUFFER] = "";
    std::size_t folderLength = std::strlen(folder);
    bool fits = folderLength + 6 < sizeof(relativePattern);
    if (fits && folderLength) {
        std::memcpy(relativePattern, folder, folderLength);
        relativePattern[folderLength++] = '\\';
    }
    char pattern[ov::TEXT_BUFFER];
    if (fits) {
        std::memcpy(relativePattern + folderLength, "*.BMP", 6);
        fits = ovSystem::detail::JoinBasePath(pattern, sizeof(pattern), 0, relativePattern);
    }
    WIN32_FIND_DATAA found;
    HANDLE search = fits ? FindFirstFileA(pattern, &found) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE) return 1;  // nothing to convert: the pack stays as it is

    // The new pack is written beside the old one under a name of its own,
    // so that files left by builds that never finished cannot stop this one.
    char tempPath[4 * ov::TEXT_BUFFER];
    std::FILE* out = ovPlatform::CreateFileBeside(packPath, tempPath, sizeof(tempPath));
    bool ok = out != nullptr;
    if (ok && !deleteFirst) ok = CopyOldPack(packPath, out);
    while (ok) {
        char relative[ov::TEXT_BUFFER];
        const std::size_t nameLength = std::strlen(found.cFileName);
        bool stored = false;
        if (folderLength + nameLength < sizeof(relative)) {
            std::memcpy(relative, relativePattern, folderLength);  // the folder and its '\', or nothing
            std::memcpy(relative + folderLength, found.cFileName, nameLength + 1);
            CharUpperBuffA(relative, static_cast<DWORD>(folderLength + nameLength));
            const Append appended = AppendBitmap(out, relative);
            ok = appended != Append::WriteFailed;
            stored = appended == Append::Stored;
        } else {
            ovSystem::Error("ovDraw::LoadObject", texts::kNameTooLong, 0);
            std::memcpy(relative, found.cFileName, nameLength + 1);
        }
        if (detail::ConvertProgress) detail::ConvertProgress(relative, stored);
        if (!FindNextFileA(search, &found)) break;
    }
    FindClose(search);
    if (out && std::fclose(out) != 0) ok = false;
    if (ok && !MoveFileExA(tempPath, packPath, MOVEFILE_REPLACE_EXISTING)) ok = false;
    if (!ok) {
        if (out) DeleteFileA(tempPath);
        return ovSystem::Error(kConvert, texts::kPackUnwritable, 0);
    }
    return 1;
}

}  // namespace ovDraw
