// system/utf8_calls.cpp - the engine's calls that take text or a file name,
// taking UTF-8 (const char8_t*, C++20 u8"..." literals) as well.
//
// Each converts to Shift-JIS with the platform's converter and calls the
// engine's own function, so the behaviour is the engine's. Text: a
// character Shift-JIS lacks, and every malformed sequence (a stray
// continuation byte, an overlong form, a surrogate, a sequence cut short),
// becomes one "？". File names: a name that cannot be spelled exactly in
// Shift-JIS is never opened under a near spelling; the call fails with its
// box and a line saying why. A null pointer is passed on as null.
//
// DEPENDENCIES: platform/core/sjis.h; every module's public calls.

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "draw/texts.h"
#include "sound/sound.h"
#include "sound/texts.h"
#include "system/error_line_internal.h"
#include "system/sjis_text.h"
#include "system/system.h"

#include "platform/core/sjis.h"

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

constexpr char kFullWidthQuestion[] = "\x81\x48";  // ？
constexpr char kUnspellable[] = "the file name has a character Shift-JIS cannot spell";

// char8_t and char have the same representation, so the UTF-8 bytes can be handed to strlen and to
// the platform's char-based converter without copying.
const char* Bytes(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// UTF-8 text as Shift-JIS, "？" for what cannot be converted.
struct Sjis {
    // The converted text; the variadic wrappers read it directly, so a null format reaches the
    // formatter as an empty string rather than as null.
    std::string text;
    // Records a null input, so c_str can pass null on to the engine's call instead of an empty
    // string.
    bool null = false;
    explicit Sjis(const char8_t* utf8) : null(utf8 == nullptr)
    {
        // The length comes from strlen, so conversion stops at the first zero byte; each character
        // or malformed sequence the converter cannot map becomes the two-byte "？".
        if (utf8) text = ovPlatform::Utf8ToSjis(Bytes(utf8), std::strlen(Bytes(utf8)), kFullWidthQuestion, nullptr);
    }
    // A temporary Sjis lives until the end of the full expression, so this pointer stays valid for
    // the whole call it is an argument to.
    const char* c_str() const { return null ? nullptr : text.c_str(); }
};

// A file name as Shift-JIS; false when any character could not be converted.
bool Name(const char8_t* utf8, std::string* out)
{
    // Cleared first so a null input leaves an empty string; NameOrNull then turns that case back
    // into null.
    out->clear();
    if (!utf8) return true;
    int replaced = 0;
    *out = ovPlatform::Utf8ToSjis(Bytes(utf8), std::strlen(Bytes(utf8)), "?", &replaced);
    // The converter counts its substitutions; one is enough to refuse. A name with nine
    // convertible characters and one outside Shift-JIS gives false, so it is never opened as "?"
    // in its place.
    return replaced == 0;
}

// Tested on the original pointer, because an empty name and a null name both leave name empty.
const char* NameOrNull(const char8_t* utf8, const std::string& name) { return utf8 ? name.c_str() : nullptr; }

// The call's box for a name that cannot be spelled; always 0.
int Refuse(const char* call, const char* box)
{
    // The detail is keyed to call, so the Error just below, having the same context, writes the
    // unspellable reason as its line. The file is null because the name has no Shift-JIS spelling
    // to print.
    ovSystem::detail::SetFailureDetail(call, nullptr, kUnspellable);
    return ovSystem::Error(call, box, 0);
}

}  // namespace

// * * * ovSystem * * *

namespace ovSystem {

int Error(const char8_t* context, const char8_t* message, int code)
{
    // Both converted temporaries last until Error returns.
    return Error(Sjis(context).c_str(), Sjis(message).c_str(), code);
}

void Message(const char8_t* format, ...)
{
    char text[ov::TEXT_BUFFER];
    std::va_list args;
    va_start(args, format);
    // Only the format is converted; the arguments are read as they are. The formatted result goes
    // back through "%s" so that a '%' coming from an argument is not taken as a directive a second
    // time.
    ov::FormatText(text, sizeof(text) - 2, Sjis(format).text.c_str(), args);  // Message adds "\r\n"
    va_end(args);
    Message("%s", text);
}

int Question(const char8_t* format, ...)
{
    char text[ov::TEXT_BUFFER];
    std::va_list args;
    va_start(args, format);
    // The same two-byte reserve as Message, for the same "\r\n".
    ov::FormatText(text, sizeof(text) - 2, Sjis(format).text.c_str(), args);
    va_end(args);
    return Question("%s", text);
}

int ReadSaveDirectory(const char8_t* fileName)
{
    std::string name;
    if (Name(fileName, &name)) return ReadSaveDirectory(NameOrNull(fileName, name));
    // The file calls of ovSystem write only the error line, with no box, and return what the
    // engine gives for a file that cannot be opened.
    detail::SetFailureDetail("ovSystem::ReadSaveDirectory", nullptr, kUnspellable);
    detail::WriteErrorLine("ovSystem::ReadSaveDirectory", "", 0);
    return 0;
}

void SaveInt(const char8_t* fileName, int value)
{
    std::string name;
    // Returning a void call's result is valid C++ and keeps the success path a single line.
    if (Name(fileName, &name)) return SaveInt(NameOrNull(fileName, name), value);
    detail::SetFailureDetail("ovSystem::SaveInt", nullptr, kUnspellable);
    detail::WriteErrorLine("ovSystem::SaveInt", "", 0);
}

int LoadInt(const char8_t* fileName)
{
    std::string name;
    if (Name(fileName, &name)) return LoadInt(NameOrNull(fileName, name));
    detail::SetFailureDetail("ovSystem::LoadInt", nullptr, kUnspellable);
    detail::WriteErrorLine("ovSystem::LoadInt", "", 0);
    return 0;
}

int CheckColorDepth(const char8_t* settingsName) { return CheckColorDepth(Sjis(settingsName).c_str()); }

}  // namespace ovSystem

// * * * ovDraw * * *

namespace ovDraw {

int LoadObject(const char8_t* name, int placement)
{
    std::string sjis;
    // Refuse shows the engine's own box for an unreadable picture and always yields 0, which
    // becomes this call's result.
    if (!Name(name, &sjis)) return Refuse("ovDraw::LoadObject", texts::kBmpUnreadable);
    return LoadObject(NameOrNull(name, sjis), placement);
}

int SwapObject(const char8_t* name, int object, int placement)
{
    std::string sjis;
    if (!Name(name, &sjis)) return Refuse("ovDraw::SwapObject", texts::kBmpUnreadable);
    return SwapObject(NameOrNull(name, sjis), object, placement);
}

void SetPack(const char8_t* name)
{
    std::string sjis;
    if (Name(name, &sjis)) return SetPack(NameOrNull(name, sjis));
    PackPath[0] = '\0';  // no pack, as for a name too long
    // The pack path is already cleared, so later pack loads find no pack rather than the one set
    // before this call.
    Refuse("ovDraw::SetPack", texts::kNoPackFile);
}

int LoadPack(const char8_t* name, int placement)
{
    std::string sjis;
    if (!Name(name, &sjis)) return Refuse("ovDraw::LoadPack", texts::kBmpUnreadable);
    return LoadPack(NameOrNull(name, sjis), placement);
}

int SwapPack(const char8_t* name, int object, int placement)
{
    std::string sjis;
    if (!Name(name, &sjis)) return Refuse("ovDraw::SwapPack", texts::kBmpUnreadable);
    return SwapPack(NameOrNull(name, sjis), object, placement);
}

int Convert(const char8_t* pack, const char8_t* folder, int deleteFirst)
{
    std::string packName, folderName;
    // Either name failing refuses the whole conversion; because || short-circuits, the folder is
    // not converted at all when the pack name fails.
    if (!Name(pack, &packName) || !Name(folder, &folderName)) return Refuse("ovDraw::Convert", texts::kPackUnwritable);
    return Convert(NameOrNull(pack, packName), NameOrNull(folder, folderName), deleteFirst);
}

int LoadTransition(const char8_t* name)
{
    std::string sjis;
    if (!Name(name, &sjis)) return Refuse("ovDraw::LoadObject", texts::kBmpUnreadable);
    return LoadTransition(NameOrNull(name, sjis));
}

int LoadScroller(const char8_t* picture, const char8_t* tile, int pictureHeight)
{
    std::string pictureName, tileName;
    if (!Name(picture, &pictureName) || !Name(tile, &tileName))
        return Refuse("ovDraw::LoadObject", texts::kBmpUnreadable);
    return LoadScroller(NameOrNull(picture, pictureName), NameOrNull(tile, tileName), pictureHeight);
}

void BeginTextFace(const char8_t* name, int height, int angle, int weight, int italic, int underline)
{
    BeginTextFace(Sjis(name).c_str(), height, angle, weight, italic, underline);
}

void PutText(int x, int y, const char8_t* text) { PutText(x, y, Sjis(text).c_str()); }

void BoxText(int left, int top, int right, int bottom, const char8_t* text, int alignment)
{
    BoxText(left, top, right, bottom, Sjis(text).c_str(), alignment);
}

int MeasureText(int left, int top, int right, int bottom, const char8_t* text)
{
    return MeasureText(left, top, right, bottom, Sjis(text).c_str());
}

void Text(int x, int y, const char8_t* text) { Text(x, y, Sjis(text).c_str()); }

void Print(int x, int y, const char8_t* format, ...)
{
    char text[ov::TEXT_BUFFER];
    std::va_list args;
    va_start(args, format);
    ov::FormatText(text, sizeof(text), Sjis(format).text.c_str(), args);
    va_end(args);
    Text(x, y, text);
}

void BeginBufferTextFace(const char8_t* name, int size) { BeginBufferTextFace(Sjis(name).c_str(), size); }

void FlowText(int x, int y, int right, int bottom, const char8_t* text, int flags)
{
    FlowText(x, y, right, bottom, Sjis(text).c_str(), flags);
}

void ComposeText(int x, int y, int right, int bottom, const char8_t* text, int flags)
{
    ComposeText(x, y, right, bottom, Sjis(text).c_str(), flags);
}

void SmoothText(int x, int y, int right, int bottom, const char8_t* text, int flags)
{
    SmoothText(x, y, right, bottom, Sjis(text).c_str(), flags);
}

void ComposeSmoothText(int x, int y, int right, int bottom, const char8_t* text, int flags)
{
    ComposeSmoothText(x, y, right, bottom, Sjis(text).c_str(), flags);
}

}  // namespace ovDraw

// * * * ovSound * * *

namespace ovSound {

// Sound loaders report failure as -1: with no sound device the refusal returns -1 with no box or
// line, and otherwise Refuse's 0 minus 1 gives the same -1 after the box.
int LoadObject(const char8_t* name, int mixCount)
{
    std::string sjis;
    if (Name(name, &sjis)) return LoadObject(NameOrNull(name, sjis), mixCount);
    if (!SoundAvailable) return -1;
    return Refuse("ovSound::LoadObject", texts::kWaveResourceMissing) - 1;
}

void PlaySystem(const char8_t* fileName)
{
    std::string sjis;
    if (Name(fileName, &sjis)) return PlaySystem(NameOrNull(fileName, sjis));
    Refuse("ovSound::PlaySystem", texts::kWaveUnreadable);
}

void SetPack(const char8_t* name)
{
    std::string sjis;
    if (Name(name, &sjis)) return SetPack(NameOrNull(name, sjis));
    // A narrow string literal selects the const char* overload, so this goes through the engine's
    // SetPack with an empty name rather than back into this function.
    SetPack("");  // no pack
    Refuse("ovSound::SetPack", texts::kNoPackFile);
}

int LoadPack(const char8_t* name, int mixCount)
{
    std::string sjis;
    if (Name(name, &sjis)) return LoadPack(NameOrNull(name, sjis), mixCount);
    if (!SoundAvailable) return -1;
    return Refuse("ovSound::LoadPack", texts::kWaveUnreadable) - 1;
}

int Convert(const char8_t* packName, const char8_t* folder, int deleteFirst)
{
    std::string packSjis, folderSjis;
    if (Name(packName, &packSjis) && Name(folder, &folderSjis))
        return Convert(NameOrNull(packName, packSjis), NameOrNull(folder, folderSjis), deleteFirst);
    Refuse("ovSound::Convert", texts::kWaveUnreadable);
    return 1;  // as the engine's converter: always 1
}

void AppendWave(const char8_t* packName, const char8_t* relativePath)
{
    std::string packSjis, pathSjis;
    if (Name(packName, &packSjis) && Name(relativePath, &pathSjis))
        return AppendWave(NameOrNull(packName, packSjis), NameOrNull(relativePath, pathSjis));
    Refuse("ovSound::AppendWave", texts::kWaveUnreadable);
}

int LoadStream(const char8_t* name, int loopOffset)
{
    std::string sjis;
    if (Name(name, &sjis)) return LoadStream(NameOrNull(name, sjis), loopOffset);
    if (!SoundAvailable) return -1;
    // Same -1 as LoadObject: silent without sound, 0 - 1 after the box otherwise.
    return Refuse("ovSound::LoadStream", texts::kStreamFailed) - 1;
}

void PlayMidi(const char8_t* fileName, int repeat)
{
    std::string sjis;
    if (Name(fileName, &sjis)) return PlayMidi(NameOrNull(fileName, sjis), repeat);
    // The failing call has no result to return, so the box and its line are the only trace left.
    Refuse("ovSound::PlayMidi", texts::kMidiBadName);
}

}  // namespace ovSound
