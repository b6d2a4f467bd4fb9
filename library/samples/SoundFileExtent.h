#pragma once

// What a sound file really holds, whatever its header claims. JUCE's readers take the length a
// header states and fill everything past the end of the file with zeros, so a small file that
// claims gigabytes would be "read" for seconds. Message thread (or a host thread for a state).

#include <juce_core/juce_core.h>

#include <memory>

namespace aytumbo
{

// The frames the data chunk of a WAV (RIFF, RF64) or AIFF (FORM AIFF, AIFC) file holds in the
// bytes the file really has: from the chunk's first sample byte to the end of the chunk or of
// the file, whichever comes first, divided by bytesPerFrame (channels x bytes per sample, as
// JUCE's readers count them). -1 when the stream is neither kind or its data chunk is not found.
juce::int64 pcmFramesHeld(juce::InputStream& in, juce::int64 bytesPerFrame);

// Where a FLAC stream's "fLaC" marker stands in `in`: 0, or just after an ID3v2 tag; -1 when the
// stream is no FLAC stream.
juce::int64 flacStreamStart(juce::InputStream& in);

// The frames a FLAC file whose marker stands at `marker` (flacStreamStart) holds, counted by
// decoding it to the end of its stream with JUCE's own reader (its header's total is read as
// "unknown"). -1 when it cannot be decoded.
juce::int64 flacFramesHeld(const juce::File& file, juce::int64 marker);

// A file stream whose every call passes to a juce::FileInputStream: the base of the streams below
// that change what a read gives or note what it saw.
class ForwardingFileInput : public juce::InputStream
{
public:
    explicit ForwardingFileInput(const juce::File& file) : in(file) {}
    bool openedOk() const { return in.openedOk(); }

    juce::int64 getTotalLength() override { return in.getTotalLength(); }
    bool isExhausted() override { return in.isExhausted(); }
    int read(void* dest, int bytes) override { return in.read(dest, bytes); }
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition(juce::int64 position) override { return in.setPosition(position); }

protected:
    juce::FileInputStream in;
};

// A file stream that remembers when a read reached the end of the file: a decoder that has read
// all of it can only have what it buffered left.
class WatchedFileInput : public ForwardingFileInput
{
public:
    using ForwardingFileInput::ForwardingFileInput;
    bool reachedEnd() const noexcept { return ended; }

    int read(void* dest, int bytes) override
    {
        const int got = in.read(dest, bytes);
        if (got < bytes || in.getPosition() >= in.getTotalLength()) ended = true;
        return got;
    }

private:
    bool ended = false;
};

} // namespace aytumbo
