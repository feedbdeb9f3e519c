// Build-time tool: turns a factory preset (.fxp program holding the
// preamp's state) into an LV2 preset of port values. The state is loaded
// into the preamp exactly as the plug-ins load it, and each control port
// of the sound takes its restored slider value. The rig's ports are not in
// the preset: a host applying it leaves them as they are.
//
//   brumhold-lv2-preset IN.fxp OUT.ttl PRESET_URI
//
// The preset's label is the program name stored in the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effect/controls.h"
#include "plugin/session/preamp_session.h"
#include "plugin/lv2/lv2_ports.h"
#include "plugin/lv2/turtle_text.h"
#include "runtime/zandrel.h"

namespace {

constexpr std::size_t kHeaderSize = 60;  // up to the opaque chunk of an 'FPCh' program
constexpr std::size_t kNameOffset = 28, kNameSize = 28, kChunkSizeOffset = 56;

std::uint32_t BigEndian32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           std::uint32_t{bytes[at + 3]};
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "brumhold-lv2-preset: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: brumhold-lv2-preset IN.fxp OUT.ttl PRESET_URI");
    const std::string in = argv[1], out = argv[2], uri = argv[3];
    std::ifstream file(in, std::ios::binary);
    if (!file) return Fail(in + ": cannot be read");
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.size() < kHeaderSize || std::string(bytes.begin(), bytes.begin() + 4) != "CcnK" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "FPCh")
        return Fail(in + ": not a VST program holding a state chunk");
    const std::uint32_t chunkSize = BigEndian32(bytes, kChunkSizeOffset);
    if (chunkSize == 0 || chunkSize > bytes.size() - kHeaderSize) return Fail(in + ": the state chunk is cut short");
    const char* name = reinterpret_cast<const char*>(bytes.data() + kNameOffset);
    std::string label(name, std::find(name, name + kNameSize, '\0'));

    PreampSession effect;
    if (!effect.Open(PreampSession::QuietHost, nullptr, 48000.0f, PreampSession::kNominalBlock))
        return Fail("the preamp could not be made");
    if (!effect.Restore(bytes.data() + kHeaderSize, chunkSize)) return Fail(in + ": the chunk is no state of this preamp");
    std::string text = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n<" +
                       uri + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + lv2port::kPluginUri +
                       "> ;\n    rdfs:label \"" + turtle::Escaped(label) + "\" ;\n    lv2:port";
    bool first = true;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (KeptByPresets(kControls[i])) continue;
        char value[64];
        std::snprintf(value, sizeof value, "%.9g",
                      static_cast<double>(static_cast<float>(effect.Plain(static_cast<std::int32_t>(i)))));
        text += std::string(first ? " " : " , ") + "[\n        lv2:symbol \"" + kControls[i].symbol +
                "\" ;\n        pset:value " + value + "\n    ]";
        first = false;
    }
    text += " .\n";

    std::ofstream output(out, std::ios::binary | std::ios::trunc);
    if (!(output << text) || !output.flush()) return Fail(out + ": cannot be written");
    return 0;
}
