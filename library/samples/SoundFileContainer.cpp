#include "library/samples/SoundFileContainer.h"

#include "library/samples/SoundFileChunks.h"

namespace aytumbo
{

namespace
{
bool readExactly(SoundFileInput& in, int64_t at, uint8_t* dest, int64_t count)
{
    return in.readAt(at, dest, count) == count;
}
} // namespace

int64_t flacStreamStart(SoundFileInput& in)
{
    uint8_t head[10] = {};
    if (!readExactly(in, 0, head, 10)) return -1;
    int64_t at = 0;
    if (head[0] == 'I' && head[1] == 'D' && head[2] == '3')
    {
        // A synchsafe size (7 bits a byte) after the ten header bytes, and a footer when flagged.
        const int64_t size = int64_t(head[6] & 0x7f) << 21 | int64_t(head[7] & 0x7f) << 14 |
                             int64_t(head[8] & 0x7f) << 7 | int64_t(head[9] & 0x7f);
        at = 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
    }
    uint8_t marker[4] = {};
    return readExactly(in, at, marker, 4) && isFourCC(marker, "fLaC") ? at : -1;
}

SoundFileStart soundFileStartOf(SoundFileInput& in)
{
    uint8_t head[12] = {};
    if (readExactly(in, 0, head, 12))
    {
        // A WAV or AIFF reaches libsndfile only when its chunks say it holds integer or float
        // samples; any other is refused here, before a decoder sees it.
        const auto only = [](SoundContainer c, bool plain) {
            return SoundFileStart{plain ? c : SoundContainer::none, -1};
        };
        if (isFourCC(head, "RIFF") && isFourCC(head + 8, "WAVE"))
            return only(SoundContainer::wav, riffWaveHoldsPlainSamples(in));
        if (isFourCC(head, "RF64") && isFourCC(head + 8, "WAVE"))
            return only(SoundContainer::wav, rf64HoldsPlainSamples(in));
        if (isFourCC(head, "FORM") && (isFourCC(head + 8, "AIFF") || isFourCC(head + 8, "AIFC")))
            return only(SoundContainer::aiff, aiffHoldsPlainSamples(in));
    }
    const int64_t marker = flacStreamStart(in);
    return {marker >= 0 ? SoundContainer::flac : SoundContainer::none, marker};
}

} // namespace aytumbo
