// sound/wave_convert.cpp - WAVE files as current tools write them, made into
// the engine's PCM at load: IEEE float samples (32 and 64 bits) and
// WAVE_FORMAT_EXTENSIBLE records (PCM of 8, 16, 24 or 32 bits, or float)
// become plain PCM of 16 bits (8-bit PCM stays 8-bit), with the same
// channels and rate. Float samples are clamped to -1..1 and rounded; NaN is
// silence. 24 and 32-bit integer samples keep their top 16 bits.
//
// What it cannot convert (compressed codecs) is left as it is, for the
// device to refuse as before, and the reason is kept for the error line;
// so is the reason a file was not read at all (WaveFailureReason).
//
// DEPENDENCIES: platform/dsound.h (the format record).

#include "sound/sound.h"
#include "sound/sound_internal.h"

#include "platform/files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ovSound::detail {
namespace {

constexpr WORD kFloat = 3;
constexpr WORD kExtensible = 0xFFFE;
// The 14 bytes after the tag in every KSDATAFORMAT_SUBTYPE_* GUID of a WAVE tag.
constexpr std::uint8_t kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

char reason[96] = "";

const char* CodecName(WORD tag)
{
    switch (tag) {
    case 0x0002: return "MS ADPCM";
    case 0x0006: return "A-law";
    case 0x0007: return "mu-law";
    case 0x0011: return "IMA ADPCM";
    case 0x0031: return "GSM 6.10";
    case 0x0050: return "MPEG";
    case 0x0055: return "MPEG Layer 3";
    default: return nullptr;
    }
}

void RefuseCodec(WORD tag)
{
    if (const char* name = CodecName(tag))
        std::snprintf(reason, sizeof(reason), "compressed WAVE (%s) is not supported", name);
    else
        std::snprintf(reason, sizeof(reason), "WAVE format tag 0x%04X is not supported", tag);
}

std::int16_t FromFloat(double v)
{
    if (std::isnan(v)) return 0;
    if (v > 1.0) v = 1.0;
    if (v < -1.0) v = -1.0;
    return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

}  // namespace

const char* WaveFailureReason() { return reason; }

void SetWaveFailureReason(const char* text) { std::snprintf(reason, sizeof(reason), "%s", text ? text : ""); }

void DescribeWaveFailure(const char* path)
{
    std::FILE* f = path ? ovPlatform::OpenFile(path, "rb") : nullptr;
    if (!f) {
        SetWaveFailureReason("cannot open the file");
        return;
    }
    char head[12] = {};
    const std::size_t got = std::fread(head, 1, sizeof(head), f);
    std::fclose(f);
    if (got >= 4 && std::memcmp(head, "RIFX", 4) == 0)
        SetWaveFailureReason("RIFX (big-endian) WAVE is not supported");
    else if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        SetWaveFailureReason("not a RIFF WAVE file");
    else
        SetWaveFailureReason("damaged or cut-short WAVE file");
}

void ConvertWave(WAVEFORMATEX** formatBlock, DWORD* formatSize, BYTE** dataBlock, DWORD* dataSize)
{
    reason[0] = '\0';
    const WAVEFORMATEX& f = **formatBlock;
    WORD tag = f.wFormatTag;
    if (tag == WAVE_FORMAT_PCM) return;
    if (tag == kExtensible) {
        // cbSize 22: valid bits (2), channel mask (4), the sub-format GUID (16).
        const BYTE* extra = reinterpret_cast<const BYTE*>(*formatBlock) + 18;
        if (*formatSize < 18u + 22u || f.cbSize < 22 || std::memcmp(extra + 8, kSubtypeTail, sizeof(kSubtypeTail)) != 0) {
            SetWaveFailureReason("WAVE_FORMAT_EXTENSIBLE with an unknown sub-format is not supported");
            return;
        }
        tag = static_cast<WORD>(extra[6] | (extra[7] << 8));  // the GUID's first two bytes
        if (tag != WAVE_FORMAT_PCM && tag != kFloat) return RefuseCodec(tag);
    } else if (tag != kFloat) {
        return RefuseCodec(tag);
    }
    const int bits = f.wBitsPerSample;
    const int channels = f.nChannels;
    const bool isFloat = tag == kFloat;
    if (channels <= 0 || (isFloat && bits != 32 && bits != 64) ||
        (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        std::snprintf(reason, sizeof(reason), "%d-bit %s WAVE is not supported", bits, isFloat ? "float" : "PCM");
        return;
    }
    const int inBytes = bits / 8;
    const int outBits = bits == 8 ? 8 : 16;
    const DWORD samples = *dataSize / static_cast<DWORD>(inBytes * channels) * static_cast<DWORD>(channels);
    BYTE* out = static_cast<BYTE*>(std::malloc(samples ? samples * (outBits / 8) : 1));
    if (!out) {
        SetWaveFailureReason("out of memory");
        return;
    }
    const BYTE* in = *dataBlock;
    for (DWORD i = 0; i < samples; ++i) {
        const BYTE* s = in + static_cast<std::size_t>(i) * inBytes;
        if (outBits == 8) {
            out[i] = s[0];
            continue;
        }
        std::int16_t v;
        if (isFloat && bits == 32) {
            float x;
            std::memcpy(&x, s, 4);
            v = FromFloat(x);
        } else if (isFloat) {
            double x;
            std::memcpy(&x, s, 8);
            v = FromFloat(x);
        } else {
            v = static_cast<std::int16_t>(s[inBytes - 2] | (s[inBytes - 1] << 8));  // the top 16 bits
        }
        out[2 * i] = static_cast<BYTE>(v & 0xFF);
        out[2 * i + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
    }
    auto* format = static_cast<WAVEFORMATEX*>(std::malloc(sizeof(WAVEFORMATEX)));
    if (!format) {
        std::free(out);
        SetWaveFailureReason("out of memory");
        return;
    }
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = static_cast<WORD>(channels);
    format->nSamplesPerSec = f.nSamplesPerSec;
    format->nBlockAlign = static_cast<WORD>(channels * outBits / 8);
    format->nAvgBytesPerSec = f.nSamplesPerSec * format->nBlockAlign;
    format->wBitsPerSample = static_cast<WORD>(outBits);
    format->cbSize = 0;
    std::free(*formatBlock);
    std::free(*dataBlock);
    *formatBlock = format;
    *formatSize = sizeof(WAVEFORMATEX);
    *dataBlock = out;
    *dataSize = samples * (outBits / 8);
}

}  // namespace ovSound::detail
