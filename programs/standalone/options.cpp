#include "programs/standalone/options.h"

#include <stdexcept>
#include <string_view>

namespace standalone {

const char* Usage() {
    return "usage: brumhold-standalone [--headless] [--no-connect] [--in PORT]... [--out PORT]... [--preset FILE|NAME]\n"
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
           "  --list-presets list the factory and user presets by name\n"
           "\n"
           "The settings are saved in $XDG_CONFIG_HOME/brumhold/state.bin (~/.config by default).\n"
           "A second instance, which the server names Brumhold-01 (and so on), keeps its own\n"
           "in state-Brumhold-01.bin there. Ctrl-C, SIGTERM, SIGHUP and SIGQUIT save and quit.\n";
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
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
        } else if (arg == "--list-presets") {
            options.listPresets = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            throw std::invalid_argument("unknown option " + std::string(arg));
        }
    }
    constexpr std::size_t kPorts = JackClient::kChannels;
    if (options.connections.inputs.size() > kPorts) throw std::invalid_argument("more --in than the two inputs");
    if (options.connections.outputs.size() > kPorts) throw std::invalid_argument("more --out than the two outputs");
    if (!options.connections.connect && (!options.connections.inputs.empty() || !options.connections.outputs.empty()))
        throw std::invalid_argument("--no-connect cannot be combined with --in or --out");
    return options;
}

}  // namespace standalone
