#include "host/render/options.h"

#include <cmath>
#include <functional>

#include "host/render/failure.h"
#include "host/render/text.h"

namespace render {

namespace {

constexpr double kMaxTailSeconds = 3600.0;
constexpr int kMaxJobs = 64;
constexpr std::size_t kMaxNameLength = 23;  // the interface's program name buffer, less its terminator

struct OptionEntry {
    char shortName;  // 0 when there is none
    const char* longName;
    bool takesValue;
    std::function<void(Options&, const std::string&)> apply;
};

double ParseTail(const std::string& value) {
    std::optional<double> seconds = ParsePlainNumber(value);
    if (!seconds || *seconds < 0.0 || *seconds > kMaxTailSeconds)
        throw UsageError("--tail: expected seconds from 0 to 3600, got '" + value + "'");
    return *seconds;
}

int ParseJobs(const std::string& value) {
    std::optional<double> jobs = ParsePlainNumber(value);
    if (!jobs || *jobs < 1 || *jobs > kMaxJobs || std::floor(*jobs) != *jobs)
        throw UsageError("--jobs: expected a whole number from 1 to 64, got '" + value + "'");
    return static_cast<int>(*jobs);
}

std::string ParseName(const std::string& value) {
    if (value.size() > kMaxNameLength)
        throw UsageError("--name: a program name has at most 23 characters, '" + value + "' has " +
                         std::to_string(value.size()));
    return value;
}

SampleFormat ParseFormat(const std::string& value) {
    if (value == "pcm24") return SampleFormat::Pcm24;
    if (value == "float") return SampleFormat::Float;
    throw UsageError("--format: expected pcm24 or float, got '" + value + "'");
}

const std::vector<OptionEntry>& Entries() {
    static const std::vector<OptionEntry> entries = {
        {'o', "output", true, [](Options& o, const std::string& v) { o.output = v; }},
        {'p', "param", true, [](Options& o, const std::string& v) { o.params.push_back(v); }},
        {0, "preset", true, [](Options& o, const std::string& v) { o.preset = v; }},
        {0, "save-preset", true, [](Options& o, const std::string& v) { o.savePreset = v; }},
        {0, "name", true, [](Options& o, const std::string& v) { o.programName = ParseName(v); }},
        {0, "plugin", true, [](Options& o, const std::string& v) { o.plugin = v; }},
        {0, "format", true, [](Options& o, const std::string& v) { o.format = ParseFormat(v); }},
        {0, "tail", true, [](Options& o, const std::string& v) { o.tailSeconds = ParseTail(v); }},
        {'j', "jobs", true, [](Options& o, const std::string& v) { o.jobs = ParseJobs(v); }},
        {0, "normalize", false, [](Options& o, const std::string&) { o.normalize = true; }},
        {'f', "force", false, [](Options& o, const std::string&) { o.force = true; }},
        {'q', "quiet", false, [](Options& o, const std::string&) { o.quiet = true; }},
        {0, "info", false, [](Options& o, const std::string&) { o.info = true; }},
        {'h', "help", false, [](Options& o, const std::string&) { o.help = true; }},
        {0, "version", false, [](Options& o, const std::string&) { o.version = true; }},
    };
    return entries;
}

const OptionEntry* FindLong(const std::string& name) {
    for (const OptionEntry& entry : Entries())
        if (name == entry.longName) return &entry;
    return nullptr;
}

const OptionEntry* FindShort(char name) {
    for (const OptionEntry& entry : Entries())
        if (entry.shortName != 0 && entry.shortName == name) return &entry;
    return nullptr;
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
    Options options;
    bool onlyInputs = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyInputs || arg.size() < 2 || arg[0] != '-') {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyInputs = true;
            continue;
        }
        const OptionEntry* entry = nullptr;
        std::optional<std::string> attached;
        std::string shown;
        if (arg[1] == '-') {
            std::string name = arg.substr(2);
            if (std::size_t equals = name.find('='); equals != std::string::npos) {
                attached = name.substr(equals + 1);
                name.resize(equals);
            }
            entry = FindLong(name);
            shown = "--" + name;
        } else {
            entry = FindShort(arg[1]);
            if (arg.size() > 2) attached = arg.substr(2);
            shown = arg.substr(0, 2);
        }
        if (!entry) throw UsageError("unknown option '" + arg + "'");
        if (!entry->takesValue) {
            if (attached) throw UsageError(shown + " takes no value");
            entry->apply(options, {});
            continue;
        }
        if (!attached) {
            if (i + 1 >= argc) throw UsageError(shown + " needs a value");
            attached = argv[++i];
        }
        entry->apply(options, *attached);
    }
    return options;
}

const char* HelpText() {
    return R"(Usage: brumhold-render [OPTIONS] INPUT...
       brumhold-render --info [--plugin PATH] [--preset FILE] [-p NAME=VALUE]...
       brumhold-render --save-preset FILE [--preset FILE] [-p NAME=VALUE]...
                       [--name TEXT]

Re-amps recorded DI tracks offline through the Brumhold preamp (or any other
VST 2 plug-in). Each INPUT (WAV, AIFF or FLAC, mono or stereo) is processed at
its own sample rate and written in the same container with the same channel
count. The plug-in's latency is removed, so the output lines up with the input
to the sample.

Options:
  -o, --output PATH       output folder (created when missing), or the output
                          file when there is one input; default: beside each
                          input
  -p, --param NAME=VALUE  set a parameter; repeatable, applied in order after
                          --preset
      --preset FILE       load a .fxp or .fxb preset first
      --save-preset FILE  write the settings (after --preset and -p) to FILE;
                          .fxp saves the program, .fxb the bank
      --name TEXT         program name to set (stored in saved presets)
      --plugin PATH       the VST 2 module to use (default: brumhold.so beside
                          this tool)
      --format FORMAT     output samples: pcm24 or float (default: float for
                          float inputs, otherwise pcm24; FLAC holds pcm24 only)
      --tail SECONDS      silence fed after the input so the sound can ring out
                          (default 0.5); the output is the input's length plus
                          the tail
      --normalize         scale each output so its peak is at -0.1 dBFS
  -j, --jobs N            files rendered in parallel, one plug-in instance each
                          (default 1)
  -f, --force             overwrite existing outputs and preset files
  -q, --quiet             no progress bar and no report
      --info              describe the plug-in and its parameters
  -h, --help              show this text
      --version           show the version

Parameter values:
  NAME is a parameter's name (case ignored) or its index. VALUE is one of
    a plain number      the normalised value, 0 to 1:     -p Gain=0.75
    anything else       the value as the plug-in shows it, with or without its
                        unit:  -p Output=6dB  -p Stereo=ON  -p Oversample=4x
    @TEXT               the same, for plain numbers:       -p Stages=@10
  Shown numbers match at the precision the plug-in displays them.
  Values outside 0..1, or that the parameter never shows, are errors.

Output files:
  NAME.PRESET.EXT, from the input's name and the preset file's name, or the
  module's name without a preset: take1.crunch.wav, take1.brumhold.wav.
  Existing files are kept unless --force is given. Each output is written to a
  hidden temporary file in the output folder and renamed when complete; a
  failure or an interrupt (Ctrl-C) removes it.

Report (one line per file on stdout; --quiet hides it):
  peak      the output's highest sample magnitude, in dBFS
  at clip   samples of the plug-in's output at or above 0.99 in magnitude (the
            preamp's output ceiling), counted before --normalize
  speed     audio length divided by the time the file took

Exit status: 0 when every file was rendered, 1 when anything failed (one line
per failure on stderr), 2 for a command-line error, 130 when interrupted.
)";
}

}  // namespace render
