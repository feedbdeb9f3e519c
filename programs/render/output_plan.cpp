/*
 * Plans a batch ahead of rendering: each input gets a job holding its output name, container,
 * sample format and length, or the reason it cannot be done. The destination is settled once, and
 * a bad -o throws out of the whole plan; a Failure from a single input is caught and stored in its
 * job, so the others still get planned. A pipe is copied first, because planning already has to
 * read the audio header. Each job is then compared with those before it, so that the later of two
 * claims on one output gets an error.
 */
#include "programs/render/output_plan.h"

#include <cmath>
#include <filesystem>

#include "programs/render/failure.h"
#include "programs/render/file_write.h"
#include "programs/render/size_plan.h"

namespace fs = std::filesystem;

namespace render {

namespace {

// Where outputs go: beside each input, into a folder, or to one named file.
struct Destination {
    enum class Mode { BesideInput, Folder, File } mode = Mode::BesideInput;
    fs::path path;
};

Destination ChooseDestination(const Options& options) {
    Destination destination;
    if (options.output.empty()) return destination;
    destination.path = options.output;
    std::error_code error;
    // A name that does not exist yet counts as a folder only with a trailing slash: -o out/
    // creates out, while -o out means a file of that name.
    bool folder = fs::is_directory(destination.path, error) || options.output.back() == '/';
    if (!folder && options.inputs.size() > 1) {
        throw UsageError("-o " + options.output + ": " + std::to_string(options.inputs.size()) +
                         " inputs need an output folder (end the name with / to create one)");
    }
    destination.mode = folder ? Destination::Mode::Folder : Destination::Mode::File;
    if (folder) {
        fs::create_directories(destination.path, error);
        if (error) throw Failure("-o " + options.output + ": cannot create the folder: " + error.message());
    }
    return destination;
}

fs::path Canonical(const fs::path& path) {
    std::error_code error;
    // weakly_canonical resolves links in the part of the path that exists and tidies the rest, so
    // it also works for an output not yet written; on an error the name is made absolute and
    // compared by its text.
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : canonical;
}

// Whether two names reach the same file: the same path in other words (./,
// .., symbolic links) or, for files that exist, the same file (hard links).
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // equivalent gives false when it cannot compare, as for an output that does not exist yet, so
    // the paths are compared too.
    return fs::equivalent(a, b, error) || Canonical(a) == Canonical(b);
}

// An output must never replace a file the batch reads, its own input or another's.
std::string ReplacedInput(const PlannedJob& job, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        if (!SameFile(job.output, input)) continue;
        if (SameFile(job.input, input)) return "the output would replace the input: they are the same file";
        return "the output " + job.output + " would replace the input " + input + " of this batch";
    }
    return {};
}

// A shell's <(command) is a pipe in /dev/fd (that is, /proc), where no file can be created.
bool InSystemFolder(const fs::path& folder) {
    // The added slash lets the folder /dev itself match while /devices does not.
    std::string canonical = Canonical(folder).string() + "/";
    return canonical.rfind("/proc/", 0) == 0 || canonical.rfind("/dev/", 0) == 0;
}

// Fills in the job's output and format from its input, or its error.
void PlanOne(const Options& options, const Destination& destination, const std::string& tag, PlannedJob& job) {
    job.source = job.input;
    if (IsPipe(job.input)) {
        // A pipe yields its data once, so reading from here on uses the copy; job.input keeps the
        // given name for messages and for naming the output.
        job.copy = std::make_shared<InputCopy>(job.input);
        job.source = job.copy->Path();
    }
    AudioReader reader(job.source);
    const AudioInfo& info = reader.Info();
    if (info.channels < 1 || info.channels > 2)
        throw Failure(std::to_string(info.channels) + " channels; only mono and stereo files can be rendered");
    job.format = options.format.value_or(DefaultFormat(info));
    if (!ContainerHolds(info.container, job.format))
        throw Failure(std::string(ContainerName(info.container)) + " cannot hold " + FormatName(job.format) +
                      " samples; use --format pcm24");
    // Rounded to whole frames, halves upward: 0.5 s at 11025 Hz is 5512.5, giving 5513 extra
    // frames.
    auto tail = static_cast<std::uint64_t>(std::llround(options.tailSeconds * info.rate));
    job.frames = static_cast<std::uint64_t>(info.frames) + tail;
    // The size needs the length, format and metadata, and the container may change with the size,
    // so the container is settled here, before the extension that depends on it.
    const std::uint64_t bytes = PlannedBytes(job.frames, info.channels, job.format, reader.ReadMetadata().Bytes());
    job.container = FittingContainer(info.container, job.format, bytes, ThirtyTwoBitLimit());

    // Named after what is written: the input's extension when it fits the output's container and
    // format, else the container's own.
    fs::path input(job.input);
    std::string extension = ExtensionFits(job.container, job.format, job.input) ? input.extension().string()
                                                                                : ContainerExtension(job.container);
    // stem drops the last extension only: take.one.wav with the tag crunch becomes
    // take.one.crunch.wav.
    fs::path name = input.stem().string() + "." + tag + extension;
    fs::path output;
    switch (destination.mode) {
        case Destination::Mode::BesideInput:
            output = input.parent_path() / name;
            break;
        case Destination::Mode::Folder:
            output = destination.path / name;
            break;
        case Destination::Mode::File:
            output = destination.path;
            // A file name given with -o is used unchanged, so an extension that does not fit is
            // refused rather than corrected.
            if (!ExtensionFits(job.container, job.format, output.string())) {
                bool plain = job.container == Container::Aiff &&
                             ExtensionFits(job.container, SampleFormat::Float, output.string());
                throw Failure("the output " + output.string() + " needs the input's container (" +
                              ContainerName(info.container) + ") and its file extension" +
                              (plain ? std::string(" (a ") + FormatName(job.format) +
                                          " AIFF file is plain AIFF: .aif or .aiff, not .aifc)"
                                    : ""));
            }
            break;
    }
    job.output = output.string();
    job.temporary = TemporarySibling(output).string();
    std::error_code error;
    // A bare file name has an empty parent, which stands for the current folder.
    fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    if (job.copy && destination.mode == Destination::Mode::BesideInput && InSystemFolder(folder))
        throw Failure("the input is a pipe in " + folder.string() +
                      ", where no output can go; name the output with -o FILE or -o FOLDER/");
    if (!fs::is_directory(folder, error))
        throw Failure("cannot create " + job.output + ": the folder " + folder.string() + " does not exist");
    // Replacing an input is refused even with --force, so it is the reason given.
    if (std::string replaced = ReplacedInput(job, options.inputs); !replaced.empty()) throw Failure(replaced);
    if (fs::exists(output, error) && !options.force) throw Failure(job.output + " exists (use --force to overwrite)");
}

}  // namespace

std::vector<PlannedJob> PlanJobs(const Options& options, const std::string& tag) {
    const Destination destination = ChooseDestination(options);
    std::vector<PlannedJob> jobs;
    for (const std::string& input : options.inputs) {
        PlannedJob job;
        job.input = input;
        try {
            PlanOne(options, destination, tag, job);
        } catch (const Failure& failure) {
            job.error = failure.what();
        }
        // An earlier job counts even if it failed after its output was named. The empty-error test
        // keeps the job's own reason, or the first clash found. With -o out/, a/take.wav and
        // b/take.wav both map to out/take.crunch.wav, and the second gets the error.
        for (const PlannedJob& earlier : jobs) {
            if (job.error.empty() && !earlier.output.empty() && SameFile(earlier.output, job.output))
                job.error = "would write the same output as " + earlier.input + " (" + job.output + ")";
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace render
