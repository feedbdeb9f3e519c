/*
 * Turns the command line into an Options value, driven by one table that holds each option's
 * names, whether it takes a value and how it is stored. ParseOptions walks the arguments, has
 * Split break each one into table entries plus a value written into it, fetches a missing value
 * from the next argument and calls the entry's apply. The Parse functions check a value's form and
 * range at that moment, so the first mistake in command-line order is the one thrown as
 * UsageError. Whether options fit together is not judged here; the caller does that.
 */
#include "programs/render/options.h"

#include <cmath>
#include <functional>

#include "programs/render/failure.h"
#include "programs/render/text.h"

namespace render {

namespace {

// The limits here are also written out in the error texts below, so a change has to be made in
// both places.
constexpr double kMaxTailSeconds = 3600.0;
constexpr int kMaxJobs = 64;
constexpr std::size_t kMaxNameLength = 23;  // the interface's program name buffer, less its terminator

// One row of the option table. With takesValue false, apply is called with an empty string and
// ignores it.
struct OptionEntry {
    char shortName;  // 0 when there is none
    const char* longName;
    bool takesValue;
    bool path;  // a file or folder name, which cannot be empty
    std::function<void(Options&, const std::string&)> apply;
};

// Both ends are allowed: 0 gives no tail at all and 3600 is still accepted.
double ParseTail(const std::string& value) {
    std::optional<double> seconds = ParsePlainNumber(value);
    if (!seconds || *seconds < 0.0 || *seconds > kMaxTailSeconds)
        throw UsageError("--tail: expected seconds from 0 to 3600, got '" + value + "'");
    return *seconds;
}

// The number is read as a double, so 2.5 is caught by comparing it with its floor and refused
// instead of being cut to 2. The range is checked before the cast, which would be undefined for a
// value too large for an int.
int ParseJobs(const std::string& value) {
    std::optional<double> jobs = ParsePlainNumber(value);
    if (!jobs || *jobs < 1 || *jobs > kMaxJobs || std::floor(*jobs) != *jobs)
        throw UsageError("--jobs: expected a whole number from 1 to 64, got '" + value + "'");
    return static_cast<int>(*jobs);
}

// size() counts bytes, as the buffer does, so a letter that takes two bytes in UTF-8 uses up two
// of the 23. A name that is too long is refused rather than shortened, and an empty one passes.
std::string ParseName(const std::string& value) {
    if (value.size() > kMaxNameLength)
        throw UsageError("--name: a program name has at most 23 characters, '" + value + "' has " +
                         std::to_string(value.size()));
    return value;
}

// The accepted names are those ParseSampleFormat knows; the message lists them by hand and has to
// follow when one is added.
SampleFormat ParseFormat(const std::string& value) {
    if (std::optional<SampleFormat> format = ParseSampleFormat(value)) return *format;
    throw UsageError("--format: expected pcm24, pcm32, float or double, got '" + value + "'");
}

// Built once, on the first call, and never changed afterwards. FindLong and FindShort hand out
// pointers into this vector, so adding entries at run time could leave them dangling. A new option
// needs a row here and its lines in HelpText, as nothing ties the two together. Apart from param,
// which appends, a repeated option replaces what the earlier one stored.
const std::vector<OptionEntry>& Entries() {
    static const std::vector<OptionEntry> entries = {
        {'o', "output", true, true, [](Options& o, const std::string& v) { o.output = v; }},
        {'p', "param", true, false, [](Options& o, const std::string& v) { o.params.push_back(v); }},
        {0, "preset", true, true, [](Options& o, const std::string& v) { o.preset = v; }},
        {0, "cabinet", true, true, [](Options& o, const std::string& v) { o.cabinet = v; }},
        {0, "save-preset", true, true, [](Options& o, const std::string& v) { o.savePreset = v; }},
        {0, "name", true, false, [](Options& o, const std::string& v) { o.programName = ParseName(v); }},
        {0, "plugin", true, true, [](Options& o, const std::string& v) { o.plugin = v; }},
        {0, "format", true, false, [](Options& o, const std::string& v) { o.format = ParseFormat(v); }},
        {0, "tail", true, false, [](Options& o, const std::string& v) { o.tailSeconds = ParseTail(v); }},
        {'j', "jobs", true, false, [](Options& o, const std::string& v) { o.jobs = ParseJobs(v); }},
        {0, "normalize", false, false, [](Options& o, const std::string&) { o.normalize = true; }},
        {'f', "force", false, false, [](Options& o, const std::string&) { o.force = true; }},
        {'q', "quiet", false, false, [](Options& o, const std::string&) { o.quiet = true; }},
        {0, "info", false, false, [](Options& o, const std::string&) { o.info = true; }},
        {0, "list-presets", false, false, [](Options& o, const std::string&) { o.listPresets = true; }},
        {'h', "help", false, false, [](Options& o, const std::string&) { o.help = true; }},
        {0, "version", false, false, [](Options& o, const std::string&) { o.version = true; }},
    };
    return entries;
}

// Only the full name matches, case included: "--out" does not find "output". Null means unknown
// and is left to ParseOptions to report.
const OptionEntry* FindLong(const std::string& name) {
    for (const OptionEntry& entry : Entries())
        if (name == entry.longName) return &entry;
    return nullptr;
}

// Options without a short name hold 0 there; the first test keeps such a row from matching a zero
// character.
const OptionEntry* FindShort(char name) {
    for (const OptionEntry& entry : Entries())
        if (entry.shortName != 0 && entry.shortName == name) return &entry;
    return nullptr;
}

// The options one argument holds: one long option, or one or more short ones
// bundled ("-qf", "-j2", "-qo out/"). A value written into the argument goes
// to attached; it belongs to the last option. An unknown option ends the list.
struct Written {
    // Points into the table of Entries(), which lasts as long as the program.
    const OptionEntry* entry;  // null when unknown
    std::string shown;         // as written: "-q", "--force"
};

// Needs an argument of at least two characters that starts with '-', which ParseOptions has made
// sure of; arg[1] then tells a long option from short ones. The attached value stays unset when
// none was written, which is not the same as an empty one: "--name=" sets it to an empty string,
// "--name" leaves it unset.
std::vector<Written> Split(const std::string& arg, std::optional<std::string>& attached) {
    if (arg[1] == '-') {
        std::string name = arg.substr(2);
        // Only the first '=' divides name from value, so "--param=Gain=0.75" gives the name
        // "param" and the value "Gain=0.75".
        if (std::size_t equals = name.find('='); equals != std::string::npos) {
            // The value is copied out before resize cuts it off the name.
            attached = name.substr(equals + 1);
            name.resize(equals);
        }
        return {{FindLong(name), "--" + name}};
    }
    std::vector<Written> found;
    // For "-qj2" the loop stores q, then j, which takes a value, so the remaining "2" goes to
    // attached and is not read as an option. For "-qo" nothing remains and attached stays unset.
    for (std::size_t at = 1; at < arg.size(); ++at) {
        const OptionEntry* entry = FindShort(arg[at]);
        found.push_back({entry, std::string("-") + arg[at]});
        // What follows an unknown letter could be its value or more options, so the rest is not
        // interpreted.
        if (!entry) break;
        if (entry->takesValue) {
            if (at + 1 < arg.size()) attached = arg.substr(at + 1);
            break;
        }
    }
    return found;
}

// A separate argument that starts with '-' is the next option, not a value
// left out before it; a negative number is a value (refused by its option).
bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-' && !ParsePlainNumber(arg); }

}  // namespace

// Reads the arguments from left to right, skipping argv[0]. Options and inputs may be mixed, and
// inputs keep their order. Any mistake throws UsageError, so a caller never receives a half-filled
// Options.
Options ParseOptions(int argc, const char* const* argv) {
    Options options;
    bool onlyInputs = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" and an empty argument are taken as inputs too; the length test also makes
        // arg[1] readable in Split.
        if (onlyInputs || arg.size() < 2 || arg[0] != '-') {
            options.inputs.push_back(arg);
            continue;
        }
        // Everything after "--" is an input, even a name that starts with '-'. A second "--" is
        // then an input itself.
        if (arg == "--") {
            onlyInputs = true;
            continue;
        }
        // Fresh for each argument, so a value cannot carry over to an option in a later one.
        std::optional<std::string> attached;
        const std::vector<Written> found = Split(arg, attached);
        for (std::size_t k = 0; k < found.size(); ++k) {
            const auto& [entry, shown] = found[k];
            // In a bundle the message names both the letter and the argument: "-qx" gives "unknown
            // option '-x' in '-qx'". A single option is shown as it was typed, with its value.
            if (!entry) throw UsageError("unknown option '" + (found.size() > 1 ? shown + "' in '" + arg : arg) + "'");
            if (!entry->takesValue) {
                // An attached value belongs to the last option only. In "-qj2" the q passes
                // although attached holds "2", while "--force=yes" is refused.
                if (attached && k + 1 == found.size()) throw UsageError(shown + " takes no value");
                entry->apply(options, {});
                continue;
            }
            if (!attached) {
                if (i + 1 >= argc) throw UsageError(shown + " needs a value");
                // Catches a forgotten value: in "--output --force" the second word would otherwise
                // become the folder's name. "--tail -1" gets through, as -1 is a number, and is
                // then refused by ParseTail with a message about the range.
                if (LooksLikeOption(argv[i + 1]))
                    throw UsageError(shown + " needs a value, not the option '" + argv[i + 1] + "' (write " +
                                     (shown[1] == '-' ? shown + "=VALUE" : shown + "VALUE") +
                                     " for a value that starts with '-')");
                // Advancing i uses up the next argument, so the outer loop does not read it again
                // as an input.
                attached = argv[++i];
            }
            // An empty path cannot pass as a value, since fields such as preset, plugin and
            // savePreset use the empty string for an option that was not given. For other options
            // the decision is left to apply.
            if (entry->path && attached->empty()) throw UsageError(shown + " needs a value, not an empty one");
            // Runs the range and form checks of the Parse functions, so this call may throw as
            // well.
            entry->apply(options, *attached);
        }
    }
    return options;
}

// The text of --help, returned as one raw string literal, so line breaks and spaces appear exactly
// as typed. It repeats facts that other code decides, such as option names, defaults, file naming
// and exit codes, and has to be edited along with them. The pointer is to static storage, so the
// caller must not free it.
const char* HelpText() {
    return R"(Usage: brumhold-render [OPTIONS] INPUT...
       brumhold-render --info [--plugin PATH] [--preset FILE|NAME]
                       [--cabinet NAME|FILE] [-p NAME=VALUE]...
       brumhold-render --save-preset FILE [--preset FILE|NAME]
                       [--cabinet NAME|FILE] [-p NAME=VALUE]... [--name TEXT]
       brumhold-render --list-presets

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
                          --preset and --cabinet
      --preset FILE|NAME  load a .fxp or .fxb preset first, or the preamp's
                          factory or user preset of that name (case ignored;
                          it also names the program); a preset of the preamp
                          sets its sound and leaves the rig (Oversample,
                          Quality, Input, the gate, Tuner Mute) to -p
      --cabinet NAME|FILE the cabinet, set after --preset: a
                          built-in by name (case ignored): Off, 1x12 Open
                          Back, 2x12 Combo, 4x12 Closed, Small Combo; anything
                          else is an impulse-response file (WAV or AIFF, up to
                          2 s), played as the User cabinet and kept in saved
                          presets
      --list-presets      list the factory presets and the user's presets by
                          name; takes no input files
      --save-preset FILE  write the settings (after --preset, --cabinet
                          and -p) to FILE; .fxp saves the program, .fxb the
                          bank
      --name TEXT         program name to set (stored in saved presets)
      --plugin PATH       the VST 2 module to use (default: brumhold.so beside
                          this tool, in ../lib/vst from it, or in ~/.vst)
      --format FORMAT     output samples: pcm24, pcm32 (integers), float or
                          double (default: the input's own when it is one of
                          these, otherwise pcm24; FLAC holds pcm24 only)
      --tail SECONDS      silence fed after the input so the sound can ring out
                          (default 0.5); the output is the input's length plus
                          the tail
      --normalize         scale each output so its peak is at -0.1 dBFS,
                          raising it by 40 dB at most: a quieter render (a
                          silent input's faint residue) is written as it is,
                          with a note; the render waits in a nameless
                          temporary file in the output folder meanwhile
  -j, --jobs N            files rendered in parallel, one plug-in instance each
                          (default 1)
  -f, --force             overwrite existing outputs and preset files (never
                          an input of the same run)
  -q, --quiet             no progress bar, no report and no notes; warnings
                          still show
      --info              describe the plug-in and its parameters; takes no
                          input files
  -h, --help              show this text
      --version           show the version
Short options can be bundled: -qf, -j2, -qo out/.

Parameter values:
  NAME is a parameter's name (case ignored) or its index; Middle also names
  the preamp's parameter it lists as "Midddle". VALUE is one of
    a plain number      the normalised value, 0 to 1:     -p Gain=0.75
    anything else       the value as the plug-in shows it, with or without its
                        unit:  -p Output=6dB  -p Stereo=ON  -p Oversample=4x
    @TEXT               the same, for plain numbers:       -p Stages=@10
  Shown numbers match at the precision the plug-in displays them.
  Values outside 0..1, or that the parameter never shows, are errors.

Presets:
  The user's presets are the .fxp files in $XDG_DATA_HOME/brumhold/presets
  (~/.local/share/brumhold/presets by default), each named after its file.
  A preset made for another plug-in, or whose chunk is no state of this one
  (the preamp's state begins with the marker -1000.0), is refused. Values
  outside a parameter's range, or that are no numbers, are warned about and
  kept as they are.

Output files:
  NAME.PRESET.EXT, from the input's name and the preset file's name (a named
  preset's name in lower case, spaces as '_'), or the module's name without a
  preset: take1.crunch.wav, take1.tight_rhythm.wav, take1.brumhold.wav. EXT
  is the input's own when it fits the file written (the container the input
  really holds), else the container's (.wav, .aiff, .flac). Existing files are kept unless --force
  is given; an output that would replace any input of the run (by its name,
  a link or another path to it) is refused even then. Each output is written
  to a hidden temporary file in the output folder (.brumhold-render-PID-N.part)
  and renamed when complete; a failure, or a signal that ends the tool
  (Ctrl-C, a closed terminal, SIGTERM, SIGQUIT, SIGPIPE...), removes it.
  A WAV output that would pass 4 GiB is written as RF64 (WAV with 64-bit
  sizes) under the same name; an AIFF output that would pass 4 GiB is refused
  before rendering. An integer output of an AIFF-C input is plain AIFF,
  named .aiff. An input that is a pipe (a FIFO, <(command)) is first copied to a
  temporary file in $TMPDIR; the output of <(command) needs -o.
  Each output keeps its input's broadcast-wave chunk (time reference,
  description, originator...), texts (a WAV file's whole INFO list, a FLAC
  file's every Vorbis comment and an AIFF file's every text chunk, repeated
  ones included), cue points with their labels, and XML chunks (iXML, axml,
  XMP), as far as its container holds them; a note names what it could not
  keep.

Report (one line per finished file on stdout; --quiet hides it):
  peak      the output's highest sample magnitude, in dBFS, or "silent" below
            what 24 bits resolve (-144.5 dBFS)
  at clip   samples of the plug-in's output at or above 0.99 in magnitude (the
            preamp's output ceiling), counted before --normalize
  speed     audio length divided by the time the file took
  and what was found in the input, after a semicolon.

Notes and warnings (stderr; the file is rendered all the same):
  warning   the input is cut short (its header promises more frames than it
            holds) or unreadable past some point: what was read is rendered;
            samples that are no finite number: rendered as silence; a stereo
            input in mono mode whose left channel is silent but whose right
            one is not: the output holds no take
  note      a stereo input rendered in mono mode (the preamp's Stereo OFF, its
            default: the left channel only, on both sides); a render too quiet
            to normalise; an empty input; metadata the output cannot hold;
            what loading the --cabinet file changed (cut at 2 s, channels
            left out)

Exit status: 0 when every file was rendered, 1 when anything failed (one line
per failure on stderr), 2 for a command-line error (any mistake in an option:
-p, an unknown preset name or missing preset file, a value left out, a
--cabinet file that is missing or cannot be used), 128 + the signal when a signal ended the run (130 for Ctrl-C,
129 for a closed terminal).
)";
}

}  // namespace render
