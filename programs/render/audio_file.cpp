#include "programs/render/audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "programs/render/failure.h"
#include "programs/render/flac_comments.h"
#include "programs/render/promised_length.h"
#include "programs/render/text.h"

namespace render {

namespace {

// The most a data chunk's 32-bit size counts.
constexpr std::uint64_t kThirtyTwoBitData = 0xFFFFFFFFull - 8;

int MajorFormat(Container container) {
    switch (container) {
        case Container::Wav:
            return SF_FORMAT_WAV;
        case Container::WavEx:
            return SF_FORMAT_WAVEX;
        case Container::Rf64:
            return SF_FORMAT_RF64;
        case Container::Aiff:
            return SF_FORMAT_AIFF;
        case Container::Flac:
            return SF_FORMAT_FLAC;
    }
    return SF_FORMAT_WAV;
}

std::string MajorName(int major) {
    SF_FORMAT_INFO info{};
    info.format = major;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name) return info.name;
    return "unknown";
}

struct FormatEntry {
    SampleFormat format;
    const char* name;
    int subtype;  // libsndfile's
    int bytes;
};

constexpr FormatEntry kFormats[] = {
    {SampleFormat::Pcm24, "pcm24", SF_FORMAT_PCM_24, 3},
    {SampleFormat::Pcm32, "pcm32", SF_FORMAT_PCM_32, 4},
    {SampleFormat::Float, "float", SF_FORMAT_FLOAT, 4},
    {SampleFormat::Double, "double", SF_FORMAT_DOUBLE, 8},
};

const FormatEntry& EntryOf(SampleFormat format) {
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format) return entry;
    return kFormats[0];
}

}  // namespace

const char* ContainerName(Container container) {
    switch (container) {
        case Container::Wav:
            return "WAV";
        case Container::WavEx:
            return "WAV";
        case Container::Rf64:
            return "RF64";
        case Container::Aiff:
            return "AIFF";
        case Container::Flac:
            return "FLAC";
    }
    return "WAV";
}

const char* FormatName(SampleFormat format) { return EntryOf(format).name; }

std::optional<SampleFormat> ParseSampleFormat(const std::string& name) {
    for (const FormatEntry& entry : kFormats)
        if (name == entry.name) return entry.format;
    return std::nullopt;
}

bool IsFloat(SampleFormat format) { return format == SampleFormat::Float || format == SampleFormat::Double; }

int SampleBytes(SampleFormat format) { return EntryOf(format).bytes; }

SampleFormat DefaultFormat(const AudioInfo& input) {
    if (input.sampleFormat && ContainerHolds(input.container, *input.sampleFormat)) return *input.sampleFormat;
    return SampleFormat::Pcm24;
}

bool ContainerHolds(Container container, SampleFormat format) {
    return container != Container::Flac || format == SampleFormat::Pcm24;
}

bool ExtensionFits(Container container, SampleFormat format, const std::string& path) {
    std::string ext = Lower(std::filesystem::path(path).extension().string());
    switch (container) {
        case Container::Wav:
        case Container::WavEx:
            return ext == ".wav" || ext == ".wave";
        case Container::Rf64:
            return ext == ".wav" || ext == ".wave" || ext == ".rf64";
        case Container::Aiff:
            return ext == ".aif" || ext == ".aiff" || (ext == ".aifc" && IsFloat(format));
        case Container::Flac:
            return ext == ".flac";
    }
    return false;
}

const char* ContainerExtension(Container container) {
    switch (container) {
        case Container::Wav:
        case Container::WavEx:
        case Container::Rf64:
            return ".wav";
        case Container::Aiff:
            return ".aiff";
        case Container::Flac:
            return ".flac";
    }
    return ".wav";
}

bool HasThirtyTwoBitSizes(Container container) {
    return container == Container::Wav || container == Container::WavEx || container == Container::Aiff;
}

AudioReader::AudioReader(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) throw Failure("no such file");
    if (std::filesystem::is_directory(path, error)) throw Failure("is a folder, not an audio file");
    if (access(path.c_str(), R_OK) != 0) throw Failure(std::string("cannot read: ") + std::strerror(errno));
    SF_INFO info{};
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (!handle) throw Failure(std::string("not a readable audio file (") + sf_strerror(nullptr) + ")");
    file_ = handle;
    int major = info.format & SF_FORMAT_TYPEMASK;
    int subtype = info.format & SF_FORMAT_SUBMASK;
    switch (major) {
        case SF_FORMAT_WAV:
            info_.container = Container::Wav;
            break;
        case SF_FORMAT_WAVEX:
            info_.container = Container::WavEx;
            break;
        case SF_FORMAT_RF64:
            info_.container = Container::Rf64;
            break;
        case SF_FORMAT_AIFF:
            info_.container = Container::Aiff;
            break;
        case SF_FORMAT_FLAC:
            info_.container = Container::Flac;
            break;
        default:
            sf_close(handle);
            file_ = nullptr;
            throw Failure("unsupported format (" + MajorName(major) + "); use WAV, AIFF or FLAC");
    }
    info_.channels = info.channels;
    info_.rate = info.samplerate;
    info_.frames = info.frames;
    for (const FormatEntry& entry : kFormats)
        if (entry.subtype == subtype) info_.sampleFormat = entry.format;
    if (info_.container != Container::Flac) promised_ = PromisedFrames(path);
    path_ = path;
}

AudioReader::~AudioReader() {
    if (file_) sf_close(file_);
}

Metadata AudioReader::ReadMetadata() const { return render::ReadMetadata(file_, path_); }

std::size_t AudioReader::Read(double* interleaved, std::size_t frames) {
    if (!readError_.empty()) return 0;
    sf_count_t got = sf_readf_double(file_, interleaved, static_cast<sf_count_t>(frames));
    if (got < static_cast<sf_count_t>(frames) && sf_error(file_) != SF_ERR_NO_ERROR) readError_ = sf_strerror(file_);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

AudioWriter::AudioWriter(const std::string& path, const std::string& shown, Container container, SampleFormat format,
                         int rate, int channels)
    : path_(path),
      shown_(shown),
      container_(container),
      frameBytes_(static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(SampleBytes(format))) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = MajorFormat(container) | EntryOf(format).subtype;
    if (!sf_format_check(&info))
        throw Failure(std::string(ContainerName(container)) + " cannot hold " + FormatName(format) + " samples");
    descriptor_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor_ < 0) throw Failure("cannot create " + shown + ": " + std::strerror(errno));
    SNDFILE* handle = sf_open_fd(descriptor_, SFM_WRITE, &info, SF_FALSE);
    if (!handle) {
        std::string reason = sf_strerror(nullptr);
        close(descriptor_);
        descriptor_ = -1;
        throw Failure("cannot write " + shown + ": " + reason);
    }
    file_ = handle;
    // Integer outputs saturate rather than wrap around.
    sf_command(handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter() { CloseQuietly(); }

void AudioWriter::CloseQuietly() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
}

std::vector<std::string> AudioWriter::WriteMetadata(const Metadata& metadata) {
    if (container_ == Container::Flac) flacComments_ = metadata.texts.comments;
    return render::WriteMetadata(file_, container_, metadata);
}

void AudioWriter::Write(const double* interleaved, std::size_t frames) {
    // The output was planned to fit; a file that grows past what its sizes
    // can count is never written with them wrapped around.
    dataBytes_ += frames * frameBytes_;
    if (HasThirtyTwoBitSizes(container_) && dataBytes_ > kThirtyTwoBitData)
        throw Failure(std::string("write failed: the output grew past the 4 GiB a ") + ContainerName(container_) +
                      " file can hold");
    sf_count_t wrote = sf_writef_double(file_, interleaved, static_cast<sf_count_t>(frames));
    if (wrote != static_cast<sf_count_t>(frames)) {
        std::string reason = sf_strerror(file_);
        if (reason.empty() || reason == "No Error.") reason = "the file took fewer frames than were written";
        throw Failure("write failed: " + reason);
    }
    frames_ += frames;
}

void AudioWriter::Finish() {
    int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0) throw Failure(std::string("write failed: ") + sf_error_number(closed));
    int synced = flacComments_.empty() ? fsync(descriptor_) : 0;
    int error = errno;
    close(descriptor_);
    descriptor_ = -1;
    if (synced != 0) throw Failure(std::string("write failed: ") + std::strerror(error));
    if (!flacComments_.empty()) ReplaceFlacComments(path_, shown_, flacComments_);
    SF_INFO info{};
    SNDFILE* check = sf_open(path_.c_str(), SFM_READ, &info);
    if (!check) throw Failure("write failed: " + shown_ + " cannot be read back (" + sf_strerror(nullptr) + ")");
    sf_close(check);
    if (info.frames != static_cast<sf_count_t>(frames_))
        throw Failure("write failed: " + shown_ + " says it holds " + std::to_string(info.frames) +
                      " frames, not the " + std::to_string(frames_) + " written");
}

}  // namespace render
