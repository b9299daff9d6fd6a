// sound/objects.cpp - the sound device and the sound object table: start-up
// and release, the WAVE reader, loading files and resources into objects
// with their copies, playing, pausing, the settings, the echo, reloading in
// place and changing the output format.
//
// A failed load leaves the table as it was: the object is saved before the
// attempt and put back, with every buffer the attempt made released. Copies
// whose buffer could not be remade by a reload stay without a buffer; every
// operation passes over such copies.
//
// LIMITATIONS: indices and copy numbers are not checked (the caller's
// contract); PCM formats only (the device takes nothing else).
// DEPENDENCIES: platform/dsound.h, platform/mmio.h, platform/resources.h;
// ovSystem (errors, the base path, the frame delta, random numbers).

#include "sound/sound.h"

#include "platform/mmio.h"
#include "platform/resources.h"
#include "sound/sound_internal.h"
#include "sound/texts.h"
#include "system/paths.h"
#include "system/sjis_text.h"
#include "system/system.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ovSound {

// Gate for every public call in this file: each one returns at once while it is 0; Open sets it to
// 1 and Close sets it back to 0.
int SoundAvailable = 0;
IDirectSound* Device = nullptr;
// May stay null when the device refuses a primary buffer; only SelectFormat uses it, and it then
// fails with DSERR_INVALIDCALL.
IDirectSoundBuffer* PrimaryBuffer = nullptr;
// While 1, the loaders reuse CurrentSound as their index, keep the stored name and rotation
// position, and put each copy's stored frequency, pan and volume back on its new buffer.
int ReloadMode = 0;
// The index being loaded; ReloadObjects uses it as its loop counter so that the loaders find it.
int CurrentSound = 0;
SoundObject SoundObjects[ov::MAX_SOUNDS];

namespace {

// Static buffers with frequency, pan and volume control, which the Give* helpers and
// ApplyNewCopySettings need.
constexpr DWORD kObjectBufferFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
constexpr char kLoadObject[] = "ovSound::LoadObject";
constexpr char kSelectFormat[] = "ovSound::SelectFormat";

// An object counts as streamed while its stream data size is nonzero; LoadObject and ReleaseObject
// clear it.
bool Streamed(const SoundObject& o) { return o.stream.dataSize != 0; }

// Every copy a setting or Stop / Pause selector names: one copy, the
// rotation copy (-2, settings only), or all of them.
template <typename F>
void ForSelected(int index, int copy, bool rotationForMinusTwo, F f)
{
    SoundObject& o = SoundObjects[index];
    if (copy >= 0) {
        f(o, o.copies[copy]);
    } else if (copy == -2 && rotationForMinusTwo) {
        // nextCopy is the copy the next rotation play will start, so an echo can set pan and
        // volume on it before it plays.
        f(o, o.copies[o.nextCopy]);
    } else {
        // Any other negative selector (-1, -3, or -2 where rotation is off) reaches all copyCount
        // copies; slots past copyCount are untouched.
        for (int c = 0; c < o.copyCount; ++c) f(o, o.copies[c]);
    }
}

// Clamping happens in 64 bits before narrowing, so a large delta times 100 cannot wrap the LONG.
LONG ClampLong(long long v, long long lo, long long hi) { return static_cast<LONG>(std::clamp(v, lo, hi)); }

void GiveFrequency(SoundCopy& c, long long value)
{
    // The value is stored even when the copy has no buffer, so a later reload puts it on the new
    // buffer.
    c.frequency = static_cast<DWORD>(std::clamp<long long>(value, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX));
    if (c.buffer) c.buffer->SetFrequency(c.frequency);
}

void GivePan(SoundCopy& c, long long value)
{
    c.pan = ClampLong(value, DSBPAN_LEFT, DSBPAN_RIGHT);
    if (c.buffer) c.buffer->SetPan(c.pan);
}

void GiveVolume(SoundCopy& c, long long value)
{
    c.volume = ClampLong(value, DSBVOLUME_MIN, DSBVOLUME_MAX);
    if (c.buffer) c.buffer->SetVolume(c.volume);
}

// Stops and releases the buffers but keeps copyCount and the settings, so that ReloadObjects can
// rebuild the same copies; paused is cleared so that no resume uses a stale position.
void ReleaseCopies(SoundObject& o)
{
    for (int c = 0; c < o.copyCount; ++c) {
        o.copies[c].paused = 0;
        if (!o.copies[c].buffer) continue;
        o.copies[c].buffer->Stop();
        o.copies[c].buffer->Release();
        o.copies[c].buffer = nullptr;
    }
}

// Stop, rewind (streams: ResetStream), start: one copy of a play request.
void StartCopy(int index, int copy, bool loop)
{
    SoundObject& o = SoundObjects[index];
    SoundCopy& c = o.copies[copy];
    // Copies left without a buffer by a failed reload are skipped.
    if (!c.buffer) return;
    c.buffer->Stop();
    c.paused = 0;
    bool streamed = Streamed(o);
    if (streamed) ResetStream(index);
    c.buffer->SetCurrentPosition(0);
    // A streamed object always plays looping, whatever loop says.
    c.buffer->Play(0, 0, loop || streamed ? DSBPLAY_LOOPING : 0);
}

void StartEcho(int index, bool loop)
{
    SoundObject& o = SoundObjects[index];
    // All copies go back to base frequency, centre pan and full volume before the echo starts, so
    // sweepPan always starts at 0.
    ResetFrequency(index, -1);
    ResetPan(index, -1);
    ResetVolume(index, -1);
    o.echoState = 1;
    o.echoTimer = 0.0f;
    o.echoPlayLoop = loop ? 1 : 0;
    o.sweepPan = static_cast<float>(o.copies[o.nextCopy].pan);
    // An even Random() value gives direction -1 and an odd positive value gives +1.
    o.sweepDirection = 2 * (ovSystem::Random() % 2) - 1;
}

void PlayRequest(int index, int copy, bool loop)
{
    if (!SoundAvailable) return;
    SoundObject& o = SoundObjects[index];
    // Only -2 starts an echo, and only on an object with echo enabled (echoState 0 or above,
    // meaning it was loaded with a mix count above 1).
    if (copy == -2 && o.echoState >= 0) StartEcho(index, loop);
    o.loopFlag = loop ? 1 : 0;
    if (copy >= 0) {
        StartCopy(index, copy, loop);
        return;
    }
    int c = o.nextCopy;
    // Round robin: with 3 copies the played copy goes 0, 1, 2, 0; the copyCount guard avoids a
    // modulo by zero.
    o.nextCopy = o.copyCount > 0 ? (o.nextCopy + 1) % o.copyCount : 0;
    StartCopy(index, c, loop);
}

// Reloads every object in use at its own index (ReloadAll, SelectFormat).
void ReloadObjects()
{
    ReloadMode = 1;
    for (CurrentSound = 0; CurrentSound < ov::MAX_SOUNDS; ++CurrentSound) {
        SoundObject& o = SoundObjects[CurrentSound];
        if (!o.inUse) continue;
        // Streams get their pack path back, and their loop point is passed as an offset from the
        // data start.
        if (Streamed(o)) {
            ov::CopyText(SoundPackPath, sizeof(SoundPackPath), o.stream.packPath);
            LoadStream(o.name, static_cast<int>(o.stream.loopStart - o.stream.dataStart));
        } else if (o.fromPack) {
            // The copy count is passed as the mix count, which rebuilds the same number of copies.
            LoadPack(o.name, o.copyCount);
        } else {
            LoadObject(o.name, o.copyCount);
        }
    }
    ReloadMode = 0;
}

// A canonical 44-byte-header WAVE image among the program's resources.
bool FindWaveResource(const char* name, WAVEFORMATEX* format, const BYTE** data, DWORD* dataSize)
{
    HRSRC r = FindResourceA(nullptr, name, "WAVE");
    if (!r) r = FindResourceA(nullptr, name, RT_RCDATA);
    if (!r) return false;
    const BYTE* image = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, r)));
    DWORD size = SizeofResource(nullptr, r);
    if (!image || size < 44) return false;
    // The data chunk size is the little-endian DWORD at bytes 40 to 43 of the canonical header.
    DWORD d = static_cast<DWORD>(image[40]) | (static_cast<DWORD>(image[41]) << 8) |
              (static_cast<DWORD>(image[42]) << 16) | (static_cast<DWORD>(image[43]) << 24);
    // Because size is at least 44, the subtraction cannot wrap; the data must fit inside the
    // resource.
    if (d > size - 44) return false;
    // The 16 bytes at offset 20 are the format; its extra size is 0 (PCM).
    std::memset(format, 0, sizeof(*format));
    // These 16 bytes fill the PCM fields; the memset leaves cbSize at 0.
    std::memcpy(format, image + 20, 16);
    *data = image + 44;
    *dataSize = d;
    return true;
}

}  // namespace

// * * * Helpers the pack and stream loaders share * * *

namespace detail {

// Returns the lowest unused index, or reports an error and returns -1 when all MAX_SOUNDS slots
// are taken.
int FindFreeObject(const char* context)
{
    for (int i = 0; i < ov::MAX_SOUNDS; ++i)
        if (!SoundObjects[i].inUse) return i;
    ovSystem::Error(context, texts::kTooManyObjects, 0);
    return -1;
}

void ApplyNewCopySettings(SoundObject& o, SoundCopy& c)
{
    if (!ReloadMode) {
        DWORD f = 0;
        // On a fresh load, the buffer's own rate becomes the base for ResetFrequency and
        // SetFrequency; volume 0 and pan 0 mean full volume and centre.
        c.buffer->GetFrequency(&f);
        c.frequency = f;
        o.baseFrequency = f;
        c.volume = 0;
        c.pan = 0;
    } else {
        c.buffer->SetVolume(c.volume);
        c.buffer->SetFrequency(c.frequency);
        c.buffer->SetPan(c.pan);
    }
}

// Releases only the buffers this attempt created, which are those that differ from the snapshot.
// Outside a reload the whole object is restored; during a reload the fields stay and the failed
// copies are left without a buffer.
void UndoLoad(int index, const SoundObject& saved)
{
    SoundObject& o = SoundObjects[index];
    for (int c = 0; c < ov::MAX_SOUND_COPIES; ++c) {
        if (o.copies[c].buffer && o.copies[c].buffer != saved.copies[c].buffer) {
            o.copies[c].buffer->Release();
            o.copies[c].buffer = nullptr;
        }
    }
    if (!ReloadMode) o = saved;
}

int BuildCopies(int index, const char* context, const WAVEFORMATEX* format, const BYTE* data, DWORD dataSize,
                int mixCount)
{
    SoundObject& o = SoundObjects[index];
    // Only the magnitude sets the copy count, and a negative count disables the echo: -3 gives 3
    // copies with echoState -1, while 3 gives 3 copies with echoState 0.
    o.copyCount = std::abs(mixCount);
    if (o.copyCount < 1) o.copyCount = 1;  // a mix count of 0 makes one copy
    o.echoState = mixCount > 1 ? 0 : -1;
    if (!ReloadMode) o.nextCopy = 0;
    // A reload keeps the rotation position unless it now lies past the copy count.
    if (o.nextCopy >= o.copyCount) o.nextCopy = 0;
    for (int j = 0; j < o.copyCount; ++j) {
        SoundCopy& c = o.copies[j];
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kObjectBufferFlags, dataSize, 0, format};
        c.buffer = nullptr;
        HRESULT hr = Device->CreateSoundBuffer(&desc, &c.buffer, nullptr);
        if (FAILED(hr)) {
            c.buffer = nullptr;
            ovSystem::Error(context, texts::kBufferNotCreated, hr);
            // Buffers already made for earlier copies stay in place for UndoLoad to release.
            return 0;
        }
        void* p1;
        void* p2;
        DWORD n1, n2;
        // The lock may return the region in two parts, and both are filled; if the lock fails, the
        // copy keeps an unfilled buffer and loading goes on.
        if (SUCCEEDED(c.buffer->Lock(0, dataSize, &p1, &n1, &p2, &n2, 0))) {
            std::memcpy(p1, data, n1);
            if (p2) std::memcpy(p2, data + n1, n2);
            c.buffer->Unlock(p1, n1, p2, n2);
        }
        ApplyNewCopySettings(o, c);
    }
    return 1;
}

int StoreName(int index, const char* name, const char* context, const char* message)
{
    // A reload keeps the name already stored.
    if (ReloadMode) return 1;
    // The name must fit together with its NUL; otherwise the error is reported and 0 is returned.
    if (std::strlen(name) > sizeof(SoundObjects[index].name) - 1) {
        ovSystem::Error(context, message, 0);
        return 0;
    }
    std::strcpy(SoundObjects[index].name, name);
    return 1;
}

// Resets every slot to unused defaults; buffer pointers are not touched.
void EmptyTable()
{
    for (SoundObject& o : SoundObjects) {
        o.inUse = 0;
        o.copyCount = 1;
        o.nextCopy = 0;
        o.baseFrequency = 0;
        o.name[0] = '\0';
        o.echoState = -1;
        o.fromPack = 0;
        o.stream.dataSize = 0;
        for (SoundCopy& c : o.copies) {
            c.volume = 0;
            c.frequency = 0;
            c.pan = 0;
            c.paused = 0;
        }
    }
}

}  // namespace detail

// * * * Device * * *

int Open()
{
    // A second start (the display started again) first lets go of the
    // device and buffers it holds: their pointers are cleared below.
    if (SoundAvailable) Close();
    if (FAILED(DirectSoundCreate(nullptr, &Device, nullptr))) {
        Device = nullptr;
        SoundAvailable = 0;
        return 0;
    }
    // Priority level is tried first, then normal, and the result of the fallback is not checked.
    if (FAILED(Device->SetCooperativeLevel(ovSystem::WindowHandle, DSSCL_PRIORITY)))
        Device->SetCooperativeLevel(ovSystem::WindowHandle, DSSCL_NORMAL);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    PrimaryBuffer = nullptr;
    if (FAILED(Device->CreateSoundBuffer(&desc, &PrimaryBuffer, nullptr))) PrimaryBuffer = nullptr;
    // Clears every copy's buffer pointer: after a Close these buffers are already released, and on
    // the first start the pointers hold nothing yet.
    for (SoundObject& o : SoundObjects)
        for (SoundCopy& c : o.copies) c.buffer = nullptr;
    ReloadMode = 0;
    SoundAvailable = 1;
    return 1;
}

void Close()
{
    if (!SoundAvailable) return;
    // Only objects in use hold buffers to release.
    for (SoundObject& o : SoundObjects)
        if (o.inUse) ReleaseCopies(o);
    if (PrimaryBuffer) PrimaryBuffer->Release();
    PrimaryBuffer = nullptr;
    if (Device) Device->Release();
    Device = nullptr;
    // No device: every later call is the no-sound no-op until Open. The
    // object fields stay, so that a reload can rebuild the same objects.
    SoundAvailable = 0;
}

// * * * The WAVE reader * * *

int ReadWave(const char* path, WAVEFORMATEX** formatBlock, DWORD* formatSize, BYTE** dataBlock, DWORD* dataSize)
{
    *formatBlock = nullptr;
    *formatSize = 0;
    *dataBlock = nullptr;
    *dataSize = 0;
    std::vector<std::uint8_t> format, data;
    // Returns 0 on success and 1 on failure; on success the caller owns both blocks and frees them
    // with std::free.
    if (!ovPlatform::ReadWaveFile(path, &format, &data)) return 1;
    *formatBlock = static_cast<WAVEFORMATEX*>(std::malloc(format.size()));
    *dataBlock = static_cast<BYTE*>(std::malloc(data.empty() ? 1 : data.size()));
    if (!*formatBlock || !*dataBlock) {
        std::free(*formatBlock);
        std::free(*dataBlock);
        *formatBlock = nullptr;
        *dataBlock = nullptr;
        return 1;
    }
    std::memcpy(*formatBlock, format.data(), format.size());
    if (!data.empty()) std::memcpy(*dataBlock, data.data(), data.size());
    *formatSize = static_cast<DWORD>(format.size());
    *dataSize = static_cast<DWORD>(data.size());
    return 0;
}

// * * * Objects * * *

int LoadObject(const char* name, int mixCount)
{
    if (!SoundAvailable) return -1;
    // The mix count must lie within plus or minus MAX_SOUND_COPIES.
    if (mixCount > ov::MAX_SOUND_COPIES || mixCount < -ov::MAX_SOUND_COPIES)
        return ovSystem::Error(kLoadObject, texts::kTooManyMixes, 0) - 1;
    // During a reload the index is the one ReloadObjects put in CurrentSound.
    if (!ReloadMode) {
        CurrentSound = detail::FindFreeObject(kLoadObject);
        if (CurrentSound < 0) return -1;
    }
    const int index = CurrentSound;

    char path[ov::TEXT_BUFFER];
    // If the path does not fit, the file is skipped and the name is looked up as a resource
    // instead.
    const bool named = ovSystem::detail::JoinBasePath(path, sizeof(path), 0, name);
    WAVEFORMATEX* formatBlock = nullptr;
    DWORD formatSize = 0;
    BYTE* dataBlock = nullptr;
    DWORD dataSize = 0;
    WAVEFORMATEX resourceFormat{};
    const WAVEFORMATEX* format;
    const BYTE* data;
    // A file under the base path is tried first, then a WAVE resource of the same name.
    if (named && ReadWave(path, &formatBlock, &formatSize, &dataBlock, &dataSize) == 0) {
        format = formatBlock;
        data = dataBlock;
    } else if (FindWaveResource(name, &resourceFormat, &data, &dataSize)) {
        format = &resourceFormat;
    } else {
        return ovSystem::Error(kLoadObject, texts::kWaveResourceMissing, 0) - 1;
    }

    // A snapshot taken before any buffer is made, so that a failed load can be undone.
    const SoundObject saved = SoundObjects[index];
    int ok = detail::BuildCopies(index, kLoadObject, format, data, dataSize, mixCount);
    // The buffers hold their own copy of the samples, so both blocks can be freed here; for a
    // resource both are null.
    std::free(formatBlock);
    std::free(dataBlock);
    if (!ok) {
        detail::UndoLoad(index, saved);
        return -1;
    }
    SoundObject& o = SoundObjects[index];
    o.inUse = 1;
    o.fromPack = 0;
    o.stream.dataSize = 0;
    // On failure, UndoLoad restores the snapshot, and with it the previous inUse and name.
    if (!detail::StoreName(index, name, kLoadObject, texts::kNameTooLong)) {
        detail::UndoLoad(index, saved);
        return -1;
    }
    return index;
}

void ReleaseObject(int index)
{
    if (!SoundAvailable) return;
    SoundObject& o = SoundObjects[index];
    if (!o.inUse) return;
    o.inUse = 0;
    o.baseFrequency = 0;
    o.name[0] = '\0';
    o.fromPack = 0;
    o.stream.dataSize = 0;
    // Only the copies up to copyCount are reset and released; copyCount then goes back to 1.
    for (int c = 0; c < o.copyCount; ++c) {
        SoundCopy& copy = o.copies[c];
        copy.volume = 0;
        copy.frequency = 0;
        copy.pan = 0;
        copy.paused = 0;
        if (copy.buffer) {
            copy.buffer->Stop();
            copy.buffer->Release();
            copy.buffer = nullptr;
        }
    }
    o.copyCount = 1;
}

void ReloadAll()
{
    if (!SoundAvailable) return;
    // The device in use is released first, so that a reload never leaves
    // the old buffers sounding on a device nobody holds.
    Close();
    // If no new device opens, the objects keep their fields and have no buffers.
    if (!Open()) return;
    ReloadObjects();
}

int SelectFormat(int channels, int rate, int bits)
{
    if (!SoundAvailable) return 1;
    // Every buffer is released before the format change; on success ReloadObjects rebuilds each
    // object at its index.
    for (SoundObject& o : SoundObjects)
        if (o.inUse) ReleaseCopies(o);
    // 8, 11, 22 and 44 are shorthands; e.g. 2 channels, 16 bits, rate 44 give 44100 Hz, block
    // align 4 and 176400 bytes per second. Any other value is taken as Hz.
    DWORD hz = rate == 8 ? 8000 : rate == 11 ? 11025 : rate == 22 ? 22050 : rate == 44 ? 44100 : static_cast<DWORD>(rate);
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = hz;
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(channels * (bits / 8));
    f.nAvgBytesPerSec = hz * f.nBlockAlign;
    HRESULT hr = PrimaryBuffer ? PrimaryBuffer->SetFormat(&f) : DSERR_INVALIDCALL;
    if (FAILED(hr)) return ovSystem::Error(kSelectFormat, texts::kFormatNotChanged, hr);
    ReloadObjects();
    return 1;
}

void PlaySystem(const char* fileName)
{
    const bool available = SoundAvailable != 0;
    // The device is released for the synchronous system sound, which blocks until it ends; a
    // device is reopened only if one was available before.
    Close();
    sndPlaySoundA(fileName, SND_SYNC);
    // The device was released above; a new one takes its place.
    if (!available) return;
    if (!Open()) return;
    ReloadObjects();
}

// * * * Playing * * *

void Play(int index, int copy) { PlayRequest(index, copy, false); }

void PlayLoop(int index, int copy) { PlayRequest(index, copy, true); }

void Stop(int index, int copy)
{
    if (!SoundAvailable) return;
    // Here -2 means all copies: each is stopped and rewound to the start.
    ForSelected(index, copy, false, [](SoundObject&, SoundCopy& c) {
        c.paused = 0;
        if (!c.buffer) return;
        c.buffer->Stop();
        c.buffer->SetCurrentPosition(0);
    });
    SoundObject& o = SoundObjects[index];
    // Stopping all copies ends an echo in progress: state 0 means armed but idle.
    if (copy < 0 && o.echoState >= 0) o.echoState = 0;
}

void Pause(int index, int copy)
{
    if (!SoundAvailable) return;
    // A given copy toggles. All copies: those playing pause, those a Pause
    // stopped resume, and a copy that was idle stays idle.
    const bool all = copy < 0;
    ForSelected(index, copy, false, [all](SoundObject& o, SoundCopy& c) {
        if (!c.buffer) return;
        DWORD status = 0;
        c.buffer->GetStatus(&status);
        if (status & DSBSTATUS_PLAYING) {
            // The play position is saved so that a resume continues from it, looping when loopFlag
            // is 1 or the object is streamed.
            c.buffer->GetCurrentPosition(&c.pausePosition, nullptr);
            c.buffer->Stop();
            c.paused = 1;
        } else if (!all || c.paused) {
            c.paused = 0;
            c.buffer->SetCurrentPosition(c.pausePosition);
            c.buffer->Play(0, 0, o.loopFlag == 1 || Streamed(o) ? DSBPLAY_LOOPING : 0);
        }
    });
}

// * * * Settings * * *

void AddFrequency(int index, int delta, int copy)
{
    if (!SoundAvailable) return;
    ForSelected(index, copy, true, [delta](SoundObject&, SoundCopy& c) {
        // Units of 100 Hz: a delta of 3 adds 300 to the current frequency.
        GiveFrequency(c, static_cast<long long>(c.frequency) + delta * 100LL);
    });
}

void ResetFrequency(int index, int copy)
{
    if (!SoundAvailable) return;
    ForSelected(index, copy, true, [](SoundObject& o, SoundCopy& c) {
        c.frequency = o.baseFrequency;
        if (c.buffer) c.buffer->SetFrequency(c.frequency);
    });
}

void SetFrequency(int index, int value, int copy)
{
    if (!SoundAvailable) return;
    ForSelected(index, copy, true, [value](SoundObject& o, SoundCopy& c) {
        // Relative to the base frequency: a value of -10 on a base of 22050 gives 21050.
        GiveFrequency(c, static_cast<long long>(o.baseFrequency) + value * 100LL);
    });
}

void AddPan(int index, int delta, int copy)
{
    if (!SoundAvailable) return;
    // Pan units of 100, clamped to DSBPAN_LEFT..DSBPAN_RIGHT: a delta of 5 moves the pan by 500.
    ForSelected(index, copy, true, [delta](SoundObject&, SoundCopy& c) { GivePan(c, c.pan + delta * 100LL); });
}

void ResetPan(int index, int copy)
{
    if (!SoundAvailable) return;
    ForSelected(index, copy, true, [](SoundObject&, SoundCopy& c) { GivePan(c, 0); });
}

void SetPan(int index, int value, int copy)
{
    if (!SoundAvailable) return;
    ForSelected(index, copy, true, [value](SoundObject&, SoundCopy& c) { GivePan(c, value * 100LL); });
}

void PanLeft(int index, int copy)
{
    if (!SoundAvailable) return;
    ForSelected(index, copy, true, [](SoundObject&, SoundCopy& c) { GivePan(c, DSBPAN_LEFT); });
}

void PanRight(int index, int copy)
{
    if (!SoundAvailable) return;
    ForSelected(index, copy, true, [](SoundObject&, SoundCopy& c) { GivePan(c, DSBPAN_RIGHT); });
}

void AddVolume(int index, int delta, int copy)
{
    if (!SoundAvailable) return;
    // DirectSound volume is 0 at full and negative for attenuation, so a value of -5 gives -500.
    ForSelected(index, copy, true, [delta](SoundObject&, SoundCopy& c) { GiveVolume(c, c.volume + delta * 100LL); });
}

void ResetVolume(int index, int copy)
{
    if (!SoundAvailable) return;
    ForSelected(index, copy, true, [](SoundObject&, SoundCopy& c) { GiveVolume(c, 0); });
}

void SetVolume(int index, int value, int copy)
{
    if (!SoundAvailable) return;
    ForSelected(index, copy, true, [value](SoundObject&, SoundCopy& c) { GiveVolume(c, value * 100LL); });
}

// * * * Echo * * *

namespace {

void EchoStep(int index, int intervalMs, int count, int step, bool sweep, int sweepSpeed)
{
    if (!SoundAvailable) return;
    SoundObject& o = SoundObjects[index];
    // Runs only while an echo is in progress (echoState 1 or more); 0 means armed and -1 means
    // disabled.
    if (o.echoState < 1 || count < 1) return;
    // FrameDelta times 1000 is added as milliseconds, and nothing happens until the total reaches
    // intervalMs.
    o.echoTimer += ovSystem::FrameDelta * 1000.0f;
    if (static_cast<float>(intervalMs) > o.echoTimer) return;
    o.echoTimer = 0.0f;
    if (sweep) {
        // The sweep moves sweepPan in SetPan units and reverses at plus or minus 30, so the pan
        // stays between -3000 and 3000.
        o.sweepPan += static_cast<float>(o.sweepDirection) * ovSystem::FrameDelta * 100.0f * static_cast<float>(sweepSpeed);
        if (o.sweepPan < -30.0f) {
            o.sweepPan = -30.0f;
            o.sweepDirection = -o.sweepDirection;
        }
        if (o.sweepPan > 30.0f) {
            o.sweepPan = 30.0f;
            o.sweepDirection = -o.sweepDirection;
        }
        SetPan(index, static_cast<int>(o.sweepPan), -2);
    }
    // SetVolume multiplies by 100: with step 5 and echoState 2 the next copy gets volume -1000.
    // The clamp keeps the int in range before that multiplication.
    long long down = -static_cast<long long>(o.echoState) * step;
    SetVolume(index, static_cast<int>(std::clamp<long long>(down, -100000, 100000)), -2);
    // The -3 selector plays the next copy in rotation without restarting the echo, which only -2
    // does.
    if (o.echoPlayLoop == 1) PlayLoop(index, -3);
    else Play(index, -3);
    // With count 3, copies play at states 1, 2 and 3; the state then returns to 0, which stops
    // further steps.
    if (++o.echoState > count) o.echoState = 0;
}

}  // namespace

void Echo(int index, int intervalMs, int count, int step) { EchoStep(index, intervalMs, count, step, false, 0); }

void EchoPan(int index, int intervalMs, int count, int step, int sweepSpeed)
{
    EchoStep(index, intervalMs, count, step, true, sweepSpeed);
}

}  // namespace ovSound
