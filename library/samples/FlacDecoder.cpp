// Native FLAC through libFLAC's stream decoder, fed from the one opened file. Each frame is
// checked against the stream's STREAMINFO before its samples are used: a frame of other channels,
// another bit depth or a longer block than STREAMINFO allows refuses the whole file, so nothing
// sized by STREAMINFO is ever written past its end. Only STREAMINFO is asked for of the metadata.
// After the metadata, libFLAC is handed only as many bytes as the next frame can take (with room
// for its read-ahead): past that the stream ends, so junk after the last frame, however long, is
// never read.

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
// STREAMINFO's fields hold 1 to 8 channels, 1 to 32 bits and blocks of 0 to 65535 samples; FLAC
// itself allows no fewer than 4 bits, and a block or a rate of 0 says nothing we could read. The
// upper bounds are checked too: they bound the frame buffer, whatever libFLAC reports.
constexpr unsigned kFlacMaxChannels = 8;
constexpr unsigned kFlacMinBits = 4;
constexpr unsigned kFlacMaxBits = 32;
constexpr unsigned kFlacMaxBlock = 65535;

// What libFLAC may read past the largest frame before it hands that frame over: it reads ahead by
// up to 8 KiB; the rest is room for a little junk between frames.
constexpr int64_t kFlacReadAhead = int64_t(64) << 10;

struct StreamInfo
{
    unsigned channels = 0;
    unsigned bits = 0;
    unsigned sampleRate = 0;
    unsigned maxBlock = 0;
    uint64_t totalFrames = 0;   // 0: not stated
    unsigned maxFrameBytes = 0; // 0: not stated; not compared (it only bounds what is read)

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
    int64_t largestFrameBytes() const;
    void allowNextFrame(const FLAC__StreamDecoder* from);
    bool decodeNextFrame();

    SoundFileStream stream;
    FLAC__StreamDecoder* decoder = nullptr;
    StreamInfo info;
    bool haveInfo = false;
    bool refused = false;
    // Bytes libFLAC may still read before it hands over the next frame: -1 (no limit) while it
    // reads the metadata, which must end inside the file; then largestFrameBytes() +
    // kFlacReadAhead counted from the end of the metadata and of each frame it hands over.
    int64_t allowance = -1;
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
    FlacDecoder& d = self(data);
    const int64_t want = d.allowance >= 0 ? std::min(int64_t(*bytes), d.allowance) : int64_t(*bytes);
    const int64_t got = want > 0 ? d.stream.read(buffer, want) : 0;
    *bytes = got > 0 ? size_t(got) : 0;
    if (got < 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    if (d.allowance >= 0) d.allowance -= got;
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
    const FlacDecoder& d = self(data);
    return d.stream.atEnd() || d.allowance == 0;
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
    read.maxFrameBytes = std::max(s.max_framesize, d.info.maxFrameBytes);
    // libFLAC decodes later frames by the last STREAMINFO it saw: a second one that says
    // something else leaves no single truth to check frames against.
    if (d.haveInfo && !(read == d.info)) d.refused = true;
    d.info = read;
    d.haveInfo = true;
}

void FlacDecoder::noteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data)
{
    // Lost sync, a bad frame header or a frame whose checksum fails: libFLAC searches on for the
    // next good frame. When that frame matches the last good one (rate, channels, bits, a block of
    // at least 16 samples) and its sample number leaves a gap, libFLAC fills the gap with silence,
    // at most 5 s or 50 blocks of it; otherwise the damaged frame is dropped and what follows
    // moves earlier. A stream it cannot parse is not read at all.
    if (status == FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM) self(data).refused = true;
}

bool FlacDecoder::fitsStreamInfo(const FLAC__FrameHeader& header) const
{
    return header.channels == info.channels && header.bits_per_sample == info.bits &&
           header.blocksize <= info.maxBlock;
}

// The most bytes a frame of this stream can take: a verbatim frame of maxBlock samples (a header of
// at most 16 bytes, an 8-bit head per subframe, every sample at full width and one bit more in a
// stereo side channel, the 2-byte CRC), or STREAMINFO's largest frame size when that is more.
int64_t FlacDecoder::largestFrameBytes() const
{
    const int64_t width = info.channels;
    const int64_t side = width == 2 ? 1 : 0;
    const int64_t bits = 8 * width + int64_t(info.maxBlock) * (width * int64_t(info.bits) + side);
    return std::max<int64_t>(16 + (bits + 7) / 8 + 2, info.maxFrameBytes);
}

// The allowance from where libFLAC has decoded to: what it has read beyond that, and holds
// undecoded, counts towards the next frame.
void FlacDecoder::allowNextFrame(const FLAC__StreamDecoder* from)
{
    FLAC__uint64 decoded = 0;
    const int64_t ahead =
        FLAC__stream_decoder_get_decode_position(from, &decoded) && decoded <= FLAC__uint64(stream.tell())
            ? stream.tell() - int64_t(decoded)
            : 0;
    allowance = std::max<int64_t>(0, largestFrameBytes() + kFlacReadAhead - ahead);
}

FLAC__StreamDecoderWriteStatus FlacDecoder::takeFrame(const FLAC__StreamDecoder* from,
                                                      const FLAC__Frame* frame,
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
    d.allowNextFrame(from);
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
    allowNextFrame(decoder);
    return true;
}

bool FlacDecoder::decodeNextFrame()
{
    pendingFrames = pendingAt = 0;
    // Every call moves on through the file (a metadata block, a frame, or the search for the
    // next frame), so the loop ends at the end of the file, or of the allowance, at the latest.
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
