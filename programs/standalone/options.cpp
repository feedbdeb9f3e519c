/*
 * Turns the argument vector into an Options value, or throws std::invalid_argument with a line
 * that main prints above the usage text before it exits with status 2. ParseOptions walks the
 * words once from left to right, storing each setting as it is met and checking single numbers on
 * the spot through Number. Rules that involve several options wait until the walk is over, so the
 * order of the words does not affect them. Nothing here opens a file or talks to the server:
 * ports, presets and cabinets stay plain text for later code to resolve.
 */
#include "programs/standalone/options.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace standalone {

namespace {

// A whole decimal number from low to high, else the message says what the
// option takes.
int Number(std::string_view option, const std::string& text, int low, int high, const char* what) {
    int value = 0;
    // Only one to three plain digits pass: an empty text, a sign, a space or "0081" is refused,
    // while "007" counts as 7.
    bool digits = !text.empty() && text.size() <= 3;
    for (char c : text) {
        digits = digits && c >= '0' && c <= '9';
        // Builds the number digit by digit: "81" gives 8, then 8 * 10 + 1 = 81.
        value = value * 10 + (c - '0');
    }
    // The digit test comes first, so a text that is not a number is refused whatever value it left
    // behind.
    if (!digits || value < low || value > high)
        throw std::invalid_argument(std::string(option) + " takes " + what + " " + std::to_string(low) + " to " +
                                    std::to_string(high) + ", not " + text);
    return value;
}

// The highest controller a footswitch may use: 120 to 127 are the channel
// mode messages.
constexpr int kLastController = 119;

}  // namespace

// The defaults and the 0 to 119 range are written out by hand in this text, so a change to
// FootswitchSettings or kLastController has to be repeated here. main prints it to stdout for
// --help and to stderr after a command-line error.
const char* Usage() {
    return "usage: brumhold-standalone [--headless] [--no-connect] [--in PORT]... [--out PORT]... [--preset FILE|NAME]\n"
           "                           [--cabinet NAME|FILE] [--midi-channel N|omni] [--next-cc N]\n"
           "                           [--previous-cc N] [--mute-cc N] [--no-midi]\n"
           "       brumhold-standalone --list-presets\n"
           "\n"
           "Runs the Brumhold preamp as the JACK client \"Brumhold\" with two inputs and two outputs.\n"
           "  --headless     no editor window (the default when there is no display)\n"
           "  --no-connect   connect no ports on start\n"
           "  --in PORT      connect PORT to the next input (once or twice; default: the first two\n"
           "                 physical capture ports)\n"
           "  --out PORT     connect the next output to PORT (once or twice; default: the first two\n"
           "                 physical playback ports)\n"
           "  --preset FILE|NAME  start from a .fxp preset, or the factory or user preset\n"
           "                 of that name, instead of the saved state\n"
           "  --cabinet NAME|FILE  the cabinet, over the saved state and --preset: a built-in\n"
           "                 by name (Off, 1x12 Open Back, 2x12 Combo, 4x12 Closed, Small Combo;\n"
           "                 case ignored), else an impulse-response file (WAV or AIFF, up to 2 s)\n"
           "                 played as the User cabinet and kept in the saved state\n"
           "  --list-presets list the factory and user presets by name\n"
           "\n"
           "The MIDI input midi_in takes a footswitch: program change n (from 0) loads the preset at\n"
           "place n of the list (the factory presets, then the user's); a controller value of 64 and\n"
           "up steps to the next or the previous preset, or toggles Tuner Mute.\n"
           "  --midi-channel N|omni  listen on channel N (1 to 16) only (default: omni, every channel)\n"
           "  --next-cc N     the controller for the next preset (0 to 119; default 81)\n"
           "  --previous-cc N the controller for the previous preset (default 80)\n"
           "  --mute-cc N     the controller that toggles Tuner Mute (default 82)\n"
           "  --no-midi       no MIDI input\n"
           "\n"
           "The settings are saved in $XDG_CONFIG_HOME/brumhold/state.bin (~/.config by default).\n"
           "A second instance, which the server names Brumhold-01 (and so on), keeps its own\n"
           "in state-Brumhold-01.bin there. Ctrl-C, SIGTERM, SIGHUP and SIGQUIT save and quit.\n";
}

// Starts at 1 to skip the program name. A repeated single-value option keeps its last value, while
// --in and --out add to their lists in the order given. Since main looks at help only after this
// returns, --help next to a bad option still ends in the error.
Options ParseOptions(int argc, char** argv) {
    Options options;
    bool midiOptions = false;  // a footswitch option given
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next word as the value and moves i onto it, so the loop's own ++i steps past
        // it. The word is taken as it stands, even if it starts with dashes: "--in --headless"
        // names a port "--headless". arg still holds the option's name afterwards, which the
        // messages rely on.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
            return argv[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--no-connect") {
            options.connections.connect = false;
        } else if (arg == "--in") {
            options.connections.inputs.push_back(value());
        } else if (arg == "--out") {
            options.connections.outputs.push_back(value());
        } else if (arg == "--preset") {
            options.preset = value();
        } else if (arg == "--cabinet") {
            options.cabinet = value();
        } else if (arg == "--midi-channel") {
            const std::string channel = value();
            // Every channel is stored as 0, which cannot clash with a real one because Number
            // accepts only 1 to 16. The word "omni" must be in lower case.
            options.footswitch.channel = channel == "omni" ? 0 : Number(arg, channel, 1, 16, "omni or a channel");
            midiOptions = true;
        } else if (arg == "--next-cc" || arg == "--previous-cc" || arg == "--mute-cc") {
            // Picks the field to write by reference so that the three options share one range
            // check; the last branch needs no test because the outer condition admits only these
            // three names.
            int& controller = arg == "--next-cc"       ? options.footswitch.nextCc
                              : arg == "--previous-cc" ? options.footswitch.previousCc
                                                       : options.footswitch.muteCc;
            controller = Number(arg, value(), 0, kLastController, "a controller number");
            midiOptions = true;
        } else if (arg == "--no-midi") {
            options.footswitch.enabled = false;
        } else if (arg == "--list-presets") {
            options.listPresets = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            throw std::invalid_argument("unknown option " + std::string(arg));
        }
    }
    // The checks from here on need the whole command line, so they run after the loop.
    constexpr std::size_t kPorts = JackClient::kChannels;
    if (options.connections.inputs.size() > kPorts) throw std::invalid_argument("more --in than the two inputs");
    if (options.connections.outputs.size() > kPorts) throw std::invalid_argument("more --out than the two outputs");
    if (!options.connections.connect && (!options.connections.inputs.empty() || !options.connections.outputs.empty()))
        throw std::invalid_argument("--no-connect cannot be combined with --in or --out");
    if (!options.footswitch.enabled && midiOptions)
        throw std::invalid_argument("--no-midi cannot be combined with --midi-channel or the --*-cc options");
    const FootswitchSettings& footswitch = options.footswitch;
    // Compares the final values, defaults included. With the defaults in the usage text,
    // "--next-cc 80" alone is refused because the previous-preset controller is also 80, but
    // adding "--previous-cc 81" swaps the two and passes.
    if (footswitch.nextCc == footswitch.previousCc || footswitch.nextCc == footswitch.muteCc ||
        footswitch.previousCc == footswitch.muteCc)
        throw std::invalid_argument("--next-cc, --previous-cc and --mute-cc need three different controllers (now " +
                                    std::to_string(footswitch.nextCc) + ", " + std::to_string(footswitch.previousCc) +
                                    " and " + std::to_string(footswitch.muteCc) + ")");
    return options;
}

}  // namespace standalone
