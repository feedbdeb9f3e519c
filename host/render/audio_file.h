// Audio files through libsndfile: the containers the tool reads and writes,
// a streaming reader and a writer that fills a file it creates itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/render/audio_metadata.h"

// libsndfile's handle type (SNDFILE), declared here so the header needs no sndfile.h.
struct sf_private_tag;

namespace render {

enum class Container { Wav, WavEx, Aiff, Flac };
enum class SampleFormat { Pcm24, Float };

struct AudioInfo {
    Container container = Container::Wav;
    int channels = 0;
    int rate = 0;
    std::int64_t frames = 0;
    bool floatSamples = false;  // 32- or 64-bit float in the file
};

const char* ContainerName(Container container);
const char* FormatName(SampleFormat format);
// The format an output gets when none is asked for.
SampleFormat DefaultFormat(const AudioInfo& input);
// Whether the container can hold the sample format (FLAC holds no floats).
bool ContainerHolds(Container container, SampleFormat format);
// Whether a file name's extension is one of the container's (case ignored).
bool ExtensionFits(Container container, const std::string& path);
// The container's usual extension: ".wav", ".aiff" or ".flac".
const char* ContainerExtension(Container container);

class AudioReader {
public:
    // Throws Failure: missing, unreadable or not WAV, AIFF or FLAC.
    explicit AudioReader(const std::string& path);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // Info().frames is what the file holds (or, for FLAC, what its header says).
    const AudioInfo& Info() const { return info_; }
    // The frames the header of a WAV or AIFF file promises, when it says.
    std::optional<std::int64_t> Promised() const { return promised_; }
    Metadata ReadMetadata() const;
    // Up to frames interleaved frames; fewer at the end of the file, or
    // where it cannot be read further (then ReadError says why).
    std::size_t Read(double* interleaved, std::size_t frames);
    const std::string& ReadError() const { return readError_; }

private:
    sf_private_tag* file_ = nullptr;
    AudioInfo info_;
    std::optional<std::int64_t> promised_;
    std::string readError_;
};

class AudioWriter {
public:
    // Creates path, which must not exist yet. Throws Failure naming the file
    // as shown (the name path is renamed to when complete).
    AudioWriter(const std::string& path, const std::string& shown, Container container, SampleFormat format, int rate,
                int channels);
    ~AudioWriter();  // closes without reporting errors; Finish reports them
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // Before the first Write.
    void WriteMetadata(const Metadata& metadata);
    void Write(const double* interleaved, std::size_t frames);
    // Completes the file and flushes it to disk.
    void Finish();

private:
    void CloseQuietly();
    sf_private_tag* file_ = nullptr;
    int descriptor_ = -1;
};

}  // namespace render
