// tests/fuzz/fuzz_midi.cpp - any bytes as a MIDI file, through the sequencer's
// open command, then its length asked and the piece played for a moment
// through the synthesiser when a sound font is installed.
#include "fuzz_support.h"

#include "platform/mci.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (ovfuzz::StartPlatform(), true);
    (void)started;
    ovfuzz::WriteInput("F.MID", data, size);
    std::string open = std::string("open \"") + ovfuzz::Folder() + "/F.MID\" type sequencer alias f";
    if (mciSendStringA(open.c_str(), nullptr, 0, nullptr) == 0) {
        char reply[32];
        mciSendStringA("status f length", reply, sizeof(reply), nullptr);
        mciSendStringA("play f", nullptr, 0, nullptr);
        ovPlatform::headless::RenderAudio(50);
        mciSendStringA("seek f to 10", nullptr, 0, nullptr);
        mciSendStringA("play f", nullptr, 0, nullptr);
        ovPlatform::headless::RenderAudio(20);
        mciSendStringA("close f", nullptr, 0, nullptr);
    }
    ovPlatform::headless::ClearMciCommands();
    return 0;
}
