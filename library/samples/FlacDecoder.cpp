// Native FLAC through libFLAC's stream decoder, fed from the one opened file. Each frame is
// checked against the stream's STREAMINFO before its samples are used: a frame of other channels,
// another bit depth or a longer block than STREAMINFO allows refuses the whole file, so nothing
// sized by STREAMINFO is ever written past its end. Only STREAMINFO is asked for of the metadata.

#include "library/samples/SoundFileDecoder.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace aytumbo
{

namespace
{
// STREAMINFO's bounds in FLAC itself: 1 to 8 channels, 4 to 32 bits, blocks of up to 65535.
constexpr unsigned kFlacMaxChannels = 8;
constexpr unsigned kFlacMinBits = 4;
constexpr unsigned kFlacMaxBits = 32;
constexpr unsigned kFlacMaxBlock = 65535;

struct StreamInfo
{
    unsigned channels = 0;
    unsigned bits = 0;
    unsigned sampleRate = 0;
    unsigned maxBlock = 0;
    uint64_t totalFrames = 0; // 0: not stated

    bool operator==(const StreamInfo& o) const
    {
        return channels == o.channels && bits == o.bits && sampleRate == o.sampleRate &&
               maxBlock == o.maxBlock && totalFrames == o.totalFrames;
    }
};

class FlacDecoder final : public SoundFileDecoder
{
public:
    FlacDecoder(SoundFileInput& input, int64_t streamStart) : stream(input, streamStart) {}
    ~FlacDecoder() override
    {
        if (decoder == nullptr) return;
        FLAC__stream_decoder_finish(decoder);
        FLAC__stream_decoder_delete(decoder);
    }

    bool open();
    int64_t read(float* dest, int frames) noexcept override;

private:
    static FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                   size_t* bytes, void* self);
    static FLAC__StreamDecoderSeekStatus seekTo(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self);
    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self);
    static FLAC__StreamDecoderLengthStatus length(const FLAC__StreamDecoder*, FLAC__uint64* bytes,
                                                  void* self);
    static FLAC__bool atEnd(const FLAC__StreamDecoder*, void* self);
    static FLAC__StreamDecoderWriteStatus takeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                    const FLAC__int32* const channelData[], void* self);
    static void takeMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self);
    static void noteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self);

    bool fitsStreamInfo(const FLAC__FrameHeader& header) const;
    bool decodeNextFrame();

    SoundFileStream stream;
    FLAC__StreamDecoder* decoder = nullptr;
    StreamInfo info;
    bool haveInfo = false;
    bool refused = false;
    float scale = 0.0f;         // 2^-(bits-1)
    std::vector<float> pending; // the last decoded frame, interleaved: room for maxBlock frames
    size_t pendingFrames = 0, pendingAt = 0;
};

FlacDecoder& self(void* data)
{
    return *static_cast<FlacDecoder*>(data);
}

// True when every metadata block ends inside the file. libFLAC sizes a SEEKTABLE by its stated
// length before reading it (22 MB for the largest, 16 MB), so a file of a few bytes could cost
// that much; a block that runs past the end leaves no room for a frame, so no readable file is
// refused by this. The block headers are read through a window of the file: a stream of many
// small blocks costs no read call for each.
bool metadataFitsFile(SoundFileInput& in, int64_t marker)
{
    constexpr int64_t kWindow = 1 << 16;
    std::vector<uint8_t> window(size_t(kWindow) + 4);
    int64_t windowAt = 0, windowBytes = 0;
    for (int64_t at = marker + 4;;)
    {
        if (at + 4 > in.size()) return false;
        if (at < windowAt || at + 4 > windowAt + windowBytes)
        {
            windowAt = at;
            windowBytes = in.readAt(at, window.data(), int64_t(window.size()));
            if (windowBytes < 4) return false;
        }
        const uint8_t* header = window.data() + (at - windowAt);
        const int64_t length = int64_t(header[1]) << 16 | int64_t(header[2]) << 8 | int64_t(header[3]);
        at += 4 + length;
        if (at > in.size()) return false;
        if ((header[0] & 0x80) != 0) return true; // the last metadata block
    }
}
} // namespace

FLAC__StreamDecoderReadStatus FlacDecoder::readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                     size_t* bytes, void* data)
{
    const int64_t got = self(data).stream.read(buffer, int64_t(*bytes));
    *bytes = got > 0 ? size_t(got) : 0;
    if (got < 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                    : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus FlacDecoder::seekTo(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    const bool ok = offset <= FLAC__uint64(INT64_MAX) && self(data).stream.seek(int64_t(offset));
    return ok ? FLAC__STREAM_DECODER_SEEK_STATUS_OK : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus FlacDecoder::tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    *offset = FLAC__uint64(self(data).stream.tell());
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus FlacDecoder::length(const FLAC__StreamDecoder*, FLAC__uint64* bytes,
                                                    void* data)
{
    *bytes = FLAC__uint64(self(data).stream.length());
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool FlacDecoder::atEnd(const FLAC__StreamDecoder*, void* data)
{
    return self(data).stream.atEnd();
}

void FlacDecoder::takeMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    FlacDecoder& d = self(data);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    const FLAC__StreamMetadata_StreamInfo& s = metadata->data.stream_info;
    StreamInfo read;
    read.channels = s.channels;
    read.bits = s.bits_per_sample;
    read.sampleRate = s.sample_rate;
    read.maxBlock = s.max_blocksize;
    read.totalFrames = s.total_samples;
    // libFLAC decodes later frames by the last STREAMINFO it saw: a second one that says
    // something else leaves no single truth to check frames against.
    if (d.haveInfo && !(read == d.info)) d.refused = true;
    d.info = read;
    d.haveInfo = true;
}

void FlacDecoder::noteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data)
{
    // Lost sync, a bad frame header or a frame whose checksum fails: libFLAC skips to the next
    // frame (a damaged frame reads as silence). A stream it cannot parse is not read at all.
    if (status == FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM) self(data).refused = true;
}

bool FlacDecoder::fitsStreamInfo(const FLAC__FrameHeader& header) const
{
    return header.channels == info.channels && header.bits_per_sample == info.bits && header.blocksize >= 1 &&
           header.blocksize <= info.maxBlock;
}

FLAC__StreamDecoderWriteStatus FlacDecoder::takeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                      const FLAC__int32* const channelData[], void* data)
{
    FlacDecoder& d = self(data);
    if (d.refused || !d.haveInfo || !d.fitsStreamInfo(frame->header))
    {
        d.refused = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const size_t frames = frame->header.blocksize;
    const size_t width = d.info.channels;
    for (size_t c = 0; c < width; ++c)
        for (size_t i = 0; i < frames; ++i) d.pending[i * width + c] = float(channelData[c][i]) * d.scale;
    d.pendingFrames = frames;
    d.pendingAt = 0;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

bool FlacDecoder::open()
{
    decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr) return false;
    FLAC__stream_decoder_set_md5_checking(decoder, false);
    if (FLAC__stream_decoder_init_stream(decoder, readBytes, seekTo, tell, length, atEnd, takeFrame,
                                         takeMetadata, noteError,
                                         this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return false;
    if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder) || refused || !haveInfo) return false;

    const bool bounded = info.channels >= 1 && info.channels <= kFlacMaxChannels &&
                         info.bits >= kFlacMinBits && info.bits <= kFlacMaxBits && info.maxBlock >= 1 &&
                         info.maxBlock <= kFlacMaxBlock && info.sampleRate > 0;
    if (!bounded) return false;
    channels = int(info.channels);
    sampleRate = double(info.sampleRate);
    headerFrames =
        info.totalFrames > 0 && info.totalFrames <= uint64_t(INT64_MAX) ? int64_t(info.totalFrames) : -1;
    scale = std::ldexp(1.0f, -int(info.bits - 1));
    pending.assign(size_t(info.maxBlock) * info.channels, 0.0f);
    return true;
}

bool FlacDecoder::decodeNextFrame()
{
    pendingFrames = pendingAt = 0;
    // Every call moves on through the file (a metadata block, a frame, or the search for the
    // next frame), so the loop ends at the end of the file at the latest.
    while (pendingFrames == 0 && !refused)
    {
        if (!FLAC__stream_decoder_process_single(decoder)) return false;
        const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder);
        if (state != FLAC__STREAM_DECODER_SEARCH_FOR_FRAME_SYNC && state != FLAC__STREAM_DECODER_READ_FRAME)
            break;
    }
    return pendingFrames > 0 && !refused;
}

int64_t FlacDecoder::read(float* dest, int frames) noexcept
{
    int64_t done = 0;
    const size_t width = info.channels;
    while (done < frames)
    {
        if (pendingAt >= pendingFrames && !decodeNextFrame()) break;
        const size_t n = std::min(pendingFrames - pendingAt, size_t(frames - done));
        std::copy_n(pending.data() + pendingAt * width, n * width, dest + size_t(done) * width);
        pendingAt += n;
        done += int64_t(n);
    }
    return refused ? -1 : done;
}

std::unique_ptr<SoundFileDecoder> openFlacDecoder(SoundFileInput& input, int64_t streamStart)
{
    if (streamStart < 0 || !metadataFitsFile(input, streamStart)) return nullptr;
    auto decoder = std::make_unique<FlacDecoder>(input, streamStart);
    if (!decoder->open()) return nullptr;
    return decoder;
}

} // namespace aytumbo
