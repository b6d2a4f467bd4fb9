// WAV and AIFF through libsndfile, fed through its virtual I/O from the one opened file (the path
// is never handed to libsndfile, and its global error state is never read).

#include "library/samples/SoundFileDecoder.h"

#include <sndfile.h>

#include <cstdint>
#include <cstdio>

namespace aytumbo
{

namespace
{
SoundFileStream& streamOf(void* user) noexcept
{
    return *static_cast<SoundFileStream*>(user);
}

sf_count_t fileLength(void* user)
{
    return streamOf(user).length();
}

sf_count_t seekTo(sf_count_t offset, int whence, void* user)
{
    SoundFileStream& s = streamOf(user);
    const sf_count_t base = whence == SEEK_CUR ? s.tell() : whence == SEEK_END ? s.length() : 0;
    // Offsets come from the file's own chunk sizes: keep the sum from overflowing.
    if ((offset > 0 && base > INT64_MAX - offset) || !s.seek(base + offset)) return -1;
    return s.tell();
}

sf_count_t readBytes(void* dest, sf_count_t count, void* user)
{
    const sf_count_t got = streamOf(user).read(dest, count);
    return got < 0 ? 0 : got; // libsndfile takes a short count as the end
}

sf_count_t writeNothing(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t position(void* user)
{
    return streamOf(user).tell();
}

// The containers and encodings the instrument reads. libsndfile opens more (MPEG layer III,
// A-law, mu-law, GSM and ADPCM inside a WAV among them); the chunk walk (SoundFileChunks.h) has
// refused those before libsndfile saw the file, and this is the second guard.
bool isPlainPcm(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const int sub = format & SF_FORMAT_SUBMASK;
    const bool container = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 ||
                           major == SF_FORMAT_AIFF;
    const bool encoding = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_16 ||
                          sub == SF_FORMAT_PCM_24 || sub == SF_FORMAT_PCM_32 || sub == SF_FORMAT_FLOAT ||
                          sub == SF_FORMAT_DOUBLE;
    return container && encoding;
}

class SndfileDecoder final : public SoundFileDecoder
{
public:
    explicit SndfileDecoder(SoundFileInput& input) : stream(input, 0) {}
    ~SndfileDecoder() override
    {
        if (file != nullptr) sf_close(file);
    }

    bool open()
    {
        SF_VIRTUAL_IO io{fileLength, seekTo, readBytes, writeNothing, position};
        SF_INFO info{};
        file = sf_open_virtual(&io, SFM_READ, &info, &stream);
        if (file == nullptr || !isPlainPcm(info.format)) return false;
        channels = info.channels;
        sampleRate = double(info.samplerate);
        headerFrames = info.frames;
        // Integers read as v x 2^-(n-1) and floats as they are (libsndfile's default, said here
        // so that no default can change it).
        sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        return true;
    }

    int64_t read(float* dest, int frames) noexcept override
    {
        return frames > 0 ? sf_readf_float(file, dest, frames) : 0;
    }

private:
    SoundFileStream stream; // libsndfile's file position
    SNDFILE* file = nullptr;
};
} // namespace

std::unique_ptr<SoundFileDecoder> openSndfileDecoder(SoundFileInput& input)
{
    auto decoder = std::make_unique<SndfileDecoder>(input);
    if (!decoder->open()) return nullptr;
    return decoder;
}

} // namespace aytumbo
