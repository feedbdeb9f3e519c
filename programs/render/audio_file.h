// Audio files through libsndfile: the containers the tool reads and writes,
// a streaming reader and a writer that fills a file it creates itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs/render/audio_metadata.h"

// libsndfile's handle type (SNDFILE), declared here so the header needs no sndfile.h.
struct sf_private_tag;

namespace render {

// Rf64 is WAV with 64-bit sizes, for files past 4 GiB.
enum class Container { Wav, WavEx, Rf64, Aiff, Flac };
// The sample formats the tool writes: 24- and 32-bit integers, 32- and 64-bit floats.
enum class SampleFormat { Pcm24, Pcm32, Float, Double };

struct AudioInfo {
    Container container = Container::Wav;
    int channels = 0;
    int rate = 0;
    std::int64_t frames = 0;
    // The file's samples, when they are in one of the formats the tool writes;
    // empty for the others (8- and 16-bit integers, compressed encodings).
    std::optional<SampleFormat> sampleFormat;
};

const char* ContainerName(Container container);
const char* FormatName(SampleFormat format);
// Parses a --format value ("pcm24", "pcm32", "float", "double").
std::optional<SampleFormat> ParseSampleFormat(const std::string& name);
bool IsFloat(SampleFormat format);
int SampleBytes(SampleFormat format);
// The format an output gets when none is asked for: the input's own where
// the container holds it, else pcm24.
SampleFormat DefaultFormat(const AudioInfo& input);
// Whether the container can hold the sample format (FLAC holds 24-bit
// integers only of these).
bool ContainerHolds(Container container, SampleFormat format);
// Whether a file name's extension is one of the container's (case ignored)
// for a file of that format: libsndfile writes integer AIFF as plain AIFF
// (.aif, .aiff) and float AIFF as AIFF-C (.aifc too).
bool ExtensionFits(Container container, SampleFormat format, const std::string& path);
// The container's usual extension: ".wav", ".aiff" or ".flac".
const char* ContainerExtension(Container container);
// Whether the container counts its sizes in 32 bits (WAV and AIFF).
bool HasThirtyTwoBitSizes(Container container);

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
    std::string path_;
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

    // Before the first Write. Returns what the container could not hold
    // ("cue labels", "the iXML chunk"), for a note.
    std::vector<std::string> WriteMetadata(const Metadata& metadata);
    void Write(const double* interleaved, std::size_t frames);
    // Completes the file and flushes it to disk, then reads its header back:
    // a file that does not say it holds every frame written is a failure.
    void Finish();

private:
    void CloseQuietly();
    sf_private_tag* file_ = nullptr;
    int descriptor_ = -1;
    std::string path_, shown_;
    Container container_;
    std::uint64_t frames_ = 0, dataBytes_ = 0, frameBytes_ = 0;
    std::vector<std::string> flacComments_;  // written once the file is complete
};

}  // namespace render
